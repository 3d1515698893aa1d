#include "ui/main_window.h"

#include "command_line/command_line.h"
#include "controls/widgets/breakdown_list_widget.h"
#include "controls/widgets/chart_lines_widget.h"
#include "controls/widgets/chart_surface_widget.h"
#include "controls/widgets/folder_tree_widget.h"
#include "platform/folder_opener.h"
#include "platform/folder_path.h"
#include "platform/operation_error.h"
#include "platform/program_identity.h"
#include "platform/shell_quoting.h"
#include "scan/folder_scan_job.h"
#include "ui/app_icon.h"
#include "ui/background_pictures.h"
#include "ui/file_list_dialog.h"
#include "ui/rules_text.h"
#include "ui/type_list_dialog.h"
#include "inventory/inventory_job.h"
#include "ui/elided_text.h"
#include "ui/file_import_job.h"
#include "ui/folder_picker.h"
#include "ui/fonts.h"
#include "ui/import_source.h"
#include "ui/scan_progress_dialog.h"

#include <QAccessibleWidget>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QShortcut>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

QFont uiFont(double points)
{
    QFont font(uiFontFamily);
    font.setPointSizeF(points);
    font.setWeight(QFont::Normal);
    return font;
}

template <typename Control>
Control *place(Control *control, int left, int top, int width, int height, double fontPoints)
{
    control->setGeometry(left, top, width, height);
    control->setFont(uiFont(fontPoints));
    return control;
}

