// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's style and palette, put in use once the fonts are set up (view::SetUp).

namespace quillow::view {

// The outlined style and the palette the player asked for: the desktop's, with readable
// switched-off text, or the high-contrast one. Again after UseHighContrast.
void ApplyPalette();

} // namespace quillow::view
