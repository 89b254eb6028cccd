// SPDX-License-Identifier: GPL-3.0-or-later
// Solving through the input box: case does not matter, everything else does.

#include "support/Game.h"

#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace quillow;
using namespace quillow::testing;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {
// Checks solving through the input box, where only letter case may differ from the stored puzzle.
// Input builds the transcript line for the solve box with the typed answer, and Incorrect holds
// the two lines that a wrong answer adds. Each test types or queues an answer, calls Solve or
// presses the button, then compares the recorded lines, the state and whether the game ended.
std::string Input(const std::string& answer) {
    return "input \"Solve Puzzle\" \"Input your solution to the puzzle. Be sure to include all "
           "punctuation symbols!\" -> \"" +
           answer + "\"";
}
const std::vector<std::string> Incorrect = {
    "play loseturn.wav", "box \"Incorrect\" info ok \"Sorry, that is not correct.\" -> ok"};
} // namespace

// A right answer in any case shows final winnings equal to the money set ($1350), then ends the
// game with exit code 0.
TEST(Solve, TheRightWordsInAnotherCaseWinAndEndTheGame) {
    for (auto [stored, typed] :
         {std::pair{"HELLO, WORLD", "hello, world"}, std::pair{"Hello, World", "HELLO, WORLD"},
          std::pair{"hello, world", "hElLo, WoRlD"}}) {
        SCOPED_TRACE(stored);
        Game game(QString::fromUtf8(stored));
        game.Start();
        game.SetMoney(1350);
        game.Solve(QString::fromUtf8(typed));
        EXPECT_THAT(game.Take(),
                    ElementsAre(Input(typed), "play quillow.wav",
                                "box \"Correct!\" info ok \"That is correct!\" -> ok",
                                "box \"Final Winnings\" info ok \"Your final winnings are: $1350\" "
                                "-> ok",
                                "say \"Thanks for playing Quillow. Exiting program.\"",
                                "play exit.wav", "end"));
        EXPECT_TRUE(game.ended());
        EXPECT_EQ(game.doubles.toolkit.endCode, 0);
    }
}

TEST(Solve, AnythingButTheExactTextIsWrongAndChangesNothing) {
    Game game(QStringLiteral("HELLO, WORLD"));
    game.Start();
    game.SetMoney(300);
    const Game::State before = game.state();
    // Extra, missing or doubled spaces, added punctuation, a changed word and an empty answer all
    // count as wrong.
    for (const char* wrong : {"hello world", "hello, world ", " hello, world", "hello,  world",
                              "hello, world.", "hello, word", ""}) {
        SCOPED_TRACE(wrong);
        game.Solve(QString::fromUtf8(wrong));
        EXPECT_THAT(game.Take(), ElementsAreArray(Lines({{Input(wrong)}, Incorrect})));
        EXPECT_EQ(game.state(), before);
        EXPECT_FALSE(game.ended());
    }
    EXPECT_EQ(game.window().CurrentAssets, 300);
}

// The missed solve keeps the turn spun, so L still pays 3 x 500 = 1500 from segment 11, and the
// comma stays visible in the puzzle.
TEST(Solve, AWrongSolutionAfterASpinLeavesTheConsonantToCall) {
    Game game(QStringLiteral("HELLO, WORLD"));
    game.Start();
    game.Spin(11);
    game.Solve(QStringLiteral("HELLO WORLD"));
    game.Take();
    EXPECT_TRUE(game.state().spun);
    game.Letter('L');
    EXPECT_EQ(game.state(), (Game::State{"$1500", "$500", "__LL_, ___L_", true, false, 0}));
}

TEST(Solve, TheButtonIsPressedWithSpaceAsWell) {
    Game game(QStringLiteral("HELLO, WORLD"));
    game.Start();
    // No answer is queued, so the box returns an empty string and the attempt counts as wrong.
    game.KeyIn(game.window().cmdSolve, Qt::Key_Space); // cancelled
    EXPECT_THAT(game.Take(), ElementsAreArray(Lines({{Input("")}, Incorrect})));
    // Queues the answer that the next input box will return.
    game.doubles.toolkit.inputAnswers.push_back(QStringLiteral("Hello, World"));
    game.KeyIn(game.window().cmdSolve, Qt::Key_Space);
    EXPECT_TRUE(game.ended());
}
