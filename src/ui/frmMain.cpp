// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frmMain.h"

#include "game/RuntimeError.h"
#include "game/modTurn.h"
#include "sound/modSound.h"
#include "ui/Captions.h"
#include "ui/GameFlow.h"
#include "ui/GameIcon.h"
#include "ui/HistoryWindow.h"
#include "ui/ReadOnlyLine.h"
#include "ui/Say.h"
#include "ui/Toolkit.h"
#include "ui/Windows.h"
#include "ui/frmSplash.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTimer>

#include <limits>

namespace quillow {

using modSound::PlaySound;

namespace {

// The Spin button. Switched off while a consonant is due, it says so on its face; its
// name for the screen reader stays "Spin Wheel", which is switched off.
class SpinButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    // Only the disabled face after a spin is redrawn; an enabled button, or one disabled before
    // any spin, paints as usual, and only the drawn text changes, so the accessible name set
    // elsewhere is untouched.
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

// Checked against CurrentAssets before a purchase and then subtracted, so a player with exactly
// 250 can buy a vowel and is left with $0.
constexpr std::int32_t VowelPrice = 250;

// KeyCodeOf gives letters their upper-case character code, so these five codes are A, E, I, O and
// U; lower-case codes never reach here.
bool IsVowelKey(std::int16_t keyCode) {
    return keyCode == 65 || keyCode == 69 || keyCode == 73 || keyCode == 79 || keyCode == 85;
}

// Every refusal sounds and speaks the same way, so a blind player hears both that the key did
// nothing and why.
void Refuse(const QString& text) {
    PlaySound(QStringLiteral("loseturn.wav"), False16);
    Say(text);
}

// Shown by F1 in a message box; lines are joined with CR LF.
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

} // namespace

// The design builds the Spin button, whose face tells what the game waits for.
QPushButton* frmMain::NewSpinButton(const QString& text, QWidget* frame) {
    // The frame becomes the button's Qt parent and so owns it.
    return new SpinButton(text, frame);
}

// --- Loading and unloading -------------------------------------------------------------

void frmMain::Form_Load() {
    // The remembered place is set before maximising, so un-maximising returns the window to that
    // place rather than to a default size.
    RestorePlace();
    setWindowState(windowState() | Qt::WindowMaximized);
    SpeechInterface = std::make_unique<clsDWIXSpeech>();
    SpeechInterface->SetSpeechType(1);
    modSound::SoundEnabled = True16;
}

void frmMain::Form_Unload() {
    // A move or resize less than 500 ms old has not been saved yet; stopping the timer and saving
    // now keeps it from being lost with the window.
    if (remember_ && remember_->isActive()) {
        remember_->stop();
        RememberPlace();
    }
    Say(QStringLiteral("Thanks for playing Quillow. Exiting program."));
    PlaySound(QStringLiteral("exit.wav"), False16);
}

// While the window is being unloaded, the close goes through; any other close (the close box) is
// turned into the full program exit below.
void frmMain::closeEvent(QCloseEvent* event) {
    if (unloading_) {
        event->accept();
        return;
    }
    // The close box: the same farewell as File, Exit, then the program ends.
    event->ignore();
    // UnloadAllWindows unloads this window too, so Form_Unload's farewell and sound run before the
    // program ends.
    Guarded([] {
        UnloadAllWindows();
        Toolkit().End(0);
    });
}

// --- Menus -------------------------------------------------------------------------------

void frmMain::mnuFExit_Click() {
    // Unloading runs Form_Unload, so File, Exit says the same goodbye as the close box.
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
    // F1 to F12 map in order to 112 to 123; F5, for example, gives 112 + 4 = 116, the code
    // Form_KeyUp speaks assets for.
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
    // Code 0 reaches the letter path of Form_KeyUp, where it is neither a vowel nor in 65 to 90,
    // so the key does nothing.
    return 0;
}

std::int16_t frmMain::ShiftOf(Qt::KeyboardModifiers modifiers) {
    // Ctrl+Shift, for example, gives 1 | 2 = 3.
    return static_cast<std::int16_t>(((modifiers & Qt::ShiftModifier) ? 1 : 0) |
                                     ((modifiers & Qt::ControlModifier) ? 2 : 0) |
                                     ((modifiers & Qt::AltModifier) ? 4 : 0));
}

// The game acts on key releases, not presses: a press is only recorded in keysDown_, and its
// matching release in this window calls Form_KeyUp. Returning false throughout lets every key go
// on to its target.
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
    // Any widget of this window counts, so a press seen on any control pairs with its later
    // release.
    if (type == QEvent::KeyPress) {
        keysDown_.insert(key->key());
        return false;
    }
    // Only a release whose press this window saw: the key that closed a message box
    // must not act again here.
    if (keysDown_.erase(key->key()) == 0)
        return false;
    // Modifiers are converted and passed on, although Form_KeyUp ignores them.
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
        // When a button has the focus, Space clicks that button itself, so spinning here as well
        // would act twice.
        if (cmdSpin->isEnabled() && !qobject_cast<QAbstractButton*>(focusWidget()))
            cmdSpin_Click();
        return;
    default:
        break;
    }

    // For a letter key, this is the capital letter; guessed letters are stored in lower case,
    // which is why lookups use lower.
    const QString letter(QChar(static_cast<char16_t>(KeyCode)));
    const QString lower = letter.toLower();

    if (IsVowelKey(KeyCode)) {
        // After a spin only consonants are taken; an already guessed vowel gets the already-picked
        // message rather than the vowel rule.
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
        // With 249 assets the purchase is refused; with 250 it goes ahead.
        if (CurrentAssets < VowelPrice) {
            Refuse(QStringLiteral("You don't have enough money to buy a vowel."));
            return;
        }
        const int answer =
            Toolkit().MsgBox(QStringLiteral("Are you sure you want to buy an ") + letter + u'?',
                             vbYesNo | vbQuestion, QStringLiteral("Buy a Vowel"));
        // Any answer but Yes, including closing the box, buys nothing and costs nothing.
        if (answer != vbYes)
            return;
        CurrentAssets = Sub32(CurrentAssets, VowelPrice);
        ShowMoney();
        // The vowel is revealed and counted like a consonant, but it earns no money; CheckPuzzle
        // then sees whether the purchase finished the puzzle.
        PickLetter(KeyCode);
        GameFlow().CheckPuzzle();
        return;
    }

    // Consonants: called after a money spin.
    if (!modTurn::HasSpun())
        return;
    // Only A to Z go on; digits, Enter, Escape and keys without a code stop here.
    if (KeyCode < 65 || KeyCode > 90)
        return;
    if (modTurn::GuessedLetters.contains(lower)) {
        Refuse(QStringLiteral("That letter has already been picked."));
        return;
    }
    PickLetter(KeyCode);
    // Counted in the puzzle after PickLetter revealed the letter, so it is the number of places
    // the letter shows.
    const std::int16_t count = modPuzzler::CountLetter(txtPuzzle->toPlainText(), letter);
    // The winnings of one call are counted in 32 bits: a letter found 14 times on the
    // 2500 segment pays in full.
    CurrentAssets = Add32(CurrentAssets, Mul32(count, modTurn::LastSpin.Value));
    ShowMoney();
    // Clears the spin state that a money spin set in cmdSpin_Click.
    GameFlow().SetSpinState(False16);
}

