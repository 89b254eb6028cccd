// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frmMain.h"

#include "game/RuntimeError.h"
#include "game/modTurn.h"
#include "sound/modSound.h"
#include "ui/Captions.h"
#include "ui/GameFlow.h"
#include "ui/GameIcon.h"
#include "ui/HistoryWindow.h"
#include "ui/KeyGuard.h"
#include "ui/PuzzleBox.h"
#include "ui/ReadOnlyLine.h"
#include "ui/Say.h"
#include "ui/Toolkit.h"
#include "ui/Twips.h"
#include "ui/Windows.h"
#include "ui/frmSplash.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace quillow {

using modSound::PlaySound;

namespace {

frmMain* instance = nullptr;

// The window's design client area, in twips.
const QSize DesignClient = view::MainDesign;

// The Spin button. Switched off while a consonant is due, it says so on its face; its
// name for the screen reader stays "Spin Wheel", which is switched off.
class SpinButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override {
        if (isEnabled() || !modTurn::HasSpun()) {
            QPushButton::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text = QStringLiteral("Choose a\nconsonant");
        painter.drawControl(QStyle::CE_PushButton, option);
    }
};

constexpr std::int32_t VowelPrice = 250;

bool IsVowelKey(std::int16_t keyCode) {
    return keyCode == 65 || keyCode == 69 || keyCode == 73 || keyCode == 79 || keyCode == 85;
}

void Refuse(const QString& text) {
    PlaySound(QStringLiteral("loseturn.wav"), False16);
    Say(text);
}

const QString QuickHelpText =
    QStringList{
        QStringLiteral("Quick Help"),
        QString(),
        QStringLiteral("To spin, press Space."),
        QStringLiteral("To choose a letter, press it after spinning the wheel."),
        QStringLiteral("To buy a vowel, press it BEFORE spinning the wheel."),
        QStringLiteral("F5: Speak current assets"),
        QStringLiteral("F6: Speak number of free spins"),
        QStringLiteral("F7: Speak current puzzle category"),
        QStringLiteral("F8: Read current puzzle"),
    }
        .join(QStringLiteral("\r\n"));

// The controls of the puzzle frame get their texts while the frame is still hidden
// (the puzzle is read out first). Their caret moves then are news for nobody, yet a
// screen reader that reads the game's events late (the start-up sounds hold the game)
// takes such a caret, on a control that has the focus by then, for a silent move of the
// focus, and never announces the puzzle box. Caret and selection news of a hidden control
// are therefore not passed on; everything else goes the usual way.
QAccessible::UpdateHandler passOn = nullptr;

void LeaveOutHiddenCarets(QAccessibleEvent* event) {
    const auto type = event->type();
    if (type == QAccessible::TextCaretMoved || type == QAccessible::TextSelectionChanged) {
        const auto* widget = qobject_cast<const QWidget*>(event->object());
        if (widget && !widget->isVisible())
            return;
    }
    if (passOn) {
        passOn(event);
        return;
    }
    // The usual way is the one taken with no handler installed.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(LeaveOutHiddenCarets);
}

} // namespace

frmMain& frmMain::Instance() {
    if (!instance) {
        instance = new frmMain;
        instance->Form_Load();
    }
    return *instance;
}

bool frmMain::IsLoaded() {
    return instance != nullptr;
}

void frmMain::Unload() {
    if (!instance)
        return;
    frmMain* window = instance;
    window->unloading_ = true;
    window->Form_Unload();
    instance = nullptr;
    window->hide();
    window->deleteLater();
}

void frmMain::Discard() {
    delete instance;
    instance = nullptr;
}

frmMain::frmMain() {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quillow"));
    setWindowIcon(GameIcon());
    BuildControls();
    static const bool filtering = [] {
        passOn = QAccessible::installUpdateHandler(LeaveOutHiddenCarets);
        return true;
    }();
    (void)filtering;
    // Key preview: the window sees every key before the control that has the focus.
    KeyGuard::InstallKeyPreview(this);
    // The zoom keys are taken before the key preview above sees them (the filter
    // installed last runs first); the key guard stays ahead of both.
    view::InstallZoomKeys(this, [this](int direction) { Zoom(direction); });
}

