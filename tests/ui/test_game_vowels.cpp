// SPDX-License-Identifier: GPL-3.0-or-later
// Buying vowels before a spin: the confirmation, the price, and the refusals.

#include "support/Game.h"

#include <QLineEdit>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace quillow;
using namespace quillow::testing;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {
// Checks buying vowels before any spin. With at least $250, a yes/no box asks first, and a yes
// takes $250 and reveals the vowel much as a consonant would be. BuyBox builds the box's
// transcript line with the given answer, yes by default. Refusals skip the box: too little money,
// or a vowel already picked, which is told as picked even when money is short.
std::string BuyBox(char vowel, const char* answer = "yes") {
    return std::string("box \"Buy a Vowel\" question yesno \"Are you sure you want to buy an ") +
           vowel + "?\" -> " + answer;
}
} // namespace

TEST(BuyVowel, ExactlyThePriceBuysOneAndNotASecond) {
    Game game; // HELLO WORLD
    game.Start();
    game.SetMoney(250);
    std::vector<std::string> moneyAt;
    // Records the money box at every transcript line, to see when the $250 is taken.
    Recorded().observer = [&](const std::string&) {
        moneyAt.push_back(game.window().txtMoney->text().toStdString());
    };
    game.Letter('O');
    EXPECT_THAT(game.Take(), ElementsAreArray(Lines({
                                 {BuyBox('O'), "say \"There are 2 O's.\"", "play reveal.wav",
                                  "play reveal.wav", "play applause.wav"},
                                 ReadOut("____O _O___"),
                             })));
    // Asked while the money is untouched, paid before the letter is told.
    ASSERT_GE(moneyAt.size(), 2u);
    // The box line sees $250 and the next line sees $0, so payment falls between the answer and
    // the announcement.
    EXPECT_EQ(moneyAt[0], "$250");
    EXPECT_EQ(moneyAt[1], "$0");
    EXPECT_EQ(game.state(), (Game::State{"$0", "", "____O _O___", true, false, 0}));
    EXPECT_EQ(game.window().CurrentAssets, 0);
    EXPECT_EQ(modQuillow::GuessedLetters, "o");

    // Stops the sampling, so later lines no longer touch the vector.
    Recorded().observer = nullptr;
    game.Letter('E');
    EXPECT_THAT(game.Take(), ElementsAre("play loseturn.wav",
                                         "say \"You don't have enough money to buy a vowel.\""));
    EXPECT_EQ(game.state().money, "$0");
}

// Both 0 and 249 fall short of 250, so each vowel is refused with no box, no charge, no recorded
// letter and no reveal.
TEST(BuyVowel, LessThanThePriceIsRefusedWithoutABox) {
    for (int money : {0, 249}) {
        SCOPED_TRACE(money);
        Game game;
        game.Start();
        game.SetMoney(money);
        for (char vowel : std::string("AEIOU")) {
            game.Letter(vowel);
            EXPECT_THAT(game.Take(),
                        ElementsAre("play loseturn.wav",
                                    "say \"You don't have enough money to buy a vowel.\""));
        }
        EXPECT_EQ(game.window().CurrentAssets, money);
        EXPECT_TRUE(modQuillow::GuessedLetters.isEmpty());
        EXPECT_EQ(game.state().puzzle, "_____ _____");
    }
}

// A queued No closes the box with nothing charged or picked. The next box gets the default yes, so
// A can be bought straight away.
TEST(BuyVowel, AnsweringNoChangesNothingAndTheOfferStands) {
    Game game;
    game.Start();
    game.SetMoney(600);
    game.Answer(vbNo);
    game.Letter('A');
    EXPECT_THAT(game.Take(), ElementsAre(BuyBox('A', "no")));
    EXPECT_EQ(game.state(), (Game::State{"$600", "", "_____ _____", true, false, 0}));
    EXPECT_EQ(game.window().CurrentAssets, 600);
    EXPECT_TRUE(modQuillow::GuessedLetters.isEmpty());

    game.Letter('A'); // asked again: nothing was picked
    EXPECT_THAT(game.Take(),
                ElementsAre(BuyBox('A'), "say \"There are no A's.\"", "play wrong.wav"));
}

// A missing U still costs 250, taking 1000 to 750, and the player may go on buying or spin.
TEST(BuyVowel, AVowelNotInThePuzzleStillCostsAndTheTurnStaysOpen) {
    Game game;
    game.Start();
    game.SetMoney(1000);
    game.Letter('U');
    EXPECT_THAT(game.Take(),
                ElementsAre(BuyBox('U'), "say \"There are no U's.\"", "play wrong.wav"));
    EXPECT_EQ(game.state(), (Game::State{"$750", "", "_____ _____", true, false, 0}));
    EXPECT_EQ(modQuillow::GuessedLetters, "u");

    // The player may buy another, then spin.
    game.Letter('I');
    game.Letter('E');
    EXPECT_EQ(game.state(), (Game::State{"$250", "", "_E___ _____", true, false, 0}));
    game.Spin(3);
    EXPECT_TRUE(game.state().spun);
}

TEST(BuyVowel, AVowelAlreadyPickedIsRefusedWithoutChargeOrBox) {
    Game game;
    game.Start();
    game.SetMoney(1000);
    game.Letter('E'); // found
    game.Letter('I'); // not there
    game.Take();
    for (char vowel : {'E', 'I'}) {
        game.Letter(vowel);
        EXPECT_THAT(game.Take(), ElementsAre("play loseturn.wav",
                                             "say \"That letter has already been picked.\""));
    }
    EXPECT_EQ(game.state(), (Game::State{"$500", "", "_E___ _____", true, false, 0}));
    EXPECT_EQ(modQuillow::GuessedLetters, "ei");

    // With too little money left, a picked vowel is still told as picked.
    game.SetMoney(100);
    // With $100, the picked check still comes before the money check.
    game.Letter('E');
    EXPECT_THAT(game.Take(),
                ElementsAre("play loseturn.wav", "say \"That letter has already been picked.\""));
}

TEST(BuyVowel, ModifiersAndFocusDoNotChangeAPurchase) {
    Game game;
    game.Start();
    game.SetMoney(500);
    // Shift on O from the money box and Ctrl on E from the category box still buy those vowels,
    // taking 500 down to 0.
    game.KeyIn(game.window().txtMoney, Qt::Key_O, Qt::ShiftModifier);
    EXPECT_EQ(game.Take().front(), BuyBox('O'));
    game.KeyIn(game.window().txtCategory, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(game.Take().front(), BuyBox('E'));
    EXPECT_EQ(game.state(), (Game::State{"$0", "", "_E__O _O___", true, false, 0}));
}