// --- Moves ---------------------------------------------------------------------------------

QStringList frmMain::LettersCalled() {
    // Duplicates are dropped and the rest sorted, so guesses "rsa" give A, R, S.
    QStringList letters;
    for (QChar c : modTurn::GuessedLetters.toUpper())
        if (!letters.contains(QString(c)))
            letters.push_back(QString(c));
    letters.sort();
    return letters;
}

void frmMain::ShowLetters() {
    // Shown as "A R S"; F4 speaks the same list with commas.
    txtLetters->setText(LettersCalled().join(u' '));
}

void frmMain::ShowMoney() {
    txtMoney->setText(u'$' + QString::number(CurrentAssets));
}

void frmMain::cmdSpin_Click() {
    Say(QStringLiteral("Spinning the wheel."));
    PlaySound(QStringLiteral("spin.wav"), False16);
    // Kept in modTurn::LastSpin, because the later consonant reads its Value and PickLetter reads
    // its FreeSpin flag.
    modTurn::LastSpin = modWheeler::SpinWheel(0);
    const SpinResult& spin = modTurn::LastSpin;
    // Bankrupt empties the money and lose-a-turn keeps it; neither branch calls
    // SetSpinState(True16), so no consonant can be called after them.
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
        // Spins of 1000 and more get applause.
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
    // A letter with no places gets the wrong sound and returns early: no applause, no token and no
    // reading of the puzzle.
    if (count == 0) {
        Say(QStringLiteral("There are no ") + letter + QStringLiteral("'s."));
        PlaySound(QStringLiteral("wrong.wav"), False16);
        return;
    }
    Say(QStringLiteral("There are ") + QString::number(count) + u' ' + letter +
        QStringLiteral("'s."));
    // One reveal sound for each place the letter shows; three T's play it three times before the
    // applause.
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
    // Letter case is ignored, but spaces and punctuation must match the solution exactly.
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
