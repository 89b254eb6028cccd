// SPDX-License-Identifier: GPL-3.0-or-later
// Which key releases count as moves: a held key's auto-repeat does not, nor does a
// release whose press went to another window (the key that closed a box). Every key
// press stops the game's own speech first; boxes ignore held keys.

#include "support/Game.h"

#include "ui/frmSplash.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace quillow;
using namespace quillow::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(KeyRules, AReleaseWithoutItsPressIsNoMove) {
    Game game;
    game.Start();
    game.SetMoney(1000);
    game.window().txtPuzzle->setFocus();
    game.Release(Qt::Key_O); // would buy an O
    game.Release(Qt::Key_F5);
    game.Release(Qt::Key_F1);
    EXPECT_THAT(game.Take(), IsEmpty());

    game.Spin(11);
    game.window().txtPuzzle->setFocus();
    game.Take();
    game.Release(Qt::Key_L); // would call an L
    game.Release(Qt::Key_A); // would be refused
    EXPECT_THAT(game.Take(), IsEmpty());
    EXPECT_EQ(game.state(), (Game::State{"$1000", "$500", "_____ _____", false, true, 0}));

    // The next whole key press counts.
    game.Press(Qt::Key_L);
    game.Release(Qt::Key_L);
    EXPECT_EQ(game.Take().front(), "say \"There are 3 L's.\"");
    // ...and only once.
    game.Release(Qt::Key_L);
    game.Release(Qt::Key_F5);
    EXPECT_THAT(game.Take(), IsEmpty());
}

TEST(KeyRules, AHeldKeyActsOnceWhenItIsLetGo) {
    Game game;
    game.Start();
    game.Spin(11);
    game.window().txtPuzzle->setFocus();
    game.Take();
    game.Press(Qt::Key_L);
    for (int i = 0; i < 5; ++i) {
        game.Release(Qt::Key_L, /*autoRepeat=*/true);
        game.Press(Qt::Key_L, /*autoRepeat=*/true);
    }
    EXPECT_THAT(game.Take(), IsEmpty());
    game.Release(Qt::Key_L);
    const auto lines = game.Take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "say \"There are 3 L's.\""), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "play loseturn.wav"), 0);

    game.Press(Qt::Key_F5);
    for (int i = 0; i < 3; ++i) {
        game.Release(Qt::Key_F5, true);
        game.Press(Qt::Key_F5, true);
    }
    game.Release(Qt::Key_F5);
    EXPECT_THAT(game.Take(), ElementsAre("say \"You currently have $1500\""));
}

TEST(KeyRules, TheKeyThatClosedAnotherWindowDoesNotActHere) {
    Game game;
    game.Start();
    game.SetMoney(1000);
    // A box of the game's kind, as the player's screen reader meets it: "o" pressed there.
    QMessageBox box(QMessageBox::Information, QStringLiteral("Quick Help"), QStringLiteral("Help"),
                    QMessageBox::Ok);
    box.show();
    QTest::sendKeyEvent(QTest::Press, &box, Qt::Key_O, 'o', Qt::NoModifier);
    box.hide();
    game.window().activateWindow();
    game.window().txtPuzzle->setFocus();
    // Its release reaches the main window once the box has gone.
    game.Release(Qt::Key_O);
    EXPECT_THAT(game.Take(), IsEmpty());
    EXPECT_EQ(game.window().CurrentAssets, 1000);
}

TEST(KeyRules, KeysCountInTheWindowWhateverControlTheyReach) {
    // A key press and its release delivered to different controls of the window is a key.
    Game game;
    game.Start();
    game.Spin(11);
    game.Take();
    QTest::sendKeyEvent(QTest::Press, game.window().txtPuzzle, Qt::Key_H, 'h', Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, game.window().cmdSolve, Qt::Key_H, 'h', Qt::NoModifier);
    EXPECT_EQ(game.Take().front(), "say \"There are 1 H's.\"");
}

TEST(KeyRules, AMenuAccessKeyOpensItsMenuAndCallsNoLetter) {
    Game game(QStringLiteral("FISH CAKE"), QStringLiteral("Food"));
    game.Start();
    game.Spin(11);
    game.Take();
    game.Letter('F', Qt::AltModifier);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    game.window().activateWindow();
    EXPECT_THAT(game.Take(), IsEmpty());
    EXPECT_TRUE(game.state().spun);
    game.KeyIn(game.window().txtPuzzle, Qt::Key_F);
    EXPECT_EQ(game.state().puzzle, "F___ ____");
}

namespace {
// The cancels that reached the screen reader's speech while `keys` ran.
template <typename Keys> int CancelsDuring(Keys keys) {
    const int before = ScreenReaderCancels();
    keys();
    QCoreApplication::processEvents();
    return ScreenReaderCancels() - before;
}

void SendTo(QWidget* target, QEvent::Type type, Qt::Key key, bool autoRepeat,
            const QString& text = {}) {
    QKeyEvent event(type, key, Qt::NoModifier, text, autoRepeat);
    QApplication::sendEvent(target, &event);
}
} // namespace

