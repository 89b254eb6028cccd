// SPDX-License-Identifier: GPL-3.0-or-later
// A machine without the voice data: the voice cannot start, and nothing ends the game.
// (A program of its own: the voice is started once per process.)

#include "speech/clsDWIXSpeech.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace quillow::testing {
namespace {

TEST(VoiceWithoutData, StartingFailsAndSpeechIsTurnedOff) {
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    EXPECT_THROW(MakeEspeakVoice(empty.path()), SpeechEngineUnavailable);

    const SpeechEngineFactory saved = SpeechEngines();
    SpeechEngineFactory engines = saved;
    engines.screenReader = []() -> std::unique_ptr<IScreenReaderEngine> {
        throw SpeechEngineUnavailable("no speech server");
    };
    engines.selfVoice = [&] { return MakeEspeakVoice(empty.path()); };
    SetSpeechEngines(engines);
    std::vector<QString> trace;
    SetSpeechTraceTap([&](const QString& line) { trace.push_back(line); });

    clsDWIXSpeech speech;
    speech.SetSpeechType(3);
    EXPECT_EQ(trace.back(), QStringLiteral("DWIX-SPEECH: Init Fail! (MS SAPI)"));
    EXPECT_EQ(speech.SpeechType(), 0);

    speech.SetSpeechType(1);
    EXPECT_NO_THROW(speech.SayText(QStringLiteral("Hello")));
    EXPECT_TRUE(trace.back().startsWith(QStringLiteral("DWIX-SPEECH: Self-voicing voice lost too")))
        << trace.back().toStdString();

    SetSpeechTraceTap({});
    SetSpeechEngines(saved);
}

} // namespace
} // namespace quillow::testing
