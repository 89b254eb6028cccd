// SPDX-License-Identifier: GPL-3.0-or-later
// Free spin tokens: won on the two marked segments by a letter that is found, counted
// and told by F6, never spent.

#include "support/Game.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace quillow;
using namespace quillow::testing;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Checks free spin tokens. A money spin on segment 7 or 19 marks the turn, and a letter found
// while the mark lasts adds one token after the applause. Tokens live in the window's FreeSpins,
// appear as the last field of state() and are spoken by F6. A plain spin removes the mark, and no
// test spends a token.
TEST(FreeSpin, AFoundConsonantOnAMarkedSegmentWinsATokenAfterTheApplause) {
    Game game; // HELLO WORLD
    game.Start();
    game.Spin(19); // 700 with a token
    EXPECT_THAT(game.Take(), ElementsAre("say \"Spinning the wheel.\"", "play spin.wav",
                                         "say \"700 dollars.\""));
    EXPECT_EQ(game.state().wheel, "$700");
    // One W at $700 pays $700, and the token line follows the applause.
    game.Letter('W');
    EXPECT_THAT(game.Take(), ElementsAreArray(Lines({
                                 {"say \"There are 1 W's.\"", "play reveal.wav",
                                  "play applause.wav", "say \"You get a Free Spin Token!\""},
                                 ReadOut("_____ W____"),
                             })));
    EXPECT_EQ(game.state(), (Game::State{"$700", "$700", "_____ W____", true, false, 1}));

    game.Key(Qt::Key_F6);
    EXPECT_THAT(game.Take(), ElementsAre("say \"You have 1 free spins.\""));
}

// Z is missing, so wrong.wav plays and FreeSpins stays 0.
TEST(FreeSpin, AConsonantNotFoundWinsNoToken) {
    Game game;
    game.Start();
    game.Spin(7);
    game.Letter('Z');
    EXPECT_THAT(game.Take(),
                ElementsAreArray(Lines({
                    {"say \"Spinning the wheel.\"", "play spin.wav", "say \"300 dollars.\"",
                     "say \"There are no Z's.\"", "play wrong.wav"},
                })));
    EXPECT_EQ(game.window().FreeSpins, 0);
    game.Key(Qt::Key_F6);
    EXPECT_THAT(game.Take(), ElementsAre("say \"You have 0 free spins.\""));
}

// Segment 7 is worth $300. Three L's give $900 and a token. A costs 250, leaving $650, and adds no
// token. Two O's cost another 250, leaving $400, and add the second token.
TEST(FreeSpin, AVowelBoughtAfterAMarkedSpinWinsAnotherButOnlyIfFound) {
    Game game;
    game.Start();
    game.Spin(7);
    game.Letter('L'); // 3 L's: $900 and a token
    game.Take();

    game.Letter('A'); // not there: no token
    EXPECT_THAT(game.Take(),
                ElementsAre("box \"Buy a Vowel\" question yesno \"Are you sure you want to buy "
                            "an A?\" -> yes",
                            "say \"There are no A's.\"", "play wrong.wav"));
    game.Letter('O'); // the last spin still carries the mark
    EXPECT_THAT(game.Take(), ElementsAreArray(Lines({
                                 {"box \"Buy a Vowel\" question yesno \"Are you sure you want to "
                                  "buy an O?\" -> yes",
                                  "say \"There are 2 O's.\"", "play reveal.wav", "play reveal.wav",
                                  "play applause.wav", "say \"You get a Free Spin Token!\""},
                                 ReadOut("__LLO _O_L_"),
                             })));
    EXPECT_EQ(game.state(), (Game::State{"$400", "$300", "__LLO _O_L_", true, false, 2}));
    game.Key(Qt::Key_F6);
    EXPECT_THAT(game.Take(), ElementsAre("say \"You have 2 free spins.\""));

    // A plain spin takes the mark away; the tokens stay.
    game.Spin(1);
    // Segment 1 carries no mark, so neither the found D nor the vowel bought after it adds a
    // token.
    game.Letter('D');
    game.Letter('E'); // not spun any more; bought on the plain spin
    EXPECT_EQ(game.state().freeSpins, 2);
}

// Starts one below 32767, the largest 16-bit signed value. The first token reaches it, and the
// next found letter still announces a token while the count stays put, with no error line and the
// game still running.
TEST(FreeSpin, TheCountStopsAtItsLargestValue) {
    Game game;
    game.Start();
    game.window().FreeSpins = 32766;
    game.Spin(19);
    game.Letter('L');
    EXPECT_EQ(game.window().FreeSpins, 32767);
    game.Spin(7);
    game.Letter('H');
    const auto lines = game.Take();
    EXPECT_THAT(lines, ::testing::Contains("say \"You get a Free Spin Token!\""));
    EXPECT_THAT(lines, ::testing::Not(::testing::Contains(::testing::StartsWith("error"))));
    EXPECT_EQ(game.window().FreeSpins, 32767);
    EXPECT_FALSE(game.ended());
    game.Key(Qt::Key_F6);
    EXPECT_THAT(game.Take(), ElementsAre("say \"You have 32767 free spins.\""));
}
