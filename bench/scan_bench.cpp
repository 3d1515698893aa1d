// Scans one folder with the program's own scan and prints what it counted and what it
// cost:
//   bench/scan_bench [--threads N|window] [--rule RULE]... [--folders] FOLDER
// where N = 1 is the single-threaded scan (the default), more is the parallel one, and
// "window" the window's thread count. RULE is one of the counting rules: disk-usage,
// links-once, hidden, folder-sizes, du-rules, one-file-system, exclude=PATTERN. With
// --folders, every folder's figure (disk usage under the disk-usage rule, else length)
// is printed first, "bytes<TAB>path" as du prints it. The last line is "folders=N
// files=N bytes=N disk_bytes=N seconds=S peak_rss_kib=N threads=N".

#include "platform/folder_path.h"
#include "platform/posix_folder_enumerator.h"
#include "scan/folder_scan_job.h"
#include "scan/folder_size_scan.h"
#include "scan/parallel_folder_size_scan.h"

#include <QFile>
#include <QTextStream>

#include <chrono>
#include <cstdio>

#include <sys/resource.h>

namespace {

bool addRule(ScanRules &rules, const QByteArray &rule)
{
    if (rule == "disk-usage")
        rules.diskUsage = true;
    else if (rule == "links-once")
        rules.linksOnce = true;
    else if (rule == "hidden")
        rules.dotNames = true;
    else if (rule == "folder-sizes")
        rules.folderSizes = true;
    else if (rule == "du-rules")
        rules.countAsDu();
    else if (rule == "one-file-system")
        rules.oneFileSystem = true;
    else if (rule.startsWith("exclude="))
        return !rules.exclude.add(rule.mid(8));
    else
        return false;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    int threads = 1;
    ScanRules rules;
    bool printFolders = false;
    bool usable = argc >= 2;
    for (int index = 1; usable && index < argc - 1; ++index) {
        const QByteArray option = argv[index];
        if (option == "--threads" && index + 1 < argc - 1) {
            const QByteArray value = argv[++index];
            threads = value == "window" ? FolderScanJob::defaultThreads() : value.toInt();
        } else if (option == "--rule" && index + 1 < argc - 1) {
            usable = addRule(rules, argv[++index]);
        } else if (option == "--folders") {
            printFolders = true;
        } else {
            usable = false;
        }
    }
    if (!usable || threads < 1) {
        std::fprintf(stderr, "usage: %s [--threads N|window] [--rule RULE]... [--folders] FOLDER\n", argv[0]);
        return 2;
    }
    QByteArray folder = argv[argc - 1];
    if (!folder.endsWith(folderSeparator))
        folder += folderSeparator;

    PosixFolderEnumerator fileSystem(rules);
    SizeCache colSizeCache(pathKeyComparison);
    bool hasSubFolders = false;
    double bytes = 0;
    ByteCount diskBytes = 0;
    qint64 files = 0;
    const auto start = std::chrono::steady_clock::now();
    if (threads == 1) {
        FolderSizeScan scan(fileSystem, colSizeCache);
        bytes = scan.GetFolderSize(folder, hasSubFolders);
        diskBytes = scan.diskTotal();
        files = scan.filesCounted();
    } else {
        ParallelFolderSizeScan scan(fileSystem, colSizeCache, threads);
        bytes = scan.GetFolderSize(folder, hasSubFolders);
        diskBytes = scan.diskTotal();
        files = scan.filesCounted();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    if (printFolders) {
        for (int position = 1; position <= colSizeCache.count(); ++position) {
            const QByteArray path = colSizeCache.keyAt(position);
            const SizeRecord record = *colSizeCache.record(path);
            std::printf("%s\t%s\n", byteCountText(figureOf(record, rules.diskUsage ? Figure::DiskUsage : Figure::Length)).constData(),
                        withoutClosingSeparator(path).constData());
        }
    }
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("folders=%d files=%lld bytes=%.0f disk_bytes=%s seconds=%.3f peak_rss_kib=%ld threads=%d\n",
                colSizeCache.count(), static_cast<long long>(files), bytes, byteCountText(diskBytes).constData(), elapsed.count(), usage.ru_maxrss,
                threads);
    return 0;
}
