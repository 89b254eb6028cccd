// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game flow: start-up and the presentation of the puzzle, the spun / not-spun turn
// state, the checks after every letter, and the end of the game. One run plays one
// puzzle.

#include "game/modPuzzler.h"
#include "game/modWheeler.h"

#include <QString>

#include <cstdint>

namespace quillow::modQuillow {

// The puzzle in play, set once by Main.
extern PuzzleRecord CurrentPuzzle;
// The latest spin; all zero before the first.
extern SpinResult LastSpin;
// Every letter applied, consonant or bought vowel, one lower-case character each, in order.
extern QString GuessedLetters;
// The turn state (16-bit boolean): true once the wheel landed on money and a consonant
// is due. Written only by SetSpinState.
extern std::int16_t WheelSpun;

// Start-up: load the main window, play the intro, run the splash, draw a puzzle and
// present it.
void Main();
// Put CurrentPuzzle on screen with every letter hidden and announce it.
void ShowNewPuzzle();
// Read a displayed puzzle out, one announcement per character.
void ReadPuzzle(QString Text);
// The text ReadPuzzle speaks for one character of the display.
QString SpokenCharacter(QChar c);

void SetSpinState(std::int16_t Spun);
std::int16_t HasSpun();
// After a consonant call or a vowel purchase: end the game when nothing is hidden any
// more; stop spinning for good once only vowels are hidden.
void CheckPuzzle();
// Tell the final winnings, close every window and end the program.
[[noreturn]] void EndGame();

// Speak one announcement of the game (no interrupt, not self-voicing only, not
// synchronous).
void Say(const QString& text);

// Back to the state of a program that has just started (for tests).
void ResetState();

} // namespace quillow::modQuillow
