// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The player's remembered settings (zoom, palette, window place), Quillow/Quillow.conf in
// the user's configuration folder, kept in memory for the whole program: read once (again
// only when the file itself changed), and saved by a writer thread so that no key waits:
// a burst of changes, such as a zoom key held down, is saved once when it settles.
// Flush() waits for every change so far to be in the file; the program's end and a
// SIGTERM, SIGINT or SIGHUP flush before it goes.
//
// The file is opened only when what its path leads to (after links) is a regular file of
// a sane size, or nothing yet. Anything else there (a device, a pipe, a socket, a folder,
// a huge file) is never opened, written, replaced or renamed over: the game plays with its
// defaults and says so once on standard error. The check never blocks (no open() of a
// pipe).

#include <QString>
#include <QVariant>

namespace quillow {

class SettingsFile {
public:
    // The largest settings file that is read; ours is a few dozen bytes.
    static constexpr qint64 MaxSize = 64 * 1024;

    // Sees what another program wrote to the file since it was last read, unless a change
    // of ours is still on its way to it.
    SettingsFile();
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    // The remembered value, or `fallback` when there is none or the file is not used.
    QVariant value(const QString& key, const QVariant& fallback = {}) const;
    // Remembers the value at once and has it saved soon, unless the file is not used.
    void setValue(const QString& key, const QVariant& value);

    // Where the settings are kept.
    static QString Path();
    // Returns once every change made so far is in the file (or could not be saved).
    static void Flush();
    // How many times the file was written in this run: a burst of changes is one save,
    // or two when the first change's save had begun.
    static long Saves();
};

} // namespace quillow
