#include "ui/frmSplash.h"

#include "game/RuntimeError.h"
#include "sound/modSound.h"
#include "ui/Toolkit.h"
#include "ui/frmMain.h"

namespace quillow::frmSplash {

namespace {
QString TitleText() {
    return QStringLiteral("Quillow. Version %1.%2")
        .arg(Toolkit().VersionMajor())
        .arg(Toolkit().VersionMinor());
}
QString Jingle() {
    return Toolkit().AppPath() + QStringLiteral("/QUILLOW.WAV");
}
} // namespace

void Splash() {
    frmMain::Instance().SpeechInterface->SayText(TitleText(), 1, false, false);
    modSound::PlaySound(Jingle(), False16);
}

void AboutBox() {
    frmMain::Instance().SpeechInterface->SayText(TitleText(), 1, false, false);
    modSound::PlaySound(Jingle(), True16);
}

bool IsLoaded() {
    return false;
}
void Unload() {}

} // namespace quillow::frmSplash
