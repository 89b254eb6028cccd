// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The player's remembered settings (zoom, palette): Quillow/Quillow.conf in the user's
// configuration folder. Every read and write goes through here, and touches the file
// only when what its path leads to (after links) is a regular file of a sane size, or
// nothing yet. Anything else there (a device, a pipe, a socket, a folder, a huge file)
// is never opened, written, replaced or renamed over: the game plays with its defaults
// and says so once on standard error. The check never blocks (no open() of a pipe).

#include <QSettings>
#include <QString>
#include <QVariant>

#include <optional>

namespace quillow {

class SettingsFile {
public:
    // The largest settings file that is read; ours is a few dozen bytes.
    static constexpr qint64 MaxSize = 64 * 1024;

    SettingsFile();
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    // The remembered value, or `fallback` when there is none or the file is not used.
    QVariant value(const QString& key, const QVariant& fallback = {}) const;
    // Remembers the value, unless the file is not used.
    void setValue(const QString& key, const QVariant& value);

    // Where the settings are kept.
    static QString Path();

private:
    std::optional<QSettings> settings_; // only when the file is safe to use
};

} // namespace quillow