TEST(KeysStopTheGamesSpeech, EveryRealPressInEveryWindowStopsItOnceAndSaysNothing) {
    // The game's read-out used to run on over the player's keys and the screen reader's
    // own announcements: now any key press, a modifier alone included, stops it first.
    Game game;
    game.Start();
    frmMain& w = game.window();
    w.txtPuzzle->setFocus();
    // A key the focused box leaves alone travels up through the window: still one stop.
    EXPECT_EQ(CancelsDuring([&] { game.Letter('T'); }), 1);
    EXPECT_EQ(CancelsDuring([&] { game.Key(Qt::Key_Control); }), 1);
    EXPECT_EQ(CancelsDuring([&] { game.Key(Qt::Key_Shift); }), 1);
    EXPECT_EQ(CancelsDuring([&] { game.KeyIn(w.cmdSolve, Qt::Key_Tab); }), 1);
    // A held key stops it once, on its real press.
    EXPECT_EQ(CancelsDuring([&] {
                  game.Press(Qt::Key_F5);
                  for (int i = 0; i < 3; ++i)
                      game.Press(Qt::Key_F5, /*autoRepeat=*/true);
              }),
              1);
    // The stop is no spoken text: what the key says is said in full, as before.
    game.Take();
    game.Release(Qt::Key_F5);
    EXPECT_THAT(game.Take(), ElementsAre("say \"You currently have $0\""));

    // The boxes and the About window are the game's windows too.
    QMessageBox box(QMessageBox::Information, QStringLiteral("Quick Help"), QStringLiteral("Help"),
                    QMessageBox::Ok);
    box.show();
    EXPECT_EQ(CancelsDuring([&] { QTest::keyClick(&box, Qt::Key_Alt); }), 1);
    box.hide();
    QInputDialog input;
    input.show();
    QLineEdit* typed = input.findChild<QLineEdit*>();
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(CancelsDuring([&] { QTest::keyClick(typed, Qt::Key_X); }), 1);
    input.hide();
    frmSplash::AboutBox();
    EXPECT_EQ(CancelsDuring([&] { QTest::keyClick(frmSplash::Instance().cmdOK, Qt::Key_Shift); }),
              1);
    game.Take();
}

TEST(KeyRules, BoxesIgnoreAHeldKeySoOneReturnAnswersOneBox) {
    // A Return held after a right answer closed "Correct!" and then the final winnings
    // before the player heard them: a box now answers only the real press.
    Game game;
    game.Start();
    QMessageBox box(QMessageBox::Information, QStringLiteral("Correct!"),
                    QStringLiteral("That is correct!"), QMessageBox::Ok);
    box.show();
    QWidget* ok = box.focusWidget() ? box.focusWidget() : &box;
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Space}) {
        SendTo(ok, QEvent::KeyPress, key, /*autoRepeat=*/true);
        SendTo(ok, QEvent::KeyRelease, key, /*autoRepeat=*/true);
    }
    EXPECT_TRUE(box.isVisible());
    SendTo(ok, QEvent::KeyPress, Qt::Key_Return, false);
    EXPECT_FALSE(box.isVisible());

    QInputDialog input;
    input.show();
    QLineEdit* typed = input.findChild<QLineEdit*>();
    ASSERT_NE(typed, nullptr);
    typed->setFocus();
    SendTo(typed, QEvent::KeyPress, Qt::Key_Return, true);
    SendTo(typed, QEvent::KeyPress, Qt::Key_Escape, true);
    EXPECT_TRUE(input.isVisible());
    // Held keys still repeat in the typed text.
    SendTo(typed, QEvent::KeyPress, Qt::Key_X, false, QStringLiteral("x"));
    SendTo(typed, QEvent::KeyPress, Qt::Key_X, true, QStringLiteral("x"));
    EXPECT_EQ(typed->text(), "xx");
    SendTo(typed, QEvent::KeyPress, Qt::Key_Return, false);
    EXPECT_FALSE(input.isVisible());
    EXPECT_EQ(input.result(), QDialog::Accepted);
}

TEST(KeyRules, AKeyLetGoInABoxIsNoLongerDownInTheMainWindow) {
    // "o" pressed in the main window and let go in a box stayed down there, and a later
    // release of "o" without a press of its own then bought an O.
    Game game;
    game.Start();
    game.SetMoney(1000);
    game.window().txtPuzzle->setFocus();
    game.Press(Qt::Key_O);
    QMessageBox box(QMessageBox::Information, QStringLiteral("Quick Help"), QStringLiteral("Help"),
                    QMessageBox::Ok);
    box.show();
    SendTo(box.focusWidget() ? box.focusWidget() : &box, QEvent::KeyRelease, Qt::Key_O, false,
           QStringLiteral("o"));
    box.hide();
    game.window().txtPuzzle->setFocus();
    game.Take();
    game.Release(Qt::Key_O);
    EXPECT_THAT(game.Take(), IsEmpty());
    EXPECT_EQ(game.window().CurrentAssets, 1000);
}
