// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Work to do just before the program ends (let queued speech finish, close the sound
// device). A process-level registry below every layer, so that speech and sound can ask
// for it without knowing the window toolkit, whose End() runs the hooks.

#include <functional>

namespace quillow {

// Adds a hook; the hooks run in the order registered.
void AtEnd(std::function<void()> hook);
// Runs every hook registered so far, once: a hook registered meanwhile waits for the next
// call.
void RunEndHooks();

} // namespace quillow
