/*
 * Runs one of two inventories, chosen by the constructor used. A file system passed in means a
 * fresh listing on that many threads; an export file name means reading that file again. The job's
 * own control is passed to either, so the watching thread can stop it.
 */
#include "inventory/inventory_job.h"

#include "exchange/import_job.h"
#include "inventory/export_inventory.h"
#include "inventory/folder_inventory.h"

#include <QFile>

InventoryJob::InventoryJob(FolderEnumerator &fileSystem, const QByteArray &folderPath, const InventoryRequest &request, int threads)
    : m_fileSystem(&fileSystem)
    , m_folderPath(folderPath)
    , m_request(request)
    , m_threads(threads)
{
}

InventoryJob::InventoryJob(const QByteArray &exportFile, const QByteArray &folderPath, const InventoryRequest &request)
    : m_exportFile(exportFile)
    , m_folderPath(folderPath)
    , m_request(request)
{
}

void InventoryJob::run()
{
    if (m_fileSystem) {
        m_outcome = takeInventory(*m_fileSystem, m_folderPath, m_request, m_threads, &m_control);
        return;
    }
    QFile file;
    if (!openExport(file, m_exportFile)) {
        m_fileError = file.errorString();
        return;
    }
    ExportInventoryOutcome read = takeExportInventory(file, m_folderPath, m_request, &m_control);
    m_outcome = std::move(read.outcome);
    m_error = std::move(read.error);
}
