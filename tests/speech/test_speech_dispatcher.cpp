// The screen-reader channel against a stand-in speech server: what reaches the server,
// in which order and at which priority, and what happens when the server is missing,
// silent or goes away.

#include "FakeSsipServer.h"
#include "SpeechDoubles.h"
#include "speech/clsDWIXSpeech.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace quillow::testing {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

constexpr auto Limit = 500ms; // the engines' time limit in these tests

// The events after the greeting, which names the client once per connection.
Lines AfterGreeting(Lines events) {
    EXPECT_FALSE(events.empty());
    if (!events.empty()) {
        EXPECT_EQ(events.front().rfind("client \"", 0), 0u) << events.front();
        EXPECT_NE(events.front().find(":quillow:main\""), std::string::npos) << events.front();
        events.erase(events.begin());
    }
    return events;
}

class SpeechServer : public ::testing::Test {
protected:
    void UseAddress(const std::string& address) { setenv("SPEECHD_ADDRESS", address.c_str(), 1); }
    void TearDown() override { unsetenv("SPEECHD_ADDRESS"); }
};

TEST_F(SpeechServer, TextsArriveInOrderAtMessagePriority) {
    FakeSsipServer server;
    UseAddress(server.Address());
    auto reader = MakeSpeechDispatcherReader(Limit);
    reader->SayString(QStringLiteral("The category is, "), false);
    reader->SayString(QStringLiteral("Food and drink"), false);
    reader->SayString(QStringLiteral("Welcome back"), true);
    ASSERT_TRUE(server.WaitForEvents(8));
    EXPECT_EQ(
        AfterGreeting(server.Events()),
        (Lines{"priority MESSAGE", "speak The category is, ", "priority MESSAGE",
               "speak Food and drink", "cancel SELF", "priority MESSAGE", "speak Welcome back"}));
}

TEST_F(SpeechServer, DotsLineBreaksAndLettersBeyondAsciiSurvive) {
    FakeSsipServer server;
    UseAddress(server.Address());
    auto reader = MakeSpeechDispatcherReader(Limit);
    reader->SayString(QStringLiteral("."), false);
    reader->SayString(QStringLiteral(".. and ... trail."), false);
    reader->SayString(QStringLiteral("one\n.two\r\n..three\r.four"), false);
    reader->SayString(QStringLiteral("Crème brûlée — ¿qué? Ωμέγα 日本"), false);
    ASSERT_TRUE(server.WaitForEvents(9));
    Lines spoken;
    for (const auto& event : server.Events())
        if (event.rfind("speak ", 0) == 0)
            spoken.push_back(event.substr(6));
    EXPECT_EQ(spoken, (Lines{".", ".. and ... trail.", "one\n.two\n..three\n.four",
                             "Crème brûlée — ¿qué? Ωμέγα 日本"}));
}

TEST_F(SpeechServer, BlankTextsAreNotSentButTheirInterruptIs) {
    FakeSsipServer server;
    UseAddress(server.Address());
    auto reader = MakeSpeechDispatcherReader(Limit);
    reader->SayString(QString(), false);
    reader->SayString(QStringLiteral(" "), true);
    reader->SayString(QStringLiteral("after"), false);
    ASSERT_TRUE(server.WaitForEvents(4));
    EXPECT_EQ(AfterGreeting(server.Events()),
              (Lines{"cancel SELF", "priority MESSAGE", "speak after"}));
}

TEST_F(SpeechServer, AMissingServerFailsAtOnce) {
    UseAddress("unix_socket:/nonexistent/quillow/speechd.sock");
    auto reader = MakeSpeechDispatcherReader(Limit);
    const auto start = Clock::now();
    EXPECT_THROW(reader->SayString(QStringLiteral("Hello"), false), SpeechEngineUnavailable);
    EXPECT_THROW(reader->SayString(QStringLiteral("Again"), false), SpeechEngineUnavailable);
    EXPECT_LT(Clock::now() - start, Limit);
}

TEST_F(SpeechServer, ASilentServerIsGivenUpWithinTheTimeLimit) {
    FakeSsipServer server(FakeSsipServer::Mode::Silent);
    UseAddress(server.Address());
    auto reader = MakeSpeechDispatcherReader(Limit);
    const auto start = Clock::now();
    EXPECT_THROW(reader->SayString(QStringLiteral("Hello"), false), SpeechEngineUnavailable);
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, Limit - 50ms);
    EXPECT_LT(waited, Limit + 1s);
}

