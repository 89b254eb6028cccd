// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Toolkit.h"

#include "ui/QtToolkit.h"

#include <cstdio>
#include <vector>

namespace quillow {

namespace {
std::unique_ptr<IToolkit>& Slot() {
    static std::unique_ptr<IToolkit> toolkit = std::make_unique<QtToolkit>();
    return toolkit;
}
std::vector<std::function<void()>>& EndHooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}
} // namespace

IToolkit& Toolkit() {
    return *Slot();
}
void SetToolkit(std::unique_ptr<IToolkit> toolkit) {
    Slot() = std::move(toolkit);
}

void AtEnd(std::function<void()> hook) {
    EndHooks().push_back(std::move(hook));
}

void RunEndHooks() {
    auto hooks = std::move(EndHooks());
    EndHooks().clear();
    for (auto& hook : hooks)
        hook();
}

namespace {
void Report(const RuntimeError& error) {
    try {
        Toolkit().ReportError(error);
    } catch (const ProgramEnded&) {
    }
}
} // namespace

void Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const ProgramEnded&) {
        // The program has ended (a toolkit that records the end instead of exiting).
    } catch (const RuntimeError& error) {
        Report(error);
    } catch (const std::exception& e) {
        // Anything else (out of memory, a library's own exception) is reported the same
        // way rather than taking the process down in Qt's event dispatch.
        Report(RuntimeError(ErrInternal, QString::fromLocal8Bit(e.what())));
    }
}

} // namespace quillow
