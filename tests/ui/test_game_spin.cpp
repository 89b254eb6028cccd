// SPDX-License-Identifier: GPL-3.0-or-later
// The wheel as the player meets it: what every segment says, plays and shows, and what
// it does to the money and the turn.

#include "support/Game.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace quillow;
using namespace quillow::testing;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// The value of each money segment, 1 to 22, as the wheel's table gives it.
constexpr int SegmentValue[23] = {0,   200, 200, 200, 300, 300, 300, 300, 400, 400, 450, 500,
                                  500, 550, 600, 600, 650, 700, 700, 700, 800, 900, 2500};

} // namespace

TEST(Spin, EveryMoneySegmentIsSpokenShownAndMakesTheTurnSpun) {
    for (int segment = 1; segment <= 22; ++segment) {
        SCOPED_TRACE("segment " + std::to_string(segment));
        Game game;
        game.Start();
        game.SetMoney(750);
        game.Spin(segment);

        const std::string value = std::to_string(SegmentValue[segment]);
        std::vector<std::string> expected{"say \"Spinning the wheel.\"", "play spin.wav"};
        if (segment == 22) // only the top prize is cheered, before it is spoken
            expected.push_back("play applause.wav");
        expected.push_back("say \"" + value + " dollars.\"");
        EXPECT_THAT(game.Take(), ElementsAreArray(expected));

        EXPECT_EQ(game.state(), (Game::State{"$750", "$" + value, "_____ _____", false, true, 0}));
        EXPECT_EQ(modQuillow::LastSpin.FreeSpin != 0, segment == 7 || segment == 19);
    }
}

TEST(Spin, LoseATurnChangesOnlyTheLabelAndTheWheelCanBeSpunAgainAtOnce) {
    Game game;
    game.Start();
    game.SetMoney(1200);
    game.Spin(23);
    EXPECT_THAT(game.Take(), ElementsAre("say \"Spinning the wheel.\"", "play spin.wav",
                                         "play loseturn.wav", "say \"Sorry, you lose a turn!\""));
    EXPECT_EQ(game.state(), (Game::State{"$1200", "LOSE A TURN", "_____ _____", true, false, 0}));
    EXPECT_EQ(game.window().CurrentAssets, 1200);

    // The button still has the focus and Space spins again.
    game.Spin(11);
    EXPECT_THAT(game.Take(), ElementsAre("say \"Spinning the wheel.\"", "play spin.wav",
                                         "say \"500 dollars.\""));
    EXPECT_EQ(game.state().wheel, "$500");
}

TEST(Spin, BankruptTakesAllTheWinningsButNotTheTokens) {
    Game game;
    game.Start();
    game.Spin(7); // 300 with a token
    game.Letter('L');
    game.Take();
    ASSERT_EQ(game.state(), (Game::State{"$900", "$300", "__LL_ ___L_", true, false, 1}));

    game.Spin(24);
    EXPECT_THAT(game.Take(),
                ElementsAre("say \"Spinning the wheel.\"", "play spin.wav", "play bankrupt.wav",
                            "say \"Sorry, you have gone bankrupt!\""));
    EXPECT_EQ(game.state(), (Game::State{"$0", "BANKRUPT", "__LL_ ___L_", true, false, 1}));
    EXPECT_EQ(game.window().CurrentAssets, 0);

    // Bankrupt with nothing to lose says the same, and the player spins on.
    game.Spin(24);
    EXPECT_THAT(game.Take(),
                ElementsAre("say \"Spinning the wheel.\"", "play spin.wav", "play bankrupt.wav",
                            "say \"Sorry, you have gone bankrupt!\""));
    game.Spin(1);
    EXPECT_EQ(game.state(), (Game::State{"$0", "$200", "__LL_ ___L_", false, true, 1}));
}

TEST(Spin, TheLabelKeepsTheLastSpinUntilTheNext) {
    Game game;
    game.Start();
    EXPECT_EQ(game.state().wheel, "");
    game.Spin(22);
    game.Letter('D');
    EXPECT_EQ(game.state().wheel, "$2500");
    EXPECT_EQ(game.state().money, "$2500");
    game.Spin(23);
    EXPECT_EQ(game.state().wheel, "LOSE A TURN");
    game.Spin(16);
    EXPECT_EQ(game.state().wheel, "$650");
}

TEST(Spin, EachSpinDrawsAfreshFromTheWheel) {
    Game game;
    game.Start();
    const int reseedsBefore = game.doubles.random.reseeds;
    game.Spin(23);
    game.Spin(24);
    EXPECT_EQ(game.doubles.random.reseeds, reseedsBefore + 2);
    EXPECT_TRUE(game.doubles.random.draws.empty());
}

TEST(Spin, TheFocusWaitsOnThePuzzleWhileSpinIsOffAndASecondSpaceDoesNothing) {
    // The money spin disables the focused Spin button. The focus used to move on to the
    // Solve button, so a second Space (pressed during "spin.wav") opened the solve box:
    // it now goes to the puzzle box, where Space does nothing while Spin is off. It stays
    // there when the turn ends (a move of the game's own would cut off its speech), and
    // Space spins from there, or from any control but a button that Space presses.
    {
        Game game(QStringLiteral("HELLO"));
        game.Start();
        game.Spin(11);
        EXPECT_EQ(QApplication::focusWidget(), game.window().txtPuzzle);
        game.Take();
        game.Key(Qt::Key_Space);
        EXPECT_THAT(game.Take(), IsEmpty());
        game.Letter('L');
        EXPECT_TRUE(game.window().txtPuzzle->hasFocus());
        game.Take();
        game.NextSpin(23);
        game.Key(Qt::Key_Space);
        EXPECT_EQ(game.Take().front(), "say \"Spinning the wheel.\"");
        game.NextSpin(23);
        game.KeyIn(game.window().txtMoney, Qt::Key_Space);
        EXPECT_EQ(game.Take().front(), "say \"Spinning the wheel.\"");
        game.KeyIn(game.window().cmdSolve, Qt::Key_Space);
        EXPECT_EQ(game.Take().front(), "input \"Solve Puzzle\" \"Input your solution to the "
                                       "puzzle. Be sure to include all punctuation symbols!\" "
                                       "-> \"\"");
    }

    // Spinning ends for good once only vowels are hidden: the focus leaves the button
    // for the puzzle box there too.
    Game vowels(QStringLiteral("HE"));
    vowels.Start();
    vowels.Spin(11);
    vowels.Letter('H');
    EXPECT_FALSE(vowels.window().cmdSpin->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), vowels.window().txtPuzzle);
}
