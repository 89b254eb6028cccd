// SPDX-License-Identifier: GPL-3.0-or-later
// The speech class on engine doubles: its trace, its channels, its count and the way it
// keeps going when an engine fails.

#include "SpeechDoubles.h"
#include "speech/clsDWIXSpeech.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

namespace quillow::testing {
namespace {

using Lines = std::vector<std::string>;

// Swaps the real engine factories for factories that build the doubles. The public flags below
// steer them, so a test must set a flag before the speech object asks for that engine. All doubles
// write to the single log engines.
class SpeechClass : public ::testing::Test {
protected:
    void SetUp() override {
        // Keeps the real factories so TearDown can put them back.
        saved_ = SpeechEngines();
        SetSpeechEngines({
            [this] {
                // Counted before the missing check, so a failed attempt counts too. This lets
                // tests prove that the reader is asked for only once.
                ++readersMade;
                if (readerMissing)
                    throw SpeechEngineUnavailable("cannot reach the speech server");
                // With the default INT_MAX, the reader's call counter never reaches the failure
                // point in a test.
                return std::make_unique<FakeScreenReader>(engines, readerFailsAtCall);
            },
            [this]() -> std::unique_ptr<ISecondReaderObject> {
                if (!secondReaderExists)
                    throw SpeechEngineUnavailable("no second screen reader");
                return std::make_unique<FakeSecondReader>(engines);
            },
            [this]() -> std::unique_ptr<ISelfVoiceEngine> {
                if (voiceMissing)
                    throw SpeechEngineUnavailable("no voice data");
                // lastVoice points at the object handed over. It stays valid only while the speech
                // object still holds that voice.
                auto voice = std::make_unique<FakeVoice>(engines, voiceBusyPolls, voiceFails);
                voice->refuse = voiceRefuses;
                lastVoice = voice.get();
                return voice;
            },
        });
        // Collects every trace line built, whether or not DebugType lets it through to Debugger.
        SetSpeechTraceTap([this](const QString& line) { trace.push_back(line.toStdString()); });
    }
    // The tap is cleared before the factories are restored.
    void TearDown() override {
        SetSpeechTraceTap({});
        SetSpeechEngines(saved_);
    }

    // A speech object whose Debugger events are collected, with the creation lines taken.
    clsDWIXSpeech& Make() {
        // emplace first destroys any previous object, and that object can emit its unload line.
        // Clearing trace afterwards leaves only lines built from here on.
        speech.emplace();
        QObject::connect(&*speech, &clsDWIXSpeech::Debugger,
                         [this](const QString& line) { events.push_back(line.toStdString()); });
        trace.clear();
        return *speech;
    }
    // SetSpeechType may create an engine and trace the result. Those lines are cleared so a test
    // sees only what follows.
    clsDWIXSpeech& MakeOn(std::int16_t type) {
        Make().SetSpeechType(type);
        trace.clear();
        return *speech;
    }
    // exchange hands back the collected lines and leaves an empty vector, so each check covers
    // only lines since the last take.
    Lines TakeTrace() { return std::exchange(trace, {}); }
    Lines TakeEngines() { return std::exchange(engines.lines, {}); }

