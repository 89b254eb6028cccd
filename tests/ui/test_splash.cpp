// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Game.h"

#include "ui/Twips.h"
#include "ui/View.h"
#include "ui/frmSplash.h"

#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <functional>
#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace quillow;
using namespace quillow::testing;
using ::testing::ElementsAre;

namespace {

const char* const SpokenTitle = "say! \"Quillow. Version 0.3\"";
const char* const Jingle = "play <app>/QUILLOW.WAV";
const char* const BackgroundJingle = "play& <app>/QUILLOW.WAV";

std::string Said(const QString& text) {
    return "say \"" + Utf8(text) + "\"";
}

// Destroys windows whose unload has asked for it.
void FlushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int SplashWindows() {
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<frmSplash*>(w))
            ++count;
    return count;
}

// A started game with the About box opened from the Help menu.
struct AboutGame : Game {
    AboutGame() {
        Start();
        OpenAbout();
    }
    void OpenAbout() {
        window().mnuHAbout->trigger();
        FlushDeletes();
    }
    frmSplash& about() { return frmSplash::Instance(); }
};

QString AccessibleName(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("<none>");
}

} // namespace

// --- The splash at start-up -----------------------------------------------------------------

TEST(Splash, SpeaksTheTitleThenStaysOnScreenExactlyWhileTheJinglePlays) {
    Game game;
    struct Moment {
        bool loaded = false, visible = false, okHidden = false, okEnabled = false;
        bool mainVisible = false;
        int repaints = 0;
    };
    std::map<std::string, Moment> at;
    QPointer<frmSplash> splash;
    Recorded().observer = [&](const std::string& line) {
        Moment m;
        m.loaded = frmSplash::IsLoaded();
        if (m.loaded) {
            splash = &frmSplash::Instance();
            m.visible = splash->isVisible();
            m.okHidden = splash->cmdOK->isHidden();
            m.okEnabled = splash->cmdOK->isEnabled();
        }
        m.mainVisible = frmMain::IsLoaded() && game.window().isVisible();
        m.repaints = game.doubles.toolkit.repaints;
        at.emplace(line, m);
    };
    game.Start(/*keep=*/true);

    const auto lines = Recorded().Lines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_THAT(std::vector<std::string>(lines.begin(), lines.begin() + 4),
                ElementsAre("play intro.wav", SpokenTitle, Jingle, "play newpuzzle.wav"));

    // Reading the captions loaded the window; it is shown only after the title is spoken.
    EXPECT_FALSE(at["play intro.wav"].loaded);
    EXPECT_TRUE(at[SpokenTitle].loaded);
    EXPECT_FALSE(at[SpokenTitle].visible);

    // While the jingle plays: on screen, repainted, no OK button, main window not yet shown.
    const Moment& jingle = at[Jingle];
    EXPECT_TRUE(jingle.visible);
    EXPECT_EQ(jingle.repaints, 1);
    EXPECT_TRUE(jingle.okHidden);
    EXPECT_FALSE(jingle.okEnabled);
    EXPECT_FALSE(jingle.mainVisible);

    // Gone once the jingle has ended, and destroyed.
    EXPECT_FALSE(at["play newpuzzle.wav"].loaded);
    EXPECT_FALSE(frmSplash::IsLoaded());
    FlushDeletes();
    EXPECT_TRUE(splash.isNull());
    EXPECT_EQ(SplashWindows(), 0);
}

TEST(Splash, VersionCaptionIsBuiltFromTheProgramsVersion) {
    struct Version : RecordingToolkit {
        int VersionMajor() override { return 2; }
        int VersionMinor() override { return 15; }
    };
    SetToolkit(std::make_unique<Version>());
    EXPECT_EQ(frmSplash::Instance().lblversion->text(), "Version 2.15");
    EXPECT_EQ(frmSplash::Instance().lblName->text(), "Quillow");
    frmSplash::Unload();
    FlushDeletes();
    SetToolkit(std::make_unique<RecordingToolkit>());
}

// --- The About box --------------------------------------------------------------------------

