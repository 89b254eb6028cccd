// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frmSplash.h"

#include "game/RuntimeError.h"
#include "sound/modSound.h"
#include "ui/Captions.h"
#include "ui/GameIcon.h"
#include "ui/KeyGuard.h"
#include "ui/Toolkit.h"
#include "ui/Twips.h"
#include "ui/View.h"
#include "ui/frmMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>

#include <algorithm>
#include <cmath>

namespace quillow {

using modSound::PlaySound;

namespace {

QString Jingle() {
    return Toolkit().AppPath() + QStringLiteral("/QUILLOW.WAV");
}

void Speak(const QString& text, std::int16_t interrupt) {
    frmMain::Instance().SpeechInterface->SayText(text, interrupt, false, false);
}

constexpr std::int16_t KeyEscape = 27;

} // namespace

const QString frmSplash::SpokenCopyright =
    QStringLiteral("Copyright 2026, the Quillow developers.");
const QString frmSplash::SpokenSoundCredits =
    QStringLiteral("Sounds synthesized by the Quillow developers, with the game's own sound tool.");

// --- The one window ------------------------------------------------------------------------

frmSplash::frmSplash() : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Quillow"));
    setModal(false);
    view::SetUp();
    // The fixed design, drawn at the main window's scale.
    BuildControls();
    // Its own place to hand the screen reader what it says (the main window is hidden
    // behind it, or not yet shown): a thin status bar in the margin below the frame.
    statusBar_ = new QStatusBar(this);
    Caption = new Notice(statusBar_);
    Rescale();
    view::InstallFocusRing(this, [this] { return scale_; });
    // The zoom keys zoom the game and this window together; the About window then stays
    // clear of the puzzle.
    view::InstallZoomKeys(this, [this](int direction) {
        frmMain::Instance().Zoom(direction);
        Rescale();
        view::PlaceClearOf(this, frmMain::Instance().PuzzleOnScreen());
    });
    // Opens centred on the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // Key preview: the window sees every key before the control that has the focus.
    KeyGuard::InstallKeyPreview(this);
}

frmSplash::~frmSplash() {
    view::Release(this);
    if (qApp)
        qApp->removeEventFilter(this);
}

void frmSplash::BuildControls() {
    // The frame first, so that it lies beneath everything else and takes no clicks.
    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Shape1->setFocusPolicy(Qt::NoFocus);

    // Created in reading order, which is the order a screen reader walks them in.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setAccessibleName(QStringLiteral("Quillow icon: a prize wheel"));

    lblName = new QLabel(QStringLiteral("Quillow"), this);
    lblName->setObjectName(QStringLiteral("lblName"));
    lblName->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    lblCap = new QLabel(QStringLiteral("Spin the wheel and guess the phrase"), this);
    lblCap->setObjectName(QStringLiteral("lblCap"));

    lblversion = new QLabel(this);
    lblversion->setObjectName(QStringLiteral("lblversion"));
    lblversion->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    Label3 = new QLabel(QStringLiteral("\u00a9 2026 the Quillow developers"), this);
    Label3->setObjectName(QStringLiteral("Label3"));

    Label1 = new QLabel(QStringLiteral("Sounds synthesized in-house"), this);
    Label1->setObjectName(QStringLiteral("Label1"));

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Enter anywhere in the window presses OK.
    cmdOK->setAutoDefault(true);
    cmdOK->setDefault(true);

    // Tab indices: lblName 0, lblCap 1, Label3 2, lblversion 3, cmdOK 4, Label1 5. Labels
    // take no focus, so OK is the window's one tab stop and has the focus when it opens.
    for (QLabel* label : {Image1, lblName, lblCap, lblversion, Label3, Label1})
        label->setFocusPolicy(Qt::NoFocus);
    cmdOK->setFocusPolicy(Qt::StrongFocus);

    connect(cmdOK, &QPushButton::clicked, this, [this] { Guarded([this] { cmdOK_Click(); }); });
}

