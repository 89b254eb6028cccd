// SPDX-License-Identifier: GPL-3.0-or-later
// The checks after every letter: only vowels left, and the whole puzzle revealed, which
// ends the game with the final winnings and the farewell.

#include "support/Game.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace quillow;
using namespace quillow::testing;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {
// The exact line the recording toolkit writes when the only-vowels box is shown and closed with
// OK.
const std::string OnlyVowels = "box \"Vowels\" info ok \"Only vowels remain in the puzzle!\" -> ok";
// The last three lines of a finished game: the spoken goodbye, its sound, then the program's end.
const std::vector<std::string> Farewell = {"say \"Thanks for playing Quillow. Exiting program.\"",
                                           "play exit.wav", "end"};

// Takes the solution already lower-cased, as the box shows it, e.g. "hello, you!".
std::string Solved(const std::string& lower) {
    return "box \"Puzzle Solved\" info ok \"All letters in this puzzle have been revealed! The "
           "solution to the puzzle is: " +
           lower + "\" -> ok";
}
std::string Winnings(const std::string& money) {
    return "box \"Final Winnings\" info ok \"Your final winnings are: " + money + "\" -> ok";
}
} // namespace

TEST(OnlyVowels, ShownRightAfterTheConsonantThatLeavesOnlyVowelsHidden) {
    Game game(QStringLiteral("HELLO"), QStringLiteral("Greeting"));
    game.Start();
    game.Spin(11);
    game.Letter('H');
    game.Spin(11);
    // Drops the lines so far, so the check below sees only what calling L brings.
    game.Take();
    bool spinEnabledAtBox = false;
    // Records whether the spin button was still on at the very moment the box line was recorded.
    Recorded().observer = [&](const std::string& line) {
        if (line == OnlyVowels)
            spinEnabledAtBox = game.window().cmdSpin->isEnabled();
    };
    game.Letter('L');
    EXPECT_THAT(
        game.Take(),
        ElementsAreArray(Lines({
            {"say \"There are 2 L's.\"", "play reveal.wav", "play reveal.wav", "play applause.wav"},
            ReadOut("H_LL_"),
            {OnlyVowels},
        })));
    // The call ended the turn first; the button goes off for good once the box is closed.
    EXPECT_TRUE(spinEnabledAtBox);
    // H at $500 plus two L's at $500 make $1500; "H_LL_" leaves only E and O hidden, so spinning
    // is off.
    EXPECT_EQ(game.state(), (Game::State{"$1500", "$500", "H_LL_", false, false, 0}));
}

TEST(OnlyVowels, CountsABoughtVowelAsNoLongerHidden) {
    // E bought, then H and L: only O is hidden.
    Game game(QStringLiteral("HELLO"), QStringLiteral("Greeting"));
    game.Start();
    // Exactly the price of one vowel: buying E leaves $0.
    game.SetMoney(250);
    game.Letter('E');
    game.Spin(1);
    game.Letter('H');
    // After H, both L's are still hidden, so no box yet.
    EXPECT_THAT(game.Take(), Not(Contains(OnlyVowels)));
    game.Spin(1);
    game.Letter('L');
    EXPECT_THAT(game.Take(), Contains(OnlyVowels));
    // With only O hidden, the spin button stays off.
    EXPECT_FALSE(game.state().spinEnabled);
}

TEST(OnlyVowels, NotShownWhileAConsonantIsStillHidden) {
    // E bought and only L called: H and O are hidden.
    Game game(QStringLiteral("HELLO"), QStringLiteral("Greeting"));
    game.Start();
    game.SetMoney(250);
    game.Letter('E');
    game.Spin(1);
    game.Letter('L');
    EXPECT_THAT(game.Take(), Not(Contains(OnlyVowels)));
    // The $250 spent on E leaves $0; two L's at the $200 spin then give $400.
    EXPECT_EQ(game.state(), (Game::State{"$400", "$200", "_ELL_", true, false, 0}));
}

TEST(OnlyVowels, ShownAfterAPurchaseWhenNoConsonantWasEverHidden) {
    // There are no consonants at all, so once a vowel is bought only vowels remain hidden.
    Game game(QStringLiteral("I O U"), QStringLiteral("Thing"));
    game.Start();
    game.SetMoney(300);
    game.Letter('O');
    EXPECT_THAT(game.Take(),
                ElementsAreArray(Lines({
                    {"box \"Buy a Vowel\" question yesno \"Are you sure you want to "
                     "buy an O?\" -> yes",
                     "say \"There are 1 O's.\"", "play reveal.wav", "play applause.wav"},
                    ReadOut("_ O _"),
                    {OnlyVowels},
                })));
    // $300 less $250 for the O leaves $50.
    EXPECT_EQ(game.state(), (Game::State{"$50", "", "_ O _", false, false, 0}));
}

