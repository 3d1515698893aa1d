// What the lists of files cost beside the scan they stand beside: one folder scanned, or
// its largest files and types listed, or its types alone, and what each cost:
//   bench/inventory_bench [--threads N|window] scan|largest=N|types FOLDER
// The scan is the window's (the parallel scan from 2 threads on); largest=N keeps the N
// largest files and adds the types up in the same walk; types keeps no file. The last
// line is "files=N bytes=N kept=N types=N seconds=S peak_rss_kib=N threads=N".

#include "inventory/folder_inventory.h"
#include "platform/folder_path.h"
#include "platform/posix_folder_enumerator.h"
#include "scan/folder_scan_job.h"

#include <chrono>
#include <cstdio>

#include <sys/resource.h>

int main(int argc, char *argv[])
{
    int threads = 1;
    int index = 1;
    if (argc == 5 && QByteArray(argv[1]) == "--threads") {
        threads = QByteArray(argv[2]) == "window" ? FolderScanJob::defaultThreads() : QByteArray(argv[2]).toInt();
        index = 3;
    }
    const QByteArray what = index < argc ? argv[index] : "";
    const bool usable = argc == index + 2 && threads >= 1
        && (what == "scan" || what == "types" || (what.startsWith("largest=") && what.mid(8).toULongLong() > 0));
    if (!usable) {
        std::fprintf(stderr, "usage: %s [--threads N|window] scan|largest=N|types FOLDER\n", argv[0]);
        return 2;
    }
    QByteArray folder = argv[index + 1];
    if (!folder.endsWith(folderSeparator))
        folder += folderSeparator;

    PosixFolderEnumerator fileSystem{ScanRules()};
    qint64 files = 0;
    ByteCount bytes = 0;
    size_t kept = 0;
    size_t types = 0;
    const auto start = std::chrono::steady_clock::now();
    if (what == "scan") {
        FolderScanJob scan(fileSystem, folder, threads);
        scan.run();
        bytes = ByteCount(scan.total());
    } else {
        InventoryRequest request;
        request.largest = what == "types" ? 0 : what.mid(8).toULongLong();
        const InventoryOutcome outcome = takeInventory(fileSystem, folder, request, threads);
        if (!outcome.inventory) {
            std::fprintf(stderr, "cannot read %s\n", folder.constData());
            return 1;
        }
        files = outcome.inventory->files;
        bytes = outcome.inventory->total;
        kept = outcome.inventory->largest.size();
        types = outcome.inventory->types.size();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("files=%lld bytes=%s kept=%zu types=%zu seconds=%.3f peak_rss_kib=%ld threads=%d\n", static_cast<long long>(files),
                QByteArray::number(qulonglong(bytes)).constData(), kept, types, elapsed.count(), usage.ru_maxrss, threads);
    return 0;
}
