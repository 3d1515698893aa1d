/*
 * Compares two trees of folder records matched by their paths below each root. largestChanges
 * walks the later tree, then the earlier, to count changed, new and gone folders, and keeps only
 * the largest changes through a bounded heap. FolderComparison holds a baseline and answers, for
 * the tree on show, what each folder was and which baseline folders are gone beneath a parent
 * still present. findGone must run again whenever the tree on show changes, because goneBelow only
 * reads what it found.
 */
#include "compare/folder_comparison.h"

#include "platform/folder_path.h"

#include <algorithm>

namespace {

// Keeps the largest changes offered, as many as asked for: a heap, the smallest kept on
// top, dropped for a larger one.
class ChangeRanking
{
public:
    explicit ChangeRanking(size_t limit) : m_limit(limit) {}

    // At the limit, a change no larger than the smallest kept is dropped; otherwise pop_heap moves
    // that smallest to the back, the new change overwrites it, and push_heap restores order. With
    // a limit of 2 holding 50 and 30, an offer of 40 replaces 30 and an offer of 20 is dropped.
    void offer(FolderChange &&change)
    {
        // A limit of 0 keeps nothing, though largestChanges still counts every change.
        if (m_limit == 0)
            return;
        if (m_kept.size() == m_limit) {
            if (!FolderChange::isLarger(change, m_kept.front()))
                return;
            std::pop_heap(m_kept.begin(), m_kept.end(), FolderChange::isLarger);
            m_kept.back() = std::move(change);
        } else {
            m_kept.push_back(std::move(change));
        }
        std::push_heap(m_kept.begin(), m_kept.end(), FolderChange::isLarger);
    }

    std::vector<FolderChange> take()
    {
        // sort_heap orders by isLarger, so the largest change comes first and equal amounts follow
        // path order.
        std::sort_heap(m_kept.begin(), m_kept.end(), FolderChange::isLarger);
        return std::move(m_kept);
    }

private:
    size_t m_limit;
    std::vector<FolderChange> m_kept;
};

} // namespace

FolderChanges largestChanges(const ComparedTree &before, const ComparedTree &after, Figure figure, size_t limit)
{
    FolderChanges changes;
    ChangeRanking ranking(limit);
    // Every folder of the later tree, beside what it was; then the folders of the
    // earlier tree that the later one no longer holds.
    for (int position = 1; position <= after.records.count(); ++position) {
        // Keys are full paths under the side's own root; cutting that root off lets trees with
        // different roots match.
        const QByteArray path = after.records.keyAt(position).sliced(after.rootPath.size());
        const ByteCount now = figureOf(*after.records.recordAt(position), figure);
        const std::optional<SizeRecord> was = before.recordBelow(path);
        // A folder whose figure is equal on both sides is neither counted nor ranked.
        if (was && figureOf(*was, figure) == now)
            continue;
        ++changes.changed;
        ranking.offer({path, was ? std::optional<ByteCount>(figureOf(*was, figure)) : std::nullopt, now});
    }
    for (int position = 1; position <= before.records.count(); ++position) {
        QByteArray path = before.records.keyAt(position).sliced(before.rootPath.size());
        // Folders held by both sides were handled in the first loop, so only gone ones are counted
        // here and none twice.
        if (after.recordBelow(path))
            continue;
        ++changes.changed;
        const ByteCount was = figureOf(*before.records.recordAt(position), figure);
        ranking.offer({std::move(path), was, std::nullopt});
    }
    changes.largest = ranking.take();
    return changes;
}

std::optional<SizeRecord> FolderComparison::before(const QByteArray &currentRoot, const QByteArray &folderPath) const
{
    // A folder outside the current root has no counterpart in the baseline.
    if (!isAtOrBelow(folderPath, currentRoot))
        return std::nullopt;
    return m_baseline.recordBelow(QByteArrayView(folderPath).sliced(currentRoot.size()));
}

std::optional<FileSizes> FolderComparison::ownFilesBefore(const QByteArray &currentRoot, const QByteArray &folderPath) const
{
    if (!isAtOrBelow(folderPath, currentRoot))
        return std::nullopt;
    // The baseline is keyed under its own root, so the path below the current root is moved onto
    // that root.
    return m_baseline.records.ownFilesSize(m_baseline.rootPath + folderPath.sliced(currentRoot.size()));
}

void FolderComparison::findGone(const SizeCache &current, const QByteArray &currentRoot)
{
    // Earlier results are dropped first, so folders that reappeared after a rescan are no longer
    // listed.
    m_gone.clear();
    const SizeCache &records = m_baseline.records;
    for (int position = 1; position <= records.count(); ++position) {
        const QByteArray path = records.keyAt(position).sliced(m_baseline.rootPath.size());
        // The baseline's root, an empty path below itself, is never listed as gone.
        if (path.isEmpty() || current.record(currentRoot + path))
            continue;
        // Only the uppermost folder gone is told: what lay below it went with it.
        const QByteArray parent = path.left(path.lastIndexOf(folderSeparator, path.size() - 2) + 1);
        // An empty parent, the root, is taken as held and is not looked up.
        if (!parent.isEmpty() && !current.record(currentRoot + parent))
            continue;
        // The name is the last path part without its closing separator, and entries follow the
        // baseline's key order.
        m_gone[parent].push_back({path.sliced(parent.size()).chopped(1), *records.recordAt(position)});
    }
}

const std::vector<FolderComparison::GoneFolder> &FolderComparison::goneBelow(const QByteArray &currentRoot, const QByteArray &folderPath) const
{
    // A static empty list lets callers hold a reference whether or not anything is gone.
    static const std::vector<GoneFolder> none;
    if (!isAtOrBelow(folderPath, currentRoot))
        return none;
    const auto found = m_gone.constFind(folderPath.sliced(currentRoot.size()));
    return found == m_gone.cend() ? none : *found;
}
