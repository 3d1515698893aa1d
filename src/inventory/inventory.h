#pragma once

#include "platform/byte_count.h"
#include "scan/size_record.h"

#include <QByteArray>
#include <QtGlobal>

#include <optional>
#include <vector>

// A file of a folder's inventory: where it lies below the folder, and its figures.
struct InventoryFile {
    QByteArray path;     // relative to the folder: "photos/2024/a.jpg"
    ByteCount size = 0;  // the figure asked for
    quint64 length = 0;
    quint64 diskBytes = 0;
    qint64 modified = 0; // seconds since the epoch; 0 when the export did not say
};

// One kind of file, by the end of its name: an extension (compared without regard to
// letter case), no extension at all, or a name beginning with "." (counted only when
// the rules count such names).
struct FileType {
    enum class Kind { Extension, NoExtension, DotName };
    Kind kind = Kind::NoExtension;
    QByteArray extension; // case-folded, without the ".", for Kind::Extension
    ByteCount size = 0;
    qint64 files = 0;
};

// What to find out about the files below a folder.
struct InventoryRequest {
    Figure figure = Figure::Length;
    size_t largest = 1000;         // how many of the largest files to keep
    bool directFilesOnly = false;  // only the files lying directly in the folder
};

// The files below a folder, counted as its total counts them, so that their sizes add up
// to it: the largest, and all of them by type.
struct Inventory {
    std::vector<InventoryFile> largest; // largest first; equal sizes by path, bytewise
    std::vector<FileType> types;        // largest first; equal sizes by kind and extension
    qint64 files = 0;
    ByteCount total = 0;
};

// How an inventory ended: with the inventory; stopped when asked to; or not at all, as
// the folder cannot be listed (gone, or unreadable, since the scan).
struct InventoryOutcome {
    std::optional<Inventory> inventory;
    bool stopped = false;
};