TEST(About, SpeaksThreeLinesAndStartsTheJingleInTheBackground) {
    Game game;
    game.Start();
    game.window().mnuHAbout->trigger();
    EXPECT_THAT(game.Take(), ElementsAre(SpokenTitle, Said(frmSplash::SpokenCopyright),
                                         Said(frmSplash::SpokenSoundCredits), BackgroundJingle));

    // After the splash hid it, the fresh window has its OK button back.
    frmSplash& about = frmSplash::Instance();
    EXPECT_TRUE(about.isVisible());
    EXPECT_TRUE(about.cmdOK->isVisible());
    EXPECT_TRUE(about.cmdOK->isEnabled());
    // Not modal: the main window stays usable beside it.
    EXPECT_FALSE(about.isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(game.window().isVisible());
    EXPECT_TRUE(game.window().isEnabled());
}

TEST(About, ChosenAgainWhileOpenRepeatsSpeechAndJingleInTheSameWindow) {
    AboutGame game;
    game.Take();
    QPointer<frmSplash> first = &game.about();
    game.OpenAbout();
    EXPECT_THAT(game.Take(), ElementsAre(SpokenTitle, Said(frmSplash::SpokenCopyright),
                                         Said(frmSplash::SpokenSoundCredits), BackgroundJingle));
    EXPECT_EQ(first.data(), &game.about());
    EXPECT_EQ(SplashWindows(), 1);
    EXPECT_TRUE(game.about().isVisible());
}

TEST(About, EscapeAloneClosesOnItsReleaseOtherKeysDoNothing) {
    AboutGame game;
    game.Take();
    QPushButton* ok = game.about().cmdOK;

    // Escape with a modifier, and other keys, leave it open; nor does the main window
    // act on keys meant for the About box (an A would try to buy a vowel there).
    QTest::keyClick(ok, Qt::Key_Escape, Qt::ShiftModifier);
    QTest::keyClick(ok, Qt::Key_Escape, Qt::ControlModifier);
    QTest::keyClick(ok, Qt::Key_Escape, Qt::AltModifier);
    QTest::keyClick(ok, Qt::Key_A);
    QTest::keyClick(ok, Qt::Key_F5);
    ASSERT_TRUE(frmSplash::IsLoaded());
    EXPECT_TRUE(game.about().isVisible());

    // The press alone does not close it; the release does.
    QTest::keyPress(ok, Qt::Key_Escape);
    ASSERT_TRUE(frmSplash::IsLoaded());
    EXPECT_TRUE(game.about().isVisible());
    QPointer<frmSplash> closing = &game.about();
    QTest::keyRelease(ok, Qt::Key_Escape);
    EXPECT_FALSE(frmSplash::IsLoaded());
    EXPECT_FALSE(closing->isVisible());

    // Closing says nothing and leaves the jingle alone.
    EXPECT_TRUE(game.Take().empty());
    FlushDeletes();
    EXPECT_TRUE(closing.isNull());
}

TEST(About, OkClosesByClickSpaceAndEnterAndTheNextAboutIsAFreshWindow) {
    AboutGame game;
    auto closesWith = [&](const std::function<void(frmSplash&)>& press) {
        QPointer<frmSplash> about = &game.about();
        about->cmdOK->setFocus();
        press(*about);
        const bool closed = !frmSplash::IsLoaded() && !about->isVisible();
        FlushDeletes();
        game.OpenAbout();
        return closed && about.isNull();
    };
    EXPECT_TRUE(closesWith([](frmSplash& w) { QTest::mouseClick(w.cmdOK, Qt::LeftButton); }));
    EXPECT_TRUE(closesWith([](frmSplash& w) { QTest::keyClick(w.cmdOK, Qt::Key_Space); }));
    EXPECT_TRUE(closesWith([](frmSplash& w) { QTest::keyClick(&w, Qt::Key_Return); }));
    EXPECT_TRUE(closesWith([](frmSplash& w) { w.close(); })); // by the window manager

    EXPECT_TRUE(game.about().isVisible());
    EXPECT_TRUE(game.about().cmdOK->isVisible());
    EXPECT_TRUE(game.about().cmdOK->isEnabled());
}

// --- Layout and what the screen reader is given ---------------------------------------------

TEST(AboutWindow, HasTheDesignedLayoutWithoutATitleBar) {
    AboutGame game;
    frmSplash& w = game.about();

    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(w.windowType(), Qt::Dialog);
    // The design, at the main window's scale (401 by 145 at the design size), opening
    // clear of the puzzle.
    const double scale = view::WindowScale();
    EXPECT_EQ(scale, game.window().Scale());
    EXPECT_EQ(w.size(), Twips(0, 0, 6015, 2175, scale).size());
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_FALSE(w.geometry().intersects(game.window().PuzzleOnScreen()));

    EXPECT_EQ(w.cmdOK->geometry(), Twips(5160, 1560, 615, 375, scale));
    EXPECT_EQ(w.Image1->geometry(), Twips(240, 240, 480, 480, scale));
    EXPECT_EQ(w.Shape1->geometry(), Twips(120, 120, 5775, 1935, scale));
    // Labels keep their place and grow to the right where the font asks.
    const std::pair<QLabel*, QRect> labels[] = {{w.Label1, Twips(240, 1680, 3495, 255, scale)},
                                                {w.lblversion, Twips(240, 960, 5535, 255, scale)},
                                                {w.Label3, Twips(240, 1440, 3615, 255, scale)},
                                                {w.lblCap, Twips(960, 600, 3855, 255, scale)},
                                                {w.lblName, Twips(960, 240, 4815, 495, scale)}};
    for (const auto& [label, designed] : labels) {
        EXPECT_EQ(label->geometry().topLeft(), designed.topLeft()) << label->objectName();
        EXPECT_EQ(label->height(), designed.height()) << label->objectName();
        EXPECT_GE(label->width(), designed.width()) << label->objectName();
    }
    EXPECT_EQ(w.Shape1->frameShape(), QFrame::Box);
    EXPECT_EQ(w.Image1->pixmap().size(), w.Image1->size());

    // Fonts: the design's, at the scale.
    EXPECT_EQ(w.Label1->font().pointSizeF(), QApplication::font().pointSizeF() * scale);
    EXPECT_EQ(w.lblName->font().family(), "MS Sans Serif");
    EXPECT_EQ(w.lblName->font().pointSizeF(), 18.0 * scale);
    EXPECT_TRUE(w.lblName->font().bold());
    EXPECT_EQ(w.lblversion->font().pointSizeF(), 8.25 * scale);
    EXPECT_TRUE(w.lblversion->font().bold());
    EXPECT_TRUE(w.lblversion->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(w.lblCap->font().family(), "Tahoma");
    EXPECT_FALSE(w.lblCap->font().bold());

    // Every caption fits its label in the font it is drawn with here.
    for (QLabel* label : {w.lblName, w.lblCap, w.lblversion, w.Label3, w.Label1}) {
        const QFontMetrics metrics(label->font());
        EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width())
            << label->objectName() << ": " << label->text();
        EXPECT_LE(metrics.height(), label->height()) << label->objectName();
    }

    // The labels take no focus: OK is the one tab stop, and has the focus when it opens.
    for (QWidget* child : w.findChildren<QWidget*>())
        EXPECT_EQ(bool(child->focusPolicy() & Qt::TabFocus), child == w.cmdOK)
            << child->objectName();
}

TEST(AboutWindow, ScreenReaderFindsTheTextsAndTheDefaultButton) {
    AboutGame game;
    frmSplash& w = game.about();

    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(&w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_EQ(dialog->text(QAccessible::Name), "About Quillow");

    EXPECT_EQ(AccessibleName(w.lblName), "Quillow");
    EXPECT_EQ(AccessibleName(w.lblversion), "Version 0.3");
    for (QLabel* label : {w.lblCap, w.Label3, w.Label1}) {
        EXPECT_FALSE(label->text().isEmpty());
        EXPECT_EQ(AccessibleName(label), label->text());
    }
    EXPECT_FALSE(AccessibleName(w.Image1).isEmpty());

    QAccessibleInterface* ok = QAccessible::queryAccessibleInterface(w.cmdOK);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->role(), QAccessible::Button);
    EXPECT_EQ(ok->text(QAccessible::Name), "OK");
    EXPECT_TRUE(ok->state().defaultButton);
}
