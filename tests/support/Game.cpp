#include "support/Game.h"

#include "sound/modSound.h"
#include "ui/frmSplash.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

namespace quillow::testing {

Game::Game(const QString& solution, const QString& category) {
    QDir(dir.path()).mkdir(QStringLiteral("Puzzles"));
    QFile file(dir.filePath(QStringLiteral("Puzzles/only.qlz")));
    if (file.open(QIODevice::WriteOnly))
        file.write((QStringLiteral("QUILLOW/PDATA/1.x\r\nC ") + category +
                    QStringLiteral("\r\nTP 1\r\n\"") + solution + QStringLiteral("\"\r\n"))
                       .toUtf8());
    file.close();
    doubles.toolkit.appPath = dir.path();
    SetSoundDevice(std::make_unique<RecordingSoundDevice>(dir.path()));
    modQuillow::ResetState();
    modSound::SoundEnabled = False16;
    frmMain::Discard();
}

Game::~Game() {
    frmSplash::Unload();
    frmMain::Discard();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    modQuillow::ResetState();
    modSound::SoundEnabled = False16;
}

void Game::Start(bool keep) {
    Guarded(modQuillow::Main);
    window().activateWindow();
    window().setFocus();
    if (!keep)
        Recorded().Clear();
}

void Game::Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != &window())
        target = &window();
    QTest::keyClick(target, key, modifiers);
}

void Game::Letter(char letter, Qt::KeyboardModifiers modifiers) {
    Key(static_cast<Qt::Key>(Qt::Key_A + (QChar(letter).toUpper().unicode() - 'A')), modifiers);
}

void Game::NextSpin(int segment) {
    doubles.random.draws.push_back(DrawFor(segment));
}

void Game::Spin(int segment) {
    NextSpin(segment);
    window().cmdSpin->setFocus();
    QTest::keyClick(window().cmdSpin, Qt::Key_Space);
}

void Game::ClickSolve() {
    QTest::mouseClick(window().cmdSolve, Qt::LeftButton);
}

} // namespace quillow::testing
