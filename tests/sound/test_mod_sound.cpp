// SPDX-License-Identifier: GPL-3.0-or-later
// PlaySound: the SoundEnabled gate and the flags it hands to the device.
#include "sound/modSound.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace quillow;

namespace {

using Calls = std::vector<std::pair<QString, int>>;

// Records each name and flag pair Play receives into the test's vector by reference, so that
// vector must outlive the device handed to SetSoundDevice.
class CallRecorder : public ISoundDevice {
public:
    explicit CallRecorder(Calls& calls) : calls_(calls) {}
    void Play(const QString& fileName, int flags) override { calls_.emplace_back(fileName, flags); }

private:
    Calls& calls_;
};

// PlaySound does nothing while SoundEnabled is 0; once it is -1, flag -1 becomes SND_ASYNC and any
// other flag, 1 included, becomes SND_SYNC.
TEST(PlaySound, GateAndFlags) {
    Calls calls;
    SetSoundDevice(std::make_unique<CallRecorder>(calls));

    modSound::SoundEnabled = 0;
    modSound::PlaySound("intro.wav", 0);
    modSound::PlaySound("intro.wav", -1);
    EXPECT_TRUE(calls.empty()) << "no sound before the main window has loaded";

    modSound::SoundEnabled = -1;
    modSound::PlaySound("spin.wav", 0);
    modSound::PlaySound("/opt/quillow/QUILLOW.WAV", -1);
    modSound::PlaySound("reveal.wav", 1); // 1 is not true: it waits
    EXPECT_EQ(calls, (Calls{{"spin.wav", ISoundDevice::SND_SYNC},
                            {"/opt/quillow/QUILLOW.WAV", ISoundDevice::SND_ASYNC},
                            {"reveal.wav", ISoundDevice::SND_SYNC}}));
    // SoundEnabled is a global, so it goes back to 0 and later tests start silent.
    modSound::SoundEnabled = 0;
}

} // namespace
