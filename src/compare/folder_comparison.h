#pragma once

#include "compare/compared_tree.h"

#include <QHash>

#include <vector>

// How a folder's figure changed from one tree to the other. Folders are matched by
// their paths below the roots, names compared as the size cache compares them, so a
// baseline taken on another machine or below another mount point matches.
struct FolderChange {
    QByteArray path; // below the roots: "" for the roots, else ending in the separator
    std::optional<ByteCount> before; // none: the folder is new
    std::optional<ByteCount> after;  // none: the folder is gone

    bool grew() const { return after.value_or(0) > before.value_or(0); }
    // How much it grew or shrank.
    ByteCount amount() const
    {
        const ByteCount was = before.value_or(0);
        const ByteCount is = after.value_or(0);
        return is > was ? is - was : was - is;
    }
    // Larger changes first; equal ones in the order of their paths, bytewise.
    static bool isLarger(const FolderChange &a, const FolderChange &b)
    {
        return a.amount() != b.amount() ? a.amount() > b.amount() : a.path < b.path;
    }
};

// The folders whose figure changed, new and gone folders among them: the largest
// changes, as many as asked for, in memory that grows with that number, and how many
// folders changed in all.
struct FolderChanges {
    std::vector<FolderChange> largest; // largest first
    qint64 changed = 0;
};
FolderChanges largestChanges(const ComparedTree &before, const ComparedTree &after, Figure figure, size_t limit);

// A tree on show beside its baseline: what each of its folders was, and which folders
// are gone. The tree on show may change (a folder scanned again): findGone looks again.
class FolderComparison
{
public:
    explicit FolderComparison(ComparedTree &&baseline) : m_baseline(std::move(baseline)) {}

    const ComparedTree &baseline() const { return m_baseline; }

    // The record a folder of the tree on show had in the baseline; none for a new one.
    std::optional<SizeRecord> before(const QByteArray &currentRoot, const QByteArray &folderPath) const;
    // Its own files in the baseline, as counted there; none when not told.
    std::optional<FileSizes> ownFilesBefore(const QByteArray &currentRoot, const QByteArray &folderPath) const;

    // A folder of the baseline that the tree on show no longer holds, though it holds
    // the folder's parent: its name and its record.
    struct GoneFolder {
        QByteArray name;
        SizeRecord record;
    };
    // Looks for the gone folders of the tree on show.
    void findGone(const SizeCache &current, const QByteArray &currentRoot);
    // The gone sub-folders of a folder of the tree on show, in the baseline's order.
    const std::vector<GoneFolder> &goneBelow(const QByteArray &currentRoot, const QByteArray &folderPath) const;

private:
    ComparedTree m_baseline;
    // By the parent's path below the root.
    QHash<QByteArray, std::vector<GoneFolder>> m_gone;
};
