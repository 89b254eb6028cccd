// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/modSound.h"

namespace quillow {

namespace {
// Placeholder until the real device is wired in: silence.
class SilentDevice : public ISoundDevice {
public:
    void Play(const QString&, int) override {}
};

// Starts with a silent device, so PlaySound works before SetSoundDevice is called.
std::unique_ptr<ISoundDevice>& Slot() {
    static std::unique_ptr<ISoundDevice> device = std::make_unique<SilentDevice>();
    return device;
}
} // namespace

ISoundDevice& SoundDevice() {
    return *Slot();
}
void SetSoundDevice(std::unique_ptr<ISoundDevice> device) {
    // The previously installed device is destroyed here.
    Slot() = std::move(device);
}

namespace modSound {

std::int16_t SoundEnabled = 0;

namespace {
std::function<void()>& BeforeWaiting() {
    static std::function<void()> hook;
    return hook;
}
} // namespace

void SetBeforeWaiting(std::function<void()> hook) {
    BeforeWaiting() = std::move(hook);
}

void PlaySound(const QString& FileName, std::int16_t Async) {
    // Every sound is ignored while SoundEnabled is zero.
    if (!SoundEnabled)
        return;
    // Only -1 plays in the background; any other value, including 1, waits.
    const int flags = Async == -1 ? ISoundDevice::SND_ASYNC : ISoundDevice::SND_SYNC;
    // The hook runs only before waited sounds, and only if one is installed.
    if (flags == ISoundDevice::SND_SYNC && BeforeWaiting())
        BeforeWaiting()();
    SoundDevice().Play(FileName, flags);
}

} // namespace modSound
} // namespace quillow
