#include "populater/node_populater.h"

#include "chart/pie_chart.h"
#include "platform/folder_path.h"
#include "platform/locale_formats.h"
#include "platform/number_text.h"
#include "platform/operation_error.h"
#include "populater/size_text.h"

#include <QHash>

void cNodePopulater::GraphNode(TreeNode &n, DrawingSurface *Canvas, qint32)
{
    cPieChart chart;
    chart.setCanvas(Canvas);
    chart.setListBox(m_chartLines);
    chart.setSizeText(FormatSize);
    DrawingSurface *canvas = chart.Canvas();
    if (!canvas)
        throw OperationError("グラフの描画先がありません。");
    canvas->setFontSize(9);
    canvas->setFontName(QStringLiteral("ＭＳ Ｐゴシック"));

    // While comparing, what each part grew by: the rows tell it, and the growth view
    // draws the parts that grew.
    const bool comparing = m_baseline != nullptr;
    const auto growth = std::make_shared<cSections>();
    const std::shared_ptr<cSections> sections = chart.Sections();
    QHash<QByteArray, double> changes;
    double sum = 0;
    for (TreeNode *child = n.child(); child; child = child->next()) {
        // A placeholder stands for children not yet listed: it is skipped altogether,
        // and a gone folder takes nothing now.
        if (child->text() == placeholderText || isGone(child->key()))
            continue;
        const double size = sizeOfTag(*child);
        sum += size;
        const QString name = displayText(GetFolderName(child->key()));
        if (size != 0)
            sections->Add(size, -1, name, child->key())->Note = MarkText(marksOf(child->key()));
        if (comparing) {
            const std::optional<SizeRecord> then = m_baseline->recordBefore(child->key());
            const double change = size - (then ? double(figureOf(*then, m_figure)) : 0);
            changes.insert(child->key(), change);
            if (change > 0)
                growth->Add(change, -1, name, child->key());
        }
    }
    // The folder's own files, as counted, not its total less its sub-folders: that
    // difference of rounded sums can be anything, even below 0. They leave out what the
    // folder's own listing left out.
    const double ownFiles = ownFilesSizeOf(n, sum);
    if (ownFiles != 0)
        sections->Add(ownFiles, -1, ownFilesText, n.key())->Note = MarkText(marksOf(n.key()));
    if (comparing) {
        if (const std::optional<double> then = ownFilesBefore(n)) {
            changes.insert(n.key(), ownFiles - *then);
            if (ownFiles > *then)
                growth->Add(ownFiles - *then, -1, ownFilesText, n.key());
        }
    }
    sections->Sort(1);
    growth->Sort(1);

    if (!m_breakdownList)
        throw OperationError("内訳の一覧がありません。");
    m_breakdownList->clearRows();
    m_breakdownList->setChangeColumnShown(comparing);
    const auto addRow = [&](const QByteArray &key, const QString &text, double size) {
        ListRow *row = m_breakdownList->addRow(key, text);
        if (!row)
            throw OperationError("内訳の行を追加できません: " + text.toStdString());
        row->setSubItem(1, FormatSize(size));
        row->setSortSize(size);
        // The share is of the selected node, looked up afresh for every row; in the
        // window's flow that is the clicked node.
        TreeNode *selected = requireTree().selectedItem();
        TreeNode *divisorNode = selected ? requireTree().node(selected->key()) : nullptr;
        if (!divisorNode)
            throw OperationError("選択されたフォルダがありません。");
        const double divisor = sizeOfTag(*divisorNode);
        if (divisor == 0)
            throw OperationError("選択されたフォルダの容量が 0 です。");
        row->setSubItem(2, formatPercent(size / divisor, 2));
        return row;
    };
    const int count = sections->Count();
    for (int i = 1; i <= count; ++i) {
        const std::shared_ptr<cSection> section = sections->Item(i);
        ListRow *row = addRow(section->Key, section->Note.isEmpty() ? section->Text : section->Text + QLatin1Char(' ') + section->Note,
                              section->Size);
        if (!comparing)
            continue;
        // A sub-folder's row tells what its node tells; the own files' row, their change.
        const double change = changes.value(section->Key);
        row->setSubItem(3, section->Key == n.key() ? signedSizeText(change) : changeText(section->Key, section->Size));
        row->setSortChange(change);
    }
    // A sub-folder that is empty now, or gone, has a row too, when that is a change.
    if (comparing) {
        for (TreeNode *child = n.child(); child; child = child->next()) {
            const SizeRecord *then = colGone.item(child->key());
            if (const auto change = changes.constFind(child->key()); change != changes.cend() && sizeOfTag(*child) == 0 && *change != 0) {
                ListRow *row = addRow(child->key(), displayText(GetFolderName(child->key())), 0);
                row->setSubItem(3, signedSizeText(*change));
                row->setSortChange(*change);
            }
            if (!then)
                continue;
            const double was = double(figureOf(*then, m_figure));
            ListRow *row = addRow(child->key(), displayText(GetFolderName(child->key())) + QLatin1Char(' ') + ChangeText::goneMark, 0);
            row->setSubItem(3, was == 0 ? ChangeText::goneMark : signedSizeText(-was));
            row->setSortChange(-was);
        }
    }
    if (comparing && m_chartView == ChartView::Growth)
        chart.setSections(growth);
    chart.Draw();
}

std::optional<double> cNodePopulater::ownFilesBefore(const TreeNode &node) const
{
    if (!m_baseline)
        return std::nullopt;
    // A new folder's files are all new.
    if (!m_baseline->recordBefore(node.key()))
        return 0.0;
    const std::optional<FileSizes> then = m_baseline->ownFilesBefore(node.key());
    return then ? std::optional<double>(double(figureOf(*then, m_figure))) : std::nullopt;
}

double cNodePopulater::sizeOfTag(const TreeNode &node) const
{
    const std::optional<double> size = numberFromText(node.tag());
    if (!size)
        throw OperationError("ノードの容量を読めません: " + node.text().toStdString());
    return *size;
}
