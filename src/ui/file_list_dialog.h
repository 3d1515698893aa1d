#pragma once

#include "inventory/inventory.h"

#include <QDialog>

#include <functional>

class QLabel;
class QTreeWidget;

// The largest files below a folder, or the files lying directly in it: name, the folder
// it is in (below the chosen one), size and time of the last change, largest first and
// sortable by any column, with how many files there are in all. Its folder menu (right
// button, the Menu key or Shift+F10) opens the folder a file is in and copies the
// file's path, as the window's own does.
class FileListDialog final : public QDialog
{
    Q_OBJECT

public:
    // What the folder menu does: open a folder, copy a path (without a closing "/").
    struct Commands {
        std::function<void(const QByteArray &folderPath)> openFolder; // none: not offered
        std::function<void(const QByteArray &path)> copyPath;
    };

    FileListDialog(QWidget *parent, const QByteArray &folderPath, const Inventory &inventory, bool directFilesOnly, Commands commands);

    QLabel *const summary;
    QTreeWidget *const list;

    static inline const QString largestTitle = QStringLiteral("大きいファイル");
    static inline const QString ownFilesTitle = QStringLiteral("フォルダに直接あるファイル");
    static inline const QString openFolderText = QStringLiteral("ファイルのあるフォルダを開く");
    static inline const QString copyPathText = QStringLiteral("パスをコピー");
    // The path of the file a row stands for.
    static constexpr int pathRole = Qt::UserRole + 1;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void showMenu(const QPoint &globalPosition);

    QByteArray m_folderPath;
    Commands m_commands;
};
