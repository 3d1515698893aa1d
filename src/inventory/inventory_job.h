#pragma once

#include "exchange/ncdu_format.h"
#include "inventory/inventory.h"
#include "platform/folder_enumerator.h"
#include "scan/background_job.h"
#include "scan/scan_control.h"

#include <QByteArray>

// An inventory made on a thread of its own while another watches and may stop it: of a
// folder listed afresh, or of a folder of an export file read again.
class InventoryJob final : public BackgroundJob
{
public:
    InventoryJob(FolderEnumerator &fileSystem, const QByteArray &folderPath, const InventoryRequest &request, int threads);
    InventoryJob(const QByteArray &exportFile, const QByteArray &folderPath, const InventoryRequest &request);

    void run() override;
    ScanControl &control() override { return m_control; }
    QByteArray subject() const override { return m_folderPath; }
    bool completed() const override { return m_outcome.inventory.has_value(); }

    // After run(): the outcome, and why an export could not be read.
    InventoryOutcome &outcome() { return m_outcome; }
    const std::optional<NcduFormat::FormatError> &error() const { return m_error; }
    const QString &fileError() const { return m_fileError; }

private:
    FolderEnumerator *m_fileSystem = nullptr;
    QByteArray m_exportFile;
    QByteArray m_folderPath;
    InventoryRequest m_request;
    int m_threads = 1;
    ScanControl m_control;
    InventoryOutcome m_outcome;
    std::optional<NcduFormat::FormatError> m_error;
    QString m_fileError;
};
