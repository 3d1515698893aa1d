/*
 * Shows the folder breakdown as a flat, sortable tree widget whose rows each carry a folder key,
 * and turns double clicks, Return, Backspace, Shift+F10 and context menus into signals naming that
 * key. addRow compares keys in their comparable form under the folder path rules and refuses a
 * second row for a key that compares equal. Sorting stays off until a header is first clicked.
 * After that, rows sort by name through a collator that ignores letter case, or by the size or
 * change number stored as data on the first column.
 */
#include "controls/widgets/breakdown_list_widget.h"

#include "platform/key_comparison.h"

#include <QCollator>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QHelpEvent>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>

namespace {

// Sort values are stored on the first column under these roles, whatever column shows them; the
// change column is the fourth, index 3.
constexpr int sizeRole = Qt::UserRole;
constexpr int changeRole = Qt::UserRole + 1;
constexpr int changeColumn = 3;

class BreakdownListItem final : public QTreeWidgetItem, public ListRow
{
public:
    BreakdownListItem(const QByteArray &key, const QString &text) : QTreeWidgetItem(QStringList{text}), m_key(key) {}
    void setSubItem(int index, const QString &text) override { setText(index, text); }
    void setSortSize(double size) override { setData(0, sizeRole, size); }
    void setSortChange(double change) override { setData(0, changeRole, change); }
    const QByteArray &key() const { return m_key; }

    bool operator<(const QTreeWidgetItem &other) const override
    {
        // Any column other than the name and change columns sorts by size, so size and share sort
        // alike; an item outside a widget sorts by name.
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (column == 0)
            return nameOrder().compare(text(0), other.text(0)) < 0;
        const int role = column == changeColumn ? changeRole : sizeRole;
        return data(0, role).toDouble() < other.data(0, role).toDouble();
    }

private:
    // Names sort as the tree sorts folders: the locale's order, letter case aside.
    static const QCollator &nameOrder()
    {
        // Built once, on first use, and shared by every comparison.
        static const QCollator collator = [] {
            QCollator made;
            made.setCaseSensitivity(Qt::CaseInsensitive);
            return made;
        }();
        return collator;
    }

    QByteArray m_key;
};

QByteArray keyOf(const QTreeWidgetItem *item)
{
    // This assumes every item is a BreakdownListItem, as addRow makes them; a null item gives an
    // empty key.
    return item ? static_cast<const BreakdownListItem *>(item)->key() : QByteArray();
}

// A text cut short to fit its column shows in full as a tooltip; one that fits shows
// none.
class ElidedTextToolTips final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        // Other help events, and tooltips away from any item, get the default handling.
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QStyle *style = item.widget ? item.widget->style() : view->style();
        // The style draws the text inside its rectangle less a margin on each side.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, item.widget) + 1;
        // Room is the text rectangle's width less both margins: a rectangle 200 wide with a margin
        // of 3 leaves 194 for the text.
        const int room = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget).width() - 2 * margin;
        // hideText clears a tooltip left over from a longer row, so a text that fits shows none.
        if (item.fontMetrics.horizontalAdvance(item.text) > room)
            QToolTip::showText(event->globalPos(), item.text, view->viewport(), view->visualRect(index));
        else
            QToolTip::hideText();
        // Returning true marks the event handled in both cases.
        return true;
    }
};

} // namespace

