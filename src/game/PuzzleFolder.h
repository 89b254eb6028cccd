// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The puzzle folders as the draw sees them: every puzzle file in them, its header
// checked, and the way a file is opened and named in reports.

#include "game/RuntimeError.h"

#include <QString>
#include <QStringList>

#include <string>
#include <unistd.h>
#include <vector>

namespace quillow::modPuzzler {

// A puzzle file as the draw knows it: where it is and how reports name it.
struct PuzzleFile {
    std::string path;
    QString name;
};

// An open file, closed when it goes.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// "Puzzle file "<name>": <problem>", the detail of every report about one file.
QString PuzzleFileDetail(const QString& fileName, const QString& problem);

// A puzzle file that cannot be opened: error 70 when it may not be read, 76 otherwise.
RuntimeError CannotOpen(const QString& fileName);

// Opens a puzzle file for reading; -1 when it is not a regular file (a FIFO or a device
// is never read, and O_NONBLOCK keeps the open itself from waiting on one).
int OpenRegularFile(const std::string& path);

// The scan, folder by folder, as LoadPuzzle describes it: every puzzle file of every
// folder that can be read, each folder's in byte order of the names. Raises the
// run-time error of a file or of the program's folder that cannot be used, and error 9
// when no folder holds a puzzle file.
std::vector<PuzzleFile> ScanPuzzleFolders(const QStringList& puzzleFolders);

} // namespace quillow::modPuzzler
