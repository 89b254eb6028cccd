// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game flow: start-up and the presentation of the puzzle, the spun / not-spun turn
// changes, the checks after every letter, and the end of the game. One run plays one
// puzzle. It stands above the window, speech and sound; the turn state it keeps is the
// rules' own (modTurn), known here by the flow's name too.

#include "game/modTurn.h"
#include "ui/Say.h"

#include <QString>

#include <cstdint>

namespace quillow::modQuillow {

using modTurn::CurrentPuzzle;
using modTurn::GuessedLetters;
using modTurn::HasSpun;
using modTurn::LastSpin;
using modTurn::ResetState;
using modTurn::SpokenCharacter;
using modTurn::WheelSpun;
using quillow::Say;

// Hand the main window its way back to the flow (GameFlow). Done once at start-up,
// before Main, by the program and by every test or benchmark that plays moves.
void Install();

// Start-up: load the main window, play the intro, run the splash, draw a puzzle and
// present it.
void Main();
// Put CurrentPuzzle on screen with every letter hidden and announce it.
void ShowNewPuzzle();
// Read a displayed puzzle out, one announcement per character.
void ReadPuzzle(QString Text);
// Enter the spun state (the Spin button off until a consonant is called) or the
// not-spun one (Spin on, and the checks of CheckPuzzle).
void SetSpinState(std::int16_t Spun);
// After a consonant call or a vowel purchase: end the game when nothing is hidden any
// more; stop spinning for good once only vowels are hidden.
void CheckPuzzle();
// Tell the final winnings, close every window and end the program.
[[noreturn]] void EndGame();

} // namespace quillow::modQuillow
