/*
 * Builds an in-memory tree of folders from an ncdu export as the reader hands over its entries.
 * Folders sit in one flat vector, linked by first child and next sibling, with their names packed
 * into one shared byte array. The builder keeps a stack of open folders and the path to the
 * deepest of them, and sums each folder's own files into it. Once the reading ends, indexChildren
 * maps each parent and name to its child, so find can go down a path one name at a time.
 */
#include "exchange/imported_tree.h"

#include "exchange/ncdu_reader.h"
#include "platform/folder_path.h"
#include "scan/scan_control.h"

using NcduFormat::FormatError;
using NcduFormat::Item;

namespace {

bool isHidden(const QByteArray &name)
{
    return name.startsWith('.');
}

} // namespace

// Builds the tree as the reader hands over the entries, applying the counting rules.
class ImportedTreeBuilder final : public NcduReceiver
{
public:
    explicit ImportedTreeBuilder(ScanControl *control) : m_control(control) {}

    void metadata(std::optional<qint64> timestamp) override { m_tree.m_exportedAt = timestamp; }

    bool beginFolder(const Item &folder, qint64 offset) override
    {
        // A stop asked for during a long read is seen at every folder and thrown out through the
        // reader as Cancelled, which read() catches.
        checkpoint();
        m_tree.m_diskUsageGiven = m_tree.m_diskUsageGiven || folder.hasDsize;
        if (m_open.empty()) {
            // The root path always ends with a separator: "/home" becomes "/home/", while "/"
            // stays as it is.
            m_tree.m_rootPath = folder.name.endsWith(folderSeparator) ? folder.name : folder.name + folderSeparator;
            m_path = m_tree.m_rootPath;
            m_tree.m_folders.push_back({});
            m_tree.m_folders.back().excluded = folder.excluded;
            m_tree.m_folders.back().readError = folder.readError;
            // An excluded root is never opened, so m_open stays empty.
            if (folder.excluded)
                return excludedFolderEnds(m_path.size());
            m_open.push_back(ImportedTree::root);
            return true;
        }
        // A hidden folder is left out with all below it, and its folder says so.
        if (isHidden(folder.name)) {
            m_tree.m_folders[m_open.back()].hiddenNames = true;
            // The hidden folder is not added, and returning false keeps the reader from handing
            // over what lies below it.
            return false;
        }
        // The path is extended first, so that an excluded folder can chop its own name and
        // separator off again.
        m_path += folder.name;
        m_path += folderSeparator;
        const ImportedTree::Index added = addFolder(folder, offset);
        // What an excluded folder holds was never read: nothing below it counts.
        if (folder.excluded)
            return excludedFolderEnds(folder.name.size() + 1);
        m_open.push_back(added);
        return true;
    }

    void file(const Item &file, qint64) override
    {
        m_tree.m_diskUsageGiven = m_tree.m_diskUsageGiven || file.hasDsize;
        ImportedTree::Folder &folder = m_tree.m_folders[m_open.back()];
        // A hidden file still marks its folder, even when it is also excluded.
        if (isHidden(file.name))
            folder.hiddenNames = true;
        if (isHidden(file.name) || file.excluded)
            return;
        // Past 2^64 the sum carries rather than wraps: each size is below 2^63, so it
        // takes 2^33 files to fill the carry, far more than a folder can hold.
        if (file.asize > ~quint64(0) - folder.fileBytes)
            ++folder.fileBytesCarried;
        folder.fileBytes += file.asize;
        if (file.dsize > ~quint64(0) - folder.fileDiskBytes)
            ++folder.fileDiskBytesCarried;
        folder.fileDiskBytes += file.dsize;
        ++folder.files;
    }

    void endFolder() override
    {
        const ImportedTree::Index done = m_open.back();
        const ImportedTree::Folder &folder = m_tree.m_folders[done];
        // Reported before the pop, while m_path still names this folder.
        if (m_control)
            m_control->folderListed(m_path, folder.files, m_tree.fileBytes(done));
        m_open.pop_back();
        // The root chops the whole root path, which may hold several names; any other folder chops
        // its name and separator, so "/a/b/" with folder "b" becomes "/a/".
        m_path.chop(done == ImportedTree::root ? m_path.size() : qsizetype(folder.nameLength) + 1);
    }

