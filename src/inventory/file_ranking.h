#pragma once

#include "inventory/inventory.h"

// The largest files offered, as many as asked for at most, in memory that grows with
// that number alone: the worst kept is dropped for a better one. Larger is better;
// between equal sizes, the path that sorts first bytewise.
class FileRanking
{
public:
    explicit FileRanking(size_t limit) : m_limit(limit) {}

    // Whether a file of this size may be kept: only then need its path be made.
    bool mayKeep(ByteCount size) const { return m_kept.size() < m_limit || (m_limit > 0 && size >= m_kept.front().size); }
    void offer(InventoryFile &&file);
    // Takes in what another ranking kept.
    void merge(FileRanking &&other);
    // What was kept, best first.
    std::vector<InventoryFile> take();

    static bool isBetter(const InventoryFile &a, const InventoryFile &b)
    {
        return a.size != b.size ? a.size > b.size : a.path < b.path;
    }

private:
    size_t m_limit;
    std::vector<InventoryFile> m_kept; // a heap, the worst on top
};
