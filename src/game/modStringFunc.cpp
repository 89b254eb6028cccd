// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/modStringFunc.h"

#include "game/RuntimeError.h"

namespace quillow::modStringFunc {

// Counts calls through Add32, which also covers the first call of a run.
std::int32_t WordCallCount = 0;

namespace {
// Only the first character of the delimiter separates words, and an empty delimiter means a space.
QChar Separator(const QString& delimiter) {
    return delimiter.isEmpty() ? QChar(u' ') : delimiter.front();
}
} // namespace

QString GetWord(QString InString, std::int16_t WordNumber, const QString& Delimiter) {
    WordCallCount = Add32(WordCallCount, 1);
    const QChar separator = Separator(Delimiter);
    if (InString.isEmpty())
        return {};

    std::int16_t counter = 0;
    QString word;
    // afterSeparator makes a run of separators one boundary: GetWord("a,,b", 2, ",") gives "b". A
    // leading separator still ends an empty first word.
    bool afterSeparator = false;
    for (const QChar c : InString) {
        if (c != separator) {
            word += c;
            afterSeparator = false;
        } else if (!afterSeparator) {
            counter = Add16(counter, 1);
            if (counter == WordNumber)
                return word;
            word.clear();
            afterSeparator = true;
        }
    }
    // The text after the last separator is one more word, so "TP 5" gives counter 2 and word "5"
    // for WordNumber 2.
    counter = Add16(counter, 1);
    return counter == WordNumber ? word : QString();
}

QString GetFromWord(QString InString, std::int16_t WordNumber, const QString& Delimiter) {
    WordCallCount = Add32(WordCallCount, 1);
    const QChar separator = Separator(Delimiter);
    if (InString.isEmpty())
        return {};

    std::int16_t counter = 0;
    QString text;
    bool afterSeparator = false;
    bool found = false;
    for (const QChar c : InString) {
        if (found) {
            text += c;
        } else if (c != separator) {
            text += c;
            afterSeparator = false;
        } else if (!afterSeparator) {
            counter = Add16(counter, 1);
            if (counter == WordNumber) {
                found = true;
                // The separator ending the wanted word is kept, and everything after it is
                // appended: GetFromWord("a b c", 2) gives "b c".
                text += c;
            } else {
                text.clear();
                afterSeparator = true;
            }
        }
    }
    counter = Add16(counter, 1);
    // A WordNumber of 0 or less never matches inside the loop, so text holds the last word and
    // passes this test.
    return WordNumber <= counter ? text : QString();
}

} // namespace quillow::modStringFunc
