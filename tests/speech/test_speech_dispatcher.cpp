// SPDX-License-Identifier: GPL-3.0-or-later
// The screen-reader channel against a stand-in speech server: what reaches the server,
// in which order and at which priority, and where the texts go when the server is
// missing, busy, stalled, gone, or back again. Each text is spoken once, by the server or
// by the fallback voice, in the order it was said.

#include "FakeSsipServer.h"
#include "SpeechDoubles.h"
#include "speech/clsDWIXSpeech.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <mutex>
#include <unistd.h>

namespace quillow::testing {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

// Short bounds, so that the cases run in a few seconds.
constexpr SpeechServerTimes Times{200ms, 600ms, 300ms};

// What the fallback voice said, written from the engine's thread.
class SharedLog {
public:
    // The voice engine calls this from its own thread. Notifying under the lock wakes every
    // WaitFor caller, so each one checks the new count again.
    void Add(std::string line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
        added_.notify_all();
    }
    // Returns a copy taken under the lock, so the test thread can compare it while the engine
    // thread keeps adding lines.
    Lines Get() {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // True once at least n lines are logged in all, false if the limit passes first. The count
    // includes lines from earlier readers in the same test, so after "voice alone" a cut-off is
    // awaited with WaitFor(2).
    bool WaitFor(std::size_t n, std::chrono::milliseconds limit = 5s) {
        std::unique_lock lock(mutex_);
        return added_.wait_for(lock, limit, [&] { return lines_.size() >= n; });
    }

private:
    std::mutex mutex_;
    std::condition_variable added_;
    Lines lines_;
};

// The fallback voice: "voice <text>" per text, "skip" per cut-off; refuses one text.
class LoggingVoice : public ISelfVoiceEngine {
public:
    LoggingVoice(SharedLog& log, std::string refuse) : log_(log), refuse_(std::move(refuse)) {}
    // The refused text throws before anything is logged, so it never appears in the log. Every
    // other text becomes "voice <text>".
    std::int32_t Speak(const QString& text, int) override {
        if (text.toStdString() == refuse_)
            throw SpeechEngineUnavailable("the voice refused the text");
        log_.Add("voice " + text.toStdString());
        return 1;
    }
    int RunningState() override { return SRSEDone; }
    int Skip(const QString&, int) override { return 0; }
    // The cut-off goes into the same ordered log as the texts, which is how a cancel on the
    // fallback voice is seen after the text it stopped.
    void SkipAll() noexcept override { log_.Add("skip"); }

private:
    SharedLog& log_;
    std::string refuse_;
};

// Keeps only the server's "speak " events and strips the 6-character prefix. For example,
// {"priority MESSAGE", "speak one"} gives {"one"}.
Lines Spoken(const Lines& events) {
    Lines spoken;
    for (const auto& event : events)
        if (event.rfind("speak ", 0) == 0)
            spoken.push_back(event.substr(6));
    return spoken;
}

// Builds the lines LoggingVoice writes for these texts. For example, {"one", "three"} gives
// {"voice one", "voice three"}.
Lines Said(const std::vector<std::string>& texts) {
    Lines lines;
    for (const auto& text : texts)
        lines.push_back("voice " + text);
    return lines;
}

class SpeechServer : public ::testing::Test {
protected:
    // Overwrites any existing value. Each test sets the address before it makes the reader that
    // should use it.
    void UseAddress(const std::string& address) { setenv("SPEECHD_ADDRESS", address.c_str(), 1); }
    // Removes the address so one test's server address does not carry over into the next test.
    void TearDown() override { unsetenv("SPEECHD_ADDRESS"); }

    // The factory makes a new LoggingVoice on each call. All of them write into the fixture's one
    // log, and refuse is captured by value.
    std::unique_ptr<IScreenReaderEngine> Reader(std::string refuse = {}) {
        return MakeSpeechDispatcherReader(
            [this, refuse] { return std::make_unique<LoggingVoice>(voice, refuse); }, Times);
    }
    // Each text is a separate SayString call, and all of them carry the same interrupt flag.
    void Say(IScreenReaderEngine& reader, std::initializer_list<const char*> texts,
             bool interrupt = false) {
        for (const char* text : texts)
            reader.SayString(QString::fromUtf8(text), interrupt);
    }
    // The lines the engines reported, without the speech class around them.
    static Lines Reported() {
        Lines lines;
        for (const QString& line : TakeSpeechEvents())
            lines.push_back(line.toStdString());
        return lines;
    }