BreakdownListWidget::BreakdownListWidget(QWidget *parent)
    : QTreeWidget(parent)
{
    // No expand decoration and no expanding, because the rows form a flat list.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    // The last column does not stretch, so widths stay as set and setChangeColumnShown can move
    // room between columns.
    header()->setStretchLastSection(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextElideMode(Qt::ElideRight);
    setItemDelegate(new ElidedTextToolTips(this));
    header()->setSectionsMovable(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    header()->setSectionsClickable(true);
    connect(header(), &QHeaderView::sectionClicked, this, &BreakdownListWidget::sortByHeader);
    // A double click emits the row's key rather than the item itself.
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { emit rowActivated(keyOf(item)); });
}

void BreakdownListWidget::clearRows()
{
    clear();
    // The key set is cleared with the rows, so the same keys can be added again.
    m_keys.clear();
}

ListRow *BreakdownListWidget::addRow(const QByteArray &key, const QString &text)
{
    // Two spellings that the path rules treat as equal share one row; the second gets null.
    const QByteArray comparable = comparableKey(key, pathKeyComparison);
    if (m_keys.contains(comparable))
        return nullptr;
    m_keys.insert(comparable);
    auto *row = new BreakdownListItem(key, text);
    addTopLevelItem(row);
    return row;
}

void BreakdownListWidget::setChangeColumnShown(bool shown)
{
    // The column's hidden state equals `shown` only when it is already as asked, so a repeated
    // call leaves the widths alone.
    if (isColumnHidden(changeColumn) != shown)
        return;
    // The change takes its room from the names, so that every column stays in sight; a
    // hidden column has no width to tell.
    if (shown)
        setColumnHidden(changeColumn, false);
    const int room = columnWidth(changeColumn);
    // With names 300 wide and the change column 80, showing leaves the names 220 and hiding
    // restores 300; the names never drop below the change column's width.
    setColumnWidth(0, std::max(columnWidth(0) + (shown ? -room : room), room));
    if (!shown)
        setColumnHidden(changeColumn, true);
}

void BreakdownListWidget::sortByHeader(int column)
{
    // From the first click on, the header's own sorting goes on: the same header again
    // reverses the order, another starts with the smallest.
    if (isSortingEnabled())
        return;
    for (int section = 0; section < columnCount(); ++section)
        headerItem()->setData(section, Qt::InitialSortOrderRole, Qt::AscendingOrder);
    // The indicator is set before sorting is enabled, so enabling it sorts once by this column,
    // smallest first.
    header()->setSortIndicator(column, Qt::AscendingOrder);
    setSortingEnabled(true);
}

QByteArray BreakdownListWidget::keyAt(int row) const
{
    return keyOf(topLevelItem(row));
}

void BreakdownListWidget::selectRows(const std::vector<QByteArray> &keys)
{
    // Wanted keys are held in comparable form, so a key matches its row however the path rules let
    // it be spelled.
    QSet<QByteArray> wanted;
    for (const QByteArray &key : keys)
        wanted.insert(comparableKey(key, pathKeyComparison));
    // The selection is replaced rather than added to, and keys with no row are skipped.
    clearSelection();
    QTreeWidgetItem *first = nullptr;
    for (int row = 0; row < topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = topLevelItem(row);
        if (!wanted.contains(comparableKey(keyOf(item), pathKeyComparison)))
            continue;
        item->setSelected(true);
        if (!first)
            first = item;
    }
    if (first) {
        // The first matching row in list order becomes current without changing the selection, and
        // is scrolled into view.
        setCurrentItem(first, 0, QItemSelectionModel::NoUpdate);
        scrollToItem(first);
    }
}

QByteArray BreakdownListWidget::currentKey() const
{
    return keyOf(currentItem());
}

void BreakdownListWidget::keyPressEvent(QKeyEvent *event)
{
    // The keypad modifier counts as plain, so keypad Enter activates a row too.
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
        emit rowActivated(currentKey());
    } else if (plain && event->key() == Qt::Key_Backspace) {
        emit backRequested();
    } else if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        if (QTreeWidgetItem *current = currentItem())
            emit rowMenuRequested(keyOf(current), viewport()->mapToGlobal(visualItemRect(current).bottomLeft()));
    } else {
        // Other keys keep the tree's own handling and its accept state, hence the early return.
        QTreeWidget::keyPressEvent(event);
        return;
    }
    // Keys handled above are accepted so they do not reach the parent widget.
    event->accept();
}

void BreakdownListWidget::contextMenuEvent(QContextMenuEvent *event)
{
    // A mouse menu acts on the row under the pointer and a keyboard menu on the current row; with
    // no row there is no menu.
    QTreeWidgetItem *row = event->reason() == QContextMenuEvent::Mouse ? itemAt(event->pos()) : currentItem();
    if (!row)
        return;
    // The row becomes current, so actions taken from the menu apply to it.
    setCurrentItem(row);
    const QPoint place = event->reason() == QContextMenuEvent::Mouse ? event->globalPos()
                                                                     : viewport()->mapToGlobal(visualItemRect(row).bottomLeft());
    emit rowMenuRequested(keyOf(row), place);
}
