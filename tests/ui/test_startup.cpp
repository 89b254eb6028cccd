// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Game.h"

#include "game/RuntimeError.h"
#include "sound/modSound.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace quillow;
using namespace quillow::testing;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

TEST(StartUp, AnnouncesTheHiddenPuzzleInOrderWhileTheFrameIsHidden) {
    Game game(QStringLiteral("Hi, A-B & C'd 2."), QStringLiteral("Odds  and Ends"));
    std::vector<bool> frameHiddenAt;
    Recorded().observer = [&](const std::string&) {
        frameHiddenAt.push_back(frmMain::IsLoaded() && game.window().frmPuzzle->isHidden());
    };
    game.Start(/*keep=*/true);

    const std::vector<std::string> expected = {
        "play intro.wav",
        "say! \"Quillow. Version 0.3\"",
        "play <app>/QUILLOW.WAV",
        "play newpuzzle.wav",
        "say \"The category is, Odds  and Ends\"",
        "say \"The current puzzle is. \"",
        "say \"Blank.\"",
        "say \"Blank.\"",
        "say \"Comma.\"",
        "say \"Space.\"",
        "say \"Blank.\"",
        "say \"Hyphen.\"",
        "say \"Blank.\"",
        "say \"Space.\"",
        "say \"Ampersand.\"",
        "say \"Space.\"",
        "say \"Blank.\"",
        "say \"Apostrophe.\"",
        "say \"Blank.\"",
        "say \"Space.\"",
        "say \"2.\"",
        "say \"..\"",
    };
    EXPECT_THAT(Recorded().Lines(), ElementsAreArray(expected));

    // From the new-puzzle sound to the last character the frame stays hidden...
    ASSERT_EQ(frameHiddenAt.size(), expected.size());
    for (std::size_t i = 3; i < expected.size(); ++i)
        EXPECT_TRUE(frameHiddenAt[i]) << expected[i];
    // ...and is shown once the announcement has been made.
    EXPECT_FALSE(game.window().frmPuzzle->isHidden());
    EXPECT_TRUE(game.window().isVisible());
    EXPECT_EQ(game.window().txtPuzzle->toPlainText(), "__, _-_ & _'_ 2.");
    EXPECT_EQ(game.window().txtCategory->text(), "Odds  and Ends");
    EXPECT_EQ(modQuillow::CurrentPuzzle.Solution, "Hi, A-B & C'd 2.");
    // The splash is repainted before its jingle, the main window before the puzzle.
    EXPECT_EQ(game.doubles.toolkit.repaints, 2);
}

TEST(StartUp, GameStartsNotSpunWithNothingWon) {
    Game game;
    game.Start();
    frmMain& w = game.window();
    EXPECT_EQ(modQuillow::HasSpun(), 0);
    EXPECT_TRUE(w.cmdSpin->isEnabled());
    EXPECT_EQ(w.txtMoney->text(), "$0");
    EXPECT_EQ(w.CurrentAssets, 0);
    EXPECT_EQ(w.FreeSpins, 0);
    EXPECT_EQ(w.SpeechInterface->SpeechType(), 1);
    EXPECT_EQ(modSound::SoundEnabled, -1);
    EXPECT_TRUE(w.isMaximized() || (w.windowState() & Qt::WindowMaximized));
}

TEST(StartUp, ThePuzzleBoxHasTheFocusOnceThePuzzleIsShown) {
    // Nothing had the focus when the frame appeared: the screen reader named no control,
    // Space did not spin, and the first Tab landed on the puzzle. Now the puzzle box, the
    // first in the focus order, takes it as the frame is shown.
    Game game;
    std::vector<QWidget*> focusAt;
    Recorded().observer = [&](const std::string&) {
        focusAt.push_back(frmMain::IsLoaded() ? game.window().focusWidget() : nullptr);
    };
    Guarded(modQuillow::Main);
    Recorded().observer = nullptr;
    frmMain& w = game.window();
    ASSERT_FALSE(focusAt.empty());
    EXPECT_NE(focusAt.back(), w.txtPuzzle); // not while the puzzle is being announced
    EXPECT_EQ(w.focusWidget(), w.txtPuzzle);
}

TEST(StartUp, ABadPuzzleFolderGoesToTheErrorReport) {
    Game game;
    QFile::remove(game.dir.filePath("Puzzles/only.qlz"));
    game.Start(/*keep=*/true);
    const auto lines = Recorded().Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "error 9");
    EXPECT_EQ(lines.back(), "end");
    EXPECT_EQ(game.doubles.toolkit.endCode, 1);
}

TEST(ReadPuzzle, SpeaksOneAnnouncementPerCharacter) {
    Game game;
    game.Start();
    modQuillow::ReadPuzzle(QString());
    EXPECT_THAT(game.Take(), ElementsAre("say \"The current puzzle is. \""));
    modQuillow::ReadPuzzle(QStringLiteral("__ _"));
    EXPECT_THAT(game.Take(), ElementsAre("say \"The current puzzle is. \"", "say \"Blank.\"",
                                         "say \"Blank.\"", "say \"Space.\"", "say \"Blank.\""));
    // A revealed A, in either case, is "A." like any other letter (said as "ay." the voice
    // would say "aye", the sound of an I).
    modQuillow::ReadPuzzle(QStringLiteral("Aab?"));
    EXPECT_THAT(game.Take(), ElementsAre("say \"The current puzzle is. \"", "say \"A.\"",
                                         "say \"A.\"", "say \"B.\"", "say \"?.\""));
    EXPECT_EQ(modQuillow::SpokenCharacter(QChar(u'é')), QStringLiteral("É."));
}

TEST(DispatchBoundary, AnyFailureOfAHandlerIsReportedNotThrownIntoQt) {
    Game game;
    Guarded([] { throw RuntimeError(ErrOverflow); });
    Guarded([] { throw std::bad_alloc(); });
    Guarded([] { throw ProgramEnded{}; });
    EXPECT_THAT(game.Take(), ElementsAre("error 6", "end", "error 51", "end"));
    EXPECT_EQ(ErrorText(51), "Internal error");
}
