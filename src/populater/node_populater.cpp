#include "populater/node_populater.h"

#include "platform/folder_path.h"
#include "platform/number_text.h"
#include "platform/operation_error.h"
#include "scan/folder_size_scan.h"
#include "populater/size_text.h"
#include "populater/sub_folders.h"

#include <algorithm>
#include <vector>

cNodePopulater::cNodePopulater(FolderEnumerator &fileSystem)
    : m_fileSystem(fileSystem)
{
}

void cNodePopulater::ExpandNode(TreeNode &node)
{
    if (node.children() == 0)
        return;
    if (node.child()->text() == placeholderText && !requireTree().removeNode(node.child()->index()))
        throw OperationError("プレースホルダーを削除できません: " + displayText(node.key()).toStdString());
    PopulateNode(node.key());
}

void cNodePopulater::PopulateNode(const QByteArray &sStartFolder)
{
    // Only folders with a node of this object are filled in, and each only once.
    const bool *populated = colPopulated.item(sStartFolder);
    if (!populated || *populated || !m_walk)
        return;

    std::vector<QByteArray> names;
    const int count = GetSubFolders(*m_walk, sStartFolder, names);
    for (int i = 0; i < count; ++i) {
        const QByteArray &name = names[size_t(i)];
        const QByteArray childPath = subFolderPath(sStartFolder, name);
        // A sub-folder made after the scan has no record: it shows 0 bytes, and its own
        // listing tells whether it can be opened.
        const std::optional<SizeRecord> record = cachedRecord(childPath);
        const double size = record ? double(figureOf(*record, m_figure)) : 0;
        TreeNode *child = m_oTreeView ? m_oTreeView->addNode(&sStartFolder, &childPath, nodeText(childPath, name, size)) : nullptr;
        // A child that cannot be added (no tree, key in use) is skipped whole, so none of
        // its steps land on another node.
        if (!child)
            continue;
        child->setTag(numberText(size));
        colPopulated.add(childPath, false); // a path already there is skipped
        const bool hasSubFolders = record ? record->hasSubFolders : HoldsSubFolders(*m_walk, childPath);
        // A folder that held sub-folders once opens to show where they went.
        if (hasSubFolders || hadGoneSubFolders(childPath))
            m_oTreeView->addNode(&childPath, nullptr, placeholderText);
    }
    *colPopulated.item(sStartFolder) = true;
    addGoneNodes(sStartFolder);
}

void cNodePopulater::addGoneNodes(const QByteArray &folderPath)
{
    if (!m_baseline || !m_oTreeView)
        return;
    for (const auto &[name, record] : m_baseline->goneBelow(folderPath)) {
        const QByteArray childPath = subFolderPath(folderPath, name);
        // A folder made again since the scan has a node already: it is not gone.
        TreeNode *child = m_oTreeView->addNode(&folderPath, &childPath, QString());
        if (!child)
            continue;
        colGone.add(childPath, record);
        // Nothing below it is listed: it is never filled in.
        colPopulated.add(childPath, true);
        setNodeSize(*child, childPath, 0);
    }
}

void cNodePopulater::removeGoneNodes()
{
    for (int position = 1; position <= colGone.count(); ++position) {
        if (TreeNode *node = m_oTreeView ? m_oTreeView->node(colGone.keyAt(position)) : nullptr)
            m_oTreeView->removeNode(node->index());
    }
    colPopulated.removeIf([&](const QByteArray &key) { return isGone(key); });
    colGone.removeIf([](const QByteArray &) { return true; });
}

void cNodePopulater::setBaseline(const FolderBaseline *baseline)
{
    removeGoneNodes();
    m_baseline = baseline;
    if (!baseline)
        m_chartView = ChartView::Sizes;
    if (!m_oTreeView)
        return;
    // Every node made tells its change, and every folder filled in its gone sub-folders.
    std::vector<QByteArray> filled;
    for (int position = 1; position <= colPopulated.count(); ++position) {
        const QByteArray folderPath = colPopulated.keyAt(position);
        if (TreeNode *node = m_oTreeView->node(folderPath))
            setNodeSize(*node, folderPath, shownSizeOf(folderPath).value_or(sizeOfTag(*node)));
        if (*colPopulated.item(folderPath))
            filled.push_back(folderPath);
    }
    for (const QByteArray &folderPath : filled)
        addGoneNodes(folderPath);
    // A folder not filled in that holds no sub-folder now opens when some are gone.
    for (int position = 1; position <= colPopulated.count(); ++position) {
        const QByteArray folderPath = colPopulated.keyAt(position);
        TreeNode *node = m_oTreeView->node(folderPath);
        if (node && !*colPopulated.itemAt(position) && node->children() == 0 && hadGoneSubFolders(folderPath))
            m_oTreeView->addNode(&folderPath, nullptr, placeholderText);
    }
}

