/*
 * Builds a dialog that lists the files of an Inventory, one row per entry of its largest list,
 * under a summary of how many files there are and their total. Each row carries its shown texts, a
 * sort value per column under sortRole, and the file's full path under pathRole on the name
 * column. FileRow uses those sort values, so sorting never depends on the shown text. A right
 * click or a menu key opens a menu at the current row, and the menu's choices go to the caller's
 * Commands with that row's stored path.
 */
#include "ui/file_list_dialog.h"

#include "platform/display_text.h"
#include "platform/folder_path.h"
#include "platform/locale_formats.h"
#include "populater/size_text.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

enum Column { nameColumn, folderColumn, sizeColumn, modifiedColumn };
constexpr int sortRole = Qt::UserRole + 2;

// Sorts sizes and times by their values, names by the bytes they are made of; rows
// equal in the column keep the order of their paths whichever way the column runs.
class FileRow final : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    // A descending sort runs this comparison the other way round. Turning the path tiebreak round
    // as well means ties still come out with their paths ascending.
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const QTreeWidget *list = treeWidget();
        // Without a tree widget the row compares by size, the column the list is first sorted on.
        const int column = list ? list->sortColumn() : sizeColumn;
        const QVariant mine = data(column, sortRole);
        const QVariant theirs = other.data(column, sortRole);
        if (mine != theirs) {
            // Sizes and times are stored as doubles and compared as numbers. Names and folders are
            // stored as byte arrays and compared byte by byte.
            if (mine.typeId() == QMetaType::Double)
                return mine.toDouble() < theirs.toDouble();
            return mine.toByteArray() < theirs.toByteArray();
        }
        const bool descending = list && list->header()->sortIndicatorOrder() == Qt::DescendingOrder;
        const QByteArray myPath = data(nameColumn, FileListDialog::pathRole).toByteArray();
        const QByteArray theirPath = other.data(nameColumn, FileListDialog::pathRole).toByteArray();
        return descending ? theirPath < myPath : myPath < theirPath;
    }
};

QString modifiedText(qint64 seconds)
{
    // A time of zero shows as a dash rather than as a date at the start of the epoch.
    if (seconds == 0)
        return QStringLiteral("―");
    return QLocale().toString(QDateTime::fromSecsSinceEpoch(seconds), QStringLiteral("yyyy/MM/dd HH:mm"));
}

} // namespace