frmMain::~frmMain() {
    view::Release(this);
    design_.clear();
    if (qApp)
        qApp->removeEventFilter(this);
    if (instance == this)
        instance = nullptr;
}

void frmMain::BuildControls() {
    view::SetUp();
    auto* client = new view::ClientArea(this, [this] { ApplyScale(); });
    client->setObjectName(QStringLiteral("client"));
    client->setMinimumSize(DesignClient.width() / 15, DesignClient.height() / 15);
    setCentralWidget(client);
    // The caption: the last burst the game said, also what the screen reader is handed.
    Caption = new Notice(statusBar());
    Captions::Instance().SetMain(Caption);

    frmPuzzle = new QGroupBox(QStringLiteral("Puzzle"), client);
    // Each frame is named by its own caption (left alone, a frame inside a frame would be
    // read out with the caption of the frame around it).
    frmPuzzle->setAccessibleName(frmPuzzle->title());

    Label1 = new QLabel(QStringLiteral("Current Puzzle"), frmPuzzle);

    txtPuzzle = new PuzzleBox(frmPuzzle);
    txtPuzzle->setReadOnly(true);
    txtPuzzle->setTabChangesFocus(true);
    txtPuzzle->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    txtPuzzle->setAccessibleName(QStringLiteral("Current Puzzle"));
    Label1->setBuddy(txtPuzzle);

    Label2 = new QLabel(QStringLiteral("Puzzle Category"), frmPuzzle);

    txtCategory = new ReadOnlyLine(frmPuzzle);
    txtCategory->setReadOnly(true);
    txtCategory->setAccessibleName(QStringLiteral("Puzzle Category"));
    Label2->setBuddy(txtCategory);

    cmdSolve = new QPushButton(QStringLiteral("Solve the Puzzle"), frmPuzzle);

    Label3 = new QLabel(QStringLiteral("Your Assets"), frmPuzzle);

    txtMoney = new ReadOnlyLine(QStringLiteral("$0"), frmPuzzle);
    txtMoney->setReadOnly(true);
    txtMoney->setAccessibleName(QStringLiteral("Your Assets"));
    Label3->setBuddy(txtMoney);

    frmWheel = new QGroupBox(QStringLiteral("Wheel"), frmPuzzle);
    frmWheel->setAccessibleName(frmWheel->title());

    cmdSpin = new SpinButton(QStringLiteral("Spin Wheel"), frmWheel);

    lblWheel = new QLabel(frmWheel);
    // The screen reader reads the label's own text, the result of the last spin; a fixed
    // name would hide it.
    lblWheel->setAccessibleDescription(QStringLiteral("Last spin"));

    // The letters called so far, for the eye; the screen reader finds the field by its
    // name, and F4 says it, so it takes no place in the focus order.
    Label4 = new QLabel(QStringLiteral("Letters Called"), frmPuzzle);
    txtLetters = new ReadOnlyLine(frmPuzzle);
    txtLetters->setAccessibleName(QStringLiteral("Letters Called"));
    txtLetters->setFocusPolicy(Qt::NoFocus);
    Label4->setBuddy(txtLetters);

    // The design: each control in its container, in twips. The puzzle is the largest
    // text: bold, half as large again as the rest, set in "Courier New" (bold, so that
    // its letters are as heavy as the blanks), with a little air between the characters
    // so that a row of hidden letters reads as separate blanks; everything else in the
    // default font.
    const view::DesignedFont courier{QStringLiteral("Courier New"),
                                     std::max(9.75, 1.5 * QApplication::font().pointSizeF()), true,
                                     true, 120};
    design_ = {
        {frmPuzzle, 120, 120, 6615, 3255, {}},     {Label1, 480, 360, 1575, 255, {}},
        {txtPuzzle, 480, 600, 3855, 975, courier}, {Label2, 480, 1800, 1215, 255, {}},
        {txtCategory, 480, 2040, 3855, 285, {}},   {cmdSolve, 480, 2520, 1815, 375, {}},
        {Label3, 4560, 360, 1095, 255, {}},        {txtMoney, 4560, 600, 1575, 285, {}},
        {frmWheel, 4560, 960, 1815, 1335, {}},     {cmdSpin, 240, 240, 1335, 615, {}},
        {lblWheel, 240, 960, 1335, 255, {}},       {Label4, 4560, 2400, 1815, 255, {}},
        {txtLetters, 4560, 2640, 1815, 285, {}},
    };
    zoomSteps_ = view::ZoomSteps();

    view::InstallFocusRing(this, [this] { return scale_; });
    // A new puzzle may need more or fewer lines; each reveal shows in the letters called.
    connect(txtPuzzle, &QPlainTextEdit::textChanged, this, [this] {
        ShowLetters();
        if (reflowed_ && txtPuzzle->toPlainText().size() != laidLength_)
            ApplyScale();
    });
    remember_ = new QTimer(this);
    remember_->setSingleShot(true);
    connect(remember_, &QTimer::timeout, this, [this] { RememberPlace(); });

    // Focus order: puzzle, Spin, Solve, category, money.
    for (QWidget* w :
         std::initializer_list<QWidget*>{txtPuzzle, cmdSpin, cmdSolve, txtCategory, txtMoney})
        w->setFocusPolicy(Qt::StrongFocus);
    setTabOrder(txtPuzzle, cmdSpin);
    setTabOrder(cmdSpin, cmdSolve);
    setTabOrder(cmdSolve, txtCategory);
    setTabOrder(txtCategory, txtMoney);

    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFExit = mnuFile->addAction(QStringLiteral("E&xit"));
    mnuCheat = menuBar()->addMenu(QStringLiteral("&Cheat"));
    mnuCReveal = mnuCheat->addAction(QStringLiteral("Reveal Answer"));
    mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHAbout = mnuHelp->addAction(QStringLiteral("&About..."));

    ApplyScale();

    connect(cmdSpin, &QPushButton::clicked, this, [this] { Guarded([this] { cmdSpin_Click(); }); });
    connect(cmdSolve, &QPushButton::clicked, this,
            [this] { Guarded([this] { cmdSolve_Click(); }); });
    connect(mnuFExit, &QAction::triggered, this, [this] { Guarded([this] { mnuFExit_Click(); }); });
    connect(mnuCReveal, &QAction::triggered, this,
            [this] { Guarded([this] { mnuCReveal_Click(); }); });
    connect(mnuHAbout, &QAction::triggered, this,
            [this] { Guarded([this] { mnuHAbout_Click(); }); });
}

