#pragma once

#include "exchange/export_target.h"
#include "platform/folder_enumerator.h"
#include "scan/background_job.h"

#include <QString>

// An export of the tree below a folder into a file, made on a thread of its own while
// another watches and may stop it: the command line's export and the window's. The
// file is opened first, on the caller's thread, and changed only once the export is
// whole; a failed or stopped export leaves it as it was.
class ExportJob final : public BackgroundJob
{
public:
    ExportJob(FolderEnumerator &fileSystem, const QByteArray &rootPath, const QByteArray &file, int threads);

    // Before run(): false, with the reason, when the file cannot be written.
    bool open();
    void run() override;
    ScanControl &control() override { return m_control; }
    QByteArray subject() const override { return m_rootPath; }
    bool completed() const override { return m_failure == Failure::None; }

    // After run(): why it did not complete, and the system's or the walk's reason.
    enum class Failure { None, Write, OutOfMemory, Broken, Stopped };
    Failure failure() const { return m_failure; }
    const QString &reason() const { return m_reason; }

private:
    FolderEnumerator &m_fileSystem;
    QByteArray m_rootPath;
    QByteArray m_file;
    int m_threads;
    ScanControl m_control;
    ExportTarget m_target;
    Failure m_failure = Failure::Write;
    QString m_reason;
};