    // Shared by every voice made in a test, so its counts grow across readers and across loop
    // passes.
    SharedLog voice;
};

TEST_F(SpeechServer, TextsArriveInOrderAtMessagePriorityAndAnInterruptCancelsFirst) {
    // Drops events left by earlier tests, so the final Reported() check sees only this test's
    // events.
    TakeSpeechEvents();
    FakeSsipServer server;
    UseAddress(server.Address());
    auto reader = Reader();
    Say(*reader, {"The category is, ", "Food and drink"});
    // Four events: the client line, the priority and the two speaks.
    ASSERT_TRUE(server.WaitForEvents(4));
    Say(*reader, {"Welcome back"}, true);
    // Six events: the four before, plus the cancel and the new speak.
    ASSERT_TRUE(server.WaitForEvents(6));
    Lines events = server.Events();
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].rfind("client \"", 0), 0u) << events[0];
    EXPECT_NE(events[0].find(":quillow:main\""), std::string::npos) << events[0];
    events.erase(events.begin());
    // The priority is set once for the connection, not with every text.
    EXPECT_EQ(events, (Lines{"priority MESSAGE", "speak The category is, ", "speak Food and drink",
                             "cancel SELF", "speak Welcome back"}));
    EXPECT_TRUE(voice.Get().empty());
    EXPECT_TRUE(Reported().empty());
}

TEST_F(SpeechServer, DotsLineBreaksBlanksAndLettersBeyondAsciiSurvive) {
    FakeSsipServer server;
    UseAddress(server.Address());
    auto reader = Reader();
    Say(*reader, {".", ".. and ... trail.", "one\n.two\r\n..three\r.four", "", "  ",
                  "Crème brûlée — ¿qué? Ωμέγα 日本"});
    // Waiting here lets all six texts be handled before the interrupt, so the cancel below cannot
    // cut any of them.
    ASSERT_TRUE(reader->Finish(Clock::now() + 5s));
    // An interrupting blank text still sends a cancel, but no speak follows it.
    Say(*reader, {" "}, true);
    Say(*reader, {"after"});
    // Eight events are expected: the client line, the priority, four speaks (the empty and blank
    // texts send none), the cancel at index 6, and "after".
    ASSERT_TRUE(server.WaitForEvents(8));
    // Both "\r\n" and a lone "\r" arrive as "\n". Lines starting with dots are kept as they were
    // said.
    EXPECT_EQ(Spoken(server.Events()), (Lines{".", ".. and ... trail.", "one\n.two\n..three\n.four",
                                              "Crème brûlée — ¿qué? Ωμέγα 日本", "after"}));
    EXPECT_EQ(server.Events()[6], "cancel SELF");
}

TEST_F(SpeechServer, AMissingServerHandsTextsToTheVoiceAtOnceAndAVoiceErrorDropsOneText) {
    TakeSpeechEvents();
    // This path cannot be reached, so the connection fails straight away instead of timing out.
    UseAddress("unix_socket:/nonexistent/quillow/speechd.sock");
    auto reader = Reader("two");
    const auto start = Clock::now();
    Say(*reader, {"one", "two", "three"});
    // Two lines are expected because "two" is refused, so only "one" and "three" reach the log.
    ASSERT_TRUE(voice.WaitFor(2));
    EXPECT_LT(Clock::now() - start, Times.startGrace) << "a missing server is not waited for";
    ASSERT_TRUE(reader->Finish(Clock::now() + 2s));
    EXPECT_EQ(voice.Get(), Said({"one", "three"}));
    const Lines reported = Reported();
    // Exactly two reports: the loss is reported once for three texts, and the dropped text is
    // reported once.
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0].rfind("Screen reader speech lost (cannot reach the speech server", 0), 0u)
        << reported[0];
    EXPECT_EQ(reported[1],
              "The self-voicing voice dropped a text (the voice refused the text): 'two'");
}

