// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A session that logs out ends the game with SIGTERM (or SIGHUP; Ctrl+C in a terminal is
// SIGINT). While watched, such a signal first lets the game finish what must not be lost,
// then ends the program as it would have: its exit status still names the signal. Only a
// signal whose action is the default (ending the program) is watched, and no signal is
// ever blocked, so the programs the game starts see them as they always did.

namespace quillow {

// From now on, until StopWatchingEndSignals, runs `last` on a thread of its own when a
// SIGTERM, SIGINT or SIGHUP comes, before the program ends of it. A second such signal
// ends it at once. Watching already, it does nothing.
void WatchEndSignals(void (*last)());
// The signals end the program at once again.
void StopWatchingEndSignals();

} // namespace quillow
