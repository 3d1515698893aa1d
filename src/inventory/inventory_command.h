#pragma once

#include "platform/scan_rules.h"

#include <QByteArray>

#include <optional>

// What --largest N and --types print. The files of a folder (scanned by the window's
// number of threads, under the rules) or of an export's root (read from the file, "-":
// standard input), a line each to standard output: the N largest, "size<TAB>path", or
// the types, "size<TAB>files<TAB>type"; sizes in bytes, in the figure the rules choose,
// paths as the bytes of the names. A folder that cannot be listed, or an export that
// cannot be read, is said on standard error with status 1. Returns the exit status.
struct FileListCommand {
    std::optional<QByteArray> folder;
    std::optional<QByteArray> importFile;
    ScanRules rules;
    size_t largest = 0; // 0: the types
};
int runFileListCommand(const FileListCommand &command);
