#pragma once

#include "platform/scan_rules.h"

#include <QByteArray>

// What --diff OLD NEW prints: the folders whose figure changed from OLD to NEW, each a
// folder scanned now (under the rules) or an export file ("-": standard input), matched
// by their paths below the roots; a line each, the largest changes first (equal ones in
// the order of their paths), at most `largest` lines, tab-separated: the change
// ("+N", "-N"), the size in OLD, the size in NEW ("-" where the folder is not), and the
// folder's path as NEW names it, as bytes. Sizes in bytes, in the figure the rules
// choose. A side that cannot be read, or that gives no disk usage when disk usage is
// asked for, is said on standard error with status 1. Returns the exit status: 0
// whether or not anything changed.
struct DiffCommand {
    struct Side {
        QByteArray argument; // an absolute folder path ending in the separator, or an export file
        bool isFolder = false;
    };
    Side before;
    Side after;
    ScanRules rules;
    size_t largest = 50;
};
int runDiffCommand(const DiffCommand &command);
