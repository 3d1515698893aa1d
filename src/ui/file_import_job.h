#pragma once

#include "exchange/import_job.h"

#include <QFile>

// An import that holds the file it reads, so that a stopped import may outlive the wait
// for it.
class FileImportJob final : public BackgroundJob
{
public:
    explicit FileImportJob(const QByteArray &name) : m_name(name), m_import(m_file, name) {}

    bool open() { return openExport(m_file, m_name); }
    QString errorString() const { return m_file.errorString(); }
    ImportJob &import() { return m_import; }

    void run() override { m_import.run(); }
    ScanControl &control() override { return m_import.control(); }
    QByteArray subject() const override { return m_import.subject(); }
    bool completed() const override { return m_import.completed(); }

private:
    QByteArray m_name;
    QFile m_file;
    ImportJob m_import;
};
