#include "exchange/export_command.h"

#include "exchange/export_job.h"
#include "platform/posix_folder_enumerator.h"
#include "scan/folder_scan_job.h"
#include "scan/scan_control.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <future>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The stop an interrupt asks for; a lock-free store is all a signal handler may do.
std::atomic<ScanControl *> interruptible{nullptr};

void stopOnInterrupt(int)
{
    if (ScanControl *control = interruptible.load())
        control->requestCancel();
}

// A standard channel the program was started without is taken by /dev/null, so that no
// file the export opens gets its number and receives what is meant for it.
void occupyClosedStandardChannels()
{
    for (int channel = STDIN_FILENO; channel <= STDERR_FILENO; ++channel) {
        if (::fcntl(channel, F_GETFD) != -1)
            continue;
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0 && null != channel) {
            ::dup2(null, channel);
            ::close(null);
        }
    }
}

void say(const QByteArray &message)
{
    std::fprintf(stderr, "zorvik-kavrona: %s\n", message.constData());
}

} // namespace

int runExportCommand(const QByteArray &file, const QByteArray &rootPath, const ScanRules &rules)
{
    const QByteArray output = file == "-" ? QByteArray("standard output") : file;
    const bool outputOpen = file != "-" || ::fcntl(STDOUT_FILENO, F_GETFD) != -1;
    occupyClosedStandardChannels();
    PosixFolderEnumerator fileSystem(rules);
    ExportJob job(fileSystem, rootPath, file, FolderScanJob::defaultThreads());
    if (!outputOpen || !job.open()) {
        say("cannot write " + output + ": " + (outputOpen ? job.reason().toLocal8Bit() : "it is closed"));
        return 1;
    }

    interruptible = &job.control();
    std::signal(SIGINT, stopOnInterrupt);
    std::signal(SIGTERM, stopOnInterrupt);
    std::future<void> export_ = std::async(std::launch::async, [&] { job.run(); });
    // Progress on one line of the terminal, a few times a second.
    const bool showProgress = ::isatty(STDERR_FILENO);
    while (export_.wait_for(std::chrono::milliseconds(250)) != std::future_status::ready) {
        if (showProgress) {
            const ScanControl::Progress progress = job.control().progress();
            std::fprintf(stderr, "\r%lld folders, %lld files", static_cast<long long>(progress.folders),
                         static_cast<long long>(progress.files));
        }
    }
    if (showProgress)
        std::fputc('\n', stderr);
    export_.get();
    interruptible = nullptr;
    switch (job.failure()) {
    case ExportJob::Failure::None:
        return 0;
    case ExportJob::Failure::Write:
        say("cannot write " + output + ": " + job.reason().toLocal8Bit());
        break;
    case ExportJob::Failure::OutOfMemory:
        say("export of " + rootPath + " failed: not enough memory");
        break;
    case ExportJob::Failure::Broken:
        say("export of " + rootPath + " failed: " + job.reason().toLocal8Bit());
        break;
    case ExportJob::Failure::Stopped:
        say("export of " + rootPath + " interrupted");
        break;
    }
    return 1;
}
