#pragma once
// A whole game under test: the real main window and game flow on the offscreen
// platform, the recording doubles for speech, sound and the toolkit, a puzzle folder of
// one puzzle, and a scripted wheel. Moves are played as real key events and clicks.

#include "support/Doubles.h"

#include "game/modQuillow.h"
#include "ui/frmMain.h"

#include <QTemporaryDir>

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

    // The transcript since the last Take.
    std::vector<std::string> Take() { return Recorded().Take(); }

    Doubles doubles;
    QTemporaryDir dir;
    bool ended() const { return doubles.toolkit.ended; }
};

} // namespace quillow::testing