TEST(OnlyVowels, ShownOnceThenVowelsCanStillBeBoughtAndThePoorCanOnlySolve) {
    Game game(QStringLiteral("A BIG OCEAN"), QStringLiteral("Place"));
    game.Start();
    // One each of B, G, C and N at $500 makes $2000; after N only vowels stay hidden.
    for (char consonant : {'B', 'G', 'C', 'N'}) {
        game.Spin(11);
        game.Letter(consonant);
    }
    EXPECT_THAT(game.Take(), Contains(OnlyVowels));
    EXPECT_EQ(game.state(), (Game::State{"$2000", "$500", "_ B_G _C__N", false, false, 0}));

    // Spinning is over: the button cannot be pressed.
    game.window().cmdSpin->setFocus();
    // Space on the disabled button must do nothing at all.
    QTest::keyClick(game.window().cmdSpin, Qt::Key_Space);
    EXPECT_THAT(game.Take(), IsEmpty());

    // Buying goes on without a second box.
    for (char vowel : {'A', 'I', 'O'})
        game.Letter(vowel);
    EXPECT_THAT(game.Take(), Not(Contains(OnlyVowels)));
    EXPECT_EQ(game.state(), (Game::State{"$1250", "$500", "A BIG OC_AN", false, false, 0}));

    // With less than 250 the player can only solve.
    game.SetMoney(200);
    // With $200 the E is refused with the lose-turn sound and nothing is bought.
    game.Letter('E');
    EXPECT_THAT(game.Take(), ElementsAre("play loseturn.wav",
                                         "say \"You don't have enough money to buy a vowel.\""));
    // Solving is still allowed; the winnings are the $200 in hand.
    game.Solve(QStringLiteral("a big ocean"));
    EXPECT_THAT(game.Take(),
                ElementsAreArray(Lines({
                    {"input \"Solve Puzzle\" \"Input your solution to the puzzle. Be "
                     "sure to include all punctuation symbols!\" -> \"a big ocean\"",
                     "play quillow.wav", "box \"Correct!\" info ok \"That is correct!\" -> ok",
                     Winnings("$200")},
                    Farewell,
                })));
}

TEST(Revealed, TheLastConsonantEndsTheGameWithoutTheOnlyVowelsBox) {
    Game game(QStringLiteral("Hello, you!"), QStringLiteral("Greeting"));
    game.Start();
    // $750 buys E, O and U exactly, leaving $0.
    game.SetMoney(750);
    for (char vowel : {'E', 'O', 'U'})
        game.Letter(vowel);
    game.Spin(11);
    game.Letter('H');
    game.Spin(11);
    game.Letter('L');
    // H at $500 and two L's at $500 made $1500; the single Y at this $2500 spin brings the $4000
    // below.
    game.Spin(22);
    game.Take();
    bool frameHiddenAtWinnings = false;
    // rfind at position 0 matches only lines that start with this prefix.
    Recorded().observer = [&](const std::string& line) {
        if (line.rfind("box \"Final Winnings\"", 0) == 0)
            frameHiddenAtWinnings = game.window().frmPuzzle->isHidden();
    };
    game.Letter('Y');
    EXPECT_THAT(game.Take(),
                ElementsAreArray(Lines({
                    {"say \"There are 1 Y's.\"", "play reveal.wav", "play applause.wav"},
                    ReadOut("HELLO, YOU!"),
                    {Solved("hello, you!"), Winnings("$4000")},
                    Farewell,
                })));
    // The puzzle frame is hidden before the winnings box appears.
    EXPECT_TRUE(frameHiddenAtWinnings);
    EXPECT_TRUE(game.ended());
    EXPECT_EQ(game.doubles.toolkit.endCode, 0);
    EXPECT_FALSE(frmMain::IsLoaded());
}

TEST(Revealed, TheLastBoughtVowelEndsTheGame) {
    Game game(QStringLiteral("HELLO"), QStringLiteral("Greeting"));
    game.Start();
    game.Spin(11);
    game.Letter('H');
    game.Spin(11);
    game.Letter('L'); // only vowels left
    game.Letter('E');
    game.Take();
    // O is the last hidden letter: $1500 less $250 for E and $250 for O leaves the $1000 in the
    // winnings.
    game.Letter('O');
    EXPECT_THAT(game.Take(),
                ElementsAreArray(Lines({
                    {"box \"Buy a Vowel\" question yesno \"Are you sure you want to "
                     "buy an O?\" -> yes",
                     "say \"There are 1 O's.\"", "play reveal.wav", "play applause.wav"},
                    ReadOut("HELLO"),
                    {Solved("hello"), Winnings("$1000")},
                    Farewell,
                })));
    EXPECT_TRUE(game.ended());
}

TEST(Revealed, ANeverHiddenPuzzleOfNoLettersIsNotEndedByALetter) {
    // An underscore in the solution counts as hidden, so only solving can end the game.
    Game game(QStringLiteral("A_B"), QStringLiteral("Odd"));
    game.Start();
    // $250 buys the A, leaving $0 before the spin.
    game.SetMoney(250);
    game.Letter('A');
    game.Spin(1);
    game.Letter('B');
    // A and B are both revealed, yet no Puzzle Solved box follows, since the underscore still
    // counts as hidden.
    EXPECT_THAT(game.Take(), Not(Contains(HasSubstr("Puzzle Solved"))));
    EXPECT_FALSE(game.ended());
    EXPECT_EQ(game.state().puzzle, "A_B");
}