// --- Scale and zoom -------------------------------------------------------------------------

void frmMain::ApplyScale() {
    QWidget* client = centralWidget();
    if (!client || design_.empty())
        return;
    bool reflow = false;
    const double scale = ScaleFor(zoomSteps_, &reflow);
    if (scale != scale_ || reflow != reflowed_) {
        scale_ = scale;
        reflowed_ = reflow;
        view::Lay(design_, scale_);
    }
    // The menus at the scale of the window as a whole, so that they never take room
    // from the scale they depend on.
    const double menuScale =
        std::min(view::FitScale(size(), DesignClient, view::ZoomFactor(zoomSteps_)),
                 1.5 * view::FitScale(size(), DesignClient, 1.0));
    const double menus = std::max(menuScale, scale_);
    const QFont menuFont = view::ScaledFont({}, menus);
    if (menuBar()->font() != menuFont) {
        menuBar()->setFont(menuFont);
        // Room around each title, as around a label.
        menuBar()->setStyleSheet(QStringLiteral("QMenuBar::item { padding: %1px %2px; }")
                                     .arg(TwipsToPixels(45, menus))
                                     .arg(TwipsToPixels(90, menus)));
        for (QMenu* menu : {mnuFile, mnuCheat, mnuHelp})
            if (menu)
                menu->setFont(menuFont);
    }
    if (reflowed_) {
        Reflow(scale_, true);
        laidLength_ = static_cast<int>(txtPuzzle->toPlainText().size());
    } else {
        // The design, centred where the window's shape leaves room.
        const QRect area = Twips(0, 0, DesignClient.width(), DesignClient.height(), scale_);
        const QRect designed = Twips(120, 120, 6615, 3255, scale_);
        const QPoint offset(std::max(0, (client->width() - area.width()) / 2),
                            std::max(0, (client->height() - area.height()) / 2));
        frmPuzzle->move(designed.topLeft() + offset);
    }
    // The caption as large as the game area's own words at the window's fit, from the width
    // alone: its height takes room from the client area, which must not change its own
    // scale in turn. It follows a zoom out, but not a zoom in, which wants all the room.
    Caption->setFont(
        view::ScaledFont({}, view::FitScale({client->width(), QWIDGETSIZE_MAX}, DesignClient,
                                            view::ZoomFactor(std::min(zoomSteps_, 0)))));
    if (isVisible())
        view::SetWindowScale(scale_);
}

