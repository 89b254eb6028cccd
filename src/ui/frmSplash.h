#pragma once
// The small window that serves twice: the spoken splash at start-up (title, version and
// jingle) and the About box of the Help menu.

namespace quillow::frmSplash {

// Speak the title, show the splash while the jingle plays to its end, then close it.
void Splash();
// Speak the title, copyright and sound credits, show the window and start the jingle
// in the background.
void AboutBox();

bool IsLoaded();
void Unload();

} // namespace quillow::frmSplash
