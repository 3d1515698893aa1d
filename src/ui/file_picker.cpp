/*
 * Sends every file choice through one replaceable dialog function. It starts as the desktop's open
 * or save dialog, limited to export files.
 */
#include "ui/file_picker.h"

#include <QFileDialog>

#include <utility>

namespace FilePicker {
namespace {

const QString exportFilter = QStringLiteral("ncdu 形式の書き出しファイル (*.json *.json.gz *.ncdu);;すべてのファイル (*)");

QString showFileDialog(QWidget *owner, const QString &title, Purpose purpose, const QString &start)
{
    if (purpose == Purpose::WriteExport)
        return QFileDialog::getSaveFileName(owner, title, start, exportFilter);
    return QFileDialog::getOpenFileName(owner, title, start, exportFilter);
}

FileDialog fileDialog = showFileDialog;

} // namespace

QString chooseFile(QWidget *owner, const QString &title, Purpose purpose, const QString &start)
{
    return fileDialog(owner, title, purpose, start);
}

FileDialog setFileDialog(FileDialog dialog)
{
    // Puts in the new dialog and returns the old one, so a caller can put it back afterwards.
    return std::exchange(fileDialog, std::move(dialog));
}

} // namespace FilePicker
