// SPDX-License-Identifier: GPL-3.0-or-later
// The self-voicing voice as the game gets it. With no audio device (as on the build
// machines) espeak-ng reports its error and finishes each text at once; with one, these
// tests say a few words.

#include "speech/clsDWIXSpeech.h"

#include <gtest/gtest.h>

namespace quillow::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Polls until the voice reports done; false when it has not within `limit`.
bool DoneWithin(ISelfVoiceEngine& voice, std::chrono::milliseconds limit) {
    const auto until = Clock::now() + limit;
    while (voice.RunningState() != ISelfVoiceEngine::SRSEDone) {
        if (Clock::now() >= until)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

TEST(EspeakVoice, QueuesSpeaksToTheEndAndCutsOff) {
    auto voice = MakeEspeakVoice();
    auto start = Clock::now();
    voice->Speak(QStringLiteral("Spin."), 17);
    EXPECT_LT(Clock::now() - start, 500ms) << "flags 17 must only queue";
    EXPECT_TRUE(DoneWithin(*voice, 10s));

    voice->Speak(QStringLiteral("Ready."), 16);
    EXPECT_EQ(voice->RunningState(), ISelfVoiceEngine::SRSEDone);

    voice->Speak(QStringLiteral("A much longer text that the player cuts off. And more."), 17);
    voice->Speak(QStringLiteral("Queued after it."), 17);
    voice->Skip(QStringLiteral("Sentence"), 255);
    EXPECT_TRUE(DoneWithin(*voice, 1s));
    EXPECT_EQ(voice->Skip(QStringLiteral("Word"), 1), 0);
}

TEST(EspeakVoice, EveryVoiceObjectSharesTheOneVoice) {
    auto first = MakeEspeakVoice();
    auto second = MakeEspeakVoice();
    first->Speak(QStringLiteral("One."), 17);
    second->Skip(QStringLiteral("Sentence"), 1);
    EXPECT_TRUE(DoneWithin(*first, 1s));
}

TEST(EspeakVoice, IsTheSpeechClassChannelThree) {
    clsDWIXSpeech speech;
    std::vector<QString> trace;
    SetSpeechTraceTap([&](const QString& line) { trace.push_back(line); });
    speech.SetSpeechType(3);
    SetSpeechTraceTap({});
    ASSERT_EQ(speech.SpeechType(), 3);
    EXPECT_EQ(trace.back(), QStringLiteral("DWIX-SPEECH: Init Success (MS SAPI)"));

    speech.SayText(QStringLiteral("Welcome."));
    const auto start = Clock::now();
    speech.SayText(QStringLiteral("Welcome back."), 1, true);
    speech.Interrupt();
    EXPECT_LT(Clock::now() - start, 2 * MaxInterruptTime);
    EXPECT_TRUE(DoneWithin(*speech.SAPI, 1s));
    EXPECT_EQ(speech.TotalSpoken, 8 + 13);
}

} // namespace
} // namespace quillow::testing
