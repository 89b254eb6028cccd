#include "speech/SpeechEngines.h"

namespace quillow {

namespace {
SpeechEngineFactory& Slot() {
    static SpeechEngineFactory factory = RealSpeechEngines();
    return factory;
}
} // namespace

SpeechEngineFactory RealSpeechEngines() {
    return {
        [] { return MakeSpeechDispatcherReader(); },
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

} // namespace quillow
