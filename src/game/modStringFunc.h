// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Word functions that split the category and count entries of a puzzle file.

#include <QString>

#include <cstdint>

namespace quillow::modStringFunc {

// Raised by 1 on every call of GetWord or GetFromWord.
extern std::int32_t WordCallCount;

// Word number WordNumber (1 is the first) of InString, or "" when there is none. Only the
// first character of Delimiter separates words; an empty Delimiter means one space.
QString GetWord(QString InString, std::int16_t WordNumber, const QString& Delimiter = {});

// InString from the start of word WordNumber to its end, separators after it included;
// "" when WordNumber is beyond the last word. WordNumber 0 or less gives the last word.
QString GetFromWord(QString InString, std::int16_t WordNumber, const QString& Delimiter = {});

} // namespace quillow::modStringFunc
