// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/modTurn.h"

#include "game/RuntimeError.h"

#include <utility>

namespace quillow::modTurn {

PuzzleRecord CurrentPuzzle;
SpinResult LastSpin;
QString GuessedLetters;
std::int16_t WheelSpun = False16;

std::int16_t HasSpun() {
    return WheelSpun;
}

QString SpokenCharacter(QChar c) {
    // Characters with a spoken name of their own, compared after lower-casing; every
    // other character is said as itself in capitals, followed by a full stop. A letter A
    // is "A." like every other letter: the voice says "ay." as "aye", the sound of an I.
    static const std::pair<char16_t, const char*> named[] = {
        {u'_', "Blank."}, {u'-', "Hyphen."},      {u'&', "Ampersand."},
        {u' ', "Space."}, {u'\'', "Apostrophe."}, {u',', "Comma."},
    };
    const QChar lower = QString(c).toLower().front();
    for (const auto& [character, spoken] : named)
        if (lower == character)
            return QString::fromLatin1(spoken);
    return QString(c).toUpper() + u'.';
}

void ResetState() {
    CurrentPuzzle = {};
    LastSpin = {};
    GuessedLetters.clear();
    WheelSpun = False16;
}

} // namespace quillow::modTurn