FileListDialog::FileListDialog(QWidget *parent, const QByteArray &folderPath, const Inventory &inventory, bool directFilesOnly,
                               Commands commands)
    : QDialog(parent)
    , summary(new QLabel(this))
    , list(new QTreeWidget(this))
    , m_folderPath(folderPath)
    , m_commands(std::move(commands))
{
    const QString folder = displayText(withoutClosingSeparator(folderPath));
    setWindowTitle((directFilesOnly ? ownFilesTitle : largestTitle) + QStringLiteral(" - ") + folder);
    const QString total = FormatSize(double(inventory.total));
    const QString told = directFilesOnly
        ? QStringLiteral("「%1」に直接ある %2 個のファイル（合計 %3）").arg(folder).arg(inventory.files).arg(total)
        : QStringLiteral("「%1」の下の %2 個のファイル（合計 %3）のうち、大きい順に %4 個")
              .arg(folder)
              .arg(inventory.files)
              .arg(total)
              .arg(inventory.largest.size());
    summary->setText(told);
    summary->setWordWrap(true);
    summary->setAccessibleName(QStringLiteral("一覧の説明"));

    list->setColumnCount(4);
    list->setHeaderLabels({QStringLiteral("名前"), QStringLiteral("フォルダ"), QStringLiteral("容量"), QStringLiteral("更新日時")});
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAccessibleName(directFilesOnly ? ownFilesTitle : largestTitle);
    list->setAccessibleDescription(told);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    QList<QTreeWidgetItem *> rows;
    rows.reserve(qsizetype(inventory.largest.size()));
    for (const InventoryFile &file : inventory.largest) {
        auto *row = new FileRow;
        // The file's path is split at its last slash. For "a/b/c.txt" the name is "c.txt" and the
        // folder is "a/b". For "c.txt" the slash is -1, so the name is the whole path and the
        // folder is empty, shown as ".".
        const qsizetype slash = file.path.lastIndexOf('/');
        const QByteArray name = file.path.mid(slash + 1);
        const QByteArray below = slash < 0 ? QByteArray() : file.path.left(slash);
        row->setText(nameColumn, displayText(name));
        row->setText(folderColumn, below.isEmpty() ? QStringLiteral(".") : displayText(below));
        row->setText(sizeColumn, FormatSize(double(file.size)));
        row->setTextAlignment(sizeColumn, Qt::AlignRight | Qt::AlignVCenter);
        row->setText(modifiedColumn, modifiedText(file.modified));
        row->setData(nameColumn, sortRole, name);
        row->setData(folderColumn, sortRole, below);
        // Stored as doubles so FileRow compares them as numbers; a time of zero sorts as the
        // oldest.
        row->setData(sizeColumn, sortRole, double(file.size));
        row->setData(modifiedColumn, sortRole, double(file.modified));
        // The folder path and the file's path are joined to give the path that the menu copies and
        // opens from.
        row->setData(nameColumn, pathRole, folderPath + file.path);
        rows << row;
    }
    list->addTopLevelItems(rows);
    // A column's first click: names and folders from A, sizes and times from the
    // largest and the newest, as a person looks for them.
    for (const auto &[column, order] : {std::pair{nameColumn, Qt::AscendingOrder}, {folderColumn, Qt::AscendingOrder},
                                        {sizeColumn, Qt::DescendingOrder}, {modifiedColumn, Qt::DescendingOrder}})
        list->headerItem()->setData(column, Qt::InitialSortOrderRole, int(order));
    // Sorting is turned on only after every row is in, so the rows are sorted once, largest first.
    list->setSortingEnabled(true);
    list->sortByColumn(sizeColumn, Qt::DescendingOrder);
    list->header()->setSectionResizeMode(QHeaderView::Interactive);
    for (const auto &[column, width] : {std::pair{nameColumn, 220}, {folderColumn, 220}, {sizeColumn, 90}, {modifiedColumn, 130}})
        list->setColumnWidth(column, width);
    // After the sort the top row is the largest file; making it current lets a menu key work at
    // once.
    if (!rows.isEmpty())
        list->setCurrentItem(list->topLevelItem(0));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addWidget(list, 1);
    layout->addWidget(buttons);
    resize(720, 480);
}

void FileListDialog::contextMenuEvent(QContextMenuEvent *event)
{
    // From the list: the pointer's row is the current one (a press of either button makes
    // it so); from the keys, the menu opens at the current row.
    QTreeWidgetItem *row = list->currentItem();
    // With no rows there is no current row, and so no menu.
    if (!row)
        return;
    QPoint place = event->globalPos();
    // From the keyboard the menu opens at the centre of the current row, mapped from the viewport
    // to the screen.
    if (event->reason() != QContextMenuEvent::Mouse)
        place = list->viewport()->mapToGlobal(list->visualItemRect(row).center());
    showMenu(place);
}

void FileListDialog::showMenu(const QPoint &globalPosition)
{
    // The caller has already checked that there is a current row.
    const QByteArray path = list->currentItem()->data(nameColumn, pathRole).toByteArray();
    QMenu menu(this);
    // The open entry is left out when no openFolder command was given; exec returns null when the
    // menu is dismissed, hence the null checks below.
    QAction *open = m_commands.openFolder ? menu.addAction(openFolderText) : nullptr;
    QAction *copy = menu.addAction(copyPathText);
    const QAction *chosen = menu.exec(globalPosition);
    if (chosen && chosen == open)
        m_commands.openFolder(parentOfPath(path) + folderSeparator);
    else if (chosen == copy)
        m_commands.copyPath(path);
}
