// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/PuzzleFolder.h"

#include "game/PuzzleEntryReader.h"
#include "game/Warn.h"
#include "game/modPuzzler.h"

#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace quillow::modPuzzler {

QString PuzzleFileDetail(const QString& fileName, const QString& problem) {
    return QStringLiteral("Puzzle file \"%1\": %2").arg(fileName, problem);
}

RuntimeError CannotOpen(const QString& fileName) {
    if (errno == EACCES || errno == EPERM)
        return RuntimeError(ErrPermissionDenied,
                            PuzzleFileDetail(fileName, QStringLiteral("permission denied")));
    return RuntimeError(ErrPathNotFound,
                        PuzzleFileDetail(fileName, QStringLiteral("cannot be opened")));
}

int OpenRegularFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return -1;
    }
    return fd;
}

namespace {

// Scans one folder: every *.qlz file (ending compared case-blind) must carry the header.
// Appends the folder's files, in byte order of their names. False when the folder
// cannot be opened.
bool ScanFolder(const QString& folder, bool nameWithFolder, std::vector<PuzzleFile>& files) {
    // The list of files is numbered with 16-bit numbers.
    constexpr std::size_t mostFiles = 32767;
    const QByteArray encoded = QFile::encodeName(folder);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(encoded.constData()), closedir);
    if (!dir)
        return false;
    std::string base = encoded.toStdString();
    if (!base.empty() && base.back() != '/')
        base += '/';

    std::vector<PuzzleFile> found;
    while (dirent* de = readdir(dir.get())) {
        const std::string_view name(de->d_name);
        if (name.size() < 4)
            continue;
        std::string ending(name.substr(name.size() - 4));
        std::transform(ending.begin(), ending.end(), ending.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (ending != ".qlz" || de->d_type == DT_DIR)
            continue;
        PuzzleFile file{base + std::string(name), {}};
        // Only regular files, links followed: a link to a folder, a broken link, a link
        // loop, a FIFO or a device is passed over like a folder.
        if (de->d_type != DT_REG) {
            struct stat st {};
            if (::stat(file.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
        }
        file.name = nameWithFolder ? QFile::decodeName(file.path.c_str())
                                   : QFile::decodeName(std::string(name).c_str());
        const FileDescriptor fd(OpenRegularFile(file.path));
        if (fd.get() < 0) {
            if (errno == EISDIR)
                continue; // replaced by something else since the listing
            throw CannotOpen(file.name);
        }
        // Only the first entry is read; the header is short, so one small chunk holds it.
        PuzzleEntryReader reader(fd.get(), 4096);
        bool header = false;
        try {
            header = reader.ReadEntryBytes() == "QUILLOW/PDATA/1.x";
        } catch (const RuntimeError& e) {
            if (e.Number() == ErrInputPastEndOfFile)
                throw RuntimeError(
                    ErrInputPastEndOfFile,
                    PuzzleFileDetail(file.name, QStringLiteral("the file is empty")));
        }
        if (!header)
            throw RuntimeError(
                ErrBadPuzzleFile,
                PuzzleFileDetail(file.name, QStringLiteral("wrong header (the first line must "
                                                           "be \"QUILLOW/PDATA/1.x\")")));
        if (files.size() + found.size() >= mostFiles)
            throw RuntimeError(
                ErrOverflow, QStringLiteral("More than 32767 puzzle files in \"%1\".").arg(folder));
        found.push_back(std::move(file));
    }
    // The listing order only decides which number names which file; sort it so that a
    // draw means the same file on every machine.
    std::sort(found.begin(), found.end(),
              [](const PuzzleFile& a, const PuzzleFile& b) { return a.path < b.path; });
    for (PuzzleFile& file : found)
        files.push_back(std::move(file));
    return true;
}

QString FolderList(const QStringList& folders) {
    QStringList quoted;
    for (const QString& folder : folders)
        quoted << QStringLiteral("\"%1\"").arg(folder);
    return quoted.join(QStringLiteral(" or "));
}

} // namespace

QString UserPuzzleFolder() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : data + QStringLiteral("/quillow/Puzzles/");
}

std::vector<PuzzleFile> ScanPuzzleFolders(const QStringList& puzzleFolders) {
    // The scan, folder by folder. The program's folder must be there; the player's own
    // folder is read when it is (and is not the program's folder under another name).
    std::vector<PuzzleFile> files;
    QStringList scanned;
    std::vector<std::string> seen;
    for (qsizetype i = 0; i < puzzleFolders.size(); ++i) {
        const QString& folder = puzzleFolders[i];
        if (folder.isEmpty() && i > 0)
            continue;
        // The player's own folder may be missing; one that is there but cannot be read
        // is said in a line, and the draw goes on without it.
        auto unreadable = [&folder] {
            if (errno != ENOENT && errno != ENOTDIR)
                Warn(QStringLiteral("the puzzle folder \"%1\" cannot be read (%2); its puzzles "
                                    "are left out")
                         .arg(Printable(folder), QString::fromLocal8Bit(std::strerror(errno))));
        };
        char* real = ::realpath(QFile::encodeName(folder).constData(), nullptr);
        const std::string canonical = real ? real : "";
        std::free(real);
        if (i > 0 && canonical.empty()) {
            unreadable();
            continue;
        }
        if (i > 0 && std::find(seen.begin(), seen.end(), canonical) != seen.end())
            continue;
        if (!ScanFolder(folder, i > 0, files)) {
            if (i == 0 && (errno == EACCES || errno == EPERM))
                throw RuntimeError(
                    ErrPermissionDenied,
                    QStringLiteral("Puzzle folder \"%1\": permission denied.").arg(folder));
            if (i == 0)
                throw RuntimeError(ErrPathNotFound,
                                   QStringLiteral("Puzzle folder \"%1\" not found.").arg(folder));
            unreadable();
            continue;
        }
        seen.push_back(canonical);
        scanned << folder;
    }

    if (files.empty())
        throw RuntimeError(
            ErrSubscriptOutOfRange,
            QStringLiteral("No puzzle files (*.qlz) in %1.").arg(FolderList(scanned)));
    return files;
}

} // namespace quillow::modPuzzler
