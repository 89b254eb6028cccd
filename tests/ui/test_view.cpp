// SPDX-License-Identifier: GPL-3.0-or-later
// The view a low-vision player reads: the game area drawn at the window's scale, the zoom
// keys and what they remember, frames that keep their controls below their titles, the
// focus ring, and the blanks of the puzzle box. What is measured in pixels is checked by
// view_test.py on a real display.

#include "support/Game.h"

#include "ui/PuzzleBox.h"
#include "ui/QtToolkit.h"
#include "ui/SettingsFile.h"
#include "ui/Twips.h"
#include "ui/View.h"
#include "ui/frmSplash.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFocusFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <climits>

#include <cmath>
#include <ctime>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace quillow;
using namespace quillow::testing;

namespace {

void Settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

int RememberedZoom() {
    SettingsFile::Flush();
    return QSettings(QStringLiteral("Quillow"), QStringLiteral("Quillow"))
        .value(QStringLiteral("View/Zoom"), 0)
        .toInt();
}

// Every control of each frame lies inside the frame and below its title.
void ExpectFramesHoldTheirControls(frmMain& w) {
    for (QGroupBox* box : {w.frmPuzzle, w.frmWheel}) {
        const QFontMetrics title(box->font());
        for (QObject* child : box->children()) {
            auto* c = qobject_cast<QWidget*>(child);
            if (!c || qobject_cast<QFocusFrame*>(c) || c->isWindow())
                continue;
            EXPECT_GT(c->y(), title.height())
                << box->title().toStdString() << " scale " << w.Scale();
            EXPECT_TRUE(box->rect().contains(c->geometry()))
                << c->metaObject()->className() << " scale " << w.Scale();
        }
    }
}

} // namespace

