/*
 * Counts the files of one folder of an export by streaming the export through a receiver that
 * accepts only the folders leading to that folder and those inside it, so the reader passes over
 * the rest. The receiver builds the current folder's path by appending each accepted name, and
 * remembers the path's length before it so it can restore it at that folder's end. Files inside
 * the folder go to the totals, the type breakdown and the ranking. A cancel seen at a checkpoint
 * is thrown out of the reader as Stopped and caught by takeExportInventory.
 */
#include "inventory/export_inventory.h"

#include "exchange/export_stream.h"
#include "exchange/ncdu_reader.h"
#include "inventory/file_ranking.h"
#include "inventory/type_breakdown.h"
#include "platform/folder_path.h"
#include "scan/scan_control.h"

namespace {

// Follows the export down to the folder and counts the files at and below it; folders
// elsewhere are passed over by the reader.
class InventoryReceiver final : public NcduReceiver
{
public:
    // Thrown from checkpoint; the reader lets it through to takeExportInventory, which then
    // reports the inventory as stopped.
    struct Stopped {};

    InventoryReceiver(const QByteArray &folderPath, const InventoryRequest &request, ScanControl *control)
        : m_folderPath(folderPath)
        , m_request(request)
        , m_control(control)
        , m_ranking(request.largest)
    {
    }

    bool beginFolder(const NcduFormat::Item &folder, qint64) override
    {
        const qsizetype before = m_path.size();
        if (m_lengths.empty()) {
            // The root's name is a path. A trailing separator is added so that every folder path
            // ends in one and the prefix tests below match whole names.
            m_path = folder.name.endsWith(folderSeparator) ? folder.name : folder.name + folderSeparator;
            m_rootPath = m_path;
            if (m_folderPath.isEmpty())
                m_folderPath = m_path;
        } else {
            // Names beginning with "." are left out with all below them, as the import
            // leaves them out; so is what the export left out.
            if (folder.name.startsWith('.') || folder.excluded)
                return false;
            m_path += folder.name;
            m_path += folderSeparator;
        }
        // Take the folder "/a/b/": "/a/" is on the way, "/a/b/d/" is inside, and "/a/c/" is
        // neither and is refused. With directFilesOnly, only "/a/b/" itself, which is both, is
        // kept below the way.
        const bool onTheWay = m_folderPath.startsWith(m_path);
        const bool inside = m_path.startsWith(m_folderPath);
        if (!onTheWay && !(inside && !m_request.directFilesOnly)) {
            m_path.truncate(before);
            return false;
        }
        if (m_path == m_folderPath)
            m_found = true;
        // This is pushed only for accepted folders. The reader calls endFolder for no refused
        // folder, so each pop matches a push.
        m_lengths.push_back(before);
        if (inside && m_control)
            m_control->folderListed(m_path, 0, 0);
        return true;
    }

    void file(const NcduFormat::Item &file, qint64) override
    {
        // Files of the folders on the way are not counted; only a path at or below the inventoried
        // folder is.
        if (!m_path.startsWith(m_folderPath) || file.name.startsWith('.') || file.excluded)
            return;
        const ByteCount size = m_request.figure == Figure::DiskUsage ? file.dsize : file.asize;
        ++m_files;
        m_total += size;
        m_types.add(file.name, size);
        if (!m_ranking.mayKeep(size))
            return;
        const QByteArray path = QByteArrayView(m_path).sliced(m_folderPath.size()).toByteArray() + file.name;
        m_ranking.offer({path, size, file.asize, file.dsize, qint64(file.mtime)});
    }

    void endFolder() override
    {
        m_path.truncate(m_lengths.back());
        m_lengths.pop_back();
    }

    void checkpoint() override
    {
        if (m_control && m_control->cancelRequested())
            throw Stopped{};
    }

    bool found() const { return m_found; }
    const QByteArray &rootPath() const { return m_rootPath; }

    Inventory take()
    {
        Inventory inventory;
        inventory.largest = m_ranking.take();
        inventory.types = m_types.take();
        inventory.files = m_files;
        inventory.total = m_total;
        return inventory;
    }

private:
    QByteArray m_folderPath;
    QByteArray m_rootPath;
    const InventoryRequest m_request;
    ScanControl *const m_control;
    QByteArray m_path;
    std::vector<qsizetype> m_lengths; // of the path before each open folder
    bool m_found = false;
    FileRanking m_ranking;
    TypeBreakdown m_types;
    qint64 m_files = 0;
    ByteCount m_total = 0;
};

} // namespace

ExportInventoryOutcome takeExportInventory(QIODevice &in, const QByteArray &folderPath, const InventoryRequest &request,
                                           ScanControl *control)
{
    ExportInventoryOutcome result;
    ExportStream stream(in);
    InventoryReceiver receiver(folderPath, request, control);
    try {
        if (std::optional<NcduFormat::FormatError> error = readNcduExport(stream.device(), receiver)) {
            result.error = stream.restated(std::move(*error));
            return result;
        }
    } catch (const InventoryReceiver::Stopped &) {
        result.outcome.stopped = true;
        return result;
    }
    result.rootPath = receiver.rootPath();
    if (receiver.found())
        result.outcome.inventory = receiver.take();
    return result;
}
