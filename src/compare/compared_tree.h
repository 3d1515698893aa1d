#pragma once

#include "exchange/import_job.h"
#include "exchange/ncdu_format.h"
#include "platform/scan_rules.h"
#include "scan/size_cache.h"

#include <QByteArray>
#include <QString>

#include <optional>

// One side of a comparison: the folders of a scan or of an export, each with its
// figures, and what it came from. Only folders are kept, never files.
struct ComparedTree {
    QByteArray rootPath; // as the side names its root, ending in the separator
    SizeCache records{pathKeyComparison};
    // An export that gives no disk usage (dsize) anywhere: its disk usage is unknown.
    bool diskUsageGiven = true;
    // The folder or the export file ("-": standard input) it was read from, and for an
    // export, when it was made (seconds since the epoch), when the export says.
    QByteArray source;
    std::optional<qint64> exportedAt;

    // The record of a folder by its path below the root ("" for the root, else ending
    // in the separator); none for a folder this side does not hold.
    std::optional<SizeRecord> recordBelow(QByteArrayView relativePath) const;
};

// A side read for a comparison: the tree, or why there is none.
struct ComparedTreeOutcome {
    std::optional<ComparedTree> tree;
    // For an export that could not be read: the fault, or the system's reason.
    std::optional<NcduFormat::FormatError> formatError;
    QString fileError;
    bool outOfMemory = false;
};

// A folder scanned now, on the window's thread count, under the rules.
ComparedTreeOutcome scanComparedTree(const QByteArray &folderPath, const ScanRules &rules);
// An export read from a file ("-": standard input), as the import reads it.
ComparedTreeOutcome readComparedTree(const QByteArray &exportFile);
// An export read already: its folders' records are kept, its tree goes.
ComparedTree comparedTreeOf(ImportedRoot &&root, const QByteArray &exportFile);
