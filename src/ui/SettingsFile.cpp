// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SettingsFile.h"

#include "game/Warn.h"

#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace quillow {

namespace {

// Why the settings file may not be used, or empty when it may. stat() follows links and
// opens nothing, so a pipe there cannot block it.
QString Unsafe(const QString& path) {
    struct stat info {};
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT ? QString() : QString::fromLocal8Bit(std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return S_ISDIR(info.st_mode) ? QStringLiteral("it is a folder")
                                     : QStringLiteral("it is not a regular file");
    if (info.st_size > SettingsFile::MaxSize)
        return QStringLiteral("it is larger than %1 bytes").arg(SettingsFile::MaxSize);
    return {};
}

} // namespace

QString SettingsFile::Path() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quillow/Quillow.conf");
}

SettingsFile::SettingsFile() {
    const QString path = Path();
    const QString why = Unsafe(path);
    if (why.isEmpty()) {
        settings_.emplace(path, QSettings::IniFormat);
        return;
    }
    static bool said = false;
    if (!said)
        Warn(QStringLiteral("settings are not read or saved: ") + Printable(path) +
             QStringLiteral(" cannot be used (") + why + u')');
    said = true;
}

QVariant SettingsFile::value(const QString& key, const QVariant& fallback) const {
    return settings_ ? settings_->value(key, fallback) : fallback;
}

void SettingsFile::setValue(const QString& key, const QVariant& value) {
    if (settings_)
        settings_->setValue(key, value);
}

} // namespace quillow