double frmMain::ScaleFor(int steps, bool* reflow) const {
    const QSize room = centralWidget()->size();
    const double fit = view::FitScale(room, DesignClient, 1.0);
    const double wanted = view::FitScale(room, DesignClient, view::ZoomFactor(steps));
    *reflow = false;
    if (wanted <= fit)
        return wanted;
    // Past the fit, the game area is rearranged, as large as asked for or as large as
    // still shows all of it, whichever is smaller: in sixteenths, sought by halves.
    int lo = 0, hi = static_cast<int>(std::lround((wanted - fit) * 16));
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (Reflow(fit + mid / 16.0, false))
            lo = mid;
        else
            hi = mid - 1;
    }
    *reflow = lo > 0;
    return fit + lo / 16.0;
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

// --- Loading and unloading -------------------------------------------------------------

void frmMain::Form_Load() {
    RestorePlace();
    setWindowState(windowState() | Qt::WindowMaximized);
    SpeechInterface = std::make_unique<clsDWIXSpeech>();
    SpeechInterface->SetSpeechType(1);
    modSound::SoundEnabled = True16;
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

void frmMain::Form_Unload() {
    if (remember_ && remember_->isActive()) {
        remember_->stop();
        RememberPlace();
    }
    Say(QStringLiteral("Thanks for playing Quillow. Exiting program."));
    PlaySound(QStringLiteral("exit.wav"), False16);
}

void frmMain::closeEvent(QCloseEvent* event) {
    if (unloading_) {
        event->accept();
        return;
    }
    // The close box: the same farewell as File, Exit, then the program ends.
    event->ignore();
    Guarded([] {
        UnloadAllWindows();
        Toolkit().End(0);
    });
}

// --- Menus -------------------------------------------------------------------------------

void frmMain::mnuFExit_Click() {
    Unload();
    Toolkit().End(0);
}

void frmMain::mnuCReveal_Click() {
    Toolkit().MsgBox(QStringLiteral("The puzzle solution is:\r\n") +
                         modTurn::CurrentPuzzle.Solution.toUpper(),
                     vbOKOnly, QString());
}

void frmMain::mnuHAbout_Click() {
    frmSplash::AboutBox();
}

// --- Keys ----------------------------------------------------------------------------------

std::int16_t frmMain::KeyCodeOf(int qtKey) {
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return static_cast<std::int16_t>(112 + (qtKey - Qt::Key_F1));
    switch (qtKey) {
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Backspace:
        return 8;
    default:
        break;
    }
    // Letters, digits and Space carry their upper-case character code.
    if (qtKey >= 0x20 && qtKey <= 0x7e)
        return static_cast<std::int16_t>(QChar(qtKey).toUpper().unicode());
    return 0;
}

std::int16_t frmMain::ShiftOf(Qt::KeyboardModifiers modifiers) {
    return static_cast<std::int16_t>(((modifiers & Qt::ShiftModifier) ? 1 : 0) |
                                     ((modifiers & Qt::ControlModifier) ? 2 : 0) |
                                     ((modifiers & Qt::AltModifier) ? 4 : 0));
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->isAutoRepeat())
        return false; // a held key repeats presses and releases; only the real ones count
    if (widget->window() != this) {
        // A key let go in another window (a box) is up: its press here is forgotten.
        if (type == QEvent::KeyRelease)
            keysDown_.erase(key->key());
        return false;
    }
    if (type == QEvent::KeyPress) {
        keysDown_.insert(key->key());
        return false;
    }
    // Only a release whose press this window saw: the key that closed a message box
    // must not act again here.
    if (keysDown_.erase(key->key()) == 0)
        return false;
    const std::int16_t code = KeyCodeOf(key->key());
    const std::int16_t shift = ShiftOf(key->modifiers());
    Guarded([this, code, shift] { Form_KeyUp(code, shift); });
    return false; // the focused control still sees the key
}