TEST_F(SpeechServer, ABusyServerIsWaitedForInOrder) {
    FakeSsipServer server;
    UseAddress(server.Address());
    auto reader = Reader();
    Say(*reader, {"zero"});
    ASSERT_TRUE(reader->Finish(Clock::now() + 5s));
    // Each request now waits most of the bound for its answer.
    server.DelayAnswers(Times.answer * 3 / 4);
    Say(*reader, {"one", "two", "three"});
    ASSERT_TRUE(reader->Finish(Clock::now() + 10s));
    EXPECT_EQ(Spoken(server.Events()), (Lines{"zero", "one", "two", "three"}));
    EXPECT_TRUE(voice.Get().empty());
}

TEST_F(SpeechServer, AServerSilentFromTheStartDoesNotHoldTheFirstTexts) {
    FakeSsipServer server(FakeSsipServer::Mode::Silent);
    UseAddress(server.Address());
    auto reader = Reader();
    const auto start = Clock::now();
    Say(*reader, {"Welcome", "Spin"});
    ASSERT_TRUE(voice.WaitFor(2));
    const auto waited = Clock::now() - start;
    // The texts wait at least the start grace (with 20 ms slack for timer precision) but less than
    // the answer bound before the voice takes them.
    EXPECT_GE(waited, Times.startGrace - 20ms);
    EXPECT_LT(waited, Times.answer);
    EXPECT_EQ(voice.Get(), Said({"Welcome", "Spin"}));
}

TEST_F(SpeechServer, AStalledServerIsGivenUpAfterTheAnswerBoundWithNothingLostOrTwice) {
    FakeSsipServer server;
    // The server stops answering after the first speak, so "one" is its only text.
    server.FallSilentAfterSpeak(1);
    UseAddress(server.Address());
    auto reader = Reader();
    const auto start = Clock::now();
    Say(*reader, {"one", "two", "three", "four"});
    ASSERT_TRUE(voice.WaitFor(3));
    // Allows 50 ms of slack below the answer bound that passes before the stalled server is given
    // up.
    EXPECT_GE(Clock::now() - start, Times.answer - 50ms);
    EXPECT_EQ(Spoken(server.Events()), (Lines{"one"}));
    EXPECT_EQ(voice.Get(), Said({"two", "three", "four"}));

    // The end does not wait on the stalled server either.
    Say(*reader, {"Goodbye"});
    const auto ending = Clock::now();
    // Destroying the reader with "Goodbye" still queued must return quickly even though the server
    // never answers.
    reader.reset();
    EXPECT_LT(Clock::now() - ending, 500ms);
}

