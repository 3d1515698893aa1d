#pragma once

#include <QString>

#include <functional>

class QWidget;

// Asks the person for an export file: one to read, or one to write (a file that is
// there is confirmed before it is replaced). Empty when nothing was chosen.
namespace FilePicker {

enum class Purpose { ReadExport, WriteExport };

// Shows the dialog: owner, title, purpose, and where it opens (a folder, or a file's
// proposed name). Returns the chosen file, or empty text when cancelled.
using FileDialog = std::function<QString(QWidget *owner, const QString &title, Purpose purpose, const QString &start)>;

QString chooseFile(QWidget *owner, const QString &title, Purpose purpose, const QString &start);

// Replaces the dialog (tests answer it themselves); returns the one it replaces.
FileDialog setFileDialog(FileDialog dialog);

} // namespace FilePicker