void frmMain::Form_KeyUp(std::int16_t KeyCode, std::int16_t /*Shift: never looked at*/) {
    switch (KeyCode) {
    case 112: // F1
        Toolkit().MsgBox(QuickHelpText, vbOKOnly | vbInformation, QStringLiteral("Quick Help"));
        return;
    case 115: // F4
        Say(LettersCalled().isEmpty() ? QStringLiteral("No letters called yet.")
                                      : QStringLiteral("Letters called: ") +
                                            LettersCalled().join(QStringLiteral(", ")) + u'.');
        return;
    case 116: // F5
        Say(QStringLiteral("You currently have ") + txtMoney->text());
        return;
    case 117: // F6
        Say(QStringLiteral("You have ") + QString::number(FreeSpins) +
            QStringLiteral(" free spins."));
        return;
    case 118: // F7
        Say(QStringLiteral("The current category is: ") + txtCategory->text());
        return;
    case 119: // F8
        GameFlow().ReadPuzzle(txtPuzzle->toPlainText());
        return;
    case 120: // F9
        ShowHistory();
        return;
    case 32: // Space spins wherever the focus is, but on a button that Space presses
        if (cmdSpin->isEnabled() && !qobject_cast<QAbstractButton*>(focusWidget()))
            cmdSpin_Click();
        return;
    default:
        break;
    }

    const QString letter(QChar(static_cast<char16_t>(KeyCode)));
    const QString lower = letter.toLower();

    if (IsVowelKey(KeyCode)) {
        if (modTurn::HasSpun()) {
            Refuse(modTurn::GuessedLetters.contains(lower)
                       ? QStringLiteral("That letter has already been picked.")
                       : QStringLiteral("You can't choose a vowel."));
            return;
        }
        // Buying a vowel that is already showing would cost money and reveal nothing.
        if (modTurn::GuessedLetters.contains(lower)) {
            Refuse(QStringLiteral("That letter has already been picked."));
            return;
        }
        if (CurrentAssets < VowelPrice) {
            Refuse(QStringLiteral("You don't have enough money to buy a vowel."));
            return;
        }
        const int answer =
            Toolkit().MsgBox(QStringLiteral("Are you sure you want to buy an ") + letter + u'?',
                             vbYesNo | vbQuestion, QStringLiteral("Buy a Vowel"));
        if (answer != vbYes)
            return;
        CurrentAssets = Sub32(CurrentAssets, VowelPrice);
        ShowMoney();
        PickLetter(KeyCode);
        GameFlow().CheckPuzzle();
        return;
    }

    // Consonants: called after a money spin.
    if (!modTurn::HasSpun())
        return;
    if (KeyCode < 65 || KeyCode > 90)
        return;
    if (modTurn::GuessedLetters.contains(lower)) {
        Refuse(QStringLiteral("That letter has already been picked."));
        return;
    }
    PickLetter(KeyCode);
    const std::int16_t count = modPuzzler::CountLetter(txtPuzzle->toPlainText(), letter);
    // The winnings of one call are counted in 32 bits: a letter found 14 times on the
    // 2500 segment pays in full.
    CurrentAssets = Add32(CurrentAssets, Mul32(count, modTurn::LastSpin.Value));
    ShowMoney();
    GameFlow().SetSpinState(False16);
}

// --- Moves ---------------------------------------------------------------------------------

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

