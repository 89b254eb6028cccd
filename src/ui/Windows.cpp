// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Windows.h"

#include "ui/frmMain.h"
#include "ui/frmSplash.h"

namespace quillow {

void UnloadAllWindows() {
    // In the order they were first loaded: the main window, then the splash / About.
    frmMain::Unload();
    frmSplash::Unload();
}

} // namespace quillow