bool cNodePopulater::hadGoneSubFolders(const QByteArray &folderPath) const
{
    return m_baseline && !isGone(folderPath) && !m_baseline->goneBelow(folderPath).empty();
}

void cNodePopulater::SetRoot(const QByteArray &sRootFolder)
{
    TreeControl &tree = requireTree();
    tree.clearNodes();
    bool hasSubFolders = false;
    const double total = GetFolderSize(sRootFolder, hasSubFolders);
    addRootNode(tree, sRootFolder, shownSizeOf(sRootFolder).value_or(total));
}

void cNodePopulater::SetRootScanned(const QByteArray &sRootFolder, SizeCache &&records, double total)
{
    TreeControl &tree = requireTree();
    tree.clearNodes();
    colSizeCache = std::move(records);
    addRootNode(tree, sRootFolder, shownSizeOf(sRootFolder).value_or(total));
}

void cNodePopulater::RescanFolder(const QByteArray &folderPath, SizeCache &&records, double total)
{
    TreeControl &tree = requireTree();
    TreeNode *node = tree.node(folderPath);
    if (!node)
        return;
    // The change in each figure: a folder without records on either side changes by
    // what its node showed.
    const std::optional<SizeRecord> before = colSizeCache.record(folderPath);
    const std::optional<SizeRecord> after = records.record(folderPath);
    const auto bytesOf = [](double size) { return ByteCount(std::max(size, 0.0)); };
    const SizeRecord was = before.value_or(SizeRecord{false, bytesOf(sizeOfTag(*node)), bytesOf(sizeOfTag(*node))});
    const SizeRecord now = after.value_or(SizeRecord{false, bytesOf(total), bytesOf(total)});
    const double change = double(figureOf(now, m_figure)) - sizeOfTag(*node);

    colSizeCache.removeAtOrBelow(folderPath);
    colSizeCache.addAll(records);
    for (QByteArray ancestor = parentFolderPath(folderPath); isAtOrBelow(ancestor, m_rootFolder) && !ancestor.isEmpty();
         ancestor = parentFolderPath(ancestor)) {
        if (std::optional<SizeRecord> updated = colSizeCache.record(ancestor)) {
            // Exact, in this order: what the folder was is part of what lies above it.
            updated->size = updated->size - was.size + now.size;
            updated->diskSize = updated->diskSize - was.diskSize + now.diskSize;
            colSizeCache.update(ancestor, *updated);
        }
        if (TreeNode *above = tree.node(ancestor))
            setNodeSize(*above, ancestor, sizeOfTag(*above) + change);
    }

    // The folder's own node: its size, and its children made anew from the new records.
    setNodeSize(*node, folderPath, double(figureOf(now, m_figure)));
    const bool *populated = colPopulated.item(folderPath);
    const bool wasPopulated = populated && *populated;
    while (TreeNode *child = node->child()) {
        if (!tree.removeNode(child->index()))
            throw OperationError("ノードを削除できません: " + displayText(child->key()).toStdString());
    }
    colPopulated.removeIf([&](const QByteArray &key) { return isAtOrBelow(key, folderPath) && key != folderPath; });
    colGone.removeIf([&](const QByteArray &key) { return isAtOrBelow(key, folderPath); });
    if (bool *mark = colPopulated.item(folderPath))
        *mark = false;
    if (wasPopulated) {
        PopulateNode(folderPath);
    } else if (const std::optional<SizeRecord> record = cachedRecord(folderPath); record && record->hasSubFolders) {
        tree.addNode(&folderPath, nullptr, placeholderText);
    }
}

