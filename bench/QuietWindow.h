// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window for a benchmark: loaded once, with no sounds, the given screen reader
// engine and the game's flow behind it, so that only the work being measured takes time.

#include "app/modQuillow.h"
#include "sound/modSound.h"
#include "speech/SpeechEngines.h"
#include "ui/frmMain.h"

#include <functional>
#include <memory>

namespace quillow::bench {

class NoSound : public ISoundDevice {
public:
    void Play(const QString&, int) override {}
};

inline frmMain& QuietWindow(std::function<std::unique_ptr<IScreenReaderEngine>()> screenReader) {
    SpeechEngineFactory engines = SpeechEngines();
    engines.screenReader = std::move(screenReader);
    SetSpeechEngines(std::move(engines));
    SetSoundDevice(std::make_unique<NoSound>());
    modQuillow::Install();
    return frmMain::Instance();
}

} // namespace quillow::bench
