// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the game's windows are drawn for a player who reads the screen: the design (in
// twips) drawn at a scale, the zoom the player chose, fonts that stand in for the
// design's, the high-contrast palette and the focus ring.

#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QPalette;

namespace quillow::view {

// A font of the design. An empty family is the toolkit's default font.
struct DesignedFont {
    QString family;
    double points = 0; // 0: the default font's own size
    bool bold = false;
    bool monospace = false;
    int letterSpacingPercent = 0; // 0: the face's own spacing
};

// One control of a window's design: its place in its container, in twips, and its font.
struct Designed {
    QWidget* control;
    int left, top, width, height;
    DesignedFont font;
};

// The fonts that stand in for the design's and the palette the player asked for. Runs
// once; every window calls it before it is built.
void SetUp();
// The high-contrast palette for this run (the command line asks for it).
void UseHighContrast();
bool HighContrast();

// The zoom the player chose, in steps (0: the game area fits its window), remembered
// between runs.
int ZoomSteps();
void SetZoomSteps(int steps);
constexpr int MinZoomSteps = -12, MaxZoomSteps = 12;
// The main window's place when it is not maximised, remembered between runs (an empty
// rectangle until the first time).
QRect RestoredPlace();
void SetRestoredPlace(const QRect& place);

// How much one zoom setting enlarges, relative to fitting the window.
double ZoomFactor(int steps);
constexpr double MaxScale = 16.0;
// The main window's design client area, in twips.
inline constexpr QSize MainDesign(6945, 3510);

// The scale of the game's other windows (the About window and the splash, the message and
// input boxes): the main window's own, its fit to its window times the zoom, never below
// the design size. Before the main window is on the screen, the scale it will have there
// (maximised on the primary screen).
double WindowScale();
// The main window tells its scale each time it changes.
void SetWindowScale(double scale);

// Where a box opens: clear of keepClear (the puzzle), below it where there is room,
// else beside it, inside the screen.
void PlaceClearOf(QWidget* box, const QRect& keepClear);

// The scale at which a design of designTwips fills client as far as the aspect ratio
// allows, never below the design size, times the zoom factor. Kept to sixteenths, so a
// window being dragged larger does not ask for a new font at every pixel.
double FitScale(QSize client, QSize designTwips, double zoomFactor);

QFont ScaledFont(const DesignedFont& font, double scale);

// Sets each control of the design in its font at the scale, and places nothing: for a
// game area that is arranged anew rather than laid out at the design's places.
void SetFonts(const std::vector<Designed>& design, double scale);

// Places and sizes every control of the design at the scale, sets its font, lets a
// caption grow to show its whole text, and keeps the controls of a frame below the
// frame's title. offset moves the controls that stand in the window itself.
void Lay(const std::vector<Designed>& design, double scale, QPoint offset = QPoint());

// The focus ring: its width at a scale, and its colour in a palette.
int RingWidth(double scale);
// The outline of frames, fields and buttons at a scale.
int OutlineWidth(double scale);
QColor RingColour(const QPalette& palette);
// Draws a ring around whichever control of the window has the focus.
void InstallFocusRing(QWidget* window, std::function<double()> scale);

// Zoom keys for the window, whichever of its controls has the focus: Ctrl with Plus (or
// Equals) zooms in (+1), Ctrl with Minus out (-1), Ctrl with 0 back to fit (0), on the main
// keyboard or the keypad. They take no letter, so Ctrl with a letter still calls it.
void InstallZoomKeys(QWidget* window, std::function<void(int)> zoom);

// Takes the focus ring and the zoom keys away from a window that is being destroyed, so
// that neither calls back into it.
void Release(QWidget* window);

// The window's client area: tells the window when its size changes.
class ClientArea : public QWidget {
public:
    explicit ClientArea(QWidget* parent, std::function<void()> resized)
        : QWidget(parent), resized_(std::move(resized)) {}

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::function<void()> resized_;
};

} // namespace quillow::view
