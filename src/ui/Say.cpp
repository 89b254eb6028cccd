// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Say.h"

#include "ui/frmMain.h"

namespace quillow {

// Every announcement goes to the main window's speech object; nothing is queued here.
void Say(const QString& text) {
    frmMain::Instance().SpeechInterface->SayText(text, 0, false, false);
}

} // namespace quillow