QStringList frmMain::LettersCalled() {
    QStringList letters;
    for (QChar c : modTurn::GuessedLetters.toUpper())
        if (!letters.contains(QString(c)))
            letters.push_back(QString(c));
    letters.sort();
    return letters;
}

void frmMain::ShowLetters() {
    txtLetters->setText(LettersCalled().join(u' '));
}

void frmMain::ShowMoney() {
    txtMoney->setText(u'$' + QString::number(CurrentAssets));
}

void frmMain::cmdSpin_Click() {
    Say(QStringLiteral("Spinning the wheel."));
    PlaySound(QStringLiteral("spin.wav"), False16);
    modTurn::LastSpin = modWheeler::SpinWheel(0);
    const SpinResult& spin = modTurn::LastSpin;
    if (spin.Bankrupt) {
        PlaySound(QStringLiteral("bankrupt.wav"), False16);
        Say(QStringLiteral("Sorry, you have gone bankrupt!"));
        CurrentAssets = 0;
        txtMoney->setText(QStringLiteral("$0"));
        lblWheel->setText(QStringLiteral("BANKRUPT"));
    } else if (spin.LoseTurn) {
        PlaySound(QStringLiteral("loseturn.wav"), False16);
        Say(QStringLiteral("Sorry, you lose a turn!"));
        lblWheel->setText(QStringLiteral("LOSE A TURN"));
    } else {
        if (spin.Value > 999)
            PlaySound(QStringLiteral("applause.wav"), False16);
        Say(QString::number(spin.Value) + QStringLiteral(" dollars."));
        lblWheel->setText(u'$' + QString::number(spin.Value));
        GameFlow().SetSpinState(True16);
    }
}

void frmMain::PickLetter(std::int16_t KeyCode) {
    const QString letter = QString(QChar(static_cast<char16_t>(KeyCode))).toUpper();
    txtPuzzle->setPlainText(modPuzzler::RevealLetter(txtPuzzle->toPlainText(),
                                                     modTurn::CurrentPuzzle.Solution, letter));
    modTurn::GuessedLetters += letter.toLower();
    ShowLetters();
    const std::int16_t count = modPuzzler::CountLetter(txtPuzzle->toPlainText(), letter);
    if (count == 0) {
        Say(QStringLiteral("There are no ") + letter + QStringLiteral("'s."));
        PlaySound(QStringLiteral("wrong.wav"), False16);
        return;
    }
    Say(QStringLiteral("There are ") + QString::number(count) + u' ' + letter +
        QStringLiteral("'s."));
    const std::int16_t reveals = modPuzzler::CountLetter(txtPuzzle->toPlainText(), letter);
    for (std::int16_t i = 0; i < reveals; ++i)
        PlaySound(QStringLiteral("reveal.wav"), False16);
    PlaySound(QStringLiteral("applause.wav"), False16);
    if (modTurn::LastSpin.FreeSpin) {
        // Tokens are only counted and reported; the count stops at its largest value.
        if (FreeSpins < std::numeric_limits<std::int16_t>::max())
            ++FreeSpins;
        Say(QStringLiteral("You get a Free Spin Token!"));
    }
    GameFlow().ReadPuzzle(txtPuzzle->toPlainText());
}

void frmMain::cmdSolve_Click() {
    const QString answer = Toolkit().InputBox(
        QStringLiteral(
            "Input your solution to the puzzle. Be sure to include all punctuation symbols!"),
        QStringLiteral("Solve Puzzle"));
    if (answer.toLower() == modTurn::CurrentPuzzle.Solution.toLower()) {
        PlaySound(QStringLiteral("quillow.wav"), False16);
        Toolkit().MsgBox(QStringLiteral("That is correct!"), vbOKOnly | vbInformation,
                         QStringLiteral("Correct!"));
        GameFlow().EndGame();
    }
    PlaySound(QStringLiteral("loseturn.wav"), False16);
    Toolkit().MsgBox(QStringLiteral("Sorry, that is not correct."), vbOKOnly | vbInformation,
                     QStringLiteral("Incorrect"));
}

} // namespace quillow
