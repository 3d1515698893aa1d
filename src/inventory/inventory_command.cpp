/*
 * Runs the command-line listing. It builds the request from the command, takes the inventory
 * either from the export file's root or from the folder listed afresh, and prints it to standard
 * output in one write. Every failure is reported on standard error with the program's name and
 * gives status 1.
 */
#include "inventory/inventory_command.h"

#include "exchange/import_job.h"
#include "inventory/export_inventory.h"
#include "inventory/folder_inventory.h"
#include "platform/posix_folder_enumerator.h"
#include "scan/folder_scan_job.h"

#include <QFile>

#include <cstdio>

namespace {

void say(const QByteArray &message)
{
    std::fprintf(stderr, "zorvik-kavrona: %s\n", message.constData());
}

QByteArray typeText(const FileType &type)
{
    switch (type.kind) {
    case FileType::Kind::NoExtension:
        return QByteArrayLiteral("(no extension)");
    case FileType::Kind::DotName:
        return QByteArrayLiteral("(dot-name)");
    case FileType::Kind::Extension:
        break;
    }
    return '.' + type.extension;
}

// Written as one block of bytes: names are not text to be converted.
bool print(const Inventory &inventory, const QByteArray &rootPath, bool types)
{
    QByteArray out;
    if (types) {
        for (const FileType &type : inventory.types)
            out += byteCountText(type.size) + '\t' + QByteArray::number(type.files) + '\t' + typeText(type) + '\n';
    } else {
        for (const InventoryFile &file : inventory.largest)
            out += byteCountText(file.size) + '\t' + rootPath + file.path + '\n';
    }
    // A short write or a failed flush both count as failure, so a closed pipe gives status 1.
    return std::fwrite(out.constData(), 1, size_t(out.size()), stdout) == size_t(out.size()) && std::fflush(stdout) == 0;
}

} // namespace

int runFileListCommand(const FileListCommand &command)
{
    InventoryRequest request;
    request.figure = command.rules.diskUsage ? Figure::DiskUsage : Figure::Length;
    request.largest = command.largest;
    // With largest at 0 the ranking keeps nothing and mayKeep is always false, so no file path is
    // made while the types are counted.
    const bool types = command.largest == 0;
    InventoryOutcome outcome;
    QByteArray rootPath;
    if (command.importFile) {
        QFile file;
        const QByteArray name = *command.importFile;
        const QByteArray shown = name == "-" ? QByteArray("standard input") : name;
        if (!openExport(file, name)) {
            say("cannot read " + shown + ": " + file.errorString().toLocal8Bit());
            return 1;
        }
        // An empty folder path asks for the export's root. No control is passed, so the reading
        // cannot be stopped.
        ExportInventoryOutcome read = takeExportInventory(file, {}, request);
        if (read.error) {
            say(read.error->commandLineMessage(QString::fromLocal8Bit(shown)).toLocal8Bit());
            return 1;
        }
        outcome = std::move(read.outcome);
        rootPath = read.rootPath;
    } else {
        PosixFolderEnumerator fileSystem(command.rules);
        outcome = takeInventory(fileSystem, *command.folder, request, FolderScanJob::defaultThreads());
        rootPath = *command.folder;
        if (!outcome.inventory) {
            say("cannot read " + rootPath);
            return 1;
        }
    }
    // This is reached without an inventory only from the export, when it held no folder at all;
    // the folder case has already returned above.
    if (!outcome.inventory) {
        say("the export holds no folder");
        return 1;
    }
    if (!print(*outcome.inventory, rootPath, types)) {
        say("cannot write standard output");
        return 1;
    }
    return 0;
}