TEST_F(SpeechServer, AServerThatDiesIsReplacedAtOnceAndTakenBackWhenItReturns) {
    TakeSpeechEvents();
    FakeSsipServer server;
    // The server closes the connection after its second speak.
    server.HangUpAfterSpeak(2);
    UseAddress(server.Address());
    auto reader = Reader();
    Say(*reader, {"one", "two"});
    // Four events: the client line, the priority, "one" and "two".
    ASSERT_TRUE(server.WaitForEvents(4));
    const auto lost = Clock::now();
    Say(*reader, {"three", "four"});
    ASSERT_TRUE(voice.WaitFor(2));
    EXPECT_LT(Clock::now() - lost, Times.answer) << "a closed connection is not waited for";

    server.ComeBack();
    const auto back = Clock::now();
    // Keep talking until the server hears us again; every text goes to one of the two.
    std::vector<std::string> said;
    // Sends t0, t1, … every 50 ms until the server has spoken a third text, or 5 s have passed.
    while (Spoken(server.Events()).size() < 3 && Clock::now() - back < 5s) {
        said.push_back("t" + std::to_string(said.size()));
        reader->SayString(QString::fromStdString(said.back()), false);
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(reader->Finish(Clock::now() + 2s));
    // Taking the server back must happen within three retry periods plus one second of slack.
    EXPECT_LT(Clock::now() - back, 3 * Times.retry + 1s);

    Lines all = Spoken(server.Events());
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(Lines(all.begin(), all.begin() + 2), (Lines{"one", "two"}));
    Lines byVoice = voice.Get();
    ASSERT_GE(byVoice.size(), 2u);
    EXPECT_EQ(Lines(byVoice.begin(), byVoice.begin() + 2), Said({"three", "four"}));
    // The later texts: those before the return by the voice, the rest by the server,
    // in order, each once.
    Lines later;
    // Strips the 6-character "voice " prefix from the voice's later lines.
    for (auto it = byVoice.begin() + 2; it != byVoice.end(); ++it)
        later.push_back(it->substr(6));
    later.insert(later.end(), all.begin() + 2, all.end());
    // The voice's later texts followed by the server's later texts must equal the said sequence.
    // This shows the switch back happened once, with no text lost or spoken twice.
    EXPECT_EQ(later, Lines(said.begin(), said.end()));

    const Lines reported = Reported();
    // Exactly two reports: one for the loss and one for the return.
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0], "Screen reader speech lost (the speech server closed the connection), "
                           "speaking with the self-voicing voice");
    EXPECT_EQ(reported[1], "Screen reader speech is back");
}

TEST_F(SpeechServer, CancelDropsTheWaitingTextsAndCancelsThisClientOnly) {
    FakeSsipServer server;
    // The delay keeps "two" to "five" queued behind "one" when the cancel comes.
    server.DelayAnswers(50ms);
    UseAddress(server.Address());
    auto reader = Reader();
    Say(*reader, {"one", "two", "three", "four", "five"});
    // Three events: the client line, the priority and "one".
    ASSERT_TRUE(server.WaitForEvents(3)); // "one" is at the server
    reader->Cancel();
    Say(*reader, {"after"});
    ASSERT_TRUE(reader->Finish(Clock::now() + 5s));
    const Lines events = server.Events();
    const Lines spoken = Spoken(events);
    ASSERT_GE(spoken.size(), 2u);
    EXPECT_EQ(spoken.front(), "one");
    // Besides "one" and "after", at most one of the queued texts may have reached the server
    // before the cancel.
    EXPECT_LT(spoken.size(), 4u) << "the waiting texts were dropped";
    EXPECT_EQ(spoken.back(), "after");
    ASSERT_GE(events.size(), 2u);
    // The cancel sits just before the final speak of "after".
    EXPECT_EQ(events[events.size() - 2], "cancel SELF");

    // On the fallback voice, a cancel cuts the voice off.
    UseAddress("unix_socket:/nonexistent/quillow/speechd.sock");
    auto fallback = Reader();
    Say(*fallback, {"alone"});
    ASSERT_TRUE(voice.WaitFor(1));
    fallback->Cancel();
    ASSERT_TRUE(voice.WaitFor(2));
    EXPECT_EQ(voice.Get(), (Lines{"voice alone", "skip"}));
}

