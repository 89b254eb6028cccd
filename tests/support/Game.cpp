// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Game.h"

#include "sound/modSound.h"
#include "ui/SettingsFile.h"
#include "ui/frmSplash.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cctype>

namespace quillow::testing {

// Writes a one-puzzle file of CRLF lines: a header, "C" with the category, "TP 1", and the quoted
// solution. The defaults give C Phrase and "HELLO WORLD".
Game::Game(const QString& solution, const QString& category) {
    QDir(dir.path()).mkdir(QStringLiteral("Puzzles"));
    QFile file(dir.filePath(QStringLiteral("Puzzles/only.qlz")));
    if (file.open(QIODevice::WriteOnly))
        file.write((QStringLiteral("QUILLOW/PDATA/1.x\r\nC ") + category +
                    QStringLiteral("\r\nTP 1\r\n\"") + solution + QStringLiteral("\"\r\n"))
                       .toUtf8());
    file.close();
    // Points the game at the temporary folder, where it finds the Puzzles folder written above.
    doubles.toolkit.appPath = dir.path();
    // Rebuilt with this folder, so played files are recorded as "<app>/…".
    SetSoundDevice(std::make_unique<RecordingSoundDevice>(dir.path()));
    modQuillow::Install();
    modQuillow::ResetState();
    modSound::SoundEnabled = False16;
    // Discards any main window left over from an earlier game.
    frmMain::Discard();
}

Game::~Game() {
    frmSplash::Unload();
    frmMain::Discard();
    // Destroys widgets queued with deleteLater now, before the next game creates its own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    modQuillow::ResetState();
    modSound::SoundEnabled = False16;
    // As at the program's end: every setting changed is in the file.
    SettingsFile::Flush();
}

void Game::Start(bool keep) {
    Guarded(modQuillow::Main);
    if (!frmMain::IsLoaded())
        return; // the start-up failed and the program has ended
    // The window becomes the active one, as it is for the player, so keys go to the control
    // that has the focus.
    window().activateWindow();
    // Waits up to 2000 ms for the window to become active.
    if (!QTest::qWaitForWindowActive(&window(), 2000))
        ADD_FAILURE() << "the main window did not become active";
    if (!keep)
        Recorded().Clear();
}

void Game::Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    // The key goes to the focused widget, but only if that widget is in the main window; otherwise
    // it goes to the window itself.
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != &window())
        target = &window();
    QTest::keyClick(target, key, modifiers);
}

void Game::Letter(char letter, Qt::KeyboardModifiers modifiers) {
    // Qt's letter keys are consecutive from Key_A, so 'e' becomes 'E' and then Key_A + 4, which is
    // Key_E.
    Key(static_cast<Qt::Key>(Qt::Key_A + (QChar(letter).toUpper().unicode() - 'A')), modifiers);
}

void Game::NextSpin(int segment) {
    // For example, segment 3 queues the draw (3 - 0.5) / 24, about 0.104.
    doubles.random.draws.push_back(DrawFor(segment));
}

void Game::Spin(int segment) {
    NextSpin(segment);
    // The focus is set first, so the Space key below goes to the Spin button.
    window().cmdSpin->setFocus();
    QTest::keyClick(window().cmdSpin, Qt::Key_Space);
}

void Game::ClickSolve() {
    QTest::mouseClick(window().cmdSolve, Qt::LeftButton);
}

void Game::Solve(const QString& answer) {
    // An empty answer is not queued, so InputBox returns empty, the same as a cancelled box.
    if (!answer.isEmpty())
        doubles.toolkit.inputAnswers.push_back(answer);
    ClickSolve();
}

void Game::KeyIn(QWidget* control, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    control->setFocus();
    QTest::keyClick(control, key, modifiers);
}

namespace {
void SendKey(QEvent::Type type, Qt::Key key, bool autoRepeat, QWidget* fallback) {
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = fallback;
    // Only A to Z carry text, in lower case as typed without Shift. Other keys send empty text.
    const QString text =
        key >= Qt::Key_A && key <= Qt::Key_Z ? QString(QChar(key)).toLower() : QString();
    QKeyEvent event(type, key, Qt::NoModifier, text, autoRepeat);
    // sendEvent delivers this one event at once, without the press-and-release pair that keyClick
    // sends.
    QApplication::sendEvent(target, &event);
}
} // namespace

void Game::Press(Qt::Key key, bool autoRepeat) {
    SendKey(QEvent::KeyPress, key, autoRepeat, &window());
}

void Game::Release(Qt::Key key, bool autoRepeat) {
    SendKey(QEvent::KeyRelease, key, autoRepeat, &window());
}

void Game::SetMoney(std::int32_t amount) {
    // The stored amount and the shown text are set together. For example, 500 shows as "$500".
    window().CurrentAssets = amount;
    window().txtMoney->setText(QStringLiteral("$%1").arg(amount));
}

Game::State Game::state() {
    // Once the window is gone, for example after the program has ended, a default State is
    // returned.
    if (!frmMain::IsLoaded())
        return {};
    frmMain& w = window();
    return State{Utf8(w.txtMoney->text()),         Utf8(w.lblWheel->text()),
                 Utf8(w.txtPuzzle->toPlainText()), w.cmdSpin->isEnabled(),
                 modQuillow::HasSpun() != 0,       w.FreeSpins};
}

// gtest calls this to print a State in failure messages.
void PrintTo(const Game::State& s, std::ostream* os) {
    *os << "{money " << s.money << ", wheel \"" << s.wheel << "\", puzzle \"" << s.puzzle
        << "\", spin " << (s.spinEnabled ? "enabled" : "disabled") << ", "
        << (s.spun ? "spun" : "not spun") << ", " << s.freeSpins << " free spins}";
}

std::vector<std::string> ReadOut(const std::string& display) {
    // For example, "H_" gives the header line, then say "H." and say "Blank.".
    std::vector<std::string> lines{"say \"The current puzzle is. \""};
    for (char c : display) {
        std::string spoken;
        if (c == '_')
            spoken = "Blank.";
        else if (c == ' ')
            spoken = "Space.";
        else if (c == ',')
            spoken = "Comma.";
        else
            spoken =
                std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(c)))) +
                ".";
        lines.push_back("say \"" + spoken + "\"");
    }
    return lines;
}

std::vector<std::string> Lines(std::initializer_list<std::vector<std::string>> pieces) {
    std::vector<std::string> all;
    // Pieces are joined in the order given.
    for (const auto& piece : pieces)
        all.insert(all.end(), piece.begin(), piece.end());
    return all;
}

} // namespace quillow::testing
