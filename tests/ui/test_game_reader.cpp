// SPDX-License-Identifier: GPL-3.0-or-later
// The game's words through a listening screen reader, and on screen for every player.

#include "support/Game.h"

#include "speech/ReaderNotices.h"
#include "ui/Captions.h"

#include <QApplication>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace quillow;
using namespace quillow::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {
// A screen reader that listens: its notices and the captions join the transcript.
class ListeningReader : public IReaderNotices {
public:
    bool ScreenReaderListening() override { return true; }
    void Present(const QString& burst, bool toReader) override {
        Recorded().Add((toReader ? "notice \"" : "caption \"") + Utf8(burst) + '"');
    }
    bool LetReaderTake(std::chrono::steady_clock::time_point) override { return true; }
    bool Taken() override { return true; }
};

std::vector<std::string> TakeWithin(Game& game, std::size_t lines) {
    (void)QTest::qWaitFor([&] { return Recorded().Lines().size() >= lines; }, 5000);
    return game.Take();
}
} // namespace

TEST(ScreenReader, EachBurstIsOneNoticeHeardWhileTheSoundsPlayAndNeverCutOffByTheNext) {
    Game game(QStringLiteral("HELLO"));
    game.Start();
    ListeningReader reader;
    IReaderNotices* captions = ReaderNotices();
    SetReaderNotices(&reader);

    // The text before a sound goes out as the sound starts; the spin's result waits until
    // the reader is likely done with it, then goes out alone. Nothing for the server.
    game.NextSpin(11);
    game.Key(Qt::Key_Space);
    EXPECT_THAT(game.Take(), ElementsAre("notice \"Spinning the wheel.\"", "play spin.wav"));
    QApplication::processEvents();
    EXPECT_THAT(game.Take(), IsEmpty());
    EXPECT_THAT(TakeWithin(game, 1), ElementsAre("notice \"500 dollars.\""));

    // The player's key stops the reader: what follows need not wait. The read-out after
    // the sounds is one notice.
    game.Letter('L');
    QApplication::processEvents();
    EXPECT_THAT(TakeWithin(game, 5),
                ElementsAre("notice \"There are 2 L's.\"", "play reveal.wav", "play reveal.wav",
                            "play applause.wav",
                            "notice \"The current puzzle is. Blank. Blank. L. L. Blank.\""));
    SetReaderNotices(captions);
}

TEST(Captions, TheStatusBarShowsTheLastBurstAsLargeAsTheGameAreaAndTheHistoryKeepsThemAll) {
    Game game(QStringLiteral("HELLO"));
    game.Start();
    frmMain& main = game.window();
    game.Key(Qt::Key_F5);
    game.Key(Qt::Key_F7);
    QApplication::processEvents();
    EXPECT_TRUE(main.statusBar()->isVisible());
    EXPECT_EQ(main.Caption->Text(), "The current category is: Phrase");
    const QStringList said = Captions::Instance().History();
    ASSERT_GE(said.size(), 4);
    EXPECT_EQ(said.mid(said.size() - 2),
              QStringList({"You currently have $0", "The current category is: Phrase"}));
    EXPECT_EQ(said[said.size() - 3], "The category is, Phrase. The current puzzle is. Blank. "
                                     "Blank. Blank. Blank. Blank.");
    // As large as the game area's own words.
    EXPECT_GE(QFontInfo(main.Caption->label()->font()).pixelSize(),
              QFontInfo(main.Label1->font()).pixelSize());

    // A read-only box that Tab reaches does not select its text.
    main.txtMoney->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(main.txtMoney->hasSelectedText());
}
