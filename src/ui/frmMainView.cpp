// SPDX-License-Identifier: GPL-3.0-or-later
// The main window drawn for the eye: the design at the scale that fills the window with
// the player's zoom, the game area rearranged when zoomed past the fit, where the puzzle
// is on the screen, and the window's own place, remembered between runs.

#include "ui/Captions.h"
#include "ui/PuzzleBox.h"
#include "ui/Twips.h"
#include "ui/frmMain.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>

namespace quillow {

// --- Scale and zoom -------------------------------------------------------------------------

void frmMain::ApplyScale() {
    QWidget* client = centralWidget();
    if (!client || design_.empty())
        return;
    ++applied_;
    bool reflow = false;
    const double scale = ScaleFor(zoomSteps_, &reflow);
    // The menus at the scale of the window as a whole, so that they never take room
    // from the scale they depend on.
    const double menuScale =
        std::min(view::FitScale(size(), view::MainDesign, view::ZoomFactor(zoomSteps_)),
                 1.5 * view::FitScale(size(), view::MainDesign, 1.0));
    const double menus = std::max(menuScale, scale);
    const QFont menuFont = view::ScaledFont({}, menus);
    if (menuBar()->font() != menuFont) {
        // With room around each title, as around a label (the window's style sees to it).
        // Each menu takes the font as it opens.
        menuBar()->setFont(menuFont);
        // The menu bar's new height takes its room from the client area now: the game area
        // is laid out once, at the client area's new size, not now and again when the
        // window's layout catches up.
        if (!sizingMenus_ && isVisible() && layout()) {
            const int before = applied_;
            sizingMenus_ = true;
            layout()->activate();
            sizingMenus_ = false;
            if (applied_ != before)
                return; // laid out as the client area was resized
        }
    }
    if (scale != scale_ || reflow != reflowed_) {
        scale_ = scale;
        reflowed_ = reflow;
        // Rearranged, the controls go straight to their new places: laid out first at
        // the design's places, each would be resized twice.
        if (reflowed_)
            view::SetFonts(design_, scale_);
        else
            view::Lay(design_, scale_);
    }
    if (reflowed_) {
        Reflow(scale_, true);
        laidLength_ = static_cast<int>(txtPuzzle->toPlainText().size());
    } else {
        // The design, centred where the window's shape leaves room.
        const QRect area = Twips(0, 0, view::MainDesign.width(), view::MainDesign.height(), scale_);
        const QRect designed = Twips(120, 120, 6615, 3255, scale_);
        const QPoint offset(std::max(0, (client->width() - area.width()) / 2),
                            std::max(0, (client->height() - area.height()) / 2));
        frmPuzzle->move(designed.topLeft() + offset);
    }
    // The caption as large as the game area's own words at the window's fit, from the width
    // alone: its height takes room from the client area, which must not change its own
    // scale in turn. It follows a zoom out, but not a zoom in, which wants all the room.
    Caption->setFont(
        view::ScaledFont({}, view::FitScale({client->width(), QWIDGETSIZE_MAX}, view::MainDesign,
                                            view::ZoomFactor(std::min(zoomSteps_, 0)))));
    if (isVisible())
        view::SetWindowScale(scale_);
}

double frmMain::ScaleFor(int steps, bool* reflow) const {
    const QSize room = centralWidget()->size();
    const double fit = view::FitScale(room, view::MainDesign, 1.0);
    const double wanted = view::FitScale(room, view::MainDesign, view::ZoomFactor(steps));
    *reflow = false;
    if (wanted <= fit)
        return wanted;
    // Past the fit, the game area is rearranged, as large as asked for or as large as
    // still shows all of it, whichever is smaller: in sixteenths, sought by halves.
    // Sought once for a room, a zoom and a puzzle, and the last two kept: a zoom step asks
    // at the room it starts from (whether it changes anything, then to draw it) and at the
    // room left once the menu bar has its new height; a step back asks the same again.
    const QString puzzle = txtPuzzle->toPlainText();
    for (const Found& found : found_)
        if (found.room == room && found.steps == steps && found.puzzle == puzzle) {
            *reflow = found.reflow;
            return found.scale;
        }
    int lo = 0, hi = static_cast<int>(std::lround((wanted - fit) * 16));
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (Reflow(fit + mid / 16.0, false))
            lo = mid;
        else
            hi = mid - 1;
    }
    *reflow = lo > 0;
    found_[1] = std::exchange(found_[0], Found{room, steps, puzzle, fit + lo / 16.0, *reflow});
    return found_[0].scale;
}

