// The view a low-vision player reads: the game area drawn at the window's scale, the zoom
// keys and what they remember, frames that keep their controls below their titles, the
// focus ring, and the blanks of the puzzle box. What is measured in pixels is checked by
// view_test.py on a real display.

#include "support/Game.h"

#include "ui/PuzzleBox.h"
#include "ui/View.h"

#include <QApplication>
#include <QFocusFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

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
    game.KeyIn(w.cmdSpin, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(RememberedZoom(), 2);
    // Larger than the window, the game area shows the focused control.
    EXPECT_TRUE(
        client->rect().contains(QRect(w.cmdSpin->mapTo(client, QPoint()), w.cmdSpin->size())));
    game.Key(Qt::Key_Minus, Qt::ControlModifier);
    game.Key(Qt::Key_Minus, Qt::ControlModifier);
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
        if (w.Scale() > 2) {
            EXPECT_GT(blanks[0].height(), 2);
        }
    }
}
