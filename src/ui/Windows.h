// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's windows as a whole.

namespace quillow {

// Unload every loaded window, each running its own unload handling (the main window
// says goodbye and plays its closing sound).
void UnloadAllWindows();

} // namespace quillow
