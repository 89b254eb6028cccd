#pragma once
// The windows were designed in twips; 15 twips make a pixel on the screen.

#include <QRect>

namespace quillow {

inline QRect Twips(int left, int top, int width, int height) {
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

} // namespace quillow
