// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small window that serves twice: the spoken splash at start-up (title, version and
// jingle) and the About box of the Help menu.

#include "ui/LoadedOnce.h"

#include <QDialog>

#include <cstdint>
#include <set>

class QFrame;
class QLabel;
class QPushButton;
class QStatusBar;

namespace quillow {

class Notice;

// The one splash window: Instance() loads it (Form_Load runs) without showing it;
// Unload() closes and destroys it, and a later access loads it afresh with its designed
// values (the OK button visible and enabled again).
class frmSplash : public QDialog, public LoadedOnce<frmSplash> {
    Q_OBJECT
    friend class LoadedOnce<frmSplash>;

public:
    // Speak the title, show the splash while the jingle plays to its end, then close it.
    static void Splash();
    // Speak the title, copyright and sound credits, show the window and start the jingle
    // in the background. A second call while the window is open repeats the speech and
    // the jingle in the same window.
    static void AboutBox();

    // The texts the About box speaks, beside the captions it shows.
    static const QString SpokenCopyright;
    static const QString SpokenSoundCredits;

    // Controls.
    QPushButton* cmdOK;
    QLabel* Image1;
    QLabel* Label1; // sound credits
    QLabel* lblversion;
    QLabel* Label3; // copyright
    QLabel* lblCap;
    QLabel* lblName;
    QFrame* Shape1;
    Notice* Caption; // where the screen reader is handed what the window says

    // Event handlers.
    void Form_Load();
    void cmdOK_Click();
    // KeyCode: the game's key code (Escape 27). Shift: Shift 1, Ctrl 2, Alt 4.
    void Form_KeyUp(std::int16_t KeyCode, std::int16_t Shift);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    frmSplash();
    ~frmSplash() override;
    void BuildControls();
    // Places the controls of the design and sets their fonts at the scale.
    void Layout(double scale);
    // The window at the main window's scale, as it is now.
    void Rescale();
    // The spoken title: the captions of lblName and lblversion.
    QString TitleText() const;

    std::set<int> keysDown_; // keys whose press this window saw
    double scale_ = 1;
    QStatusBar* statusBar_ = nullptr; // the thin bar that holds the notice
};

} // namespace quillow
