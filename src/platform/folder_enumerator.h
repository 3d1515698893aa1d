#pragma once

#include "platform/byte_count.h"
#include "platform/name_list.h"
#include "platform/scan_rules.h"

#include <QByteArray>
#include <QtGlobal>

#include <memory>
#include <utility>
#include <vector>

// A file of a listing, as an export writes it: its length, what it takes on disk
// (st_blocks × 512, as du counts), and, for a file with more than one name, which file
// it is and how many names it has; and when it was last changed (seconds since the
// epoch).
struct ListedFile {
    QByteArray name;
    quint64 size = 0;
    quint64 diskBytes = 0;
    quint64 inode = 0;
    quint64 links = 1;
    bool excluded = false; // left out by a pattern: only its name is known
    qint64 modified = 0;
};

// A file of more than one name, listed when the rules count such a file once: which
// file it is, and what it added to its folder's figures.
struct LinkedFile {
    quint64 device = 0;
    quint64 inode = 0;
    quint64 size = 0;
    quint64 diskBytes = 0;
};

// Why a folder was not listed although it could have been: a rule left it out.
enum class LeftOut : quint8 { No, ByPattern, OtherFileSystem };

struct FolderListing;

// Takes a listing's named files as they are read, in place of its namedFiles, for a
// caller that looks at each once: a folder of millions of files is then never held whole.
class ListedFileSink
{
public:
    virtual void take(const FolderListing &listing, ListedFile &&file) = 0;

protected:
    ~ListedFileSink() = default;
};

// What one folder's listing adds up to, counted as the listing is read, by the walk's
// rules. Unless they count them, names beginning with "." are passed over, files and
// folders alike ("." and ".." always), before anything else is asked about them.
struct FolderListing {
    NameList subFolders;                // names (the native bytes), in listing order
    ByteCount fileBytes = 0;            // the lengths of the other entries, when sizes were asked for
    ByteCount fileDiskBytes = 0;        // what they take on disk, likewise
    qint64 files = 0;                   // how many other entries there were
    // Each of the other entries, when names were asked for; those a pattern left out
    // by name only.
    std::vector<ListedFile> namedFiles;
    // The files of more than one name among the other entries, when the rules count
    // each once; their figures are in the sums above all the same.
    std::vector<LinkedFile> linkedFiles;
    // The folder's own entry, known when the rules count it or names were asked for.
    bool folderKnown = false;
    quint64 folderBytes = 0;
    quint64 folderDiskBytes = 0;
    quint64 device = 0;
    // What the figures leave out: the folder, or part of its listing, could not be read;
    // a name beginning with "." (other than "." and "..") was passed over; a rule left
    // the folder out whole.
    bool unreadable = false;
    bool hiddenNames = false;
    LeftOut leftOut = LeftOut::No;
    // Where named files go, when not into namedFiles; the folder's own entry and device
    // are known before the first.
    ListedFileSink *fileSink = nullptr;

    void addNamedFile(ListedFile &&file)
    {
        if (fileSink)
            fileSink->take(*this, std::move(file));
        else
            namedFiles.push_back(std::move(file));
    }

    // Everything but where named files go.
    void clear()
    {
        subFolders.clear();
        namedFiles.clear();
        linkedFiles.clear();
        fileBytes = 0;
        fileDiskBytes = 0;
        files = 0;
        folderKnown = false;
        folderBytes = 0;
        folderDiskBytes = 0;
        device = 0;
        unreadable = false;
        hiddenNames = false;
        leftOut = LeftOut::No;
    }
};

enum class EntryDetail {
    NamesAndTypes,
    WithSizes,
    WithFileNames, // sizes, and every other entry named: what an export writes
};

// One walk over the folder tree below a root. Each folder is reached from a folder the
// walk already holds, one name at a time, so neither the depth of a tree nor the length
// of its paths is limited. Whatever the walk keeps open is let go when it is destroyed.
// A walk is used by one thread at a time.
class FolderWalk
{
public:
    virtual ~FolderWalk() = default;

    // Lists the folder at folderPath: the walk's root, or a path below it (ending in the
    // separator). A sub-folder is a folder itself; a link to a folder is another entry
    // of its own length. Returns false, with an empty listing, when the folder cannot be
    // listed: it is gone, not a folder, reached through a link, outside the root, access
    // is denied, it is a folder already on the way down to it (a loop), or it lies on a
    // kernel pseudo file system such as /proc, or the walk's rules leave it out. The
    // listing's unreadable flag tells the failures that are the system's (access denied,
    // an I/O error) from those by rule and from a folder that is gone; its leftOut tells
    // the folders the rules left out.
    virtual bool list(const QByteArray &folderPath, EntryDetail detail, FolderListing &listing) = 0;

    // Whether list() would list the folder, found out without reading its entries
    // where the walk can.
    virtual bool reachable(const QByteArray &folderPath)
    {
        FolderListing listing;
        return list(folderPath, EntryDetail::NamesAndTypes, listing);
    }
};

class FolderEnumerator
{
public:
    virtual ~FolderEnumerator() = default;
    // A walk over the folders at and below rootPath. The root itself is never taken for
    // a loop, even when it is a bind mount of one of its own ancestors: it was chosen.
    virtual std::unique_ptr<FolderWalk> startWalk(const QByteArray &rootPath) = 0;

    // The rules its walks list by, which the scans count by.
    virtual const ScanRules &rules() const
    {
        static const ScanRules defaults;
        return defaults;
    }
};
