// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/ProgramEnd.h"

#include <vector>

namespace quillow {

namespace {
std::vector<std::function<void()>>& EndHooks() {
    // A function-local static is built on first use, so AtEnd can register hooks before main runs.
    static std::vector<std::function<void()>> hooks;
    return hooks;
}
} // namespace

void AtEnd(std::function<void()> hook) {
    EndHooks().push_back(std::move(hook));
}

void RunEndHooks() {
    // The list is moved out and cleared first, so a hook that calls AtEnd adds to a fresh list for
    // the next call.
    auto hooks = std::move(EndHooks());
    EndHooks().clear();
    for (auto& hook : hooks)
        hook();
}

} // namespace quillow