// A server that floods is dropped like a lost one, said once through its reconnections,
// and never fills memory; texts a server refuses are spoken by the voice, said once.
TEST_F(SpeechServer, AFloodingServerIsDroppedAndRefusedTextsGoToTheVoiceEachSaidOnce) {
    using Mode = FakeSsipServer::Mode;
    // Each mode is paired with a piece of text that the single report must contain.
    for (const auto& [mode, why] :
         {std::pair{Mode::FloodNotices, "lost (the speech server sends more than it is asked for)"},
          std::pair{Mode::FloodEndlessLine, "lost (the speech server sends over-long lines)"},
          std::pair{Mode::Refuse, "refused texts (500)"}}) {
        TakeSpeechEvents();
        FakeSsipServer server(mode);
        UseAddress(server.Address());
        ::testing::internal::CaptureStderr();
        // The second field of /proc/self/statm is the resident size in pages. It is read before
        // and after the reader's life to bound its growth.
        long size = 0, before = 0, after = 0;
        std::ifstream("/proc/self/statm") >> size >> before;
        // The voice lines from earlier passes of this loop, skipped below so each mode is checked
        // on its own.
        const auto heard = static_cast<std::ptrdiff_t>(voice.Get().size());
        auto reader = Reader();
        for (const char* text : {"one", "two", "three"}) {
            Say(*reader, {text});
            // Pausing for a retry period between texts gives the reader time to reconnect. The
            // reports must still come out once per mode.
            std::this_thread::sleep_for(Times.retry);
        }
        ASSERT_TRUE(reader->Finish(Clock::now() + 5s));
        // The reader is destroyed before memory and stderr are read, so its whole life is measured
        // and captured.
        reader.reset();
        std::ifstream("/proc/self/statm") >> size >> after;
        EXPECT_LT(after - before, 8192) << why; // pages: 32 MiB
        const std::string said = ::testing::internal::GetCapturedStderr();
        const Lines byVoice = voice.Get();
        EXPECT_EQ(Lines(byVoice.begin() + heard, byVoice.end()), Said({"one", "two", "three"}));
        const Lines reported = Reported();
        // Exactly one report per mode, however many reconnections there were.
        ASSERT_EQ(reported.size(), 1u) << why;
        EXPECT_NE(reported[0].find(why), std::string::npos) << reported[0];
        // stderr must hold the same report, prefixed with "quillow: " and ended by a newline.
        EXPECT_EQ(said, "quillow: " + reported[0] + "\n");
    }
}

// The speech class with the real screen-reader engine and the voice double.
TEST_F(SpeechServer, TheSpeechClassTracesTheLossAndStopOwnSpeechIsNotTraced) {
    TakeSpeechEvents();
    // Saved so the installed factory can be restored at the end.
    const SpeechEngineFactory saved = SpeechEngines();
    // The screen-reader factory reads SpeechEngines().selfVoice only when it runs. By then the
    // LoggingVoice factory installed here is current, so the reader falls back to that voice.
    SetSpeechEngines({[] { return MakeSpeechDispatcherReader(SpeechEngines().selfVoice, Times); },
                      saved.secondReader,
                      [this] { return std::make_unique<LoggingVoice>(voice, std::string()); }});
    Lines trace;
    SetSpeechTraceTap([&](const QString& line) { trace.push_back(line.toStdString()); });
    UseAddress("unix_socket:/nonexistent/quillow/speechd.sock");
    {
        clsDWIXSpeech speech;
        // Type 1 selects the screen-reader channel. With the unreachable address, its texts go on
        // to the fallback voice.
        speech.SetSpeechType(1);
        speech.SayText(QStringLiteral("Welcome to the game"));
        FinishQueuedSpeech(2s);
        // This cut-off shows up as "skip" between the two texts in the voice log.
        speech.StopOwnSpeech();
        speech.SayText(QStringLiteral("Spinning the wheel."));
        FinishQueuedSpeech(2s);
        EXPECT_EQ(voice.Get(),
                  (Lines{"voice Welcome to the game", "skip", "voice Spinning the wheel."}));
        EXPECT_EQ(speech.SpeechType(), 1);
        // Each text is 19 characters long: "Welcome to the game" and "Spinning the wheel.".
        EXPECT_EQ(speech.TotalSpoken, 19 + 19);
    }
    // Restored before the ASSERT below, so an early return from a failing check cannot leave the
    // tap or the engines installed.
    SetSpeechTraceTap({});
    SetSpeechEngines(saved);
    // The trace goes straight from the loss report at index 5 to the second text at index 6, so
    // StopOwnSpeech adds no trace line.
    ASSERT_EQ(trace.size(), 8u);
    EXPECT_EQ(trace[4], "DWIX-SPEECH: (ST: 1) text: 'Welcome to the game'");
    EXPECT_EQ(trace[5].rfind("DWIX-SPEECH: Screen reader speech lost (cannot reach the speech "
                             "server",
                             0),
              0u)
        << trace[5];
    EXPECT_EQ(trace[6], "DWIX-SPEECH: (ST: 1) text: 'Spinning the wheel.'");
}

} // namespace
} // namespace quillow::testing
