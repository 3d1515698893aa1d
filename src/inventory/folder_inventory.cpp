#include "inventory/folder_inventory.h"

#include "inventory/file_ranking.h"
#include "inventory/type_breakdown.h"
#include "scan/threaded_walk.h"

#include <QSet>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <utility>

namespace {

struct Folder {
    QByteArrayView name;
    Folder *parent = nullptr;
    std::span<Folder> subFolders;
    std::uint32_t depth = 0;
    std::atomic<std::uint32_t> pending{0}; // sub-folders not yet done
};

// What one thread found; the threads' findings are added up once the walk is over.
struct Findings {
    explicit Findings(size_t largest) : ranking(largest) {}
    FileRanking ranking;
    TypeBreakdown types;
    qint64 files = 0;
    ByteCount total = 0;
};

// The files of more than one name met so far, when the rules count each once.
class LinksMet
{
public:
    // Whether this is the first name of the file met.
    bool first(quint64 device, quint64 inode)
    {
        std::lock_guard lock(m_mutex);
        return !std::exchange(m_met[{device, inode}], true);
    }

private:
    std::mutex m_mutex;
    QHash<std::pair<quint64, quint64>, bool> m_met;
};

// Adds each file of a listing to what a thread found as the listing reads it, so that
// a folder's files are never held together. The folder's path below the one
// inventoried is made only for a file the ranking may keep.
class FileCounter final : public ListedFileSink
{
public:
    FileCounter(const InventoryRequest &request, const ScanRules &rules, LinksMet &linksMet, Findings &findings)
        : m_request(request), m_rules(rules), m_linksMet(linksMet), m_findings(findings)
    {
    }

    // The folder about to be listed: its path, and how much of it is the inventoried one's.
    void enter(const QByteArray *folderPath, qsizetype rootLength)
    {
        m_folderPath = folderPath;
        m_rootLength = rootLength;
    }

    void take(const FolderListing &listing, ListedFile &&file) override
    {
        if (file.excluded)
            return;
        if (m_rules.linksOnce && file.links > 1 && !m_linksMet.first(listing.device, file.inode))
            return;
        const ByteCount size = m_request.figure == Figure::DiskUsage ? file.diskBytes : file.size;
        ++m_findings.files;
        m_findings.total += size;
        m_findings.types.add(file.name, size);
        if (!m_findings.ranking.mayKeep(size))
            return;
        const QByteArrayView pathBelow = QByteArrayView(*m_folderPath).sliced(m_rootLength);
        QByteArray path;
        path.reserve(pathBelow.size() + file.name.size());
        path.append(pathBelow);
        path.append(file.name);
        m_findings.ranking.offer({std::move(path), size, file.size, file.diskBytes, file.modified});
    }

private:
    const InventoryRequest &m_request;
    const ScanRules &m_rules;
    LinksMet &m_linksMet;
    Findings &m_findings;
    const QByteArray *m_folderPath = nullptr;
    qsizetype m_rootLength = 0;
};

Inventory addedUp(std::vector<Findings> &findings)
{
    Inventory inventory;
    FileRanking ranking = std::move(findings.front().ranking);
    TypeBreakdown types = std::move(findings.front().types);
    inventory.files = findings.front().files;
    inventory.total = findings.front().total;
    for (size_t thread = 1; thread < findings.size(); ++thread) {
        ranking.merge(std::move(findings[thread].ranking));
        types.merge(findings[thread].types);
        inventory.files += findings[thread].files;
        inventory.total += findings[thread].total;
    }
    inventory.largest = ranking.take();
    inventory.types = types.take();
    return inventory;
}

} // namespace

InventoryOutcome takeInventory(FolderEnumerator &fileSystem, const QByteArray &folderPath, const InventoryRequest &request,
                               int threads, ScanControl *control)
{
    const ScanRules &rules = fileSystem.rules();
    LinksMet linksMet;
    InventoryOutcome outcome;
    if (request.directFilesOnly) {
        const std::unique_ptr<FolderWalk> walk = fileSystem.startWalk(folderPath);
        std::vector<Findings> findings;
        findings.emplace_back(request.largest);
        FileCounter counter(request, rules, linksMet, findings.front());
        counter.enter(&folderPath, folderPath.size());
        FolderListing listing;
        listing.fileSink = &counter;
        if (!listFolder(*walk, folderPath, EntryDetail::WithFileNames, listing, control))
            return outcome;
        outcome.stopped = control && control->cancelRequested();
        if (!outcome.stopped)
            outcome.inventory = addedUp(findings);
        return outcome;
    }

    ThreadedWalk<Folder> threadedWalk(fileSystem, folderPath, threads, ThreadedWalk<Folder>::Sharing::PerThread, control);
    std::vector<Findings> findings;
    for (int thread = 0; thread < threadedWalk.threads(); ++thread)
        findings.emplace_back(request.largest);
    std::atomic<bool> stopped{false};
    std::atomic<bool> rootListed{false};

    // All sub-folders of a folder are done: so is the folder, and so may be its parent.
    auto finishFolder = [&](Folder *folder) {
        for (; folder; folder = folder->parent) {
            if (!folder->parent) {
                threadedWalk.end();
                return;
            }
            if (folder->parent->pending.fetch_sub(1, std::memory_order_acq_rel) != 1)
                return;
        }
    };

    threadedWalk.start();
    threadedWalk.run([&](int thread, FolderWalk &walk) {
        FileCounter counter(request, rules, linksMet, findings[size_t(thread)]);
        // The walk makes each folder's path here before it lists the folder.
        counter.enter(&threadedWalk.lastPath(thread), folderPath.size());
        FolderListing listing;
        listing.fileSink = &counter;
        Folder *folder = threadedWalk.take(thread);
        while (folder) {
            if (control && control->cancelRequested()) {
                stopped = true;
                threadedWalk.end();
                return;
            }
            const bool listed = threadedWalk.list(*folder, walk, thread, EntryDetail::WithFileNames, listing);
            if (!folder->parent)
                rootListed = listed;
            if (folder->subFolders.empty()) {
                finishFolder(folder);
                folder = threadedWalk.take(thread);
                continue;
            }
            folder->pending.store(std::uint32_t(folder->subFolders.size()), std::memory_order_release);
            threadedWalk.shareAllButFirst(thread, *folder);
            folder = &folder->subFolders.front();
        }
    });
    outcome.stopped = stopped;
    if (!stopped && rootListed)
        outcome.inventory = addedUp(findings);
    return outcome;
}
