/*
 * Keeps each folder's record as numbers in columns indexed by the folder's number among the shared
 * names: flags, both sizes, and two side tables, for sizes past 64 bits and for the own files of
 * folders holding files and sub-folders both. Path lookups go through recordedFolder, which needs
 * both the name and the record flag. setRecord writes the columns, for a new record through
 * addRecord and for an existing one through update. m_order holds the recorded folders in adding
 * order and backs the readers by position.
 */
#include "scan/size_cache.h"

SizeRecord SizeCache::recordOf(Folder folder) const
{
    const FileSizes sizes = sizesOf(folder);
    return {bool(m_flags[folder] & hasSubFoldersFlag), sizes.size, sizes.diskSize};
}

FileSizes SizeCache::sizesOf(Folder folder) const
{
    // A wide record's columns hold only its low 64 bits, so its full figures come from the side
    // table.
    if (m_flags[folder] & wideFlag)
        return m_wideSizes.value(folder);
    return {m_sizes[folder], m_diskSizes[folder]};
}

std::optional<FileSizes> SizeCache::ownFilesSizeOf(Folder folder) const
{
    // A folder without sub-folders holds only its own files, so its own size is its total,
    // whatever the flag says.
    if (!(m_flags[folder] & hasSubFoldersFlag))
        return sizesOf(folder);
    if (!(m_flags[folder] & ownFilesKnownFlag))
        return std::nullopt;
    // Known but not in the table means both figures were zero, as setRecord stores only non-zero
    // ones; value() then gives a zero FileSizes.
    return m_ownFilesSizes.value(folder);
}

void SizeCache::setRecord(Folder folder, const SizeRecord &record, quint8 marks, std::optional<FileSizes> ownFilesSize)
{
    // A figure is wide when shifting it right by 64 leaves anything, that is, when it needs more
    // than 64 bits.
    const bool wide = (record.size >> 64) != 0 || (record.diskSize >> 64) != 0;
    // Marks are cut to four bits and shifted into bits 2 to 5, between the sub-folder flag and the
    // own-files and wide flags: marks 9 with record and sub-folders give 1 + 2 + 36 = 39.
    m_flags[folder] = quint8(hasRecordFlag | (record.hasSubFolders ? hasSubFoldersFlag : 0) | ((marks & marksMask) << marksShift)
                             | (ownFilesSize ? ownFilesKnownFlag : 0) | (wide ? wideFlag : 0));
    m_sizes[folder] = quint64(record.size);
    m_diskSizes[folder] = quint64(record.diskSize);
    // Removing otherwise drops a wide entry left by an earlier record, so a figure back below 2^64
    // is read from the columns again.
    if (wide)
        m_wideSizes.insert(folder, {record.size, record.diskSize});
    else
        m_wideSizes.remove(folder);
    // Only a folder with sub-folders and a known, non-zero own size gets an entry; every other
    // case clears any old one, and ownFilesSizeOf answers it from the flags.
    if (record.hasSubFolders && ownFilesSize && *ownFilesSize != FileSizes{})
        m_ownFilesSizes.insert(folder, *ownFilesSize);
    else
        m_ownFilesSizes.remove(folder);
}

SizeCache::Folder SizeCache::recordedFolder(const QByteArray &path) const
{
    // A name can exist without a record, made by a scan or by a cache sharing the names, so the
    // record flag is checked as well.
    const Folder found = m_names->findPath(path);
    return found != FolderNames::none && hasRecord(found) ? found : FolderNames::none;
}

bool SizeCache::addRecord(Folder folder, const SizeRecord &record, quint8 marks, std::optional<FileSizes> ownFilesSize)
{
    // Refusing a recorded folder keeps m_order free of duplicates and keeps the first record.
    if (hasRecord(folder))
        return false;
    // The columns grow with zeros up to the folder's index; a zero flag reads as no record, so the
    // gaps are folders without one.
    while (m_flags.size() <= folder) {
        m_flags.push_back(0);
        m_sizes.push_back(0);
        m_diskSizes.push_back(0);
    }
    m_order.push_back(folder);
    setRecord(folder, record, marks, ownFilesSize);
    return true;
}

bool SizeCache::add(const QByteArray &path, const SizeRecord &record, quint8 marks)
{
    // An empty path is refused before it can become a name.
    if (path.isEmpty())
        return false;
    // Only a folder without sub-folders has a known own size here: its total.
    return addRecord(folder(path), record, marks,
                     record.hasSubFolders ? std::nullopt : std::optional<FileSizes>({record.size, record.diskSize}));
}