bool frmMain::Reflow(double s, bool apply) const {
    const QSize room = centralWidget()->size();
    auto px = [s](int twips) { return TwipsToPixels(twips, s); };
    const QFont font = view::ScaledFont({}, s);
    const QFontMetrics fm(font);
    const int margin = px(60), pad = px(120), gap = px(60);
    const QRect frame(margin, margin, room.width() - 2 * margin, room.height() - 2 * margin);
    const int width = frame.width() - 2 * pad;
    const int outline = view::OutlineWidth(s);
    const int titleRow = fm.height() + 4 + outline + px(90);
    const int line = std::max(px(255), fm.height());
    const int field = std::max(px(285), fm.height() + 4 + 2 * outline);
    bool fits = width > 0;

    // The puzzle across the whole width, with as many lines as it needs (a long puzzle
    // gets three, and scrolls).
    const QFontMetricsF pm(view::ScaledFont(design_[2].font, s));
    const double advance = pm.horizontalAdvance(QString(10, u'_')) / 10.0;
    const int chrome = 2 * outline + 2 * 4 + 4; // frame and the document's margin
    const int columns = std::max(1, static_cast<int>((width - chrome) / advance));
    const QString puzzle = txtPuzzle->toPlainText();
    constexpr int MostLines = 3;
    int lines = 1, used = 0;
    for (const QString& word : puzzle.split(u' ')) {
        const int length = static_cast<int>(word.size());
        if (used > 0 && used + 1 + length <= columns) {
            used += 1 + length;
            continue;
        }
        if (used > 0)
            ++lines;
        // The word starts a line; a word longer than a line runs on to the next.
        lines += length > 0 ? (length - 1) / columns : 0;
        used = length > 0 ? (length - 1) % columns + 1 : 0;
        if (lines > MostLines)
            break;
    }
    if (lines > MostLines && puzzle.size() <= 3 * columns)
        fits = false;
    lines = std::min(lines, MostLines);
    const int puzzleHeight = static_cast<int>(std::ceil(lines * pm.lineSpacing())) + chrome;

    int y = titleRow;
    if (apply) {
        frmPuzzle->setGeometry(frame);
        Label1->setGeometry(pad, y, width, line);
        txtPuzzle->setGeometry(pad, y + line, width, puzzleHeight);
    }
    y += line + puzzleHeight + gap;

    // Below it, the other controls in rows, each as wide as it needs.
    struct Item {
        int width, height;
        std::function<void(int, int)> place;
    };
    auto pair = [&](QLabel* label, QWidget* box, int boxTwips) {
        const int lw = fm.horizontalAdvance(label->text()) + px(90);
        const int bw = std::max(px(600), std::min(px(boxTwips), width - lw));
        return Item{lw + bw, field, [=](int x, int top) {
                        label->setGeometry(x, top + (field - line) / 2, lw, line);
                        box->setGeometry(x + lw, top, bw, field);
                    }};
    };
    const int spinWidth = std::max(px(1335), fm.horizontalAdvance(QStringLiteral("consonant")) +
                                                 2 * outline + px(120));
    const int wheelTitle = fm.height() + 4 + outline + px(90);
    const int lastSpin =
        std::max(px(1335), fm.horizontalAdvance(QStringLiteral("LOSE A TURN")) + px(60));
    const Item wheel{3 * pad + spinWidth + lastSpin, wheelTitle + px(615) + pad,
                     [=, this](int x, int top) {
                         frmWheel->setGeometry(x, top, 3 * pad + spinWidth + lastSpin,
                                               wheelTitle + px(615) + pad);
                         cmdSpin->setGeometry(pad, wheelTitle, spinWidth, px(615));
                         lblWheel->setGeometry(2 * pad + spinWidth,
                                               wheelTitle + (px(615) - line) / 2, lastSpin, line);
                     }};
    const int solveWidth = std::max(px(1815), fm.horizontalAdvance(cmdSolve->text()) + px(240));
    const Item solve{solveWidth, px(375), [=, this](int x, int top) {
                         cmdSolve->setGeometry(x, top, solveWidth, px(375));
                     }};
    const Item items[] = {pair(Label3, txtMoney, 1575), pair(Label2, txtCategory, 2640), wheel,
                          pair(Label4, txtLetters, 1815), solve};
    int x = 0, rowHeight = 0;
    for (const Item& item : items) {
        if (item.width > width)
            fits = false;
        if (x > 0 && x + item.width > width) {
            y += rowHeight + gap;
            x = 0;
            rowHeight = 0;
        }
        if (apply)
            item.place(pad + x, y);
        x += item.width + gap;
        rowHeight = std::max(rowHeight, item.height);
    }
    y += rowHeight + pad;
    return fits && y <= frame.height();
}

