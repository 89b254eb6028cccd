// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's own lines on standard error: each begins with the program's name, and any
// control character in it (a file name or an argument can hold escape sequences) is
// shown escaped, never passed to the terminal.

#include <QString>

namespace quillow {

// The text with every control character shown as \n, \r, \t or \xNN.
QString Printable(const QString& text);

// Writes "quillow: <text>" to standard error, one such line per line of the text (empty
// lines left out), and flushes it. Never throws.
void Warn(const QString& text) noexcept;

// From now on the toolkit's own warnings (a missing runtime folder, a font not found)
// are written the same way, so that every line the program prints names it.
void WarnForQt();

} // namespace quillow
