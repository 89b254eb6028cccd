// Which key releases count as moves: a held key's auto-repeat does not, nor does a
// release whose press went to another window (the key that closed a box).

#include "support/Game.h"

#include <QApplication>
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
