// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Toolkit.h"

#include "ui/QtToolkit.h"

#include <cstdio>

namespace quillow {

namespace {
std::unique_ptr<IToolkit>& Slot() {
    static std::unique_ptr<IToolkit> toolkit = std::make_unique<QtToolkit>();
    return toolkit;
}
} // namespace

IToolkit& Toolkit() {
    return *Slot();
}
void SetToolkit(std::unique_ptr<IToolkit> toolkit) {
    Slot() = std::move(toolkit);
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
