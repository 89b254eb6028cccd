#include "speech/SpeechEngines.h"

#include <stdexcept>

namespace quillow {

namespace {
// Placeholder until the real engines are wired in: speech is dropped quietly.
class SilentScreenReader : public IScreenReaderEngine {
public:
    void SayString(const QString&, bool) override {}
};

SpeechEngineFactory& Slot() {
    static SpeechEngineFactory factory{
        [] { return std::make_unique<SilentScreenReader>(); },
        []() -> std::unique_ptr<ISecondReaderObject> {
            throw std::runtime_error("no second screen reader on this system");
        },
        []() -> std::unique_ptr<ISelfVoiceEngine> {
            throw std::runtime_error("no self-voicing voice");
        },
    };
    return factory;
}
} // namespace

const SpeechEngineFactory& SpeechEngines() {
    return Slot();
}
void SetSpeechEngines(SpeechEngineFactory factory) {
    Slot() = std::move(factory);
}

} // namespace quillow
