// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's icon: a small prize wheel in sixteen flat colours, drawn in code.

#include <QIcon>
#include <QPixmap>

namespace quillow {

QPixmap GameIconPixmap(int size);
// The window icon, with 16 by 16 and 32 by 32 images.
QIcon GameIcon();

} // namespace quillow
