#pragma once

#include "platform/exclude_patterns.h"

// How a scan counts. The defaults are the program's own rules: every file at its
// length, every name of a hard link, names beginning with "." left out, a folder's own
// entry not counted, every file system below the root, nothing left out by pattern.
// du, ncdu and gdu count otherwise; each of their rules can be chosen here.
struct ScanRules {
    // The figure shown: what files take on disk (st_blocks × 512, as du counts), not
    // their lengths. A scan keeps both; this only chooses.
    bool diskUsage = false;
    // A file of more than one name counts once, at the first of its names the scan
    // meets, known by its device and inode.
    bool linksOnce = false;
    // Names beginning with "." count, files and folders alike.
    bool dotNames = false;
    // Each folder's own entry counts toward its total: its length, its blocks.
    bool folderSizes = false;
    // A folder on another device than the root's counts as empty, and is marked.
    bool oneFileSystem = false;
    // Entries left out, and marked when they are folders.
    ExcludePatterns exclude;

    // The three counting rules of du, ncdu and gdu, so that a scan with them (and with
    // disk usage, or without, as du --apparent-size) gives du's figures.
    void countAsDu()
    {
        linksOnce = true;
        dotNames = true;
        folderSizes = true;
    }

    bool countsAsDefault() const { return !linksOnce && !dotNames && !folderSizes && !oneFileSystem && exclude.empty(); }
};