void frmSplash::Layout(double scale) {
    const QString sans = QStringLiteral("MS Sans Serif");
    view::Lay(
        {
            {Shape1, 120, 120, 5775, 1935, {}},
            {Image1, 240, 240, 480, 480, {}},
            {lblName, 960, 240, 4815, 495, {sans, 18, true}},
            {lblCap, 960, 600, 3855, 255, {QStringLiteral("Tahoma"), 8.25, false}},
            {lblversion, 240, 960, 5535, 255, {sans, 8.25, true}},
            {Label3, 240, 1440, 3615, 255, {}},
            {Label1, 240, 1680, 3495, 255, {}},
            {cmdOK, 5160, 1560, 615, 375, {}},
        },
        scale);
    Shape1->setLineWidth(view::OutlineWidth(scale));
    Image1->setPixmap(GameIconPixmap(Image1->width()));
}

void frmSplash::Rescale() {
    scale_ = view::WindowScale();
    setFixedSize(Twips(0, 0, 6015, 2175, scale_).size());
    Layout(scale_);
    statusBar_->setGeometry(Twips(0, 2070, 6015, 105, scale_));
}

QString frmSplash::TitleText() const {
    return lblName->text() + QStringLiteral(". ") + lblversion->text();
}

// --- Event handlers --------------------------------------------------------------------------

void frmSplash::Form_Load() {
    lblName->setText(QStringLiteral("Quillow"));
    lblversion->setText(QStringLiteral("Version ") + QString::number(Toolkit().VersionMajor()) +
                        u'.' + QString::number(Toolkit().VersionMinor()));
}

void frmSplash::cmdOK_Click() {
    Unload();
}

void frmSplash::Form_KeyUp(std::int16_t KeyCode, std::int16_t Shift) {
    if (KeyCode == KeyEscape && Shift == 0)
        cmdOK_Click();
}

bool frmSplash::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || unloading_)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->isAutoRepeat())
        return false; // only the real press and release of a held key count
    if (widget->window() != this) {
        // A key let go in another window is up: its press here is forgotten.
        if (type == QEvent::KeyRelease)
            keysDown_.erase(key->key());
        return false;
    }
    if (type == QEvent::KeyPress) {
        keysDown_.insert(key->key());
        return false;
    }
    // Only a release whose press this window saw (once, though the event travels up from
    // the focused control to the window).
    if (keysDown_.erase(key->key()) == 0)
        return false;
    const std::int16_t code = frmMain::KeyCodeOf(key->key());
    const std::int16_t shift = frmMain::ShiftOf(key->modifiers());
    Guarded([this, code, shift] { Form_KeyUp(code, shift); });
    return false;
}

void frmSplash::keyPressEvent(QKeyEvent* event) {
    // Escape closes the window on its release (Form_KeyUp), not on its press.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event); // Enter presses the default button, OK
}

void frmSplash::closeEvent(QCloseEvent* event) {
    if (unloading_) {
        event->accept();
        return;
    }
    // Closed by the window manager: the same as OK.
    event->ignore();
    Guarded([this] { cmdOK_Click(); });
}

// --- Public methods --------------------------------------------------------------------------

void frmSplash::Splash() {
    frmSplash& window = Instance(); // reading the captions loads the window
    Speak(window.TitleText(), 1);
    window.cmdOK->setVisible(false);
    window.cmdOK->setEnabled(false);
    // The spoken title is the announcement: the splash does not take the focus.
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.show();
    Toolkit().Repaint(&window);
    PlaySound(Jingle(), False16);
    Unload();
}

void frmSplash::AboutBox() {
    frmSplash& window = Instance();
    Speak(window.TitleText(), 1);
    Speak(SpokenCopyright, 0);
    Speak(SpokenSoundCredits, 0);
    window.setWindowTitle(QStringLiteral("About Quillow"));
    // At the main window's scale now, clear of the puzzle.
    window.Rescale();
    view::PlaceClearOf(&window, frmMain::Instance().PuzzleOnScreen());
    window.show();
    window.raise();
    window.activateWindow();
    PlaySound(Jingle(), True16);
}

} // namespace quillow
