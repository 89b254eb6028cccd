// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/GameFlow.h"

#include <QtGlobal>

namespace quillow {

namespace {
// A function-local static, made on first use whatever the start-up order; it owns the installed
// flow.
std::unique_ptr<IGameFlow>& Slot() {
    static std::unique_ptr<IGameFlow> flow;
    return flow;
}
} // namespace

IGameFlow& GameFlow() {
    if (!Slot())
        qFatal("the game's flow was not installed before the main window's first move");
    return *Slot();
}

// Installing again destroys the previous flow; a null one makes GameFlow() end the program.
void SetGameFlow(std::unique_ptr<IGameFlow> flow) {
    Slot() = std::move(flow);
}

} // namespace quillow
