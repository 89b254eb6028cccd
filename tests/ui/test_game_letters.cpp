// SPDX-License-Identifier: GPL-3.0-or-later
// Calling consonants after a spin, and every letter the game refuses or ignores.

#include "support/Game.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <QAccessible>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace quillow;
using namespace quillow::testing;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Checks consonant calls after a spin, and every letter or key the game refuses or ignores. Each
// test starts a Game, sets the money and spins a chosen segment, and clears the transcript with
// Take. It then presses a letter and compares the next Take with the expected speech and sounds.
// state() is compared as the money label, wheel label, puzzle text, two turn flags and the token
// count, and modQuillow::GuessedLetters shows which letters were recorded as picked, in lower
// case.
TEST(Consonant, FoundThreeTimesPaysThreeTimesTheSpinAndEndsTheTurn) {
    Game game; // HELLO WORLD
    game.Start();
    game.SetMoney(100);
    game.Spin(11);
    game.Take();
    // Samples the money box at each recorded line, so the test can tell whether the payment lands
    // before or after the speech.
    std::vector<std::string> moneyWhenSpoken;
    Recorded().observer = [&](const std::string&) {
        moneyWhenSpoken.push_back(game.window().txtMoney->text().toStdString());
    };
    game.Letter('L');
    EXPECT_THAT(game.Take(), ElementsAreArray(Lines({
                                 {"say \"There are 3 L's.\"", "play reveal.wav", "play reveal.wav",
                                  "play reveal.wav", "play applause.wav"},
                                 ReadOut("__LL_ ___L_"),
                             })));
    // The money is paid once the letter has been told and read out.
    EXPECT_EQ(moneyWhenSpoken.back(), "$100");
    // Segment 11 shows $500, so three L's pay 3 x 500 = 1500 on top of the $100 set earlier,
    // giving $1600, and the turn flags go back to not spun.
    EXPECT_EQ(game.state(), (Game::State{"$1600", "$500", "__LL_ ___L_", true, false, 0}));
    EXPECT_EQ(game.window().CurrentAssets, 1600);
    EXPECT_EQ(modQuillow::GuessedLetters, "l");
}

// A single match still uses the plural wording, and segment 4 pays 1 x 300 into an empty purse.
TEST(Consonant, FoundOnceIsStillCountedInThePlural) {
    Game game(QStringLiteral("Tiny Boat"), QStringLiteral("Thing"));
    game.Start();
    game.Spin(4);
    game.Take();
    game.Letter('B');
    EXPECT_THAT(game.Take(),
                ElementsAreArray(Lines({
                    {"say \"There are 1 B's.\"", "play reveal.wav", "play applause.wav"},
                    ReadOut("____ B___"),
                })));
    EXPECT_EQ(game.state(), (Game::State{"$300", "$300", "____ B___", true, false, 0}));
}

// Segment 21 shows $900, but a missing T pays nothing. The $450 stays, there is no read-out, the
// turn ends and T is still recorded as picked.
TEST(Consonant, NotInThePuzzleIsToldWithoutReadOutAndEndsTheTurnUnpaid) {
    Game game;
    game.Start();
    game.SetMoney(450);
    game.Spin(21);
    game.Take();
    game.Letter('T');
    EXPECT_THAT(game.Take(), ElementsAre("say \"There are no T's.\"", "play wrong.wav"));
    EXPECT_EQ(game.state(), (Game::State{"$450", "$900", "_____ _____", true, false, 0}));
    EXPECT_EQ(modQuillow::GuessedLetters, "t");
}

// A refused consonant leaves the spun flag set, so a different consonant on the same spin is still
// paid at that spin's value.
TEST(Consonant, CalledAgainIsRefusedAndTheSameSpinStillPaysForAnother) {
    Game game;
    game.Start();
    game.Spin(1);
    game.Letter('T'); // not there, but picked all the same
    game.Spin(11);
    game.Take();

    // The earlier miss recorded T as picked, so calling it again is refused although it was never
    // in the puzzle.
    game.Letter('T');
    EXPECT_THAT(game.Take(),
                ElementsAre("play loseturn.wav", "say \"That letter has already been picked.\""));
    EXPECT_EQ(game.state(), (Game::State{"$0", "$500", "_____ _____", false, true, 0}));

    game.Letter('D');
    EXPECT_THAT(game.Take(),
                ElementsAreArray(Lines({
                    {"say \"There are 1 D's.\"", "play reveal.wav", "play applause.wav"},
                    ReadOut("_____ ____D"),
                })));
    // One D at $500 gives $500, and the picked letters keep the order in which they were called.
    EXPECT_EQ(game.state(), (Game::State{"$500", "$500", "_____ ____D", true, false, 0}));
    EXPECT_EQ(modQuillow::GuessedLetters, "td");
}

