#pragma once

#include "platform/folder_enumerator.h"

#include <QString>

// A size record is the sub-folder flag digit ("1" when the folder holds a sub-folder
// whose name does not begin with ".") followed by the number text of the folder's
// total size: "0600", "14096", "00".
//
// Beside the record, and not in its text, the folder's disk usage: what its files take
// on disk (st_blocks × 512, as du counts), which the same status calls tell. Sizes are
// exact: whole bytes, wide enough for any sum.
struct SizeRecord {
    bool hasSubFolders = false;
    ByteCount size = 0;
    ByteCount diskSize = 0;
};

// The two figures of the files lying directly in a folder.
struct FileSizes {
    ByteCount size = 0;
    ByteCount diskSize = 0;
    bool operator==(const FileSizes &) const = default;
};

// Which figure a person sees: lengths, or what the files take on disk.
enum class Figure { Length, DiskUsage };

inline ByteCount figureOf(const SizeRecord &record, Figure figure)
{
    return figure == Figure::DiskUsage ? record.diskSize : record.size;
}
inline ByteCount figureOf(const FileSizes &sizes, Figure figure)
{
    return figure == Figure::DiskUsage ? sizes.diskSize : sizes.size;
}

QString sizeRecordText(const SizeRecord &record);

// A folder's own part of its record: the flag, and the size of the files lying in it,
// with the folder's own entry when the rules count it.
inline SizeRecord ownRecord(const FolderListing &listing, const ScanRules &rules)
{
    const bool withFolder = rules.folderSizes && listing.folderKnown;
    return {!listing.subFolders.empty(), listing.fileBytes + (withFolder ? listing.folderBytes : 0),
            listing.fileDiskBytes + (withFolder ? listing.folderDiskBytes : 0)};
}


// What a folder's own figures leave out, kept with its record: bits of FolderMark.
enum FolderMark : quint8 {
    unreadableMark = 1,      // the folder, or part of its listing, could not be read
    hiddenNamesMark = 2,     // it holds names beginning with "." that were not counted
    leftOutByPatternMark = 4, // a pattern left it out: it counts as empty
    otherFileSystemMark = 8, // it lies on another file system than the root: it counts as empty
};

inline quint8 marksOf(const FolderListing &listing)
{
    return quint8((listing.unreadable ? unreadableMark : 0) | (listing.hiddenNames ? hiddenNamesMark : 0)
                  | (listing.leftOut == LeftOut::ByPattern ? leftOutByPatternMark : 0)
                  | (listing.leftOut == LeftOut::OtherFileSystem ? otherFileSystemMark : 0));
}
