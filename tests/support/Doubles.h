// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Recording test doubles for every platform seam, and a fixture that installs them.

#include "support/Transcript.h"

#include "game/RandomSource.h"
#include "sound/modSound.h"
#include "speech/SpeechEngines.h"
#include "ui/Toolkit.h"

#include <atomic>
#include <deque>
#include <vector>

namespace quillow::testing {

// Answers boxes from a script (OK, or Yes when nothing is scripted) and records them.
class RecordingToolkit : public IToolkit {
public:
    std::deque<int> msgBoxAnswers;    // vbYes / vbNo for Yes/No boxes
    std::deque<QString> inputAnswers; // typed answers; none scripted means cancelled
    QString appPath = QStringLiteral("/opt/quillow");
    int repaints = 0;
    bool ended = false;
    int endCode = -1;

    int MsgBox(const QString& text, int style, const QString& title) override;
    QString InputBox(const QString& prompt, const QString& title) override;
    void Repaint(QWidget* window) override;
    [[noreturn]] void End(int exitCode = 0) override;
    QString AppPath() override { return appPath; }
    [[noreturn]] void ReportError(const RuntimeError& error) override;
};

// Channel 1 of the speech class: records what the screen reader would be told. Its
// cancels (the player's keys stopping the game's speech) are counted apart, in
// ScreenReaderCancels(), so that they leave the transcript as it was.
class RecordingScreenReader : public IScreenReaderEngine {
public:
    void SayString(const QString& text, bool interrupt) override;
    void Cancel() noexcept override;
};
std::atomic<int>& ScreenReaderCancels();

// Records what would be played instead of playing it.
class RecordingSoundDevice : public ISoundDevice {
public:
    explicit RecordingSoundDevice(QString appPath) : appPath_(std::move(appPath)) {}
    void Play(const QString& fileName, int flags) override;

private:
    QString appPath_;
};

// Hands out scripted draws in order; 0 once the script is used up.
class ScriptedRandom : public IRandomSource {
public:
    std::deque<double> draws;
    int reseeds = 0;
    void Reseed(float) override { ++reseeds; }
    double Next() override;
};

class FixedClock : public IClock {
public:
    float seconds = 43200.0f;
    float SecondsSinceMidnight() override { return seconds; }
};

// The draw that lands on 1-based segment s of the wheel (or item s of n).
inline double DrawFor(int s, int n = 24) {
    return (s - 0.5) / n;
}

// Installs the recording doubles for the life of the object and clears the transcript.
class Doubles {
public:
    Doubles();
    ~Doubles();
    RecordingToolkit& toolkit;
    ScriptedRandom& random;
    FixedClock& clock;

private:
    Doubles(RecordingToolkit* t, ScriptedRandom* r, FixedClock* c);
};

} // namespace quillow::testing
