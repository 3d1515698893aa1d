/*
 * Keeps the best files in a heap ordered by isBetter, so the front is the worst kept and is the
 * one replaced when a better file arrives. take sorts the heap into best-first order.
 */
#include "inventory/file_ranking.h"

#include <algorithm>

void FileRanking::offer(InventoryFile &&file)
{
    if (m_limit == 0)
        return;
    if (m_kept.size() < m_limit) {
        m_kept.push_back(std::move(file));
        std::push_heap(m_kept.begin(), m_kept.end(), isBetter);
        return;
    }
    if (!isBetter(file, m_kept.front()))
        return;
    std::pop_heap(m_kept.begin(), m_kept.end(), isBetter);
    m_kept.back() = std::move(file);
    std::push_heap(m_kept.begin(), m_kept.end(), isBetter);
}

void FileRanking::merge(FileRanking &&other)
{
    for (InventoryFile &file : other.m_kept)
        offer(std::move(file));
    other.m_kept.clear();
}

std::vector<InventoryFile> FileRanking::take()
{
    std::sort_heap(m_kept.begin(), m_kept.end(), isBetter);
    return std::exchange(m_kept, {});
}
