// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/modQuillow.h"

#include "game/RuntimeError.h"
#include "sound/modSound.h"
#include "ui/GameFlow.h"
#include "ui/Toolkit.h"
#include "ui/Windows.h"
#include "ui/frmMain.h"
#include "ui/frmSplash.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <utility>

namespace quillow::modQuillow {

namespace {

// The flow behind the main window's moves.
class Flow final : public IGameFlow {
public:
    void ReadPuzzle(QString Text) override { modQuillow::ReadPuzzle(std::move(Text)); }
    void SetSpinState(std::int16_t Spun) override { modQuillow::SetSpinState(Spun); }
    void CheckPuzzle() override { modQuillow::CheckPuzzle(); }
    [[noreturn]] void EndGame() override { modQuillow::EndGame(); }
};

// Keys and clicks that come while the puzzle is being drawn are not moves of the game yet:
// they are not taken. The close box is.
class IgnoreInput : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
        }
    }
};

// Draws the puzzle on a thread of its own. Reading up to the drawn entry can take a while
// (a file may hold very long entries before it); meanwhile the window paints and its
// close box answers. A quick draw is simply waited for.
PuzzleRecord LoadPuzzleAside(const QStringList& folders) {
    QEventLoop waiting;
    auto loading = std::async(std::launch::async, [&waiting, folders] {
        struct Done {
            QEventLoop& loop;
            ~Done() {
                QMetaObject::invokeMethod(
                    &loop, [&l = loop] { l.quit(); }, Qt::QueuedConnection);
            }
        } done{waiting};
        return modPuzzler::LoadPuzzle(folders);
    });
    if (loading.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        IgnoreInput filter;
        QCoreApplication::instance()->installEventFilter(&filter);
        waiting.exec();
        QCoreApplication::instance()->removeEventFilter(&filter);
    }
    return loading.get();
}

} // namespace

void Install() {
    SetGameFlow(std::make_unique<Flow>());
}

void Main() {
    frmMain& main = frmMain::Instance(); // loads the window without showing it
    modSound::SoundEnabled = True16;
    modSound::PlaySound(QStringLiteral("intro.wav"), False16);
    frmSplash::Splash();
    main.frmPuzzle->hide();
    main.show();
    // The game's own puzzles, and the player's own beside them.
    CurrentPuzzle = LoadPuzzleAside(
        {Toolkit().AppPath() + QStringLiteral("/Puzzles/"), modPuzzler::UserPuzzleFolder()});
    ShowNewPuzzle();
}

void ShowNewPuzzle() {
    frmMain& main = frmMain::Instance();
    main.frmPuzzle->hide();
    Toolkit().Repaint(&main);
    main.txtPuzzle->setPlainText(modPuzzler::MaskPuzzle(CurrentPuzzle.Solution));
    main.txtCategory->setText(CurrentPuzzle.Category);
    modSound::PlaySound(QStringLiteral("newpuzzle.wav"), False16);
    Say(QStringLiteral("The category is, ") + main.txtCategory->text());
    ReadPuzzle(main.txtPuzzle->toPlainText());
    main.frmPuzzle->show();
    // The player starts on the puzzle, the first control in the focus order: the screen
    // reader names it, and one Tab reaches the Spin button.
    main.txtPuzzle->setFocus(Qt::OtherFocusReason);
}

void ReadPuzzle(QString Text) {
    Say(QStringLiteral("The current puzzle is. "));
    const std::int16_t length = Checked16(Text.size());
    for (std::int16_t i = 0; i < length; ++i)
        Say(SpokenCharacter(Text[i]));
}

namespace {
// The Spin button is disabled while the player has the focus on it: the focus goes to the
// puzzle box, never on to a control that a second Space would press (the Solve button).
// It stays there when the turn ends: a move of the game's own would make the screen
// reader cut off what the game is saying, and Space spins from the puzzle box too.
void DisableSpin(frmMain& main) {
    // The window's own focus control: a box that has just closed may not yet have given
    // the window back its activation, and the focus would come back to a disabled button.
    if (main.focusWidget() == main.cmdSpin)
        main.txtPuzzle->setFocus(Qt::OtherFocusReason);
    main.cmdSpin->setEnabled(false);
}
} // namespace

void SetSpinState(std::int16_t Spun) {
    frmMain& main = frmMain::Instance();
    if (Spun)
        DisableSpin(main);
    if (!Spun) {
        main.cmdSpin->setEnabled(true);
        CheckPuzzle();
    }
    WheelSpun = Spun;
}

void CheckPuzzle() {
    frmMain& main = frmMain::Instance();
    const QString display = main.txtPuzzle->toPlainText();
    if (modPuzzler::CountLetter(display, QStringLiteral("_")) == 0) {
        Toolkit().MsgBox(QStringLiteral("All letters in this puzzle have been revealed! The "
                                        "solution to the puzzle is: ") +
                             display.toLower(),
                         vbOKOnly | vbInformation, QStringLiteral("Puzzle Solved"));
        EndGame();
    }

    const std::int16_t hiddenLetters = modPuzzler::CountLetter(display, QStringLiteral("_"));
    std::int16_t hiddenVowels = 0;
    for (const char* vowel : {"A", "E", "I", "O", "U"}) {
        const std::int16_t inSolution =
            modPuzzler::CountLetter(CurrentPuzzle.Solution, QString::fromLatin1(vowel));
        const std::int16_t shown = modPuzzler::CountLetter(display, QString::fromLatin1(vowel));
        hiddenVowels = Add16(hiddenVowels, Checked16(inSolution - shown));
    }
    if (main.cmdSpin->isEnabled() && hiddenLetters == hiddenVowels) {
        Toolkit().MsgBox(QStringLiteral("Only vowels remain in the puzzle!"),
                         vbOKOnly | vbInformation, QStringLiteral("Vowels"));
        DisableSpin(main);
    }
}

void EndGame() {
    frmMain& main = frmMain::Instance();
    main.frmPuzzle->hide();
    Toolkit().MsgBox(QStringLiteral("Your final winnings are: ") + main.txtMoney->text(),
                     vbOKOnly | vbInformation, QStringLiteral("Final Winnings"));
    UnloadAllWindows();
    Toolkit().End(0);
    // End() never returns; should a toolkit ever return, nothing of the caller may run.
    std::abort();
}

} // namespace quillow::modQuillow
