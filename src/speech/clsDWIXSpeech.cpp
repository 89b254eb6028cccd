// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/clsDWIXSpeech.h"

#include "game/ProgramEnd.h"
#include "game/RuntimeError.h"
#include "speech/ReaderNotices.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace quillow {

namespace {

using Clock = std::chrono::steady_clock;

const QString Prefix = QStringLiteral("DWIX-SPEECH: ");

std::function<void(const QString&)>& TraceTap() {
    static std::function<void(const QString&)> tap;
    return tap;
}

// Every speech object alive, so that the end of the program can let their voices finish.
std::vector<clsDWIXSpeech*>& LiveObjects() {
    static std::vector<clsDWIXSpeech*> objects;
    return objects;
}

QString Reason(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

// Cuts off a voice's current and queued speech: skip while it says it is speaking, but
// never more than MaxInterruptPasses times or for longer than MaxInterruptTime, so that a
// voice that never reports done cannot hold the game.
void SkipQueuedSpeech(ISelfVoiceEngine& voice) {
    const auto until = Clock::now() + MaxInterruptTime;
    for (int pass = 0; pass < MaxInterruptPasses; ++pass) {
        if (voice.RunningState() == ISelfVoiceEngine::SRSEDone)
            return;
        voice.Skip(QStringLiteral("Sentence"), 255);
        if (Clock::now() >= until)
            return;
    }
}

} // namespace

void SetSpeechTraceTap(std::function<void(const QString&)> tap) {
    TraceTap() = std::move(tap);
}

clsDWIXSpeech::clsDWIXSpeech() {
    static bool finishAtEnd = false;
    if (!finishAtEnd) {
        AtEnd([] { FinishQueuedSpeech(); });
        finishAtEnd = true;
    }
    LiveObjects().push_back(this);

    WriteDebug(QStringLiteral("*** DWIX-Speech - a speech expansion class for games"));
    WriteDebug(QStringLiteral("*** Version 2.0"));
    WriteDebug(Prefix + QStringLiteral("Class initialized"));
}

clsDWIXSpeech::~clsDWIXSpeech() {
    WriteDebug(Prefix +
               QStringLiteral("Bye bye, farewell, I'm leaving... I won't, be back, no more!... "
                              "(Class unloading)"));
    auto& live = LiveObjects();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void clsDWIXSpeech::SetSpeechType(std::int16_t ST) {
    if (ST < 0)
        ST = 0;
    if (ST > 3)
        ST = 0;
    WriteDebug(Prefix + QStringLiteral("Set ST ") + QString::number(ST));
    storedType_ = ST;
    if (ST == 2)
        StartWE();
    else if (ST == 3)
        StartSAPI();
}

void clsDWIXSpeech::WriteDebug(const QString& DebugString) {
    if (TraceTap())
        TraceTap()(DebugString);
    if (DebugType)
        emit Debugger(DebugString);
}

void clsDWIXSpeech::TraceEngineEvents() {
    for (const QString& line : TakeSpeechEvents())
        WriteDebug(Prefix + line);
}

void clsDWIXSpeech::SayText(const QString& Text, std::int16_t Interrupt, bool OnlyIfSelfVoicing,
                            bool MSTTSSync) {
    TraceEngineEvents();
    QString flags;
    if (OnlyIfSelfVoicing)
        flags += QStringLiteral(" (SV)");
    if (MSTTSSync)
        flags += QStringLiteral(" (TTS_SYNC)");
    WriteDebug(Prefix + QStringLiteral("(ST: ") + QString::number(storedType_) + u')' + flags +
               QStringLiteral(" text: '") + Text + u'\'');

    const auto length = static_cast<std::int32_t>(Text.size());
    switch (storedType_) {
    case 1:
        if (OnlyIfSelfVoicing)
            return;
        // The count's overflow is trapped here as on the other channels: a long game
        // must not end over a counter.
        try {
            TotalSpoken = Add32(TotalSpoken, length);
        } catch (const RuntimeError&) {
            return;
        }
        SayOnScreenReader(Text, Interrupt == 1);
        return;
    case 2:
        if (OnlyIfSelfVoicing)
            return;
        try {
            TotalSpoken = Add32(TotalSpoken, length);
            if (!WEObject)
                throw SpeechEngineUnavailable("no second reader object");
            WEObject->SpeakString(Text);
        } catch (const std::exception&) {
        }
        return;
    case 3:
        if (Interrupt == 1)
            this->Interrupt();
        try {
            TotalSpoken = Add32(TotalSpoken, length);
            if (!SAPI)
                throw SpeechEngineUnavailable("no voice");
            SAPI->Speak(Text, MSTTSSync ? ISelfVoiceEngine::SVSFIsNotXML
                                        : ISelfVoiceEngine::SVSFIsNotXML |
                                              ISelfVoiceEngine::SVSFlagsAsync);
        } catch (const std::exception&) {
        }
        return;
    default:
        return;
    }
}

void clsDWIXSpeech::Interrupt() {
    TraceEngineEvents();
    WriteDebug(Prefix + QStringLiteral("(ST: ") + QString::number(storedType_) +
               QStringLiteral(") -Interrupt-"));
    if (storedType_ == 1) {
        // A blank with the interrupt flag: cuts off what this program has queued.
        SayOnScreenReader(QStringLiteral(" "), true);
    } else if (storedType_ == 3 && SAPI) {
        SkipQueuedSpeech(*SAPI);
    }
}

bool clsDWIXSpeech::StartWE() {
    try {
        auto object = SpeechEngines().secondReader();
        if (!object)
            throw SpeechEngineUnavailable("no second reader object");
        WEObject = std::move(object);
        // This one line is spelt "SPEEH" on purpose; listeners match it as it is.
        WriteDebug(QStringLiteral("DWIX-SPEEH: Init Success (GW WE)"));
        return true;
    } catch (const std::exception&) {
        storedType_ = 0;
        WriteDebug(Prefix + QStringLiteral("Init Fail! (GW WE)"));
        return false;
    }
}

bool clsDWIXSpeech::StartSAPI() {
    try {
        auto voice = SpeechEngines().selfVoice();
        if (!voice)
            throw SpeechEngineUnavailable("no voice");
        SAPI = std::move(voice);
        WriteDebug(Prefix + QStringLiteral("Init Success (MS SAPI)"));
        return true;
    } catch (const std::exception&) {
        storedType_ = 0;
        WriteDebug(Prefix + QStringLiteral("Init Fail! (MS SAPI)"));
        return false;
    }
}

// Every call here only posts to the engines' own threads: nothing waits for an answer.
void clsDWIXSpeech::StopOwnSpeech() noexcept {
    if (screenReader_ && !screenReaderLost_)
        screenReader_->Cancel();
    for (ISelfVoiceEngine* voice : {SAPI.get(), fallbackVoice_.get()})
        if (voice != nullptr)
            voice->SkipAll();
}

// Channel 1. The screen reader's speech while its engine can be had. The engine hands
// texts to a fallback voice of its own while the server is away; an engine that cannot
// be had at all, or that fails here, leaves the rest of the run to the class's voice.
void clsDWIXSpeech::SayOnScreenReader(const QString& text, bool interrupt) {
    if (!screenReaderLost_) {
        try {
            if (!screenReader_)
                screenReader_ = MakeScreenReaderRouter(SpeechEngines().screenReader);
            screenReader_->SayString(text, interrupt);
            return;
        } catch (const std::exception& e) {
            screenReaderLost_ = true;
            WriteDebug(Prefix + QStringLiteral("Screen reader speech lost (") + Reason(e) +
                       QStringLiteral("), speaking with the self-voicing voice"));
        }
    }
    SayOnFallbackVoice(text, interrupt);
}

// Only a voice that cannot be started is given up; an error on one text drops that text.
void clsDWIXSpeech::SayOnFallbackVoice(const QString& text, bool interrupt) {
    if (fallbackVoiceLost_)
        return;
    try {
        if (!fallbackVoice_)
            fallbackVoice_ = SpeechEngines().selfVoice();
        if (!fallbackVoice_)
            throw SpeechEngineUnavailable("no voice");
    } catch (const std::exception& e) {
        fallbackVoiceLost_ = true;
        WriteDebug(Prefix + QStringLiteral("Self-voicing voice lost too (") + Reason(e) +
                   QStringLiteral("), speech is dropped"));
        return;
    }
    try {
        if (interrupt)
            SkipQueuedSpeech(*fallbackVoice_);
        fallbackVoice_->Speak(text,
                              ISelfVoiceEngine::SVSFIsNotXML | ISelfVoiceEngine::SVSFlagsAsync);
    } catch (const std::exception& e) {
        WriteDebug(Prefix + QStringLiteral("The self-voicing voice dropped a text (") + Reason(e) +
                   QStringLiteral("): '") + text + u'\'');
    }
}

void FinishQueuedSpeech(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (clsDWIXSpeech* speech : LiveObjects())
        if (speech->screenReader_)
            speech->screenReader_->Finish(deadline);
    for (clsDWIXSpeech* speech : LiveObjects()) {
        for (ISelfVoiceEngine* voice : {speech->SAPI.get(), speech->fallbackVoice_.get()}) {
            if (voice == nullptr)
                continue;
            try {
                while (voice->RunningState() != ISelfVoiceEngine::SRSEDone &&
                       Clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            } catch (const std::exception&) {
            }
        }
    }
}

} // namespace quillow
