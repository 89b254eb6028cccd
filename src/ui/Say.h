// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's announcements, spoken by the main window's speech.

#include <QString>

namespace quillow {

// Speak one announcement of the game (no interrupt, not self-voicing only, not
// synchronous).
void Say(const QString& text);

} // namespace quillow