    void checkpoint() override
    {
        if (m_control && m_control->cancelRequested())
            throw Cancelled{};
    }

    ImportedTree take()
    {
        m_tree.indexChildren();
        return std::move(m_tree);
    }

    struct Cancelled {};

private:
    ImportedTree::Index addFolder(const Item &item, qint64 offset)
    {
        // The value none marks no folder, so an index must stay below it.
        if (m_tree.m_folders.size() >= ImportedTree::none)
            throw FormatError(offset, {QStringLiteral("40 億未満のフォルダ"), QStringLiteral("fewer than 4 billion folders")},
                              {QStringLiteral("それを超えるフォルダ"), QStringLiteral("more")});
        const auto index = ImportedTree::Index(m_tree.m_folders.size());
        ImportedTree::Folder folder;
        // The name is kept as an offset and a length into m_names, and name() views it there.
        folder.nameOffset = quint64(m_tree.m_names.size());
        folder.nameLength = quint32(item.name.size());
        folder.excluded = item.excluded;
        folder.readError = item.readError;
        m_tree.m_names += item.name;
        ImportedTree::Folder &parent = m_tree.m_folders[m_open.back()];
        // Each child is linked after the parent's last one, which keeps the export's order without
        // walking the siblings.
        if (parent.lastChild == ImportedTree::none)
            parent.firstChild = index;
        else
            m_tree.m_folders[parent.lastChild].nextSibling = index;
        parent.lastChild = index;
        m_tree.m_folders.push_back(folder);
        return index;
    }

    // An excluded folder is listed, empty, at once: the reader tells nothing more of it.
    bool excludedFolderEnds(qsizetype pathPartLength)
    {
        if (m_control)
            m_control->folderListed(m_path, 0, 0);
        // The root passes the whole root path and any other folder its name plus one, leaving
        // m_path as it was before the folder began.
        m_path.chop(pathPartLength);
        return false;
    }

    ScanControl *m_control;
    ImportedTree m_tree;
    std::vector<ImportedTree::Index> m_open;
    QByteArray m_path;
};

ImportedTree::Outcome ImportedTree::read(QIODevice &in, ScanControl *control)
{
    ImportedTreeBuilder builder(control);
    Outcome outcome;
    try {
        // A format error and a stop both return with no tree.
        if ((outcome.error = readNcduExport(in, builder)))
            return outcome;
    } catch (const ImportedTreeBuilder::Cancelled &) {
        outcome.cancelled = true;
        return outcome;
    }
    // The children are indexed before the tree is moved out.
    outcome.tree = builder.take();
    return outcome;
}

void ImportedTree::indexChildren()
{
    m_children.reserve(qsizetype(m_folders.size()));
    for (Index parent = 0; parent < m_folders.size(); ++parent) {
        for (Index child = m_folders[parent].firstChild; child != none; child = m_folders[child].nextSibling)
            m_children.insert({parent, name(child)}, child);
    }
}

QByteArrayView ImportedTree::name(Index folder) const
{
    const Folder &entry = m_folders[folder];
    return QByteArrayView(m_names.constData() + entry.nameOffset, entry.nameLength);
}

ImportedTree::Index ImportedTree::child(Index parent, QByteArrayView childName) const
{
    return m_children.value({parent, childName}, none);
}

ImportedTree::Index ImportedTree::find(QByteArrayView path, Index from, qsizetype fromPathLength) const
{
    // The walk starts from a folder already found and the length of its path, taking each name up
    // to the next separator; for "/r/a/b/" from the root at length 3 it looks up "a", then "b". A
    // last name with no closing separator, or any unknown name, gives none.
    Index folder = from;
    qsizetype start = fromPathLength;
    while (folder != none && start < path.size()) {
        const qsizetype end = path.indexOf(folderSeparator, start);
        if (end < 0)
            return none;
        folder = child(folder, path.sliced(start, end - start));
        start = end + 1;
    }
    return folder;
}