std::optional<FileSizes> SizeCache::ownFilesSize(const QByteArray &path) const
{
    const Folder found = recordedFolder(path);
    return found == FolderNames::none ? std::nullopt : ownFilesSizeOf(found);
}

std::optional<SizeRecord> SizeCache::record(const QByteArray &path) const
{
    const Folder found = recordedFolder(path);
    return found == FolderNames::none ? std::nullopt : std::optional<SizeRecord>(recordOf(found));
}

std::optional<QString> SizeCache::item(const QByteArray &path) const
{
    const std::optional<SizeRecord> found = record(path);
    return found ? std::optional<QString>(sizeRecordText(*found)) : std::nullopt;
}

quint8 SizeCache::marks(const QByteArray &path) const
{
    const Folder found = recordedFolder(path);
    return found == FolderNames::none ? 0 : marksOf(found);
}

bool SizeCache::update(const QByteArray &path, const SizeRecord &record)
{
    const Folder found = recordedFolder(path);
    if (found == FolderNames::none)
        return false;
    // The folder's marks and own files are as they were: an update is of what lies below.
    setRecord(found, record, marksOf(found), ownFilesSizeOf(found));
    return true;
}

std::optional<QString> SizeCache::itemAt(int position) const
{
    // Positions count from 1; 0 or anything past count() gives nothing.
    if (position < 1 || position > count())
        return std::nullopt;
    return sizeRecordText(recordOf(m_order[size_t(position - 1)]));
}

std::optional<SizeRecord> SizeCache::recordAt(int position) const
{
    if (position < 1 || position > count())
        return std::nullopt;
    return recordOf(m_order[size_t(position - 1)]);
}

QByteArray SizeCache::keyAt(int position) const
{
    if (position < 1 || position > count())
        return {};
    return m_names->pathOf(m_order[size_t(position - 1)]);
}

int SizeCache::removeAtOrBelow(const QByteArray &folderPath)
{
    const Folder top = m_names->findPath(folderPath);
    if (top == FolderNames::none)
        return 0;
    // Whether each folder lies at or below the top, found once a folder.
    enum : quint8 { unknown, below, elsewhere };
    // One answer per name, so each chain toward the top of the names is climbed once over the
    // whole removal.
    std::vector<quint8> where(m_names->count(), unknown);
    where[top] = below;
    std::vector<Folder> way;
    const auto isBelow = [&](Folder folder) {
        way.clear();
        Folder at = folder;
        // Climbs until a folder whose answer is known, or past the top of the names; every folder
        // passed gets that answer.
        while (at != FolderNames::none && where[at] == unknown) {
            way.push_back(at);
            at = m_names->parentOf(at);
        }
        const quint8 found = at == FolderNames::none ? quint8(elsewhere) : where[at];
        for (const Folder passed : way)
            where[passed] = found;
        return found == below;
    };
    const size_t before = m_order.size();
    std::erase_if(m_order, [&](Folder folder) {
        if (!isBelow(folder))
            return false;
        // A zero flag clears the record flag, so the folder can be recorded again; its column
        // sizes stay until then.
        m_flags[folder] = 0;
        m_ownFilesSizes.remove(folder);
        m_wideSizes.remove(folder);
        return true;
    });
    return int(before - m_order.size());
}

void SizeCache::addAll(const SizeCache &other)
{
    // With shared names a folder's number means the same in both caches and is used as it stands.
    if (other.m_names == m_names) {
        for (const Folder folder : other.m_order)
            addRecord(folder, other.recordOf(folder), other.marksOf(folder), other.ownFilesSizeOf(folder));
        return;
    }
    // Name for name, never through path text: a folder comes after its parent, so the
    // parent has its place here by the time the folder is reached.
    const FolderNames &names = *other.m_names;
    std::vector<Folder> here(names.count());
    for (size_t index = 0; index < names.count(); ++index) {
        const auto folder = Folder(index);
        const Folder parent = names.parentOf(folder);
        // Every name is given a place here, with or without a record, as a recorded folder's
        // parents need theirs.
        here[index] = m_names->findOrAdd(parent == FolderNames::none ? FolderNames::none : here[parent], names.nameOf(folder),
                                         names.closed(folder));
    }
    // addRecord refuses folders recorded here already, so those keep their records.
    for (const Folder folder : other.m_order)
        addRecord(here[folder], other.recordOf(folder), other.marksOf(folder), other.ownFilesSizeOf(folder));
}
