// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's design: its controls with their names for the screen reader, the
// design table that places each of them in twips, the focus order and the menus.

#include "game/RuntimeError.h"
#include "ui/Captions.h"
#include "ui/GameIcon.h"
#include "ui/KeyGuard.h"
#include "ui/PuzzleBox.h"
#include "ui/ReadOnlyLine.h"
#include "ui/Toolkit.h"
#include "ui/frmMain.h"

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

namespace quillow {

namespace {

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
}

void frmMain::BuildControls() {
    view::SetUp();
    auto* client = new view::ClientArea(this, [this] { ApplyScale(); });
    client->setObjectName(QStringLiteral("client"));
    client->setMinimumSize(view::MainDesign.width() / 15, view::MainDesign.height() / 15);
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

    cmdSpin = NewSpinButton(QStringLiteral("Spin Wheel"), frmWheel);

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
    // A menu opens in the menu bar's font, as large as the window's zoom: set as it opens,
    // not at every zoom step.
    for (QMenu* menu : {mnuFile, mnuCheat, mnuHelp})
        connect(menu, &QMenu::aboutToShow, this,
                [this, menu] { menu->setFont(menuBar()->font()); });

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

} // namespace quillow
