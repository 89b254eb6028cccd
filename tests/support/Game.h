// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A whole game under test: the real main window and game flow on the offscreen
// platform, the recording doubles for speech, sound and the toolkit, a puzzle folder of
// one puzzle, and a scripted wheel. Moves are played as real key events and clicks.

#include "support/Doubles.h"

#include "app/modQuillow.h"
#include "ui/frmMain.h"

#include <QTemporaryDir>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace quillow::testing {

class Game {
public:
    // A game whose one puzzle file holds just this puzzle.
    explicit Game(const QString& solution = QStringLiteral("HELLO WORLD"),
                  const QString& category = QStringLiteral("Phrase"));
    ~Game();

    // Runs the real start-up (intro, splash, puzzle presentation); forgets its transcript
    // unless keep is true.
    void Start(bool keep = false);

    frmMain& window() { return frmMain::Instance(); }

    // Press and release a key in the focused control (or the window), as a player would.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Type a letter key ('T', 'e', ...).
    void Letter(char letter, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The next spin lands on this 1-based segment of the wheel (see the wheel's table).
    void NextSpin(int segment);
    // Click the Spin button as the player would (Space while it has the focus).
    void Spin(int segment);
    void ClickSolve();
    // Offer a solution through the Solve button (an empty answer is a cancelled box).
    void Solve(const QString& answer);

    // Press and release a key while the given control has the focus.
    void KeyIn(QWidget* control, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Deliver one key event of a kind to the focused control through the application, as
    // the window system would (a release alone, an auto-repeated press or release).
    void Press(Qt::Key key, bool autoRepeat = false);
    void Release(Qt::Key key, bool autoRepeat = false);

    // The answer the player gives to the next Yes/No box (Yes when nothing is scripted).
    void Answer(int answer) { doubles.toolkit.msgBoxAnswers.push_back(answer); }
    // Put money in the player's hands, as winnings would.
    void SetMoney(std::int32_t amount);

    // Where the game stands, as the player can find out.
    struct State {
        std::string money;  // txtMoney
        std::string wheel;  // lblWheel
        std::string puzzle; // txtPuzzle
        bool spinEnabled = false;
        bool spun = false;
        int freeSpins = 0;
        friend bool operator==(const State&, const State&) = default;
    };
    State state();

    // The transcript since the last Take.
    std::vector<std::string> Take() { return Recorded().Take(); }

    Doubles doubles;
    QTemporaryDir dir;
    bool ended() const { return doubles.toolkit.ended; }
};

void PrintTo(const Game::State& state, std::ostream* os);

// What ReadPuzzle says for a display of hidden letters, revealed letters and spaces:
// "The current puzzle is. " then one line per character.
std::vector<std::string> ReadOut(const std::string& display);

// Joins pieces of an expected transcript.
std::vector<std::string> Lines(std::initializer_list<std::vector<std::string>> pieces);

} // namespace quillow::testing
