#pragma once

#include "compare/folder_comparison.h"
#include "populater/folder_baseline.h"

// The baseline a tree on show is compared with, as the tree filler asks for it: each
// folder by its path in the tree on show, whose root is currentRoot.
class ComparisonBaseline final : public FolderBaseline
{
public:
    ComparisonBaseline(const FolderComparison &comparison, const QByteArray &currentRoot)
        : m_comparison(comparison), m_currentRoot(currentRoot)
    {
    }

    std::optional<SizeRecord> recordBefore(const QByteArray &folderPath) const override
    {
        return m_comparison.before(m_currentRoot, folderPath);
    }
    std::optional<FileSizes> ownFilesBefore(const QByteArray &folderPath) const override
    {
        return m_comparison.ownFilesBefore(m_currentRoot, folderPath);
    }
    std::vector<std::pair<QByteArray, SizeRecord>> goneBelow(const QByteArray &folderPath) const override
    {
        std::vector<std::pair<QByteArray, SizeRecord>> gone;
        for (const FolderComparison::GoneFolder &folder : m_comparison.goneBelow(m_currentRoot, folderPath))
            gone.emplace_back(folder.name, folder.record);
        return gone;
    }

private:
    const FolderComparison &m_comparison;
    QByteArray m_currentRoot;
};
