// SPDX-License-Identifier: GPL-3.0-or-later
// The status keys, the menus and closing the window, in every turn state and whichever
// control has the focus.

#include "support/Game.h"

#include <QAction>
#include <QApplication>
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
// The line F1 is expected to record: a help box whose text lists the controls, with CRLF line
// breaks, ending with the answer given to it.
const std::string QuickHelp =
    "box \"Quick Help\" info ok \"Quick Help\r\n\r\nTo spin, press Space.\r\nTo choose a letter, "
    "press it after spinning the wheel.\r\nTo buy a vowel, press it BEFORE spinning the "
    "wheel.\r\nF5: Speak current assets\r\nF6: Speak number of free spins\r\nF7: Speak current "
    "puzzle category\r\nF8: Read current puzzle\" -> ok";
// Both ways of leaving the game must record these three lines, in this order: the spoken goodbye,
// the exit sound, then the program's end.
const std::vector<std::string> Farewell = {"say \"Thanks for playing Quillow. Exiting program.\"",
                                           "play exit.wav", "end"};
} // namespace

TEST(StatusKeys, TellWhereTheGameStandsAtTheStart) {
    Game game(QStringLiteral("HELLO WORLD"), QStringLiteral("Phrase"));
    game.Start();
    game.Key(Qt::Key_F1);
    game.Key(Qt::Key_F5);
    game.Key(Qt::Key_F6);
    game.Key(Qt::Key_F7);
    game.Key(Qt::Key_F8);
    // At the start nothing has been won, so F5 and F6 report zeros and F8 reads the whole puzzle
    // as blanks.
    EXPECT_THAT(game.Take(),
                ElementsAreArray(Lines({
                    {QuickHelp, "say \"You currently have $0\"", "say \"You have 0 free spins.\"",
                     "say \"The current category is: Phrase\""},
                    ReadOut("_____ _____"),
                })));
}

TEST(StatusKeys, AreTheSameInBothTurnStatesWithAnyFocusAndAnyModifier) {
    Game game(QStringLiteral("HELLO WORLD"), QStringLiteral("Odds and Ends"));
    game.Start();
    game.Spin(19);
    game.Letter('L'); // $2100, one token
    frmMain& w = game.window();
    // Built once because the status keys must report the same money, free spins, category and
    // puzzle whether or not the wheel has been spun.
    const std::vector<std::string> expected = Lines({
        {QuickHelp, "say \"You currently have $2100\"", "say \"You have 1 free spins.\"",
         "say \"The current category is: Odds and Ends\""},
        ReadOut("__LL_ ___L_"),
    });
    const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier, Qt::ShiftModifier,
                                               Qt::ControlModifier, Qt::AltModifier,
                                               Qt::ShiftModifier | Qt::ControlModifier};
    // The first pass runs in the not-spun state; the second spins again first, so every key is
    // also tried while a letter is awaited.
    for (bool spun : {false, true}) {
        if (spun)
            game.Spin(11);
        for (QWidget* control :
             {static_cast<QWidget*>(w.txtPuzzle), static_cast<QWidget*>(w.cmdSpin),
              static_cast<QWidget*>(w.cmdSolve), static_cast<QWidget*>(w.txtCategory),
              static_cast<QWidget*>(w.txtMoney)}) {
            if (!control->isEnabled())
                continue; // the Spin button while spun
            for (Qt::KeyboardModifiers mods : modifiers) {
                SCOPED_TRACE(::testing::Message()
                             << (spun ? "spun " : "not spun ") << control->metaObject()->className()
                             << " modifiers " << mods.toInt());
                // Clears what earlier passes recorded, so only these five keys' lines are
                // compared.
                game.Take();
                // The state is taken before the keys, so the test catches a status key that spends
                // a spin, buys a letter or changes the money.
                const Game::State before = game.state();
                for (Qt::Key key : {Qt::Key_F1, Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8})
                    game.KeyIn(control, key, mods);
                EXPECT_THAT(game.Take(), ElementsAreArray(expected));
                EXPECT_EQ(game.state(), before);
                // A status key must also leave the focus on the control that had it.
                EXPECT_EQ(QApplication::focusWidget(), control);
            }
        }
    }
}

TEST(StatusKeys, F8ReadsTheLettersRevealedSoFar) {
    Game game(QStringLiteral("Salt & pepper-mill's"), QStringLiteral("Food"));
    game.Start();
    // Gives enough money to buy the vowel A, which is bought before spinning, as the help text
    // says.
    game.SetMoney(250);
    game.Letter('A');
    game.Spin(1);
    game.Letter('P');
    // Drops the lines from buying and spinning, so only F8's read-out is compared.
    game.Take();
    game.Key(Qt::Key_F8);
    // Revealed letters are read in capitals whatever their case in the solution (a, p). Hidden
    // letters are read as Blank, and spaces and punctuation by name, one line per character.
    EXPECT_THAT(game.Take(),
                ElementsAre("say \"The current puzzle is. \"", "say \"Blank.\"", "say \"A.\"",
                            "say \"Blank.\"", "say \"Blank.\"", "say \"Space.\"",
                            "say \"Ampersand.\"", "say \"Space.\"", "say \"P.\"", "say \"Blank.\"",
                            "say \"P.\"", "say \"P.\"", "say \"Blank.\"", "say \"Blank.\"",
                            "say \"Hyphen.\"", "say \"Blank.\"", "say \"Blank.\"", "say \"Blank.\"",
                            "say \"Blank.\"", "say \"Apostrophe.\"", "say \"Blank.\""));
}

TEST(Menus, RevealAnswerShowsTheSolutionInCapitalsAndTheGameGoesOn) {
    Game game(QStringLiteral("Hello, world"), QStringLiteral("Phrase"));
    game.Start();
    game.Spin(11);
    game.Take();
    game.window().mnuCReveal->trigger();
    EXPECT_THAT(game.Take(),
                ElementsAre("box \"Quillow\" none ok \"The puzzle solution is:\r\nHELLO, WORLD\" "
                            "-> ok"));
    // Revealing changes nothing: the puzzle box still shows blanks and the other fields are as
    // they were after the spin.
    EXPECT_EQ(game.state(), (Game::State{"$0", "$500", "_____, _____", false, true, 0}));
    game.Letter('L');
    // The guess is in lower case while the solution starts with a capital, yet it still ends the
    // game.
    game.Solve(QStringLiteral("hello, world"));
    EXPECT_TRUE(game.ended());
}

TEST(Menus, FileExitSaysGoodbyeAndEndsTheProgram) {
    Game game;
    game.Start();
    game.Spin(11);
    game.Take();
    game.window().mnuFExit->trigger();
    EXPECT_THAT(game.Take(), ElementsAreArray(Farewell));
    EXPECT_TRUE(game.ended());
    // An end code of 0 means leaving through the menu is a normal end, not the error path.
    EXPECT_EQ(game.doubles.toolkit.endCode, 0);
    EXPECT_FALSE(frmMain::IsLoaded());
}

TEST(Menus, TheCloseBoxSaysTheSameGoodbye) {
    Game game;
    game.Start();
    // The player holds money here, and the goodbye is still the same three lines.
    game.SetMoney(900);
    game.Take();
    EXPECT_FALSE(game.window().close()); // the game ends itself once it has said goodbye
    EXPECT_THAT(game.Take(), ElementsAreArray(Farewell));
    EXPECT_TRUE(game.ended());
    // The close box ends with the same code as File, Exit.
    EXPECT_EQ(game.doubles.toolkit.endCode, 0);
}
