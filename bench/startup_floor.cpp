// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of bench_startup: a bare Qt program with the controls of the game's main
// window (a menu bar, the two frames, the labels, the text boxes and the buttons, and a
// status bar), at their design places, shown maximised as the game's is. Nothing else:
// no splash, no speech, no sound, no fonts of its own.

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>

namespace {

// A design measure in twips, at the design size.
QRect At(int left, int top, int width, int height) {
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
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
