/*
 * Builds one side of a comparison, either by scanning a folder now under the rules or by reading
 * an export and keeping only its folder records. recordBelow then finds a folder by joining the
 * side's root path with a path below it.
 */
#include "compare/compared_tree.h"

#include "platform/posix_folder_enumerator.h"
#include "scan/folder_scan_job.h"

#include <QFile>

std::optional<SizeRecord> ComparedTree::recordBelow(QByteArrayView relativePath) const
{
    // The full key is the root followed by the relative path, so an empty relative path gives the
    // root's own record.
    QByteArray path;
    path.reserve(rootPath.size() + relativePath.size());
    path.append(rootPath);
    path.append(relativePath);
    return records.record(path);
}

ComparedTreeOutcome scanComparedTree(const QByteArray &folderPath, const ScanRules &rules)
{
    PosixFolderEnumerator fileSystem(rules);
    FolderScanJob scan(fileSystem, folderPath);
    scan.run();
    ComparedTreeOutcome outcome;
    ComparedTree tree;
    // A scan leaves diskUsageGiven at its default true and exportedAt empty; only an export sets
    // them.
    tree.rootPath = folderPath;
    tree.records = scan.takeRecords();
    tree.source = folderPath;
    outcome.tree = std::move(tree);
    return outcome;
}

ComparedTreeOutcome readComparedTree(const QByteArray &exportFile)
{
    ComparedTreeOutcome outcome;
    QFile file;
    // An export that cannot be opened sets only fileError and leaves tree empty.
    if (!openExport(file, exportFile)) {
        outcome.fileError = file.errorString();
        return outcome;
    }
    ImportJob job(file, exportFile);
    job.run();
    // An import that stops early also leaves no tree, and formatError or outOfMemory tells why.
    if (!job.completed()) {
        outcome.formatError = job.error();
        outcome.outOfMemory = job.ranOutOfMemory();
        return outcome;
    }
    outcome.tree = comparedTreeOf(job.takeRoot(), exportFile);
    return outcome;
}

ComparedTree comparedTreeOf(ImportedRoot &&root, const QByteArray &exportFile)
{
    // The folders' records are all a comparison needs: the imported tree goes.
    ComparedTree tree;
    tree.rootPath = root.rootPath();
    tree.diskUsageGiven = root.tree->diskUsageGiven();
    tree.exportedAt = root.tree->exportedAt();
    tree.records = std::move(root.records);
    tree.source = exportFile;
    return tree;
}