// Three L's pay 3 x 500 = 1500. On the later $2500 spin, a repeated L pays nothing and the turn
// stays spun.
TEST(Consonant, ARevealedLetterCalledAgainIsRefusedWithoutPay) {
    Game game;
    game.Start();
    game.Spin(11);
    game.Letter('L');
    game.Spin(22);
    game.Take();
    game.Letter('L');
    EXPECT_THAT(game.Take(),
                ElementsAre("play loseturn.wav", "say \"That letter has already been picked.\""));
    EXPECT_EQ(game.state(), (Game::State{"$1500", "$2500", "__LL_ ___L_", false, true, 0}));
}

// Without a spin, none of the 21 consonants is said, recorded or paid.
TEST(Consonant, BeforeASpinIsIgnoredSilently) {
    Game game;
    game.Start();
    for (char c : std::string("BCDFGHJKLMNPQRSTVWXYZ"))
        game.Letter(c);
    EXPECT_THAT(game.Take(), IsEmpty());
    EXPECT_EQ(game.state(), (Game::State{"$0", "", "_____ _____", true, false, 0}));
    EXPECT_TRUE(modQuillow::GuessedLetters.isEmpty());
}

// Each spin of segment 1 is worth $200. L is found 3 times and H, W and R once each: 600 + 200 +
// 200 + 200 = $1200.
TEST(Consonant, ModifierKeysDoNotChangeALetter) {
    Game game;
    game.Start();
    game.Spin(1);
    game.Take();
    game.Letter('L', Qt::ShiftModifier);
    EXPECT_EQ(game.state().puzzle, "__LL_ ___L_");
    game.Spin(1);
    game.Letter('H', Qt::ControlModifier);
    EXPECT_EQ(game.state().puzzle, "H_LL_ ___L_");
    game.Spin(1);
    game.Letter('W', Qt::AltModifier); // W is no menu's access key
    EXPECT_EQ(game.state().puzzle, "H_LL_ W__L_");
    game.Spin(1);
    game.Letter('R', Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(game.state(), (Game::State{"$1200", "$200", "H_LL_ W_RL_", true, false, 0}));
    EXPECT_EQ(modQuillow::GuessedLetters, "lhwr");
}

// The letter key goes straight to each named control in turn, and each must start the consonant's
// announcement and end the spin.
TEST(Consonant, WorksWhicheverControlHasTheFocus) {
    Game game;
    game.Start();
    frmMain& w = game.window();
    int spins = 0;
    for (auto [control, letter] : {std::pair<QWidget*, char>{w.txtPuzzle, 'L'},
                                   {w.cmdSolve, 'H'},
                                   {w.txtCategory, 'W'},
                                   {w.txtMoney, 'R'}}) {
        SCOPED_TRACE(control->objectName().toStdString() + letter);
        game.Spin(1 + spins++);
        game.Take();
        // Qt's key codes for A to Z equal the upper-case ASCII codes, so the char converts
        // directly.
        game.KeyIn(control, static_cast<Qt::Key>(letter));
        const auto lines = game.Take();
        ASSERT_FALSE(lines.empty());
        // rfind from position 0 can only match at the front, so this is a starts-with check.
        EXPECT_EQ(lines.front().rfind("say \"There are ", 0), 0u) << lines.front();
        EXPECT_FALSE(game.state().spun);
    }
    EXPECT_EQ(game.state().puzzle, "H_LL_ W_RL_");
}

// Once the wheel is spun, each vowel is refused. None is recorded, no money moves, and the spin
// stays waiting for a consonant.
TEST(Refusal, AVowelAfterASpinIsRefusedAndTheTurnStaysSpun) {
    Game game;
    game.Start();
    game.SetMoney(1000);
    game.Spin(11);
    game.Take();
    for (char vowel : std::string("AEIOU")) {
        SCOPED_TRACE(std::string(1, vowel));
        game.Letter(vowel);
        EXPECT_THAT(game.Take(),
                    ElementsAre("play loseturn.wav", "say \"You can't choose a vowel.\""));
    }
    EXPECT_EQ(game.state(), (Game::State{"$1000", "$500", "_____ _____", false, true, 0}));
    EXPECT_TRUE(modQuillow::GuessedLetters.isEmpty());
    EXPECT_EQ(game.window().CurrentAssets, 1000);
}

// Two vowels at 250 each take $1000 to $500 before the spin. The picked check comes before the
// vowel refusal, so E and A are told as picked while O is told as a vowel.
TEST(Refusal, ABoughtVowelAfterASpinIsRefusedAsPicked) {
    Game game;
    game.Start();
    game.SetMoney(1000);
    game.Letter('E'); // bought and found
    game.Letter('A'); // bought, not there
    game.Spin(11);
    game.Take();
    game.Letter('E');
    EXPECT_THAT(game.Take(),
                ElementsAre("play loseturn.wav", "say \"That letter has already been picked.\""));
    game.Letter('A');
    EXPECT_THAT(game.Take(),
                ElementsAre("play loseturn.wav", "say \"That letter has already been picked.\""));
    game.Letter('O');
    EXPECT_THAT(game.Take(), ElementsAre("play loseturn.wav", "say \"You can't choose a vowel.\""));
    EXPECT_EQ(game.state(), (Game::State{"$500", "$500", "_E___ _____", false, true, 0}));
}

// Digits, punctuation, editing, arrow, modifier and several function keys must add no line and
// change no state, both before and after a spin.
TEST(Refusal, KeysThatAreNoLettersDoNothingInEitherTurnState) {
    const Qt::Key others[] = {
        Qt::Key_0,       Qt::Key_9,      Qt::Key_Slash,  Qt::Key_Return,      Qt::Key_Escape,
        Qt::Key_Minus,   Qt::Key_Comma,  Qt::Key_Period, Qt::Key_BracketLeft, Qt::Key_At,
        Qt::Key_F2,      Qt::Key_F3,     Qt::Key_F13,    Qt::Key_F10,         Qt::Key_F11,
        Qt::Key_F12,     Qt::Key_Left,   Qt::Key_Home,   Qt::Key_Backspace,   Qt::Key_Shift,
        Qt::Key_Control, Qt::Key_Delete, Qt::Key_Insert};
    Game game;
    game.Start();
    game.window().txtPuzzle->setFocus();
    for (bool spun : {false, true}) {
        SCOPED_TRACE(spun ? "spun" : "not spun");
        if (spun) {
            game.Spin(11);
            // Puts the focus back on the puzzle box so that both passes send their keys to the
            // same control.
            game.window().txtPuzzle->setFocus();
        }
        game.Take();
        const Game::State before = game.state();
        for (Qt::Key key : others)
            game.Key(key);
        EXPECT_THAT(game.Take(), IsEmpty());
        EXPECT_EQ(game.state(), before);
        EXPECT_TRUE(modQuillow::GuessedLetters.isEmpty());
    }
}

// Segment 22 pays 14 x 2500 = 35000 on top of $1. The label, CurrentAssets and the F5 line must
// all read $35001, with no error line and the game still running.
TEST(Consonant, FourteenOnTheTopPrizePayInFull) {
    // 14 x 2500 = 35000 goes beyond a 16-bit product; the game pays it all the same.
    Game game(QStringLiteral("TUT TUT TUT TUT TUT TUT TUT SAID HE"), QStringLiteral("Phrase"));
    game.Start();
    game.SetMoney(1);
    game.Spin(22);
    game.Take();
    game.Letter('T');
    const auto lines = game.Take();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "say \"There are 14 T's.\"");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "play reveal.wav"), 14);
    EXPECT_THAT(lines, ::testing::Not(::testing::Contains(::testing::StartsWith("error"))));
    EXPECT_FALSE(game.ended());
    EXPECT_EQ(game.state(), (Game::State{"$35001", "$2500", "T_T T_T T_T T_T T_T T_T T_T ____ __",
                                         true, false, 0}));
    EXPECT_EQ(game.window().CurrentAssets, 35001);
    game.Key(Qt::Key_F5);
    EXPECT_THAT(game.Take(), ElementsAre("say \"You currently have $35001\""));
}

// F4 speaks the called letters, or says that none have been called yet, and the Letters Called
// field shows the same letters.
TEST(LettersCalled, AreShownInThePuzzleFrameAndSpokenByF4) {
    Game game;
    game.Start();
    frmMain& w = game.window();
    game.Key(Qt::Key_F4);
    EXPECT_THAT(game.Take(), ElementsAre("say \"No letters called yet.\""));
    game.Spin(11);
    game.Letter('T');
    game.Spin(11);
    game.Letter('L');
    game.Take();
    // L comes before T here and in the spoken list, although T was called first.
    EXPECT_EQ(w.txtLetters->text(), "L T");
    game.Key(Qt::Key_F4);
    EXPECT_THAT(game.Take(), ElementsAre("say \"Letters called: L, T.\""));
    // A labelled, read-only field that the screen reader finds but Tab passes by.
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(w.txtLetters);
    EXPECT_EQ(field->text(QAccessible::Name), "Letters Called");
    EXPECT_TRUE(field->state().readOnly);
    EXPECT_EQ(w.txtLetters->focusPolicy(), Qt::NoFocus);
}
