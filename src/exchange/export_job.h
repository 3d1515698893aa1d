#pragma once

#include "exchange/export_target.h"
#include "platform/folder_enumerator.h"
#include "scan/background_job.h"

#include <QString>

// An export of the tree below a folder into a file, made on a thread of its own while
// another watches and may stop it. The file is changed only once the export is whole.
class ExportJob final : public BackgroundJob
{
public:
    ExportJob(FolderEnumerator &fileSystem, const QByteArray &rootPath, const QByteArray &file, int threads);

    void run() override;
    ScanControl &control() override { return m_control; }
    QByteArray subject() const override { return m_rootPath; }
    bool completed() const override { return m_completed; }

    // After run(): why it did not complete, when it did not and was not stopped.
    const QString &error() const { return m_error; }

private:
    FolderEnumerator &m_fileSystem;
    QByteArray m_rootPath;
    QByteArray m_file;
    int m_threads;
    ScanControl m_control;
    ExportTarget m_target;
    QString m_error;
    bool m_completed = false;
};
