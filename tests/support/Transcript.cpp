// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Transcript.h"

namespace quillow::testing {

// The line is stored before the observer is called, so the observer already finds it in Lines().
void Transcript::Add(std::string line) {
    lines_.push_back(std::move(line));
    if (observer)
        observer(lines_.back());
}

std::vector<std::string> Transcript::Take() {
    std::vector<std::string> taken;
    // Swapping leaves lines_ empty, so the next Take returns only newer lines.
    taken.swap(lines_);
    return taken;
}

Transcript& Recorded() {
    // A function-local static, built on first call and shared by every caller.
    static Transcript transcript;
    return transcript;
}

std::string Utf8(const QString& text) {
    return text.toStdString();
}

} // namespace quillow::testing
