// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/SpeechEngines.h"

#include <atomic>
#include <mutex>

namespace quillow {

namespace {
SpeechEngineFactory& Slot() {
    static SpeechEngineFactory factory = RealSpeechEngines();
    return factory;
}

struct EventBox {
    std::mutex mutex;
    std::vector<QString> lines;
    std::atomic<bool> any{false};
};
EventBox& Events() {
    static EventBox box;
    return box;
}
} // namespace

SpeechEngineFactory RealSpeechEngines() {
    return {
        // The fallback voice is whichever voice the factory makes when the reader starts.
        [] { return MakeSpeechDispatcherReader(SpeechEngines().selfVoice); },
        // No second screen reader exposes an object on Linux: starting it always fails.
        []() -> std::unique_ptr<ISecondReaderObject> {
            throw SpeechEngineUnavailable("no second screen reader on this system");
        },
        [] { return MakeEspeakVoice(); },
    };
}

const SpeechEngineFactory& SpeechEngines() {
    return Slot();
}
void SetSpeechEngines(SpeechEngineFactory factory) {
    Slot() = std::move(factory);
}

void ReportSpeechEvent(const QString& line) {
    EventBox& box = Events();
    std::lock_guard lock(box.mutex);
    // Nobody has taken them for a long while: the rest would only fill memory.
    constexpr std::size_t MaxKept = 1000;
    if (box.lines.size() < MaxKept)
        box.lines.push_back(line);
    else if (box.lines.size() == MaxKept)
        box.lines.push_back(QStringLiteral("(more speech events not traced)"));
    box.any.store(true, std::memory_order_release);
}

std::vector<QString> TakeSpeechEvents() {
    EventBox& box = Events();
    if (!box.any.load(std::memory_order_acquire))
        return {};
    std::lock_guard lock(box.mutex);
    box.any.store(false, std::memory_order_relaxed);
    return std::exchange(box.lines, {});
}

} // namespace quillow
