// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Doubles.h"

namespace quillow::testing {

namespace {
// Wraps the UTF-8 form in double quotes, as every quoted part of the transcript is written.
std::string Quoted(const QString& text) {
    return "\"" + Utf8(text) + "\"";
}
} // namespace

int RecordingToolkit::MsgBox(const QString& text, int style, const QString& title) {
    // When both bits are set, the question icon wins over the information icon.
    const char* icon = (style & vbQuestion)      ? "question"
                       : (style & vbInformation) ? "info"
                                                 : "none";
    // The low three bits choose the button set. Only a Yes/No box uses the script; every other box
    // answers vbOK.
    const bool yesNo = (style & 7) == vbYesNo;
    int answer = vbOK;
    if (yesNo) {
        answer = vbYes;
        // A Yes/No box with nothing scripted answers Yes.
        if (!msgBoxAnswers.empty()) {
            answer = msgBoxAnswers.front();
            msgBoxAnswers.pop_front();
        }
    }
    const char* said = answer == vbYes ? "yes" : answer == vbNo ? "no" : "ok";
    // An empty title is recorded as AppTitle. For example: box "T" info ok "Hi" -> ok.
    Recorded().Add("box " + Quoted(title.isEmpty() ? AppTitle : title) + " " + icon +
                   (yesNo ? " yesno " : " ok ") + Quoted(text) + " -> " + said);
    return answer;
}

QString RecordingToolkit::InputBox(const QString& prompt, const QString& title) {
    QString answer;
    // With nothing scripted the answer stays empty, which the game helpers treat as a cancelled
    // box.
    if (!inputAnswers.empty()) {
        answer = inputAnswers.front();
        inputAnswers.pop_front();
    }
    Recorded().Add("input " + Quoted(title) + " " + Quoted(prompt) + " -> " + Quoted(answer));
    return answer;
}

void RecordingToolkit::Repaint(QWidget*) {
    ++repaints;
}

void RecordingToolkit::End(int exitCode) {
    ended = true;
    endCode = exitCode;
    Recorded().Add("end");
    // Throwing keeps the caller's code after End from running, as the [[noreturn]] declaration
    // requires.
    throw ProgramEnded{};
}

void RecordingToolkit::ReportError(const RuntimeError& error) {
    Recorded().Add("error " + std::to_string(error.Number()));
    // The transcript shows "error N", then "end", and the end code is 1.
    RecordingToolkit::End(1);
}

void RecordingScreenReader::SayString(const QString& text, bool interrupt) {
    // "say! " marks a text that interrupts, and "say " marks one that does not.
    Recorded().Add(std::string(interrupt ? "say! " : "say ") + Quoted(text));
}

void RecordingScreenReader::Cancel() noexcept {
    ++ScreenReaderCancels();
}

std::atomic<int>& ScreenReaderCancels() {
    // A function-local static, so the whole process shares one counter. It is atomic because
    // cancels can come from any thread.
    static std::atomic<int> cancels{0};
    return cancels;
}

void RecordingSoundDevice::Play(const QString& fileName, int flags) {
    QString name = fileName;
    // Paths under the app folder are shortened, so transcripts do not depend on the temporary
    // folder. For example, "/opt/quillow/a.wav" becomes "<app>/a.wav".
    if (!appPath_.isEmpty() && name.startsWith(appPath_ + u'/'))
        name = QStringLiteral("<app>") + name.mid(appPath_.size());
    Recorded().Add(std::string(flags & ISoundDevice::SND_ASYNC ? "play& " : "play ") + Utf8(name));
}

double ScriptedRandom::Next() {
    // Once the script is used up, every draw is 0.0.
    if (draws.empty())
        return 0.0;
    const double r = draws.front();
    draws.pop_front();
    return r;
}

// The objects are created here, so the reference members can bind to them before ownership passes
// to the setters.
Doubles::Doubles() : Doubles(new RecordingToolkit, new ScriptedRandom, new FixedClock) {}

Doubles::Doubles(RecordingToolkit* t, ScriptedRandom* r, FixedClock* c)
    : toolkit(*t), random(*r), clock(*c) {
    // The installed seams own these objects, and the toolkit, random and clock members refer into
    // them.
    SetToolkit(std::unique_ptr<IToolkit>(t));
    SetRandomSource(std::unique_ptr<IRandomSource>(r));
    SetClock(std::unique_ptr<IClock>(c));
    SetSoundDevice(std::make_unique<RecordingSoundDevice>(t->appPath));
    // Only the screen reader is replaced; the other engines in the current factory are kept.
    SpeechEngineFactory engines = SpeechEngines();
    engines.screenReader = [] { return std::make_unique<RecordingScreenReader>(); };
    SetSpeechEngines(std::move(engines));
    // Each fixture starts with an empty transcript and no observer.
    Recorded().Clear();
    Recorded().observer = nullptr;
}

Doubles::~Doubles() {
    Recorded().observer = nullptr;
    // A fresh recording toolkit, with no scripted answers, is put in place of this fixture's
    // toolkit.
    SetToolkit(std::make_unique<RecordingToolkit>());
}

} // namespace quillow::testing