TEST_F(SpeechServer, AServerThatGoesAwayMidGameMakesTheNextTextFail) {
    FakeSsipServer server;
    server.HangUpAfterSpeak(1);
    UseAddress(server.Address());
    auto reader = MakeSpeechDispatcherReader(Limit);
    reader->SayString(QStringLiteral("first"), false);
    ASSERT_TRUE(server.WaitForEvents(3));
    const auto start = Clock::now();
    // Writing to the closed connection must neither end the process nor hang.
    EXPECT_THROW(reader->SayString(QStringLiteral("second"), false), SpeechEngineUnavailable);
    EXPECT_THROW(reader->SayString(QStringLiteral("third"), true), SpeechEngineUnavailable);
    EXPECT_LT(Clock::now() - start, Limit);
}

TEST_F(SpeechServer, AServerThatStopsAnsweringIsGivenUpWithinTheTimeLimit) {
    FakeSsipServer server;
    server.FallSilentAfterSpeak(1);
    UseAddress(server.Address());
    auto reader = MakeSpeechDispatcherReader(Limit);
    reader->SayString(QStringLiteral("first"), false);
    const auto start = Clock::now();
    EXPECT_THROW(reader->SayString(QStringLiteral("second"), false), SpeechEngineUnavailable);
    EXPECT_THROW(reader->SayString(QStringLiteral("third"), false), SpeechEngineUnavailable);
    EXPECT_LT(Clock::now() - start, Limit + 1s);
}

// The speech class with the real screen-reader engine and a voice double.
class SpeechServerFallback : public SpeechServer {
protected:
    void SetUp() override {
        saved_ = SpeechEngines();
        SetSpeechEngines({
            [] { return MakeSpeechDispatcherReader(Limit); },
            saved_.secondReader,
            [this] { return std::make_unique<FakeVoice>(voice); },
        });
        SetSpeechTraceTap([this](const QString& line) { trace.push_back(line.toStdString()); });
    }
    void TearDown() override {
        SetSpeechTraceTap({});
        SetSpeechEngines(saved_);
        SpeechServer::TearDown();
    }
    bool Traced(const std::string& start) const {
        for (const auto& line : trace)
            if (line.rfind(start, 0) == 0)
                return true;
        return false;
    }

    EngineLog voice;
    Lines trace;

private:
    SpeechEngineFactory saved_;
};

TEST_F(SpeechServerFallback, WithoutAServerTheVoiceSpeaksAndTheGameGoesOn) {
    UseAddress("unix_socket:/nonexistent/quillow/speechd.sock");
    clsDWIXSpeech speech;
    speech.SetSpeechType(1);
    const auto start = Clock::now();
    speech.SayText(QStringLiteral("Welcome to the game"), 1);
    speech.SayText(QStringLiteral("Spinning the wheel."));
    EXPECT_LT(Clock::now() - start, Limit);
    EXPECT_EQ(voice.lines, (Lines{"speak 17 Welcome to the game", "speak 17 Spinning the wheel."}));
    EXPECT_TRUE(Traced("DWIX-SPEECH: Screen reader speech lost (cannot reach the speech server"));
    EXPECT_EQ(speech.SpeechType(), 1);
}

TEST_F(SpeechServerFallback, WhenTheServerGoesAwayTheVoiceTakesOver) {
    FakeSsipServer server;
    server.HangUpAfterSpeak(2);
    UseAddress(server.Address());
    clsDWIXSpeech speech;
    speech.SetSpeechType(1);
    speech.SayText(QStringLiteral("one"));
    speech.SayText(QStringLiteral("two"));
    ASSERT_TRUE(server.WaitForEvents(5));
    const auto start = Clock::now();
    speech.SayText(QStringLiteral("three"));
    speech.SayText(QStringLiteral("four"));
    EXPECT_LT(Clock::now() - start, Limit);

    Lines spoken;
    for (const auto& event : server.Events())
        if (event.rfind("speak ", 0) == 0)
            spoken.push_back(event);
    EXPECT_EQ(spoken, (Lines{"speak one", "speak two"}));
    EXPECT_EQ(voice.lines, (Lines{"speak 17 three", "speak 17 four"}));
    EXPECT_TRUE(Traced("DWIX-SPEECH: Screen reader speech lost ("));
    EXPECT_EQ(speech.TotalSpoken, 3 + 3 + 5 + 4);
}

} // namespace
} // namespace quillow::testing
