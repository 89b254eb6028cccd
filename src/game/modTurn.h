// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The turn state: the puzzle in play, the latest spin, the letters called and whether a
// consonant is due. Plain state of the rules: the game's flow sets it, the main window
// reads it.

#include "game/modPuzzler.h"
#include "game/modWheeler.h"

#include <QChar>
#include <QString>

#include <cstdint>

namespace quillow::modTurn {

// The puzzle in play, set once by the start-up.
extern PuzzleRecord CurrentPuzzle;
// The latest spin; all zero before the first.
extern SpinResult LastSpin;
// Every letter applied, consonant or bought vowel, one lower-case character each, in order.
extern QString GuessedLetters;
// The turn state (16-bit boolean): true once the wheel landed on money and a consonant
// is due. Written only by the flow's SetSpinState.
extern std::int16_t WheelSpun;

std::int16_t HasSpun();

// The text the puzzle's read-out speaks for one character of the display.
QString SpokenCharacter(QChar c);

// Back to the state of a program that has just started (for tests).
void ResetState();

} // namespace quillow::modTurn