void cNodePopulater::setFigure(Figure figure)
{
    if (figure == m_figure)
        return;
    m_figure = figure;
    if (!m_oTreeView)
        return;
    // Every node made is a folder this object keeps; a folder made after the scan has
    // no record and shows 0 bytes in either figure.
    for (int position = 1; position <= colPopulated.count(); ++position) {
        const QByteArray folderPath = colPopulated.keyAt(position);
        if (TreeNode *node = m_oTreeView->node(folderPath))
            setNodeSize(*node, folderPath, shownSizeOf(folderPath).value_or(0));
    }
}

std::optional<double> cNodePopulater::shownSizeOf(const QByteArray &folderPath) const
{
    const std::optional<SizeRecord> record = cachedRecord(folderPath);
    return record ? std::optional<double>(double(figureOf(*record, m_figure))) : std::nullopt;
}

void cNodePopulater::setNodeSize(TreeNode &node, const QByteArray &folderPath, double size) const
{
    // A gone folder takes nothing now; it shows what it took then.
    if (const SizeRecord *then = colGone.item(folderPath)) {
        node.setText(displayText(GetFolderName(folderPath)) + QStringLiteral(" 【") + FormatSize(double(figureOf(*then, m_figure)))
                     + QStringLiteral("】 ") + ChangeText::goneMark);
        node.setTag(numberText(0));
        return;
    }
    node.setText(nodeText(folderPath, GetFolderName(folderPath), size));
    node.setTag(numberText(size));
}

QString cNodePopulater::nodeText(const QByteArray &folderPath, const QByteArray &name, double size) const
{
    QString text = displayText(name) + QStringLiteral(" 【") + FormatSize(size) + QStringLiteral("】");
    if (const QString change = changeText(folderPath, size); !change.isEmpty())
        text += QLatin1Char(' ') + change;
    if (const quint8 marks = marksOf(folderPath))
        text += QLatin1Char(' ') + MarkText(marks);
    return text;
}

QString cNodePopulater::changeText(const QByteArray &folderPath, double size) const
{
    if (!m_baseline)
        return {};
    const std::optional<SizeRecord> then = m_baseline->recordBefore(folderPath);
    if (!then)
        return ChangeText::newMark;
    return signedSizeText(size - double(figureOf(*then, m_figure)));
}

quint8 cNodePopulater::marksOf(const QByteArray &folderPath) const
{
    return colSizeCache.marks(folderPath);
}

bool cNodePopulater::isListable(const QByteArray &folderPath)
{
    return m_walk && m_walk->reachable(folderPath);
}

void cNodePopulater::addRootNode(TreeControl &tree, const QByteArray &sRootFolder, double total)
{
    m_rootFolder = sRootFolder;
    TreeNode *root = tree.addNode(nullptr, &sRootFolder, nodeText(sRootFolder, GetFolderName(sRootFolder), total));
    if (!root)
        throw OperationError("ルートノードを追加できません: " + displayText(sRootFolder).toStdString());
    root->setTag(numberText(total));
    colPopulated.add(sRootFolder, false);
    m_walk = m_fileSystem.startWalk(sRootFolder);
}

double cNodePopulater::GetFolderSize(const QByteArray &folderPath, bool &hasSubFolders)
{
    FolderSizeScan scan(m_fileSystem, colSizeCache);
    return scan.GetFolderSize(folderPath, hasSubFolders);
}

std::optional<SizeRecord> cNodePopulater::cachedRecord(const QByteArray &folderPath) const
{
    return colSizeCache.record(folderPath);
}

double cNodePopulater::ownFilesSizeOf(const TreeNode &node, double subFoldersSize) const
{
    if (const std::optional<FileSizes> counted = colSizeCache.ownFilesSize(node.key()))
        return double(figureOf(*counted, m_figure));
    // A folder no scan counted (a tree filled by hand has only its nodes' sizes): what
    // its sub-folders leave of its size, and never less than nothing.
    return std::max(sizeOfTag(node) - subFoldersSize, 0.0);
}

TreeControl &cNodePopulater::requireTree() const
{
    if (!m_oTreeView)
        throw OperationError("フォルダツリーが設定されていません。");
    return *m_oTreeView;
}
