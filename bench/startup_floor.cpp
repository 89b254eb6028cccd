// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of bench_startup: a bare Qt program with the controls of the game's main
// window (a menu bar, the two frames, the labels, the text boxes and the buttons, and a
// status bar), at their design places, shown maximised as the game's is. Nothing else:
// no speech, no sound, no fonts of its own.
//
// With --splash it first shows what the game shows before its main window: a frameless
// window of the splash's controls at the size the game draws it (the main window's scale
// on this screen), without taking the focus, waits until it is on the screen, and takes
// it down again: the game's splash without its voice, its jingle and its fonts.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A design measure in twips, at the design size.
QRect At(int left, int top, int width, int height) {
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

// The same at a scale.
QRect At(int left, int top, int width, int height, double scale) {
    return QRect(int(std::lround(left * scale / 15)), int(std::lround(top * scale / 15)),
                 int(std::lround(width * scale / 15)), int(std::lround(height * scale / 15)));
}

// The game's scale on this screen: its main design fitted to the screen, in 16ths.
double FittedScale() {
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    const double fit = std::min(screen.width() * 15.0 / 6945, screen.height() * 15.0 / 3510);
    return std::max(1.0, std::floor(fit * 16.0) / 16.0);
}

void ShowSplash() {
    const double scale = FittedScale();
    QDialog splash(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    splash.setFixedSize(At(0, 0, 6015, 2175, scale).size());
    auto* frame = new QFrame(&splash);
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setGeometry(At(120, 120, 5775, 1935, scale));
    const std::pair<QWidget*, QRect> controls[] = {
        {new QLabel(&splash), At(240, 240, 480, 480, scale)},
        {new QLabel(QStringLiteral("Floor"), &splash), At(960, 240, 4815, 495, scale)},
        {new QLabel(QStringLiteral("Spin the wheel and guess the phrase"), &splash),
         At(960, 600, 3855, 255, scale)},
        {new QLabel(QStringLiteral("Version 1.0"), &splash), At(240, 960, 5535, 255, scale)},
        {new QLabel(QStringLiteral("Copyright"), &splash), At(240, 1440, 3615, 255, scale)},
        {new QLabel(QStringLiteral("Sounds"), &splash), At(240, 1680, 3495, 255, scale)},
        {new QStatusBar(&splash), At(0, 2070, 6015, 105, scale)},
    };
    for (const auto& [control, place] : controls)
        control->setGeometry(place);
    splash.setAttribute(Qt::WA_ShowWithoutActivating);
    splash.show();
    QElapsedTimer waited;
    waited.start();
    while (!splash.windowHandle()->isExposed() && waited.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    QCoreApplication::processEvents();
    QGuiApplication::sync();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--splash") == 0)
        ShowSplash();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Floor"));
    for (const char* title : {"&File", "&Cheat", "&Help"})
        window.menuBar()->addMenu(QString::fromLatin1(title))->addAction(QStringLiteral("Item"));
    auto* client = new QWidget(&window);
    window.setCentralWidget(client);
    window.statusBar()->addWidget(new QLabel(QStringLiteral("Ready")));
    auto* frame = new QGroupBox(QStringLiteral("Puzzle"), client);
    frame->setGeometry(At(120, 120, 6615, 3255));
    auto* wheel = new QGroupBox(QStringLiteral("Wheel"), frame);
    wheel->setGeometry(At(4560, 960, 1815, 1335));
    const std::pair<QWidget*, QRect> controls[] = {
        {new QLabel(QStringLiteral("Current Puzzle"), frame), At(480, 360, 1575, 255)},
        {new QPlainTextEdit(QStringLiteral("_____ ___ ________"), frame), At(480, 600, 3855, 975)},
        {new QLabel(QStringLiteral("Puzzle Category"), frame), At(480, 1800, 1215, 255)},
        {new QLineEdit(QStringLiteral("Phrase"), frame), At(480, 2040, 3855, 285)},
        {new QPushButton(QStringLiteral("Solve the Puzzle"), frame), At(480, 2520, 1815, 375)},
        {new QLabel(QStringLiteral("Your Assets"), frame), At(4560, 360, 1095, 255)},
        {new QLineEdit(QStringLiteral("$0"), frame), At(4560, 600, 1575, 285)},
        {new QPushButton(QStringLiteral("Spin Wheel"), wheel), At(240, 240, 1335, 615)},
        {new QLabel(wheel), At(240, 960, 1335, 255)},
        {new QLabel(QStringLiteral("Letters Called"), frame), At(4560, 2400, 1815, 255)},
        {new QLineEdit(frame), At(4560, 2640, 1815, 285)},
    };
    for (const auto& [control, place] : controls)
        control->setGeometry(place);
    window.showMaximized();
    return app.exec();
}
