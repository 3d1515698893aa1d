/*
 * Shows a folder's Inventory as a sortable list of types next to a pie chart. The constructor
 * fills the rows once. Types whose share falls under the pie's fold threshold are merged into a
 * single "other" row. TypeRow sorts numeric columns by a hidden numeric value, not by formatted
 * text. The pie is rebuilt from the stored types each time the dialog is shown or resized, because
 * it is drawn to fit the chart's current size.
 */
#include "ui/type_list_dialog.h"

#include "chart/pie_chart.h"
#include "controls/widgets/chart_surface_widget.h"
#include "platform/display_text.h"
#include "platform/folder_path.h"
#include "platform/locale_formats.h"
#include "populater/size_text.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The order must match the header labels set in the constructor.
enum Column { typeColumn, sizeColumn, shareColumn, filesColumn };
// Rows keep raw numbers under this role, because sorting the formatted size text would compare
// characters, not amounts.
constexpr int sortRole = Qt::UserRole + 2;

class TypeRow final : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    // The type column compares the shown text. Every other column compares the double kept under
    // sortRole. A row not yet in a tree sorts by size.
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : sizeColumn;
        if (column == typeColumn)
            return text(typeColumn) < other.text(typeColumn);
        return data(column, sortRole).toDouble() < other.data(column, sortRole).toDouble();
    }
};

} // namespace

// Only the Extension kind reaches the end, where a dot is put in front of it: an extension "txt"
// becomes ".txt".
QString TypeListDialog::typeText(const FileType &type)
{
    switch (type.kind) {
    case FileType::Kind::NoExtension:
        return noExtensionText;
    case FileType::Kind::DotName:
        return dotNameText;
    case FileType::Kind::Extension:
        break;
    }
    return QLatin1Char('.') + displayText(type.extension);
}

TypeListDialog::TypeListDialog(QWidget *parent, const QByteArray &folderPath, const Inventory &inventory)
    : QDialog(parent)
    , summary(new QLabel(this))
    , list(new QTreeWidget(this))
    , chart(new ChartSurfaceWidget(this))
    , m_types(inventory.types)
    , m_total(inventory.total)
{
    const QString folder = displayText(withoutClosingSeparator(folderPath));
    setWindowTitle(title + QStringLiteral(" - ") + folder);
    const QString told = QStringLiteral("「%1」の下の %2 個のファイル（合計 %3）を %4 種類に分けたもの")
                             .arg(folder)
                             .arg(inventory.files)
                             .arg(FormatSize(double(inventory.total)))
                             .arg(inventory.types.size());
    summary->setText(told);
    summary->setWordWrap(true);
    summary->setAccessibleName(QStringLiteral("内訳の説明"));

    list->setColumnCount(4);
    list->setHeaderLabels({QStringLiteral("種類"), QStringLiteral("容量"), QStringLiteral("割合"), QStringLiteral("ファイル数")});
    list->setRootIsDecorated(false);
    list->setAccessibleName(title);
    list->setAccessibleDescription(told);
    // With a total of zero, every share shows a dash and nothing is folded, so each type keeps a
    // row of its own.
    const double total = double(inventory.total);
    const auto addRow = [&](const QString &name, double size, qint64 files) {
        auto *row = new TypeRow(list);
        row->setText(typeColumn, name);
        row->setText(sizeColumn, FormatSize(size));
        row->setText(shareColumn, total > 0 ? formatPercent(size / total, 2) : QStringLiteral("―"));
        row->setText(filesColumn, QString::number(files));
        for (const int column : {sizeColumn, shareColumn, filesColumn})
            row->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        row->setData(sizeColumn, sortRole, size);
        // The share column sorts by size, since every share is size divided by the same total and
        // so falls in the same order.
        row->setData(shareColumn, sortRole, size);
        row->setData(filesColumn, sortRole, double(files));
    };
    // The types the pie folds are folded here too, into one row that says how many.
    double foldedSize = 0;
    qint64 foldedFiles = 0;
    int foldedTypes = 0;
    for (const FileType &type : inventory.types) {
        const double size = double(type.size);
        // A type is folded when its size over the total is below the pie's own threshold, so the
        // list and the pie merge the same types.
        if (total > 0 && size / total < cPieChart::foldThreshold) {
            foldedSize += size;
            foldedFiles += type.files;
            ++foldedTypes;
            continue;
        }
        addRow(typeText(type), size, type.files);
    }
    if (foldedTypes > 0)
        addRow(cPieChart::otherText + QStringLiteral("（%1 種類）").arg(foldedTypes), foldedSize, foldedFiles);
    // Sets the order a first click on each header gives: names A to Z, numbers largest first.
    for (const auto &[column, order] : {std::pair{typeColumn, Qt::AscendingOrder}, {sizeColumn, Qt::DescendingOrder},
                                        {shareColumn, Qt::DescendingOrder}, {filesColumn, Qt::DescendingOrder}})
        list->headerItem()->setData(column, Qt::InitialSortOrderRole, int(order));
    list->setSortingEnabled(true);
    list->sortByColumn(sizeColumn, Qt::DescendingOrder);
    for (const auto &[column, width] : {std::pair{typeColumn, 170}, {sizeColumn, 90}, {shareColumn, 70}, {filesColumn, 80}})
        list->setColumnWidth(column, width);
    // After the sort, the first row is the largest type.
    if (list->topLevelItemCount() > 0)
        list->setCurrentItem(list->topLevelItem(0));

    chart->setAccessibleName(QStringLiteral("種類別の円グラフ"));
    chart->setMinimumSize(380, 340);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *body = new QHBoxLayout;
    body->addWidget(list, 1);
    body->addWidget(chart, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addLayout(body, 1);
    layout->addWidget(buttons);
    resize(880, 480);
}

// A new cPieChart is built on every call, drawing onto the chart widget at its present size. Types
// of size zero get no section.
void TypeListDialog::drawChart()
{
    cPieChart pie;
    pie.setCanvas(chart);
    pie.setSizeText(FormatSize);
    chart->setFontSize(9);
    const std::shared_ptr<cSections> sections = pie.Sections();
    // Sections are kept by key: each type gets one of its own, its place in the list.
    for (size_t i = 0; i < m_types.size(); ++i) {
        if (m_types[i].size != 0)
            sections->Add(double(m_types[i].size), -1, typeText(m_types[i]), QByteArray::number(qulonglong(i + 1)));
    }
    sections->Sort(1);
    pie.Draw();
}

void TypeListDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    drawChart();
}

void TypeListDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    drawChart();
}
