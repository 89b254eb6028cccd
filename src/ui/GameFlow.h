// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's flow as the main window sees it. The flow lives above the window: it shows
// the window, speaks and plays sounds. The program's start-up installs it here, so that
// the window's moves hand back to it without the window knowing what it is.

#include <QString>

#include <cstdint>
#include <memory>

namespace quillow {

class IGameFlow {
public:
    virtual ~IGameFlow() = default;

    // Read a displayed puzzle out, one announcement per character.
    virtual void ReadPuzzle(QString Text) = 0;
    // Enter the spun (a consonant is due) or the not-spun state.
    virtual void SetSpinState(std::int16_t Spun) = 0;
    // After a consonant call or a vowel purchase: end the game or stop the spinning as
    // the display calls for.
    virtual void CheckPuzzle() = 0;
    // Tell the final winnings, close every window and end the program.
    [[noreturn]] virtual void EndGame() = 0;
};

// The installed flow. Using it before one is installed is a fault of the program's
// start-up, and ends it at once.
IGameFlow& GameFlow();
void SetGameFlow(std::unique_ptr<IGameFlow> flow);

} // namespace quillow
