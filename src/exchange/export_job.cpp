#include "exchange/export_job.h"

#include "exchange/folder_export.h"

#include <exception>
#include <new>

ExportJob::ExportJob(FolderEnumerator &fileSystem, const QByteArray &rootPath, const QByteArray &file, int threads)
    : m_fileSystem(fileSystem)
    , m_rootPath(rootPath)
    , m_file(file)
    , m_threads(threads)
{
}

void ExportJob::run()
{
    if (!m_target.open(m_file)) {
        m_error = m_target.errorString();
        return;
    }
    bool written = false;
    try {
        written = exportFolder(m_fileSystem, m_rootPath, m_target.device(), m_control, m_error, {m_threads});
    } catch (const std::bad_alloc &) {
        m_error = QStringLiteral("メモリが足りません");
    } catch (const std::exception &exception) {
        m_error = QString::fromLocal8Bit(exception.what());
    }
    if (written && m_target.commit()) {
        m_completed = true;
        return;
    }
    if (written)
        m_error = m_target.errorString();
    // A stopped or failed export leaves a file as it was; one in the making is dropped.
    m_target.discard();
    if (m_control.cancelRequested())
        m_error.clear();
}