TEST(View, TheGameAreaScalesWithTheWindowAndTheZoomKeysAreRemembered) {
    Game game;
    game.Start();
    frmMain& w = game.window();
    w.showNormal();
    w.resize(463, 300);
    Settle();
    // No room beyond the design: the design size, never smaller.
    EXPECT_EQ(w.Scale(), 1.0);
    EXPECT_EQ(w.frmPuzzle->size(), QSize(441, 217));
    ExpectFramesHoldTheirControls(w);

    w.resize(1400, 900);
    Settle();
    const double fitted = w.Scale();
    EXPECT_GT(fitted, 2.5);
    const QWidget* client = w.centralWidget();
    // Filled as far as the aspect ratio allows: the design's full width here.
    EXPECT_GE(w.frmPuzzle->width() * 6945 / 6615, client->width() * 95 / 100);
    EXPECT_TRUE(client->rect().contains(w.frmPuzzle->geometry()));
    EXPECT_GT(w.txtPuzzle->font().pointSizeF(), 9.75 * 2.5);
    EXPECT_EQ(w.txtPuzzle->font().family(), "Courier New");
    ExpectFramesHoldTheirControls(w);

    // Ctrl+Plus (or Equals), Ctrl+Minus and Ctrl+0, whichever control has the focus.
    game.Key(Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_GT(w.Scale(), fitted);
    EXPECT_EQ(RememberedZoom(), 1);
    EXPECT_TRUE(w.Reflowed());
    // A menu opens as large as the menu bar that holds it.
    w.mnuFile->popup(w.mapToGlobal(QPoint()));
    EXPECT_EQ(w.mnuFile->font(), w.menuBar()->font());
    w.mnuFile->hide();
    // Past the fit the game area is rearranged, never panned: at every focus position
    // every control stays in the window. A step that would push one out is not taken.
    for (int i = 0; i < 6; ++i)
        game.KeyIn(w.cmdSpin, Qt::Key_Equal, Qt::ControlModifier);
    const int most = RememberedZoom();
    for (QWidget* focus : std::initializer_list<QWidget*>{w.txtPuzzle, w.cmdSpin, w.cmdSolve,
                                                          w.txtCategory, w.txtMoney}) {
        focus->setFocus();
        Settle();
        for (QWidget* c : std::initializer_list<QWidget*>{
                 w.Label1, w.txtPuzzle, w.Label2, w.txtCategory, w.cmdSolve, w.Label3, w.txtMoney,
                 w.frmWheel, w.cmdSpin, w.lblWheel, w.Label4, w.txtLetters})
            EXPECT_TRUE(client->rect().contains(QRect(c->mapTo(client, QPoint()), c->size())))
                << c->metaObject()->className() << " zoom " << most;
    }
    ExpectFramesHoldTheirControls(w);
    for (int i = 0; i <= most; ++i)
        game.Key(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_LT(w.Scale(), fitted);
    EXPECT_EQ(RememberedZoom(), -1);
    game.Key(Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(w.Scale(), fitted);
    EXPECT_EQ(RememberedZoom(), 0);
    // Zooming out stops at the design size; the first step back in answers at once.
    for (int i = 0; i < 20; ++i)
        game.Key(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(w.Scale(), 1.0);
    game.Key(Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_GT(w.Scale(), 1.0);
    // The zoom keys say nothing and change nothing in the game.
    EXPECT_THAT(game.Take(), ::testing::IsEmpty());
    EXPECT_EQ(game.state(), (Game::State{"$0", "", "_____ _____", true, false, 0}));
}

TEST(View, TheFocusRingSurroundsTheFocusedControlAndTheBlanksCanBeCounted) {
    Game game(QStringLiteral("A BOOK"));
    game.Start();
    frmMain& w = game.window();
    w.showNormal();
    for (QSize size : {QSize(463, 300), QSize(1400, 900)}) {
        w.resize(size);
        Settle();
        const int ring = view::RingWidth(w.Scale());
        EXPECT_GE(ring, 2);
        for (QWidget* control : std::initializer_list<QWidget*>{w.txtPuzzle, w.cmdSpin, w.cmdSolve,
                                                                w.txtCategory, w.txtMoney}) {
            control->setFocus();
            Settle();
            QFocusFrame* frame = nullptr;
            for (QFocusFrame* f : w.findChildren<QFocusFrame*>())
                if (f->isVisible())
                    frame = f;
            ASSERT_NE(frame, nullptr) << control->metaObject()->className();
            EXPECT_EQ(frame->widget(), control);
            EXPECT_EQ(frame->geometry(), control->geometry().adjusted(-ring, -ring, ring, ring));
        }

        // One blank for each hidden letter, solid, 2 px or more, apart from the next; the
        // box's text is unchanged.
        auto* box = static_cast<PuzzleBox*>(w.txtPuzzle);
        EXPECT_EQ(box->toPlainText(), "_ ____");
        const QList<QRect> blanks = box->BlankRects();
        ASSERT_EQ(blanks.size(), 5);
        for (const QRect& b : blanks) {
            EXPECT_GE(b.height(), 2);
            EXPECT_GE(b.width(), 2 * b.height());
        }
        for (int i = 2; i < blanks.size(); ++i)
            EXPECT_GE(blanks[i].left() - blanks[i - 1].right() - 1, 2);
        // The faces that stand in for the design's.
        const QString face = QFontInfo(box->font()).family();
        EXPECT_TRUE(face == "Liberation Mono" || face == "DejaVu Sans Mono") << face.toStdString();
        const QString sans = QFontInfo(w.cmdSpin->font()).family();
        EXPECT_TRUE(sans == "Liberation Sans" || sans == "DejaVu Sans") << sans.toStdString();
        // The ring is no control of its own: the screen reader finds only the designed ones.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(w.frmPuzzle)->childCount(), 10);
        if (w.Scale() > 2) {
            EXPECT_GT(blanks[0].height(), 2);
        }
    }
}

TEST(View, TheAboutWindowAndTheBoxesAreDrawnAtTheMainWindowsScaleAndZoomWithIt) {
    Game game;
    game.Start();
    frmMain& w = game.window();
    w.showNormal();
    for (QSize size : {QSize(463, 300), QSize(1400, 900)}) {
        w.resize(size);
        Settle();
        const double scale = w.Scale();
        w.mnuHAbout->trigger();
        frmSplash& about = frmSplash::Instance();
        EXPECT_EQ(about.size(), Twips(0, 0, 6015, 2175, scale).size());
        EXPECT_EQ(about.cmdOK->geometry(), Twips(5160, 1560, 615, 375, scale));
        EXPECT_DOUBLE_EQ(about.lblName->font().pointSizeF(), 18 * scale);
        // Nothing is cut short or falls outside the window's frame.
        for (QLabel* label :
             {about.lblName, about.lblCap, about.lblversion, about.Label3, about.Label1}) {
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
            EXPECT_TRUE(about.Shape1->geometry().contains(label->geometry()))
                << label->text().toStdString();
        }
        EXPECT_TRUE(about.Shape1->geometry().contains(about.cmdOK->geometry()));
        frmSplash::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A real message box and the input box: text as large as the game's, buttons as
    // large as Solve, the ring on the focused control; Ctrl+Plus in a box zooms the game
    // and the box together.
    SetToolkit(std::make_unique<QtToolkit>());
    struct Look {
        double points, zoomedPoints;
        int button, ring;
    };
    std::vector<Look> looks;
    const auto look = [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        Look l{box->font().pointSizeF(), 0, 0, 0};
        for (QPushButton* b : box->findChildren<QPushButton*>())
            l.button = std::max(l.button, b->height());
        QApplication::setActiveWindow(box);
        box->findChildren<QPushButton*>().front()->setFocus();
        Settle();
        for (QFocusFrame* f : box->findChildren<QFocusFrame*>())
            if (f->isVisible() && f->widget())
                l.ring = f->width() - f->widget()->width();
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Plus,
                        Qt::ControlModifier);
        l.zoomedPoints = box->font().pointSizeF();
        looks.push_back(l);
        qobject_cast<QDialog*>(box)->reject();
    };
    const double before = w.Scale();
    const int solve = w.cmdSolve->height();
    QTimer::singleShot(0, look);
    Toolkit().MsgBox(QStringLiteral("Zoomed"), vbOKOnly, QString());
    game.Key(Qt::Key_0, Qt::ControlModifier);
    QTimer::singleShot(0, look);
    Toolkit().InputBox(QStringLiteral("Zoomed"), QString());
    SetToolkit(std::make_unique<RecordingToolkit>());
    const double points = QApplication::font().pointSizeF() * before;
    ASSERT_EQ(looks.size(), 2u);
    for (const Look& l : looks) {
        EXPECT_DOUBLE_EQ(l.points, points);
        EXPECT_GE(l.button, solve * 9 / 10);
        EXPECT_GE(l.ring, 2 * view::RingWidth(before));
    }
    EXPECT_GT(looks[0].zoomedPoints, points);
    EXPECT_EQ(RememberedZoom(), 1);
}

TEST(View, TheRestoredWindowTakesTwoThirdsOfTheScreenFirstThenItsLastPlace) {
    QSettings(QStringLiteral("Quillow"), QStringLiteral("Quillow"))
        .remove(QStringLiteral("View/RestoredPlace"));
    const QRect place(50, 60, 500, 400);
    {
        Game game;
        game.Start();
        frmMain& w = game.window();
        const QRect screen = w.screen()->availableGeometry();
        EXPECT_EQ(w.normalGeometry().size(), screen.size() * 2 / 3);
        EXPECT_EQ(w.normalGeometry().center(), screen.center());
        w.showNormal();
        w.setGeometry(place);
        QTest::qWait(700); // remembered once the player stops moving it
    }
    Game game;
    game.Start();
    EXPECT_EQ(game.window().normalGeometry(), place);
}

// The longest puzzle a file may hold, in words and as one word: every step the player
// takes stays quick. The fault was seconds a step; the bound leaves room for a slow
// machine and for the sanitizer build.
TEST(View, TheLongestPuzzlePlaysLikeAShortOne) {
    QString words, word;
    for (int i = 0; words.size() < 32766; ++i) {
        words += (i % 7 == 6 && words.size() + 1 < 32766) ? u' ' : u"TRACKS"[i % 6];
        word += u"TRACKS"[i % 6];
    }
    for (const QString& solution : {words, word}) {
        Game game(solution);
        // Unquoted: the quotes would count against the longest entry.
        QFile file(game.dir.filePath(QStringLiteral("Puzzles/only.qlz")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("QUILLOW/PDATA/1.x\r\nC Long\r\nTP 1\r\n" + solution.toLatin1() + "\r\n");
        file.close();
        game.Start();
        frmMain& w = game.window();
        w.showNormal();
        w.resize(1280, 800);
        Settle();
        // The UI thread's own time in ms, the least of three: other programs on the
        // machine do not count.
        const auto worst = [](const std::function<void()>& step) {
            const auto now = [] {
                timespec t{};
                clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
                return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
            };
            long long best = LLONG_MAX;
            for (int i = 0; i < 3; ++i) {
                const long long start = now();
                step();
                Settle();
                best = std::min(best, now() - start);
            }
            return best;
        };
#if defined(__SANITIZE_ADDRESS__)
        // Unoptimised and instrumented, a reveal (with its read-out of every letter) takes
        // some hundreds of ms; a freeze of seconds still shows.
        const long long bound = 1000;
#else
        const long long bound = 50;
#endif
        int size = 0;
        EXPECT_LE(worst([&] { w.resize(1280 - 40 * (++size % 2), 800); }), bound);
        int zoom = 0;
        EXPECT_LE(worst([&] { w.Zoom(++zoom % 2 ? 1 : -1); }), bound);
        EXPECT_LE(worst([&] { w.txtPuzzle->viewport()->repaint(); }), bound);
        const char* letters = "TRC";
        EXPECT_LE(worst([&] {
                      modQuillow::SetSpinState(True16);
                      w.Form_KeyUp(*letters++, 0);
                  }),
                  bound);
        EXPECT_EQ(w.txtPuzzle->toPlainText().size(), 32766);
        EXPECT_EQ(w.txtPuzzle->toPlainText().count(u'_'),
                  solution.count(u'A') + solution.count(u'K') + solution.count(u'S'));
    }
}

TEST(View, TheRingStandsOutOnALightOrADarkDesktop) {
    auto luminance = [](QColor c) {
        auto ch = [](double v) {
            v /= 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * ch(c.red()) + 0.7152 * ch(c.green()) + 0.0722 * ch(c.blue());
    };
    auto contrast = [&](QColor a, QColor b) {
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    for (QColor window : {QColor(0xef, 0xef, 0xef), QColor(0xff, 0xff, 0xff),
                          QColor(0x35, 0x35, 0x35), QColor(0x00, 0x00, 0x00)}) {
        QPalette palette;
        palette.setColor(QPalette::Window, window);
        EXPECT_GE(contrast(view::RingColour(palette), window), 7.0) << window.name().toStdString();
    }
}

// Last in this file: the palette it sets stays for the rest of the program.
TEST(View, TheRememberedHighContrastSettingGivesLightTextOnBlack) {
    QSettings(QStringLiteral("Quillow"), QStringLiteral("Quillow"))
        .setValue(QStringLiteral("View/HighContrast"), true);
    Game game;
    game.Start();
    frmMain& w = game.window();
    EXPECT_TRUE(view::HighContrast());
    const QPalette p = w.txtPuzzle->palette();
    EXPECT_EQ(p.color(QPalette::Base), QColor(Qt::black));
    EXPECT_EQ(p.color(QPalette::Text), QColor(Qt::white));
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(w.palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(view::RingColour(w.palette()), QColor(255, 255, 0));
}
