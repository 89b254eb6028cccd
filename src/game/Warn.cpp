// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/Warn.h"

#include <QStringList>
#include <QtGlobal>

#include <cstdio>

namespace quillow {

// Each UTF-16 unit is looked at alone: C0 controls, DEL and C1 controls (0x7f to 0x9f) become \x
// with two lowercase hex digits, so ESC shows as \x1b; surrogates and other text pass unchanged.
QString Printable(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n')
            shown += QStringLiteral("\\n");
        else if (u == u'\r')
            shown += QStringLiteral("\\r");
        else if (u == u'\t')
            shown += QStringLiteral("\\t");
        else if (u < 0x20 || (u >= 0x7f && u < 0xa0))
            shown += QStringLiteral("\\x%1").arg(static_cast<int>(u), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

// Splitting on line feeds gives every line its own prefix; a CR left inside a line is escaped by
// Printable. The catch keeps noexcept, and the flush runs even when nothing was printed.
void Warn(const QString& text) noexcept {
    try {
        for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts))
            std::fprintf(stderr, "quillow: %s\n", Printable(line).toLocal8Bit().constData());
    } catch (...) {
        // Out of memory for a message: nothing more can be said.
    }
    std::fflush(stderr);
}

// The message type is ignored, so every level goes through Warn; a leading "quillow: " is cut so
// the prefix is not printed twice.
void WarnForQt() {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
        // The sound device's warnings already name the program.
        static const QString name = QStringLiteral("quillow: ");
        Warn(message.startsWith(name) ? message.mid(name.size()) : message);
    });
}

} // namespace quillow