    EngineLog engines;
    Lines trace;  // every trace line built
    Lines events; // the trace lines that reached Debugger
    bool readerMissing = false;
    int readerFailsAtCall = INT_MAX;
    int readersMade = 0;
    bool secondReaderExists = false;
    bool voiceMissing = false;
    bool voiceFails = false;
    std::string voiceRefuses;
    int voiceBusyPolls = 0;
    FakeVoice* lastVoice = nullptr;
    // Held in an optional so tests choose when the object is created, replaced and destroyed.
    std::optional<clsDWIXSpeech> speech;

private:
    SpeechEngineFactory saved_;
};

TEST_F(SpeechClass, CreationAndDestructionAreTracedButHeardOnlyWithDebugType) {
    speech.emplace();
    ASSERT_EQ(trace.size(), 3u);
    EXPECT_EQ(trace[0].rfind("*** DWIX-Speech", 0), 0u);
    EXPECT_NE(trace[0].find("speech expansion class"), std::string::npos);
    EXPECT_EQ(trace[1], "*** Version 2.0");
    EXPECT_EQ(trace[2], "DWIX-SPEECH: Class initialized");
    EXPECT_EQ(speech->SpeechType(), 0);
    EXPECT_EQ(speech->TotalSpoken, 0);
    EXPECT_FALSE(speech->DebugType);
    EXPECT_EQ(speech->WEObject, nullptr);
    EXPECT_EQ(speech->SAPI, nullptr);

    Make(); // the first object goes: nothing heard, DebugType was false
    speech->DebugType = true;
    // This object is destroyed with DebugType true, so only its unload line reaches events.
    speech.reset();
    EXPECT_EQ(events, (Lines{"DWIX-SPEECH: Bye bye, farewell, I'm leaving... I won't, be back, "
                             "no more!... (Class unloading)"}));
}

TEST_F(SpeechClass, NoDebuggerEventWhileDebugTypeIsFalse) {
    auto& s = Make();
    s.SetSpeechType(3);
    // All four arguments set, including the synchronous flag, still produce no Debugger event.
    s.SayText(QStringLiteral("quiet"), 1, true, true);
    s.Interrupt();
    s.SetSpeechType(2);
    s.WriteDebug(QStringLiteral("anything"));
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(trace.empty());

    s.DebugType = true;
    s.WriteDebug(QStringLiteral("anything"));
    EXPECT_EQ(events, (Lines{"anything"}));
}

TEST_F(SpeechClass, SpeechTypeIsClampedToNoneOutsideZeroToThree) {
    auto& s = Make();
    s.SetSpeechType(-5);
    EXPECT_EQ(s.SpeechType(), 0);
    s.SetSpeechType(1);
    EXPECT_EQ(s.SpeechType(), 1);
    s.SetSpeechType(4);
    EXPECT_EQ(s.SpeechType(), 0);
    s.SetSpeechType(32767);
    // 32767, the int16_t maximum, is clamped like 4. Each call traces the value after clamping.
    EXPECT_EQ(TakeTrace(), (Lines{"DWIX-SPEECH: Set ST 0", "DWIX-SPEECH: Set ST 1",
                                  "DWIX-SPEECH: Set ST 0", "DWIX-SPEECH: Set ST 0"}));
}

TEST_F(SpeechClass, TypeNoneTracesAndDrops) {
    auto& s = MakeOn(0);
    s.SayText(QStringLiteral("Hello"), 1, false, true);
    s.Interrupt();
    // On type 0 the text is traced, with the (TTS_SYNC) marker from the fourth argument, but no
    // engine is built, used or counted.
    EXPECT_EQ(TakeTrace(), (Lines{"DWIX-SPEECH: (ST: 0) (TTS_SYNC) text: 'Hello'",
                                  "DWIX-SPEECH: (ST: 0) -Interrupt-"}));
    EXPECT_TRUE(engines.lines.empty());
    EXPECT_EQ(s.TotalSpoken, 0);
    EXPECT_EQ(readersMade, 0);
}

TEST_F(SpeechClass, SecondReaderMissingTurnsSpeechOff) {
    auto& s = Make();
    s.SetSpeechType(2);
    // A failed second-reader start traces Init Fail and puts the type back to 0. Later texts are
    // then traced as type 0.
    EXPECT_EQ(TakeTrace(), (Lines{"DWIX-SPEECH: Set ST 2", "DWIX-SPEECH: Init Fail! (GW WE)"}));
    EXPECT_EQ(s.SpeechType(), 0);
    EXPECT_EQ(s.WEObject, nullptr);
    s.SayText(QStringLiteral("lost"));
    EXPECT_EQ(TakeTrace(), (Lines{"DWIX-SPEECH: (ST: 0) text: 'lost'"}));
    EXPECT_TRUE(engines.lines.empty());

    // A failed direct start turns speech off even on another channel.
    s.SetSpeechType(1);
    // StartWE can be called on its own. Its failure resets the type even though channel 1 was set.
    EXPECT_FALSE(s.StartWE());
    EXPECT_EQ(s.SpeechType(), 0);
}

TEST_F(SpeechClass, SecondReaderSpeaksWithoutInterruptOrSelfVoicingTexts) {
    secondReaderExists = true;
    auto& s = Make();
    s.SetSpeechType(2);
    EXPECT_EQ(TakeTrace(), (Lines{"DWIX-SPEECH: Set ST 2", "DWIX-SPEEH: Init Success (GW WE)"}));
    EXPECT_EQ(s.SpeechType(), 2);
    s.SayText(QStringLiteral("one"), 1);
    s.SayText(QStringLiteral("two"), 0, true);
    s.Interrupt();
    EXPECT_EQ(TakeTrace(),
              (Lines{"DWIX-SPEECH: (ST: 2) text: 'one'", "DWIX-SPEECH: (ST: 2) (SV) text: 'two'",
                     "DWIX-SPEECH: (ST: 2) -Interrupt-"}));
    EXPECT_EQ(TakeEngines(), (Lines{"speakstring one"}));
    // Only "one" reaches the second reader and is counted (3). "two" is self-voicing, so it is
    // traced with (SV) but neither spoken nor counted, and Interrupt sends nothing.
    EXPECT_EQ(s.TotalSpoken, 3);
}

TEST_F(SpeechClass, ScreenReaderGetsInterruptOnlyForOne) {
    auto& s = MakeOn(1);
    s.SayText(QStringLiteral("five"), 5);
    s.SayText(QStringLiteral("one"), 1);
    s.SayText(QStringLiteral("minus"), -1);
    s.SayText(QString());
    // Only the value 1 sets the interrupt flag; 5 and -1 do not. The empty text is still sent.
    // Count: 4 + 3 + 5 + 0 = 12.
    EXPECT_EQ(TakeEngines(), (Lines{"say five", "say! one", "say minus", "say "}));
    EXPECT_EQ(s.TotalSpoken, 12);
    EXPECT_EQ(readersMade, 1);
}

TEST_F(SpeechClass, ScreenReaderDropsSelfVoicingTexts) {
    auto& s = MakeOn(1);
    s.SayText(QStringLiteral("only me"), 0, true, true);
    // A self-voicing text on the screen reader is traced only: nothing is sent and nothing
    // counted.
    EXPECT_EQ(TakeTrace(), (Lines{"DWIX-SPEECH: (ST: 1) (SV) (TTS_SYNC) text: 'only me'"}));
    EXPECT_TRUE(engines.lines.empty());
    EXPECT_EQ(s.TotalSpoken, 0);
}

TEST_F(SpeechClass, ScreenReaderInterruptSpeaksABlankWithTheFlagUncounted) {
    auto& s = MakeOn(1);
    s.Interrupt();
    EXPECT_EQ(TakeTrace(), (Lines{"DWIX-SPEECH: (ST: 1) -Interrupt-"}));
    // The log shows "say! " followed by the single space that Interrupt sends. That space is not
    // counted.
    EXPECT_EQ(TakeEngines(), (Lines{"say!  "}));
    EXPECT_EQ(s.TotalSpoken, 0);
}

TEST_F(SpeechClass, VoiceInterruptTracesSayTextThenInterruptThenSkipsAndSpeaks) {
    // The voice reports speaking for 3 polls after each Speak, so it is still busy when "second"
    // arrives with interrupt 1.
    voiceBusyPolls = 3;
    auto& s = Make();
    s.SetSpeechType(3);
    EXPECT_EQ(TakeTrace(), (Lines{"DWIX-SPEECH: Set ST 3", "DWIX-SPEECH: Init Success (MS SAPI)"}));
    s.SayText(QStringLiteral("first"));
    s.SayText(QStringLiteral("second"), 1);
    EXPECT_EQ(TakeTrace(),
              (Lines{"DWIX-SPEECH: (ST: 3) text: 'first'", "DWIX-SPEECH: (ST: 3) text: 'second'",
                     "DWIX-SPEECH: (ST: 3) -Interrupt-"}));
    // Ordinary texts go with flags 17. An interrupt first skips 255 sentences, then queues the new
    // text. Count: 5 + 6 = 11.
    EXPECT_EQ(TakeEngines(), (Lines{"speak 17 first", "skip Sentence 255", "speak 17 second"}));
    EXPECT_EQ(s.TotalSpoken, 11);
}

TEST_F(SpeechClass, VoiceSpeaksSelfVoicingSynchronousTextsWithFlags16) {
    auto& s = MakeOn(3);
    s.SayText(QStringLiteral("Hi"), 0, true, true);
    EXPECT_EQ(TakeTrace(), (Lines{"DWIX-SPEECH: (ST: 3) (SV) (TTS_SYNC) text: 'Hi'"}));
    s.SayText(QString());
    // A synchronous self-voicing text goes with flags 16. Count: 2 + 0.
    EXPECT_EQ(TakeEngines(), (Lines{"speak 16 Hi", "speak 17 "}));
    EXPECT_EQ(s.TotalSpoken, 2);
}

TEST_F(SpeechClass, VoiceMissingTurnsSpeechOffAndAFailedDirectStartToo) {
    voiceMissing = true;
    auto& s = Make();
    s.SetSpeechType(3);
    EXPECT_EQ(TakeTrace(), (Lines{"DWIX-SPEECH: Set ST 3", "DWIX-SPEECH: Init Fail! (MS SAPI)"}));
    EXPECT_EQ(s.SpeechType(), 0);

    voiceMissing = false;
    // Builds a working voice first, notes it, then makes any further creation fail.
    s.SetSpeechType(3);
    FakeVoice* kept = lastVoice;
    voiceMissing = true;
    s.SetSpeechType(1);
    EXPECT_FALSE(s.StartSAPI());
    EXPECT_EQ(s.SpeechType(), 0);
    EXPECT_EQ(s.SAPI.get(), kept); // a failed start leaves the voice as it was
}

TEST_F(SpeechClass, AVoiceErrorEndsSayTextQuietlyWithTheLengthCounted) {
    voiceFails = true;
    auto& s = MakeOn(3);
    EXPECT_NO_THROW(s.SayText(QStringLiteral("broken")));
    // A Speak that throws is swallowed, and the text's 6 characters are still counted.
    EXPECT_EQ(s.TotalSpoken, 6);
}

TEST_F(SpeechClass, InterruptGivesUpOnAVoiceThatNeverReportsDone) {
    // With INT_MAX the double never decrements and never reports done. Interrupt must still return
    // within MaxInterruptTime and poll at most MaxInterruptPasses times.
    voiceBusyPolls = INT_MAX;
    auto& s = MakeOn(3);
    s.SayText(QStringLiteral("forever"));
    TakeEngines();
    const auto start = std::chrono::steady_clock::now();
    s.Interrupt();
    EXPECT_LT(std::chrono::steady_clock::now() - start, MaxInterruptTime + std::chrono::seconds(1));
    EXPECT_LE(lastVoice->polls, MaxInterruptPasses);
    // At least the skip reached the voice.
    EXPECT_GE(engines.lines.size(), 1u);
}

TEST_F(SpeechClass, CountOverflowDropsTheTextOnEveryChannelWithoutEndingTheGame) {
    secondReaderExists = true;
    for (std::int16_t type : {1, 2, 3}) {
        SCOPED_TRACE(type);
        auto& s = MakeOn(type);
        // INT_MAX - 3 + 3 is exactly INT_MAX, so "abc" is spoken. "d" would overflow, so it is
        // dropped with the count unchanged, yet both calls are traced.
        s.TotalSpoken = INT_MAX - 3;
        s.SayText(QStringLiteral("abc")); // just reaches the limit
        EXPECT_EQ(s.TotalSpoken, INT_MAX);
        EXPECT_EQ(TakeEngines().size(), 1u);
        EXPECT_NO_THROW(s.SayText(QStringLiteral("d")));
        EXPECT_EQ(s.TotalSpoken, INT_MAX);
        EXPECT_TRUE(TakeEngines().empty());
        EXPECT_EQ(TakeTrace().size(), 2u);
    }
}

TEST_F(SpeechClass, MissingScreenReaderFallsBackToTheVoiceAndStaysThere) {
    readerMissing = true;
    auto& s = MakeOn(1);
    // The reader factory throws on the first text. The class switches to the voice and traces it,
    // but the type stays 1 and SAPI stays null.
    s.SayText(QStringLiteral("Welcome"));
    s.SayText(QStringLiteral("Again"), 1);
    s.Interrupt();
    EXPECT_EQ(TakeTrace(),
              (Lines{"DWIX-SPEECH: (ST: 1) text: 'Welcome'",
                     "DWIX-SPEECH: Screen reader speech lost (cannot reach the speech "
                     "server), speaking with the self-voicing voice",
                     "DWIX-SPEECH: (ST: 1) text: 'Again'", "DWIX-SPEECH: (ST: 1) -Interrupt-"}));
    // Nothing was speaking, so the interrupts skip nothing.
    EXPECT_EQ(TakeEngines(), (Lines{"speak 17 Welcome", "speak 17 Again", "speak 17  "}));
    // After the fallback the reader is not asked for again.
    EXPECT_EQ(readersMade, 1);
    EXPECT_EQ(s.SpeechType(), 1);
    EXPECT_EQ(s.SAPI, nullptr);
    // 7 + 5 = 12; the interrupt's blank is not counted.
    EXPECT_EQ(s.TotalSpoken, 12);
}

TEST_F(SpeechClass, ScreenReaderLostMidGameHandsTheRestToTheVoice) {
    // The reader's third call throws. "three" then goes to the voice instead of being lost. The
    // voice is busy for one poll, so "four" with interrupt causes a skip.
    readerFailsAtCall = 3;
    voiceBusyPolls = 1;
    auto& s = MakeOn(1);
    s.SayText(QStringLiteral("one"));
    s.SayText(QStringLiteral("two"));
    s.SayText(QStringLiteral("three"));
    s.SayText(QStringLiteral("four"), 1);
    EXPECT_EQ(TakeEngines(), (Lines{"say one", "say two", "speak 17 three", "skip Sentence 255",
                                    "speak 17 four"}));
    // Index 3 holds the lost-reader line, traced after the three text lines "one", "two" and
    // "three".
    EXPECT_EQ(TakeTrace()[3].rfind("DWIX-SPEECH: Screen reader speech lost (the speech server "
                                   "went away)",
                                   0),
              0u);
}

TEST_F(SpeechClass, AVoiceErrorOnChannelOneDropsOnlyThatTextAndTracesIt) {
    readerMissing = true;
    voiceRefuses = "two";
    auto& s = MakeOn(1);
    s.SayText(QStringLiteral("one"));
    s.SayText(QStringLiteral("two"));
    s.SayText(QStringLiteral("three"));
    EXPECT_EQ(TakeEngines(), (Lines{"speak 17 one", "speak 17 three"}));
    const Lines lines = TakeTrace();
    // Expected lines: "one", the fallback line, "two", the drop line, then "three".
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3], "DWIX-SPEECH: The self-voicing voice dropped a text (the voice refused "
                        "the text): 'two'");
    EXPECT_EQ(readersMade, 1);
}

