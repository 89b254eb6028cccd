// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// F9: everything the game said this game, a burst a line, oldest first, the newest line
// current, for a screen reader to read line by line. Escape closes it.

namespace quillow {

void ShowHistory();

} // namespace quillow
