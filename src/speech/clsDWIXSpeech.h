#pragma once
// The game's only route to speech. One instance lives in frmMain::SpeechInterface;
// SpeechType selects the channel (0 none, 1 screen reader, 2 second reader, 3 the
// self-voicing voice). Every action is traced; the trace reaches listeners of the
// Debugger signal only while DebugType is true.

#include "speech/SpeechEngines.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

namespace quillow {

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

signals:
    void Debugger(const QString& DebugText);

private:
    std::int16_t storedType_ = 0;
    std::unique_ptr<IScreenReaderEngine> screenReader_; // opened at the first channel-1 call
};

} // namespace quillow
