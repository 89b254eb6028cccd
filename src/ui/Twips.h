// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The windows were designed in twips; 15 twips make a pixel on the screen at the design
// size. A window drawn larger multiplies every design measure by its scale.

#include <QRect>

#include <cmath>

namespace quillow {

// One design measure in pixels at a scale. Edges are computed, not sizes, so controls
// that meet in the design still meet when scaled.
inline int TwipsToPixels(int twips, double scale = 1.0) {
    return static_cast<int>(std::floor(twips * scale / 15.0 + 1e-9));
}

inline QRect Twips(int left, int top, int width, int height, double scale = 1.0) {
    const int x0 = TwipsToPixels(left, scale), y0 = TwipsToPixels(top, scale);
    const int x1 = TwipsToPixels(left + width, scale), y1 = TwipsToPixels(top + height, scale);
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

} // namespace quillow
