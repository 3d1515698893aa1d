/*
 * Runs one export of a folder tree into a file. open() readies the target on the caller's thread,
 * and run() walks and writes it through exportFolder, turning each way it can end into a Failure
 * and a reason. The file is committed only when the whole tree was written and is discarded
 * otherwise.
 */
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

bool ExportJob::open()
{
    if (m_target.open(m_file))
        return true;
    m_reason = m_target.errorString();
    return false;
}

void ExportJob::run()
{
    // Nothing may leave the thread the job runs on.
    bool written = false;
    // Write is assumed until the export proves whole, so a walk that returns false without
    // throwing stays a write failure unless a stop was asked for.
    m_failure = Failure::Write;
    try {
        written = exportFolder(m_fileSystem, m_rootPath, m_target.device(), m_control, m_reason, {m_threads});
    } catch (const std::bad_alloc &) {
        m_failure = Failure::OutOfMemory;
    } catch (const std::exception &exception) {
        m_failure = Failure::Broken;
        m_reason = QString::fromLocal8Bit(exception.what());
    }
    if (written && m_target.commit()) {
        m_failure = Failure::None;
        return;
    }
    // Everything was written but commit() failed, so the reason is the target's.
    if (written)
        m_reason = m_target.errorString();
    else if (m_failure == Failure::Write && m_control.cancelRequested())
        m_failure = Failure::Stopped;
    m_target.discard();
}
