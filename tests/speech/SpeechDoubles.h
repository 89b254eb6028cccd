// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Engine doubles for the speech class: each writes what it is asked into one shared log,
// and can be told to fail.

#include "speech/SpeechEngines.h"

#include <climits>
#include <string>
#include <vector>

namespace quillow::testing {

struct EngineLog {
    std::vector<std::string> lines;
    void Add(std::string line) { lines.push_back(std::move(line)); }
};

// Channel 1: "say <text>" or "say! <text>"; throws from the call numbered failAtCall on.
class FakeScreenReader : public IScreenReaderEngine {
public:
    FakeScreenReader(EngineLog& log, int failAtCall) : log_(log), failAtCall_(failAtCall) {}
    void SayString(const QString& text, bool interrupt) override {
        if (++calls_ >= failAtCall_)
            throw SpeechEngineUnavailable("the speech server went away");
        log_.Add((interrupt ? "say! " : "say ") + text.toStdString());
    }

private:
    EngineLog& log_;
    int failAtCall_;
    int calls_ = 0;
};

class FakeSecondReader : public ISecondReaderObject {
public:
    explicit FakeSecondReader(EngineLog& log) : log_(log) {}
    void SpeakString(const QString& text) override {
        log_.Add("speakstring " + text.toStdString());
    }

private:
    EngineLog& log_;
};

// Channel 3: "speak <flags> <text>", "skip <type> <count>"; refuses the text `refuse`. Reports
// speaking for busyPolls calls of RunningState after each Speak, or until a Skip; with INT_MAX it
// never reports done.
class FakeVoice : public ISelfVoiceEngine {
public:
    explicit FakeVoice(EngineLog& log, int busyPolls = 0, bool failSpeak = false)
        : log_(log), busyPolls_(busyPolls), failSpeak_(failSpeak) {}
    std::int32_t Speak(const QString& text, int flags) override {
        if (failSpeak_)
            throw SpeechEngineUnavailable("the voice broke");
        if (!refuse.empty() && text.toStdString() == refuse)
            throw SpeechEngineUnavailable("the voice refused the text");
        log_.Add("speak " + std::to_string(flags) + " " + text.toStdString());
        busyLeft_ = busyPolls_;
        return ++stream_;
    }
    int RunningState() override {
        ++polls;
        if (busyLeft_ == 0)
            return SRSEDone;
        if (busyLeft_ != INT_MAX)
            --busyLeft_;
        return SRSEIsSpeaking;
    }
    int Skip(const QString& itemType, int count) override {
        log_.Add("skip " + itemType.toStdString() + " " + std::to_string(count));
        if (busyLeft_ != INT_MAX)
            busyLeft_ = 0;
        return count;
    }
    int polls = 0;
    std::string refuse; // the one text this voice will not speak

private:
    EngineLog& log_;
    int busyPolls_;
    bool failSpeak_;
    int busyLeft_ = 0;
    std::int32_t stream_ = 0;
};

} // namespace quillow::testing
