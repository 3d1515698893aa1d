#pragma once

#include "platform/folder_enumerator.h"
#include "scan/scan_control.h"
#include "scan/size_cache.h"

#include <QByteArray>
#include <QSet>

#include <mutex>
#include <utility>

// What the single-threaded and the parallel size scan share: where their records go,
// the watcher they report to, and the files they counted. Neither keeps a path per
// folder: a folder is its name below its parent, in the scan and in the cache.
//
// A scan adds up the length of every file below a folder, at any depth, and what the
// files take on disk, and leaves one size record per folder it visits in the size
// cache, each folder's record after the records of all the folders below it. By
// default, names beginning with "." are skipped: such files are not counted, such
// folders are not descended into and do not make their parent's flag "1"; the
// enumerator's rules may count otherwise. Every failing step is skipped: a folder that
// cannot be listed counts as empty (record "00"), and a path already in the cache keeps
// its first record. What a folder's figures leave out is marked with its record.
class SizeScan
{
public:
    virtual ~SizeScan() = default;

    // folderPath must end in the separator. hasSubFolders tells whether the folder
    // itself holds a counted sub-folder.
    virtual double GetFolderSize(const QByteArray &folderPath, bool &hasSubFolders) = 0;

    qint64 filesCounted() const { return m_filesCounted; }
    // The root's figures, exact, after GetFolderSize.
    ByteCount total() const { return m_total; }
    ByteCount diskTotal() const { return m_diskTotal; }

protected:
    // With a control, the scan reports its progress to it and stops when asked to.
    SizeScan(FolderEnumerator &enumerator, SizeCache &colSizeCache, ScanControl *control)
        : m_enumerator(enumerator)
        , m_control(control)
        , m_colSizeCache(colSizeCache)
    {
    }

    // A folder's record, once its total is final, with the size of its own files.
    void storeRecord(SizeCache::Folder folder, const SizeRecord &record, quint8 marks, const FileSizes &ownFilesSize)
    {
        // A path already in the cache keeps its first record; the add fails quietly.
        m_colSizeCache.addRecord(folder, record, marks, ownFilesSize);
    }

    // A folder's own part of its record, by the enumerator's rules: a file of more than
    // one name met before, anywhere in this scan, adds nothing when links count once.
    // Safe to call from the threads of one scan at once.
    SizeRecord ownRecordOf(const FolderListing &listing)
    {
        SizeRecord own = ownRecord(listing, m_enumerator.rules());
        if (listing.linkedFiles.empty())
            return own;
        std::lock_guard lock(m_linksMutex);
        for (const LinkedFile &file : listing.linkedFiles) {
            if (m_linksMet.contains({file.device, file.inode})) {
                own.size -= file.size;
                own.diskSize -= file.diskBytes;
            } else {
                m_linksMet.insert({file.device, file.inode});
            }
        }
        return own;
    }

    FolderEnumerator &m_enumerator;
    ScanControl *const m_control;
    SizeCache &m_colSizeCache;
    qint64 m_filesCounted = 0;
    ByteCount m_total = 0;
    ByteCount m_diskTotal = 0;

private:
    // The files of more than one name met so far, by device and inode: memory grows with
    // such files alone.
    std::mutex m_linksMutex;
    QSet<std::pair<quint64, quint64>> m_linksMet;
};