void frmMain::Zoom(int direction) {
    int steps = direction == 0 ? 0 : zoomSteps_ + direction;
    steps = std::clamp(steps, view::MinZoomSteps, view::MaxZoomSteps);
    // A step that would change nothing (already at the design size, or as large as
    // still shows the whole game) is not taken, so the opposite key answers at once.
    bool reflow = false;
    if (direction != 0 && ScaleFor(steps, &reflow) == scale_)
        return;
    zoomSteps_ = steps;
    view::SetZoomSteps(steps);
    ApplyScale();
}

// --- Where the puzzle is, where the window stands ------------------------------------------

QRect frmMain::PuzzleOnScreen() const {
    if (!isVisible() || !txtPuzzle->isVisible())
        return {};
    // The label and the lines the puzzle takes, not the empty lines below them.
    QTextCursor end(txtPuzzle->document());
    end.movePosition(QTextCursor::End);
    const int bottom =
        std::min(txtPuzzle->height(), txtPuzzle->viewport()->mapTo(txtPuzzle, QPoint()).y() +
                                          txtPuzzle->cursorRect(end).bottom() + 1 +
                                          view::OutlineWidth(scale_));
    // A puzzle of one line ends where its text ends.
    QTextCursor start(txtPuzzle->document());
    const QRect last = txtPuzzle->cursorRect(end);
    const int right = last.top() == txtPuzzle->cursorRect(start).top()
                          ? txtPuzzle->viewport()->mapTo(txtPuzzle, last.topRight()).x() +
                                view::OutlineWidth(scale_)
                          : txtPuzzle->width();
    return QRect(Label1->mapToGlobal(QPoint()), Label1->size())
        .united(QRect(txtPuzzle->mapToGlobal(QPoint()), QSize(right, bottom)));
}

void frmMain::RestorePlace() {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    QRect place = view::RestoredPlace();
    // The first time (or when the screen no longer shows it): two thirds of the screen,
    // centred.
    if (!place.isValid() || !room.intersects(place)) {
        place = QRect(QPoint(), room.size() * 2 / 3);
        place.moveCenter(room.center());
    }
    setGeometry(place);
}

void frmMain::RememberPlace() {
    if (windowState() == Qt::WindowNoState && isVisible())
        view::SetRestoredPlace(geometry());
}

void frmMain::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // Remembered once the player has stopped moving it.
    if (remember_ && windowState() == Qt::WindowNoState && isVisible())
        remember_->start(500);
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (remember_ && windowState() == Qt::WindowNoState && isVisible())
        remember_->start(500);
}

} // namespace quillow
