// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The speech engines behind clsDWIXSpeech, one small interface per channel, and the
// factory that chooses real engines or test doubles in one place.
//
//   channel 1  the screen reader's speech (speech-dispatcher here)
//   channel 2  a second screen reader's automation object (none exists on Linux)
//   channel 3  the self-voicing voice (espeak-ng here)

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace quillow {

// Thrown by an engine that cannot be had or that stopped working (the speech server is
// unreachable, its connection broke, the voice data is missing). what() says why.
class SpeechEngineUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Channel 1: hand one text to the screen reader's speech. interrupt = true cuts off
// this program's own speech first. Throws (SpeechEngineUnavailable or a RuntimeError)
// when the engine cannot speak; the speech class then turns to the self-voicing voice.
class IScreenReaderEngine {
public:
    virtual ~IScreenReaderEngine() = default;
    virtual void SayString(const QString& text, bool interrupt) = 0;
    // Stops this program's current and queued speech, and nothing of anyone else's. It
    // must return at once: the player's every key press calls it. Never throws.
    virtual void Cancel() noexcept {}
    // Waits until every text handed over so far has left the program (taken by the
    // server, or spoken by a fallback voice), but not past `deadline`. True when it has.
    virtual bool Finish(std::chrono::steady_clock::time_point /*deadline*/) noexcept {
        return true;
    }
};

// Channel 2: the second reader's object, called by name "speakstring".
class ISecondReaderObject {
public:
    virtual ~ISecondReaderObject() = default;
    virtual void SpeakString(const QString& text) = 0;
};

// Channel 3: a text-to-speech voice with asynchronous and synchronous speech.
class ISelfVoiceEngine {
public:
    static constexpr int SVSFIsNotXML = 16;
    static constexpr int SVSFlagsAsync = 1;
    static constexpr int SRSEDone = 1;
    static constexpr int SRSEIsSpeaking = 2;

    virtual ~ISelfVoiceEngine() = default;
    // flags 17 queues the text and returns at once; 16 returns once it has been spoken.
    virtual std::int32_t Speak(const QString& text, int flags) = 0;
    // SRSEDone when all queued speech is done, SRSEIsSpeaking otherwise.
    virtual int RunningState() = 0;
    // Skips up to count items of the given type ("Sentence"); returns how many.
    virtual int Skip(const QString& itemType, int count) = 0;
    // Cuts off the current and queued speech without waiting for the voice to answer
    // (the player's key press). Never throws.
    virtual void SkipAll() noexcept {}
};

// How engines are made. Each creator may throw (a RuntimeError or any std::exception)
// when its engine cannot be had; the speech class turns that into its "Init Fail!" path.
struct SpeechEngineFactory {
    std::function<std::unique_ptr<IScreenReaderEngine>()> screenReader;
    std::function<std::unique_ptr<ISecondReaderObject>()> secondReader;
    std::function<std::unique_ptr<ISelfVoiceEngine>()> selfVoice;
};

// The factory every new clsDWIXSpeech uses. The program installs the real engines;
// tests install doubles. Until something is installed, the real engines are used.
const SpeechEngineFactory& SpeechEngines();
void SetSpeechEngines(SpeechEngineFactory factory);

// The real engines, as the default factory makes them.
SpeechEngineFactory RealSpeechEngines();

// How the speech-dispatcher engine waits on its server.
struct SpeechServerTimes {
    // At start, how long texts wait for the server's greeting before the fallback voice
    // takes them (the connection attempt goes on meanwhile).
    std::chrono::milliseconds startGrace{1000};
    // A server that leaves a request unanswered this long is given up; until then it is
    // slow, not gone, and the texts after it wait in order.
    std::chrono::milliseconds answer{10000};
    // After the server was lost, how often it is tried again.
    std::chrono::milliseconds retry{3000};
};

// Makes the voice that speaks for a lost server; may throw when there is none.
using VoiceMaker = std::function<std::unique_ptr<ISelfVoiceEngine>()>;

// The screen reader's speech through speech-dispatcher. SayString only hands the text to
// the engine's own thread, which opens the connection (SPEECHD_ADDRESS is honoured; the
// server is started on demand only when that variable is unset) and sends the texts in
// order. While the server cannot be reached, texts go to the voice that `fallback`
// makes, and the server is tried again in the background. Never throws from SayString.
std::unique_ptr<IScreenReaderEngine> MakeSpeechDispatcherReader(VoiceMaker fallback,
                                                                SpeechServerTimes times = {});

// Engines report what happened on their own threads here (a lost server, a dropped
// text); the speech class traces these lines on the game's thread at its next call.
void ReportSpeechEvent(const QString& line);
// Takes the lines reported so far (the speech class; tests).
std::vector<QString> TakeSpeechEvents();

// The self-voicing voice: espeak-ng, owned by one thread of its own and shared by every
// voice object of the process. Throws SpeechEngineUnavailable when the voice data cannot
// be loaded. dataPath empty: espeak-ng's own search for its data. Only the first
// successful start of the process decides the data; later calls share that voice.
std::unique_ptr<ISelfVoiceEngine> MakeEspeakVoice(const QString& dataPath = {});

} // namespace quillow