// A plain widget reads as a filler to assistive technology; the program's window is a
// frame, named by its title.
QAccessibleInterface *accessibleWindow(const QString &className, QObject *object)
{
    if (className == QLatin1String("fMain") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

void describe(QWidget *control, const QString &name, const QString &description)
{
    control->setAccessibleName(name);
    control->setAccessibleDescription(description);
}

// The system's reason in the window's language, for the reasons a typed path meets.
QString systemErrorText(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("見つかりません");
    case EACCES:
    case EPERM:
        return QStringLiteral("アクセスできません");
    case ENOTDIR:
        return QStringLiteral("途中にフォルダでないものがあります");
    case ELOOP:
        return QStringLiteral("シンボリックリンクが多すぎます");
    case ENAMETOOLONG:
        return QStringLiteral("パスが長すぎます");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

} // namespace

fMain::fMain(FolderEnumerator &fileSystem, QWidget *parent)
    : QWidget(parent)
    , txtRootFolder(place(new QLineEdit(this), 9, 10, 241, 17, 9.75))
    , cmdBrowse(place(new QPushButton(QStringLiteral("SELECT"), this), 260, 8, 66, 21, 9))
    , trvFolders(place(new FolderTreeWidget(this), 9, 40, 315, 259, 9))
    , picGraph(place(new ChartSurfaceWidget(this), 329, 42, 443, 414, 12))
    , List2(place(new ChartLinesWidget(this), 396, 12, 42, 14, 9))
    , lvwFolders(place(new BreakdownListWidget(this), 8, 308, 315, 148, 9))
    , lblGraphed(place(new QLabel(this), 333, 12, 383, 20, 9))
    , cmdUp(place(new QToolButton(this), 722, 10, 50, 24, 9))
    , m_fileSystem(fileSystem)
    , m_background(windowBackground(devicePixelRatioF()))
    , m_figure(fileSystem.rules().diskUsage ? Figure::DiskUsage : Figure::Length)
{
    static const bool accessible = (QAccessible::installFactory(accessibleWindow), true);
    Q_UNUSED(accessible);
    setWindowTitle(caption);
    setWindowIcon(appIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // The controls stand where they always stood at this size; a larger window gives the
    // tree and the list more height and the chart more room.
    setMinimumSize(defaultSize);
    resize(defaultSize);
    setFont(uiFont(8.25));
    setAcceptDrops(true);

    picGraph->setBackground([](qreal ratio, QSize covering) { return chartBackground(ratio, covering); });
    // A click on a slice gives the chart the keys, so that Backspace goes up after it.
    picGraph->setFocusPolicy(Qt::StrongFocus);
    List2->hide();

    lvwFolders->setColumnCount(4);
    lvwFolders->setHeaderLabels({QStringLiteral("フォルダ名"), QStringLiteral("容量"), QStringLiteral("割合"), changeColumnTitle});
    for (const auto &[column, width] : {std::pair{0, 167}, std::pair{1, 67}, std::pair{2, 60}, std::pair{3, 72}})
        lvwFolders->setColumnWidth(column, width);
    // The change shows only while a tree is compared with an earlier one.
    lvwFolders->setColumnHidden(3, true);

    describe(txtRootFolder, rootFolderName, QStringLiteral("選択したフォルダのパス"));
    describe(cmdBrowse, browseName, QStringLiteral("調べるフォルダを選び、その下の容量を集計します"));
    describe(trvFolders, treeName, QStringLiteral("フォルダと容量。フォルダをクリックすると円グラフと内訳に表示します"));
    // The chart's description is its picture, summed up by the chart itself.
    picGraph->setAccessibleName(chartName);
    describe(List2, chartLinesName, QStringLiteral("円グラフの各部分と割合"));
    describe(lvwFolders, breakdownName, QStringLiteral("グラフに表示したフォルダの内訳: フォルダ名、容量、割合"));
    showTreeSource();

    m_redrawTimer.setSingleShot(true);
    m_redrawTimer.setInterval(40);
    connect(&m_redrawTimer, &QTimer::timeout, this, [this] { runHandler([this] { redrawGraph(); }); });

    // Empty and hidden until a folder is graphed, so the window starts as it always did.
    lblGraphed->hide();
    lblGraphed->setAccessibleName(graphedName);
    cmdUp->setText(upText);
    cmdUp->setToolTip(QStringLiteral("上のフォルダのグラフを表示します（Backspace）"));
    describe(cmdUp, QStringLiteral("上のフォルダへ"), QStringLiteral("グラフに表示したフォルダの一つ上のフォルダを表示します"));
    cmdUp->hide();
    connect(cmdUp, &QToolButton::clicked, this, [this] { runHandler([this] { goUp(); }); });

    setTabOrder(txtRootFolder, cmdBrowse);
    setTabOrder(cmdBrowse, trvFolders);
    setTabOrder(trvFolders, picGraph);
    setTabOrder(picGraph, List2);
    setTabOrder(List2, lvwFolders);

    connect(cmdBrowse, &QPushButton::clicked, this, [this] { runHandler([this] { cmdBrowse_Click(); }); });
    connect(txtRootFolder, &QLineEdit::returnPressed, this, [this] { runHandler([this] { txtRootFolder_Enter(); }); });
    connect(trvFolders, &FolderTreeWidget::nodeMenuRequested, this, [this](TreeNode *node, const QPoint &place) {
        const QByteArray folder = node->key();
        runHandler([&] { showFolderMenu(folder, place); });
    });
    connect(lvwFolders, &BreakdownListWidget::rowMenuRequested, this, [this](const QByteArray &key, const QPoint &place) {
        if (isSubFolderRow(key))
            runHandler([&] { showFolderMenu(key, place); });
    });
    connect(lvwFolders, &BreakdownListWidget::rowActivated, this, [this](const QByteArray &key) {
        if (isSubFolderRow(key))
            runHandler([&] { graphFolder(key); });
        else if (isOwnFilesRow(key))
            runHandler([&] { listFiles(key, true); });
    });
    connect(picGraph, &ChartSurfaceWidget::sliceActivated, this, [this](const QByteArray &key) {
        if (isSubFolderRow(key))
            runHandler([&] { graphFolder(key); });
        else if (isOwnFilesRow(key))
            runHandler([&] { listFiles(key, true); });
        else if (key.isEmpty())
            runHandler([this] { showFoldedRows(); });
    });
    connect(picGraph, &ChartSurfaceWidget::backRequested, this, [this] { runHandler([this] { goUp(); }); });
    connect(lvwFolders, &BreakdownListWidget::backRequested, this, [this] { runHandler([this] { goUp(); }); });
    connect(new QShortcut(largestFilesKey, this), &QShortcut::activated, this, [this] {
        if (const QByteArray folder = folderForCommand(); !folder.isEmpty())
            runHandler([&] { listFiles(folder, false); });
    });
    connect(new QShortcut(typesKey, this), &QShortcut::activated, this, [this] {
        if (const QByteArray folder = folderForCommand(); !folder.isEmpty())
            runHandler([&] { listTypes(folder); });
    });
    connect(new QShortcut(growthKey, this), &QShortcut::activated, this, [this] {
        if (m_comparison)
            runHandler([this] { showGrowth(populater().chartView() != cNodePopulater::ChartView::Growth); });
    });
    connect(new QShortcut(QKeySequence::Copy, this), &QShortcut::activated, this, [this] {
        if (const QByteArray folder = folderForCommand(); !folder.isEmpty())
            runHandler([&] { copyPath(folder); });
    });
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, [this] {
        if (const QByteArray folder = folderForCommand(); !folder.isEmpty())
            runHandler([&] { rescanFolder(folder); });
    });
    trvFolders->setExpandHandler([this](TreeNode &node) { runHandler([&] { trvFolders_Expand(node); }); });
    trvFolders->setNodeClickHandler([this](TreeNode &node) { runHandler([&] { trvFolders_NodeClick(node); }); });
}

fMain::~fMain() = default;

void fMain::openRoot(const QByteArray &folderPath)
{
    runHandler([&] { chooseRoot(folderPath); });
}

void fMain::chooseRoot(const QByteArray &folderPath)
{
    // The scan runs while the window keeps repainting; a stopped scan leaves the window
    // as it was before.
    const auto scan = std::make_shared<FolderScanJob>(m_fileSystem, folderPath);
    if (!ScanProgressDialog::run(this, scan))
        return;
    startTree(m_fileSystem, folderPath, scan->takeRecords(), scan->total());
    m_imported.reset();
    m_treeSource.clear();
    showTreeSource();
}

namespace {

const QString missingDiskUsageNote = QStringLiteral(
    "この書き出しファイルにはディスク使用量（dsize）が記録されていないため、ディスク使用量では表示できません。ファイルの長さで表示します。");

} // namespace

void fMain::openImport(const QString &fileName)
{
    runHandler([&] {
        if (std::optional<ImportedRoot> root = readExportFile(fileName))
            openImported(std::move(*root), importSourceName(fileName, true));
    });
}

std::optional<ImportedRoot> fMain::readExportFile(const QString &fileName)
{
    const auto job = std::make_shared<FileImportJob>(QFile::encodeName(fileName));
    if (!job->open()) {
        QMessageBox::warning(this, caption, QStringLiteral("ファイルを開けません: %1（%2）").arg(fileName, job->errorString()));
        return std::nullopt;
    }
    if (!ScanProgressDialog::run(this, job)) {
        // A file that is no export, or more than the memory holds, changes nothing;
        // the person is told why, and of which file.
        if (const QString message = job->import().message(importSourceName(fileName, false)); !message.isEmpty())
            QMessageBox::warning(this, caption, message);
        return std::nullopt;
    }
    return job->import().takeRoot();
}

void fMain::compareWith(ComparedTree &&baseline)
{
    runHandler([&] { startComparing(std::move(baseline)); });
}

void fMain::openBaseline(const QString &fileName)
{
    runHandler([&] { readBaseline(fileName); });
}

void fMain::openImported(ImportedRoot &&root, const QString &source)
{
    runHandler([&] {
        // The tree of the last import goes only once the new one stands.
        std::optional<ImportedRoot> last = std::exchange(m_imported, std::move(root));
        if (m_figure == Figure::DiskUsage && !m_imported->tree->diskUsageGiven()) {
            m_figure = Figure::Length;
            QMessageBox::information(this, caption, missingDiskUsageNote);
        }
        m_treeSource = source;
        startTree(*m_imported->enumerator, m_imported->rootPath(), std::move(m_imported->records), m_imported->total);
    });
}

void fMain::startTree(FolderEnumerator &source, const QByteArray &rootPath, SizeCache &&records, double total)
{
    txtRootFolder->setText(displayText(rootPath));
    // The populater of the last root goes now, with its size cache: nothing of it is
    // reused.
    m_oPopulater = std::make_unique<cNodePopulater>(source);
    // A comparison was of the last root.
    m_comparisonBaseline.reset();
    m_comparison.reset();
    m_oPopulater->setOTreeView(trvFolders);
    m_oPopulater->setBreakdownList(lvwFolders);
    m_oPopulater->setChartLines(List2);
    m_oPopulater->setFigure(m_figure);
    m_oPopulater->SetRootScanned(rootPath, std::move(records), total);
    m_oPopulater->PopulateNode(rootPath);
    // The chart and the list never go on showing a folder of the last root: they are
    // empty until a folder of the new one is clicked.
    clearGraph();
    showTreeSource();
}

void fMain::showTreeSource()
{
    // An export was counted by the rules the import applies, whatever this scan's are.
    static const ScanRules importRules;
    QString text = rulesText(m_imported ? importRules : m_fileSystem.rules(), m_figure);
    QString title = m_treeSource.isEmpty() ? caption : caption + QStringLiteral(" - ") + m_treeSource;
    if (m_comparison) {
        text += QLatin1Char('\n') + comparisonText();
        title += QStringLiteral(" ― ") + comparisonText();
    }
    setWindowTitle(title);
    for (QWidget *shows : std::initializer_list<QWidget *>{txtRootFolder, trvFolders}) {
        shows->setToolTip(text);
        shows->setAccessibleDescription(text);
    }
}

void fMain::showFigure(Figure figure)
{
    if (figure == m_figure)
        return;
    if (figure == Figure::DiskUsage && m_imported && !m_imported->tree->diskUsageGiven()) {
        QMessageBox::information(this, caption, missingDiskUsageNote);
        return;
    }
    if (figure == Figure::DiskUsage && m_comparison && !m_comparison->baseline().diskUsageGiven) {
        QMessageBox::information(this, caption, baselineWithoutDiskUsageNote);
        return;
    }
    m_figure = figure;
    showTreeSource();
    if (!m_oPopulater)
        return;
    m_oPopulater->setFigure(figure);
    if (!m_graphedFolder.isEmpty())
        graphFolder(m_graphedFolder);
}

void fMain::clearGraph()
{
    m_graphedFolder.clear();
    lvwFolders->clearRows();
    List2->clear();
    picGraph->cls();
    showGraphedFolder();
}

void fMain::showGraphedFolder()
{
    lblGraphed->setVisible(!m_graphedFolder.isEmpty());
    const bool below = !m_graphedFolder.isEmpty() && m_oPopulater && m_graphedFolder != m_oPopulater->rootFolder();
    cmdUp->setVisible(below);
    if (m_graphedFolder.isEmpty())
        return;
    // The path shortened in the middle, where it is least telling, when it is long; the
    // growth view says that it is one, after it.
    const QString path = displayText(withoutClosingSeparator(m_graphedFolder));
    const QString view = m_oPopulater && m_oPopulater->chartView() == cNodePopulater::ChartView::Growth ? growthViewText : QString();
    const int room = lblGraphed->width() - 8 - lblGraphed->fontMetrics().horizontalAdvance(view);
    lblGraphed->setText(elidedInMiddle(lblGraphed->fontMetrics(), path, room) + view);
    lblGraphed->setToolTip(path + view);
    lblGraphed->setAccessibleDescription(path + view);
}

void fMain::showFoldedRows()
{
    // The folded slice's folders are rows of the list already: they are picked out there.
    for (const PieSlice &slice : picGraph->figure().slices) {
        if (slice.key.isEmpty() && !slice.foldedKeys.empty()) {
            lvwFolders->selectRows(slice.foldedKeys);
            lvwFolders->setFocus(Qt::OtherFocusReason);
        }
    }
}

void fMain::goUp()
{
    if (!m_graphedFolder.isEmpty() && m_oPopulater && m_graphedFolder != m_oPopulater->rootFolder())
        graphFolder(parentFolderPath(m_graphedFolder));
}

void fMain::cmdBrowse_Click()
{
    // The picker opens where the person is: the root on show, or the home folder before
    // any (and for an export, whose root is no folder here).
    const QByteArray startFolder = m_oPopulater && !m_imported ? m_oPopulater->rootFolder() : QFile::encodeName(QDir::homePath());
    const QByteArray chosen = mBrowse::BrowseForFolder(this, pickerTitle, mBrowse::onlyFileSystemFolders, startFolder);
    // Cancelled, or nothing with a path: everything stays as it was.
    if (chosen.isEmpty())
        return;
    chooseRoot(chosen);
}

void fMain::txtRootFolder_Enter()
{
    // A path typed as people type them: "~" is the home folder.
    QString typed = txtRootFolder->text().trimmed();
    if (typed == QLatin1String("~") || typed.startsWith(QLatin1String("~/")))
        typed.replace(0, 1, QDir::homePath());
    const FolderArgument named = folderOfArgument(QFile::encodeName(typed));
    if (named.folder) {
        chooseRoot(*named.folder);
        return;
    }
    // Told as the command line tells it, in the window's language; nothing changes.
    QString message;
    if (named.path.isEmpty())
        message = QStringLiteral("このコンピューターのフォルダではありません: ") + typed;
    else if (named.systemError)
        message = QStringLiteral("フォルダではありません: %1（%2）").arg(displayText(named.path), systemErrorText(named.systemError));
    else
        message = QStringLiteral("フォルダではありません: ") + displayText(named.path);
    QMessageBox::warning(this, caption, message);
}

void fMain::trvFolders_Expand(TreeNode &node)
{
    populater().ExpandNode(node);
}

void fMain::trvFolders_NodeClick(TreeNode &node)
{
    // A folder gone, or made unreadable, since the scan has no true breakdown to show.
    // An imported tree does not change.
    const QByteArray folder = node.key();
    // A folder gone since the baseline has nothing to graph now; its node tells its size then.
    if (populater().isGone(folder)) {
        clearGraph();
        return;
    }
    if (!m_imported && !(populater().marksOf(folder) & unreadableMark) && !populater().isListable(folder)) {
        clearGraph();
        offerRescanOfLostFolder(folder);
        return;
    }
    // The children go into the tree before the node is graphed; the node stays open
    // or closed as it was.
    trvFolders_Expand(node);
    populater().GraphNode(node, picGraph, 0);
    m_graphedFolder = node.key();
    m_graphedSize = picGraph->size();
    showGraphedFolder();
}

void fMain::offerRescanOfLostFolder(const QByteArray &folderPath)
{
    QMessageBox box(QMessageBox::Warning, caption,
                    QStringLiteral("このフォルダは集計の後に削除されたか、読み取れなくなっています: ") + displayText(folderPath), QMessageBox::NoButton, this);
    const QAbstractButton *rescan = box.addButton(rescanText, QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Close);
    box.exec();
    if (box.clickedButton() != rescan)
        return;
    // What still stands above the folder is counted again, and the tree shows what is
    // there now.
    QByteArray standing = parentFolderPath(folderPath);
    while (isAtOrBelow(standing, populater().rootFolder()) && standing != populater().rootFolder() && !populater().isListable(standing))
        standing = parentFolderPath(standing);
    if (!isAtOrBelow(standing, populater().rootFolder()))
        standing = populater().rootFolder();
    rescanFolder(standing);
    // The root itself may be gone: then there is nothing to graph.
    if (populater().isListable(standing))
        graphFolder(standing);
}

void fMain::showFolderMenu(const QByteArray &folderPath, const QPoint &globalPosition)
{
    QMenu menu(this);
    menu.setToolTipsVisible(true);
    QAction *open = menu.addAction(openFolderText);
    menu.addAction(copyPathText);
    const QAction *copy = menu.actions().constLast();
    menu.addSeparator();
    QAction *largest = menu.addAction(largestFilesText);
    largest->setShortcut(largestFilesKey);
    QAction *types = menu.addAction(typesText);
    types->setShortcut(typesKey);
    menu.addSeparator();
    QAction *rescan = menu.addAction(rescanText);
    menu.addSeparator();
    QAction *diskUsage = menu.addAction(diskUsageText);
    diskUsage->setCheckable(true);
    diskUsage->setChecked(m_figure == Figure::DiskUsage);
    diskUsage->setToolTip(QStringLiteral("容量をファイルの長さではなく、ディスク上で使っている大きさ（du と同じ）で表示します"));
    QAction *growth = nullptr;
    if (m_comparison) {
        growth = menu.addAction(growthText);
        growth->setShortcut(growthKey);
        growth->setCheckable(true);
        growth->setChecked(populater().chartView() == cNodePopulater::ChartView::Growth);
        growth->setToolTip(QStringLiteral("円グラフに、前回から増えた分がどのフォルダで増えたかを表示します"));
    }
    // Keeping and comparing whole trees: from the root's menu.
    QAction *save = nullptr;
    QAction *compare = nullptr;
    QAction *stopCompare = nullptr;
    if (m_oPopulater && folderPath == m_oPopulater->rootFolder()) {
        menu.addSeparator();
        save = menu.addAction(exportText);
        save->setToolTip(QStringLiteral("このツリーを ncdu 形式の書き出しファイルに保存します。あとで「前回と比較…」で比べられます"));
        if (m_imported) {
            save->setEnabled(false);
            save->setToolTip(QStringLiteral("書き出しファイルから読み込んだツリーです。そのファイルがすでに書き出しです。"));
        }
        compare = menu.addAction(compareText);
        compare->setToolTip(QStringLiteral("以前の書き出しファイルを選び、そこからどのフォルダがどれだけ増減したかを表示します"));
        if (m_comparison)
            stopCompare = menu.addAction(stopComparingText);
    }
    // An export's paths name folders of the machine it was made on, if any: they are
    // never opened or scanned here.
    if (m_imported) {
        for (QAction *local : {open, rescan}) {
            local->setEnabled(false);
            local->setToolTip(importedTreeNote);
        }
    }
    // A folder gone since the baseline is no folder now: only its path can be taken.
    if (m_oPopulater && m_oPopulater->isGone(folderPath)) {
        for (QAction *local : {open, largest, types, rescan}) {
            local->setEnabled(false);
            local->setToolTip(QStringLiteral("前回の後になくなったフォルダです。"));
        }
    }
    const QAction *chosen = menu.exec(globalPosition);
    if (chosen == open)
        openFolder(folderPath);
    else if (chosen == copy)
        copyPath(folderPath);
    else if (chosen == rescan)
        rescanFolder(folderPath);
    else if (chosen == largest)
        listFiles(folderPath, false);
    else if (chosen == types)
        listTypes(folderPath);
    else if (chosen == diskUsage)
        showFigure(diskUsage->isChecked() ? Figure::DiskUsage : Figure::Length);
    else if (chosen && chosen == growth)
        showGrowth(growth->isChecked());
    else if (chosen && chosen == save)
        saveExport();
    else if (chosen && chosen == compare)
        chooseBaseline();
    else if (chosen && chosen == stopCompare)
        stopComparing();
}

QUrl fMain::folderUrl(const QByteArray &folderPath)
{
    return QUrl::fromEncoded("file://" + withoutClosingSeparator(folderPath).toPercentEncoding("/"), QUrl::StrictMode);
}

void fMain::openFolder(const QByteArray &folderPath)
{
    if (m_imported)
        return;
    // The desktop's associations decide what opens it, but never this program, which
    // opens folders too; when nothing else can, the person is told so and the program
    // goes on.
    const FolderOpening opening = openInFileManager(folderUrl(folderPath), {QStringLiteral(ZK_APP_ID ".desktop")});
    if (opening.opened())
        return;
    if (opening.failure.isEmpty())
        QMessageBox::information(this, caption, QStringLiteral("フォルダを開くプログラムが見つかりません: ") + displayText(folderPath));
    else
        QMessageBox::warning(this, caption, QStringLiteral("フォルダを開くプログラムを起動できません: %1（%2）").arg(displayText(folderPath), opening.failure));
}

void fMain::copyPath(const QByteArray &folderPath)
{
    const QByteArray path = withoutClosingSeparator(folderPath);
    const QUrl url = folderUrl(folderPath);
    const QString text = QString::fromUtf8(path);
    // A path that is not valid UTF-8 would be mangled as text: its URL keeps every byte.
    // One with characters shown as escapes would, pasted into a shell, hide them or act
    // on them: it goes quoted, as a shell reads back that one path.
    QString copied = QString::fromLatin1(url.toEncoded());
    if (text.toUtf8() == path)
        copied = holdsEscapedCharacters(text) ? shellQuoted(path) : text;
    auto *data = new QMimeData;
    data->setText(copied);
    data->setUrls({url});
    QGuiApplication::clipboard()->setMimeData(data);
}

void fMain::rescanFolder(const QByteArray &folderPath)
{
    if (m_imported) {
        QMessageBox::information(this, caption, importedTreeNote);
        return;
    }
    cNodePopulater &tree = populater();
    const auto scan = std::make_shared<FolderScanJob>(m_fileSystem, folderPath);
    if (!ScanProgressDialog::run(this, scan))
        return;
    tree.RescanFolder(folderPath, scan->takeRecords(), scan->total());
    refreshComparison();
    // The graph on show is drawn again where the change reached it: the rescanned folder
    // or one below it (then, if it is gone, the rescanned folder), or one above it.
    if (m_graphedFolder.isEmpty())
        return;
    if (isAtOrBelow(m_graphedFolder, folderPath))
        graphFolder(trvFolders->node(m_graphedFolder) ? m_graphedFolder : folderPath);
    else if (isAtOrBelow(folderPath, m_graphedFolder))
        graphFolder(m_graphedFolder);
}

std::optional<Inventory> fMain::inventoryOf(const QByteArray &folderPath, const InventoryRequest &request)
{
    std::shared_ptr<InventoryJob> job;
    if (m_imported) {
        // Standard input was read once, into the tree, which keeps no files.
        if (m_imported->sourceFile == "-") {
            QMessageBox::information(this, caption, standardInputNote);
            return std::nullopt;
        }
        job = std::make_shared<InventoryJob>(m_imported->sourceFile, folderPath, request);
    } else {
        job = std::make_shared<InventoryJob>(m_fileSystem, folderPath, request, FolderScanJob::defaultThreads());
    }
    if (ScanProgressDialog::run(this, job))
        return std::move(job->outcome().inventory);
    if (job->outcome().stopped)
        return std::nullopt;
    // The window stays as it was; the person is told why there is no list.
    const QString source = m_imported ? importSourceName(QFile::decodeName(m_imported->sourceFile), false) : QString();
    if (job->error())
        QMessageBox::warning(this, caption, job->error()->message(source));
    else if (!job->fileError().isEmpty())
        QMessageBox::warning(this, caption, QStringLiteral("%1を開けません（%2）").arg(source, job->fileError()));
    else
        QMessageBox::warning(this, caption, QStringLiteral("フォルダを読み取れません: %1").arg(displayText(folderPath)));
    return std::nullopt;
}

void fMain::listFiles(const QByteArray &folderPath, bool directFilesOnly)
{
    InventoryRequest request;
    request.figure = m_figure;
    request.directFilesOnly = directFilesOnly;
    const std::optional<Inventory> inventory = inventoryOf(folderPath, request);
    if (!inventory)
        return;
    FileListDialog::Commands commands;
    if (!m_imported)
        commands.openFolder = [this](const QByteArray &folder) { runHandler([&] { openFolder(folder); }); };
    commands.copyPath = [this](const QByteArray &path) { runHandler([&] { copyPath(path); }); };
    FileListDialog dialog(this, folderPath, *inventory, directFilesOnly, commands);
    dialog.exec();
}

void fMain::listTypes(const QByteArray &folderPath)
{
    InventoryRequest request;
    request.figure = m_figure;
    request.largest = 0;
    const std::optional<Inventory> inventory = inventoryOf(folderPath, request);
    if (!inventory)
        return;
    TypeListDialog dialog(this, folderPath, *inventory);
    dialog.exec();
}

void fMain::graphFolder(const QByteArray &folderPath)
{
    TreeNode *node = trvFolders->node(folderPath);
    if (!node)
        return;
    QTreeWidgetItem *item = FolderTreeWidget::itemOf(node);
    for (QTreeWidgetItem *above = item->parent(); above; above = above->parent())
        trvFolders->expandItem(above);
    trvFolders->scrollToItem(item);
    trvFolders->clickNode(*node);
}

QByteArray fMain::folderForCommand() const
{
    if (lvwFolders->hasFocus() && isSubFolderRow(lvwFolders->currentKey()))
        return lvwFolders->currentKey();
    const TreeNode *selected = trvFolders->selectedItem();
    return selected ? selected->key() : QByteArray();
}

bool fMain::isOwnFilesRow(const QByteArray &key) const
{
    return !key.isEmpty() && key == m_graphedFolder;
}

bool fMain::isSubFolderRow(const QByteArray &key) const
{
    // The row of the files lying directly in the graphed folder has that folder's key.
    return !key.isEmpty() && key != m_graphedFolder && trvFolders->node(key) && !(m_oPopulater && m_oPopulater->isGone(key));
}

cNodePopulater &fMain::populater() const
{
    if (!m_oPopulater)
        throw OperationError("フォルダが選択されていません。");
    return *m_oPopulater;
}

template <typename Handler>
void fMain::runHandler(Handler &&handler)
{
    try {
        handler();
    } catch (const std::exception &error) {
        QMessageBox::critical(this, caption, QString::fromUtf8(error.what()));
        QCoreApplication::exit(1);
    } catch (...) {
        QMessageBox::critical(this, caption, QStringLiteral("予期しないエラーが発生しました。"));
        QCoreApplication::exit(1);
    }
}

bool fMain::event(QEvent *event)
{
    // On a screen of another pixel density the background is made anew at its ratio.
    if (event->type() == QEvent::ScreenChangeInternal) {
        m_background = windowBackground(devicePixelRatioF(), size());
        update();
    }
    return QWidget::event(event);
}

void fMain::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int wider = width() - defaultSize.width();
    const int taller = height() - defaultSize.height();
    // The tree and the list share the extra height; the chart takes the extra width and
    // height.
    const int treeShare = taller / 2;
    trvFolders->setGeometry(9, 40, 315, 259 + treeShare);
    lvwFolders->setGeometry(8, 308 + treeShare, 315, 148 + taller - treeShare);
    picGraph->setGeometry(329, 42, 443 + wider, 414 + taller);
    lblGraphed->setGeometry(333, 12, 383 + wider, 20);
    cmdUp->setGeometry(722 + wider, 10, 50, 24);
    showGraphedFolder();
    if (!QRectF(QPointF(), m_background.deviceIndependentSize()).contains(QRectF(rect())))
        m_background = windowBackground(devicePixelRatioF(), size());
    // The graph on show is drawn again at the chart's new size, once the resizing rests.
    if (!m_graphedFolder.isEmpty())
        m_redrawTimer.start();
}

void fMain::redrawGraph()
{
    TreeNode *node = trvFolders->node(m_graphedFolder);
    if (!node || trvFolders->selectedItem() != node || m_graphedSize == picGraph->size())
        return;
    populater().GraphNode(*node, picGraph, 0);
    m_graphedSize = picGraph->size();
}

void fMain::paintEvent(QPaintEvent *)
{
    QPainter(this).drawImage(0, 0, m_background);
}

namespace {

// The one local path a drag carries; empty when it carries none or several.
QByteArray droppedPath(const QMimeData *data)
{
    const QList<QUrl> urls = data->urls();
    return urls.size() == 1 ? localPathOf(urls.first()) : QByteArray();
}

} // namespace

void fMain::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedPath(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void fMain::dropEvent(QDropEvent *event)
{
    QByteArray path = droppedPath(event->mimeData());
    struct stat status;
    if (path.isEmpty() || ::stat(path.constData(), &status) != 0)
        return;
    event->acceptProposedAction();
    // A dropped file is taken for an export: with a tree on show, it may be the earlier
    // tree to compare that one with.
    if (!S_ISDIR(status.st_mode)) {
        if (m_oPopulater)
            runHandler([&] { askWhatToDoWithDropped(QFile::decodeName(path)); });
        else
            openImport(QFile::decodeName(path));
        return;
    }
    // A dropped folder is chosen as "SELECT" would choose it.
    if (!path.endsWith(folderSeparator))
        path += folderSeparator;
    runHandler([&] { chooseRoot(path); });
}

void fMain::closeEvent(QCloseEvent *event)
{
    // Closing the window during a scan ends the scan and the program, whatever a listing
    // is doing: the wait for the scan returns at once.
    if (ScanProgressDialog::cancelRunning())
        QCoreApplication::quit();
    m_oPopulater.reset();
    event->accept();
}