TEST_F(SpeechClass, WithNeitherEngineTextsAreTracedAndDropped) {
    readerMissing = true;
    voiceMissing = true;
    auto& s = MakeOn(1);
    EXPECT_NO_THROW(s.SayText(QStringLiteral("Welcome")));
    EXPECT_NO_THROW(s.SayText(QStringLiteral("Bye"), 1));
    EXPECT_NO_THROW(s.Interrupt());
    // When the fallback voice also fails, a second line says speech is dropped. After that, texts
    // are traced only, and no exception reaches the caller.
    EXPECT_EQ(TakeTrace(),
              (Lines{"DWIX-SPEECH: (ST: 1) text: 'Welcome'",
                     "DWIX-SPEECH: Screen reader speech lost (cannot reach the speech server), "
                     "speaking with the self-voicing voice",
                     "DWIX-SPEECH: Self-voicing voice lost too (no voice data), speech is dropped",
                     "DWIX-SPEECH: (ST: 1) text: 'Bye'", "DWIX-SPEECH: (ST: 1) -Interrupt-"}));
    EXPECT_TRUE(engines.lines.empty());
    EXPECT_EQ(s.SpeechType(), 1);
}

TEST_F(SpeechClass, TheEndWaitsForQueuedSpeechButNotForever) {
    voiceBusyPolls = 3;
    auto& s = MakeOn(3);
    s.SayText(QStringLiteral("Goodbye"));
    FinishQueuedSpeech(std::chrono::seconds(5));
    EXPECT_EQ(lastVoice->RunningState(), ISelfVoiceEngine::SRSEDone);
    // Three busy polls plus the one that reports done make at least 4 polls.
    EXPECT_GE(lastVoice->polls, 4);

    voiceBusyPolls = INT_MAX;
    s.SetSpeechType(3);
    s.SayText(QStringLiteral("Goodbye"));
    const auto start = std::chrono::steady_clock::now();
    FinishQueuedSpeech(std::chrono::milliseconds(200));
    const auto waited = std::chrono::steady_clock::now() - start;
    // The lower bound shows the wait ran to roughly the 200 ms limit. The upper bound shows it was
    // cut off there, with slack for slow machines.
    EXPECT_GE(waited, std::chrono::milliseconds(150));
    EXPECT_LT(waited, std::chrono::seconds(2));
}

} // namespace
} // namespace quillow::testing
