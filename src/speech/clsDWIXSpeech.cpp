#include "speech/clsDWIXSpeech.h"

namespace quillow {

clsDWIXSpeech::clsDWIXSpeech() = default;
clsDWIXSpeech::~clsDWIXSpeech() = default;

void clsDWIXSpeech::SetSpeechType(std::int16_t ST) {
    if (ST < 0 || ST > 3)
        ST = 0;
    storedType_ = ST;
}

void clsDWIXSpeech::WriteDebug(const QString& DebugString) {
    if (DebugType)
        emit Debugger(DebugString);
}

void clsDWIXSpeech::SayText(const QString& Text, std::int16_t Interrupt, bool OnlyIfSelfVoicing,
                            bool) {
    if (storedType_ != 1 || OnlyIfSelfVoicing)
        return;
    if (!screenReader_)
        screenReader_ = SpeechEngines().screenReader();
    screenReader_->SayString(Text, Interrupt == 1);
}

void clsDWIXSpeech::Interrupt() {}
bool clsDWIXSpeech::StartWE() {
    return false;
}
bool clsDWIXSpeech::StartSAPI() {
    return false;
}

} // namespace quillow
