// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's only route to speech. One instance lives in frmMain::SpeechInterface;
// SpeechType selects the channel (0 none, 1 screen reader, 2 second reader, 3 the
// self-voicing voice). Every action is traced; the trace reaches listeners of the
// Debugger signal only while DebugType is true.
//
// Speech never ends the game and never holds it: channel 1 hands texts to its engine's
// own thread, which speaks them with the self-voicing voice while the screen reader's
// speech cannot be reached and goes back to it when it answers; when no voice can be had
// either, texts are traced and dropped. SpeechType still reads 1 meanwhile. What the
// engines report from their threads is traced at the next SayText or Interrupt.

#include "speech/SpeechEngines.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace quillow {

// How long queued speech may go on at the end of the program before it is cut off.
inline constexpr std::chrono::milliseconds FinishSpeechTime{3000};

// Waits, at most `limit` in all, until the voices of every speech object are done. The
// end of the program runs this (registered with AtEnd when the first speech object is
// made).
void FinishQueuedSpeech(std::chrono::milliseconds limit = FinishSpeechTime);

class clsDWIXSpeech : public QObject {
    Q_OBJECT
public:
    clsDWIXSpeech();
    ~clsDWIXSpeech() override;

    // Public members, in the order of the class's interface.
    std::unique_ptr<ISecondReaderObject> WEObject;
    std::unique_ptr<ISelfVoiceEngine> SAPI;
    std::int32_t TotalSpoken = 0;
    bool DebugType = false;

    void SetSpeechType(std::int16_t ST);
    std::int16_t SpeechType() const { return storedType_; }

    void WriteDebug(const QString& DebugString);
    void SayText(const QString& Text, std::int16_t Interrupt = 0, bool OnlyIfSelfVoicing = false,
                 bool MSTTSSync = false);
    void Interrupt();
    bool StartWE();
    bool StartSAPI();

    // The player pressed a key: stop this program's own current and queued speech on
    // whichever engine is speaking it, as a screen reader stops its own speech on a key
    // press. It is not a spoken text: nothing is traced or counted, and it must cost the
    // caller next to nothing, since every key press in every window calls it.
    void StopOwnSpeech() noexcept;

signals:
    void Debugger(const QString& DebugText);

private:
    friend void FinishQueuedSpeech(std::chrono::milliseconds limit);

    void SayOnScreenReader(const QString& text, bool interrupt);
    void TraceEngineEvents(); // what the engines' threads reported since the last call
    void SayOnFallbackVoice(const QString& text, bool interrupt);

    std::int16_t storedType_ = 0;
    std::unique_ptr<IScreenReaderEngine> screenReader_; // opened at the first channel-1 call
    bool screenReaderLost_ = false;                     // channel 1 speaks with the voice
    std::unique_ptr<ISelfVoiceEngine> fallbackVoice_;
    bool fallbackVoiceLost_ = false; // nor with the voice: texts are dropped
};

// Passes over queued speech that Interrupt makes at most, and the time it spends at most,
// however long a voice keeps reporting that it is still speaking.
inline constexpr int MaxInterruptPasses = 255;
inline constexpr std::chrono::milliseconds MaxInterruptTime{1000};

// Sees every trace line the speech objects build, whether DebugType lets it out or not
// (diagnosis and tests). An empty function removes the tap.
void SetSpeechTraceTap(std::function<void(const QString&)> tap);

} // namespace quillow
