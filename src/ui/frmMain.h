// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's playing window: the puzzle, the category, the money, the wheel with its
// Spin button, the Solve button, the menus, and the keys a blind player uses to play
// and to find out where the game stands. It owns the speech object of the program.

#include "speech/clsDWIXSpeech.h"
#include "ui/LoadedOnce.h"
#include "ui/PuzzleBox.h"
#include "ui/View.h"

#include <QMainWindow>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;

namespace quillow {

class Notice;

// The one main window: Instance() loads it (Form_Load runs) without showing it; Unload()
// runs Form_Unload, then closes and destroys it, and a later access loads it anew.
class frmMain : public QMainWindow, public LoadedOnce<frmMain> {
    Q_OBJECT
    friend class LoadedOnce<frmMain>;

public:
    // Public members.
    std::unique_ptr<clsDWIXSpeech> SpeechInterface;
    std::int32_t CurrentAssets = 0;
    std::int16_t FreeSpins = 0;

    // Controls.
    QGroupBox* frmPuzzle;
    QLabel* Label1;
    PuzzleBox* txtPuzzle;
    QLabel* Label2;
    QLineEdit* txtCategory;
    QPushButton* cmdSolve;
    QLabel* Label3;
    QLineEdit* txtMoney;
    QGroupBox* frmWheel;
    QPushButton* cmdSpin;
    QLabel* lblWheel;
    QLabel* Label4;
    QLineEdit* txtLetters; // the letters called, for the eye; outside the focus order
    QMenu* mnuFile = nullptr;
    QAction* mnuFExit;
    QMenu* mnuCheat = nullptr;
    QAction* mnuCReveal;
    QMenu* mnuHelp = nullptr;
    QAction* mnuHAbout;
    Notice* Caption; // in the status bar

    // Event handlers.
    void Form_Load();
    void Form_Unload();
    // KeyCode: the game's key code (letters 65-90, F1 112, F5-F8 116-119).
    // Shift: Shift 1, Ctrl 2, Alt 4.
    void Form_KeyUp(std::int16_t KeyCode, std::int16_t Shift);
    void mnuFExit_Click();
    void mnuCReveal_Click();
    void mnuHAbout_Click();
    void cmdSpin_Click();
    void cmdSolve_Click();

    // The game's key code for a Qt key (0 for keys the game has no code for).
    static std::int16_t KeyCodeOf(int qtKey);
    static std::int16_t ShiftOf(Qt::KeyboardModifiers modifiers);

    // The scale the game area is drawn at (1 at the design size).
    double Scale() const { return scale_; }
    // Whether the game area is rearranged (zoomed past the window's fit).
    bool Reflowed() const { return reflowed_; }
    // Where the puzzle (its label and box) is on the screen, which boxes keep clear of;
    // empty while the window is not shown.
    QRect PuzzleOnScreen() const;
    // Shows the letters called so far (F4 speaks them).
    void ShowLetters();
    // The letters called so far, in alphabetical order, in capitals.
    static QStringList LettersCalled();
    // Zoom in (+1) or out (-1) by one step, or back to fitting the window (0). Remembered.
    void Zoom(int direction);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    frmMain();
    ~frmMain() override;
    void BuildControls();
    static QPushButton* NewSpinButton(const QString& text, QWidget* frame);
    void PickLetter(std::int16_t KeyCode);
    void ShowMoney();
    // Draws the design at the scale that fits the client area with the chosen zoom;
    // zoomed past the fit, rearranged so that everything stays in view.
    void ApplyScale();
    // The scale for a zoom, and whether the game area is rearranged at it.
    double ScaleFor(int steps, bool* reflow) const;
    // The game area rearranged at a scale: the puzzle across the whole width, the other
    // controls in rows below it. Tells whether it all fits the client area; moves the
    // controls only when apply is true.
    bool Reflow(double scale, bool apply) const;
    // The restored (not maximised) window's place, remembered between runs.
    void RestorePlace();
    void RememberPlace();

    std::vector<view::Designed> design_; // every control of the game area, in twips
    double scale_ = 0;
    bool reflowed_ = false;
    bool sizingMenus_ = false; // the menu bar's new height is being given its room
    int applied_ = 0;          // how often the scale was applied
    int laidLength_ = -1;      // the puzzle's length when the game area was last rearranged
    int zoomSteps_ = 0;
    // The scales last sought past the fit, for their room, zoom and puzzle, newest first.
    struct Found {
        QSize room;
        int steps = 0;
        QString puzzle;
        double scale = 0;
        bool reflow = false;
    };
    mutable Found found_[2];
    QTimer* remember_ = nullptr;

    std::set<int> keysDown_; // keys whose press this window saw
};

} // namespace quillow
