// What the window does with whole trees: keeps one as an export, and compares the tree
// on show with an earlier one.

#include "ui/main_window.h"

#include "controls/widgets/chart_surface_widget.h"
#include "controls/widgets/folder_tree_widget.h"

#include "compare/compared_tree.h"
#include "exchange/export_job.h"
#include "platform/display_text.h"
#include "platform/folder_path.h"
#include "scan/folder_scan_job.h"
#include "ui/comparison_baseline.h"
#include "ui/file_picker.h"
#include "ui/import_source.h"
#include "ui/scan_progress_dialog.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>

// Returns without taking the baseline when no tree is on show. The populater's baseline pointer is
// cleared before the ComparisonBaseline it points to is freed, and that object is dropped before
// the FolderComparison it was built from is replaced, so nothing is left referring to freed memory
// while the new pair is made.
void fMain::startComparing(ComparedTree &&baseline)
{
    if (!m_oPopulater)
        return;
    // A baseline that does not tell disk usage would show every file as grown.
    if (m_figure == Figure::DiskUsage && !baseline.diskUsageGiven) {
        QMessageBox::information(this, caption, baselineWithoutDiskUsageNote);
        // The populater is told the same figure the window now holds, so the two do not disagree
        // about what is shown.
        m_figure = Figure::Length;
        m_oPopulater->setFigure(m_figure);
    }
    m_oPopulater->setBaseline(nullptr);
    m_comparisonBaseline.reset();
    m_comparison = std::make_unique<FolderComparison>(std::move(baseline));
    m_comparisonBaseline = std::make_unique<ComparisonBaseline>(*m_comparison, m_oPopulater->rootFolder());
    // This finds what is gone from the tree and hands the new baseline to the populater before the
    // source text and graph are redrawn.
    refreshComparison();
    showTreeSource();
    // The graph is drawn again so that the graphed folder shows the comparison.
    if (!m_graphedFolder.isEmpty())
        graphFolder(m_graphedFolder);
}

// findGone runs on the current records and root before setBaseline, so the populater never gets a
// baseline that has not yet been matched against the tree it shows.
void fMain::refreshComparison()
{
    if (!m_comparison || !m_oPopulater)
        return;
    m_comparison->findGone(m_oPopulater->records(), m_oPopulater->rootFolder());
    m_oPopulater->setBaseline(m_comparisonBaseline.get());
}

// Same order as startComparing: the populater lets go of the pointer before the objects behind it
// are freed.
void fMain::stopComparing()
{
    if (m_oPopulater)
        m_oPopulater->setBaseline(nullptr);
    m_comparisonBaseline.reset();
    m_comparison.reset();
    showTreeSource();
    // The chart's accessible name goes back to the plain one, because showGrowth may have changed
    // it.
    picGraph->setAccessibleName(chartName);
    if (m_graphedFolder.isEmpty())
        return;
    // The graph of a gone folder goes with it.
    if (trvFolders->node(m_graphedFolder))
        graphFolder(m_graphedFolder);
    else
        clearGraph();
}

// Empty when nothing is compared. "Then" is the baseline's source name, plus its export time as
// local "yyyy/MM/dd HH:mm" when the export carries one; "now" is the tree source, or the root
// folder without its closing separator when no source text is set.
QString fMain::comparisonText() const
{
    if (!m_comparison)
        return {};
    const ComparedTree &baseline = m_comparison->baseline();
    QString then = importSourceName(QFile::decodeName(baseline.source), true);
    if (baseline.exportedAt)
        then += QStringLiteral("（%1 の書き出し）")
                    .arg(QDateTime::fromSecsSinceEpoch(*baseline.exportedAt).toString(QStringLiteral("yyyy/MM/dd HH:mm")));
    const QString now = m_treeSource.isEmpty() && m_oPopulater ? displayText(withoutClosingSeparator(m_oPopulater->rootFolder())) : m_treeSource;
    return QStringLiteral("前回 %1 と今回 %2 の比較").arg(then, now);
}

// A file that does not read as an export leaves any comparison already running as it is.
void fMain::readBaseline(const QString &fileName)
{
    if (std::optional<ImportedRoot> root = readExportFile(fileName))
        startComparing(comparedTreeOf(std::move(*root), QFile::encodeName(fileName)));
}

void fMain::chooseBaseline()
{
    const QString chosen = FilePicker::chooseFile(this, QStringLiteral("比べる以前の書き出しファイルを選択してください。"),
                                                  FilePicker::Purpose::ReadExport, QDir::homePath());
    // An empty name means the picker was cancelled.
    if (!chosen.isEmpty())
        readBaseline(chosen);
}

// An imported tree has no folder to read again, so nothing is offered. The proposed file goes in
// the home folder as the root's folder name with any '/' removed, a dash, the date as yyyyMMdd,
// then ".json".
void fMain::saveExport()
{
    if (m_imported || !m_oPopulater)
        return;
    const QByteArray root = m_oPopulater->rootFolder();
    const QString proposed = QDir::home().filePath(
        QStringLiteral("%1-%2.json")
            .arg(QFile::decodeName(folderNameOf(root)).remove(QLatin1Char('/')), QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
    const QString chosen = FilePicker::chooseFile(this, QStringLiteral("書き出すファイルの名前を入力してください。"), FilePicker::Purpose::WriteExport, proposed);
    if (chosen.isEmpty())
        return;
    // The tree is read again as it is now, under the rules the tree on show follows.
    const auto job = std::make_shared<ExportJob>(m_fileSystem, root, QFile::encodeName(chosen), FolderScanJob::defaultThreads());
    // The lambda captures by reference; it is only called inside this function, while chosen is
    // still alive.
    const auto told = [&](const QString &reason) {
        QMessageBox::warning(this, caption, QStringLiteral("書き出せませんでした: %1（%2）").arg(chosen, reason));
    };
    // A file that cannot be opened is told before any progress dialog appears.
    if (!job->open()) {
        told(job->reason());
        return;
    }
    // A stopped export may still be ending on its thread: nothing of it is read then.
    if (ScanProgressDialog::run(this, job) || job->control().cancelRequested())
        return;
    // The one case left is an export that ended without success and was not cancelled. Running out
    // of memory gets its own wording; every other failure shows the job's own reason.
    told(job->failure() == ExportJob::Failure::OutOfMemory ? QStringLiteral("メモリが足りません") : job->reason());
}

// Only while comparing: it switches the chart between sizes and growth, keeps the accessible name
// in step, and redraws any graphed folder.
void fMain::showGrowth(bool growth)
{
    if (!m_comparison || !m_oPopulater)
        return;
    m_oPopulater->setChartView(growth ? cNodePopulater::ChartView::Growth : cNodePopulater::ChartView::Sizes);
    picGraph->setAccessibleName(growth ? growthChartName : chartName);
    if (!m_graphedFolder.isEmpty())
        graphFolder(m_graphedFolder);
}

void fMain::askWhatToDoWithDropped(const QString &fileName)
{
    QMessageBox box(QMessageBox::Question, caption,
                    QStringLiteral("「%1」をどうしますか。\n開く: 今のツリーの代わりに表示します。\n前回として比較: 今のツリーと比べ、どのフォルダがどれだけ増減したかを表示します。")
                        .arg(fileName),
                    QMessageBox::Cancel, this);
    // Both buttons share AcceptRole, so exec()'s result cannot tell them apart; the clicked button
    // is compared by pointer instead. Cancel, or closing the box, matches neither and does
    // nothing.
    const QAbstractButton *open = box.addButton(openDroppedText, QMessageBox::AcceptRole);
    const QAbstractButton *compare = box.addButton(compareDroppedText, QMessageBox::AcceptRole);
    box.exec();
    if (box.clickedButton() == open)
        openImport(fileName);
    else if (box.clickedButton() == compare)
        readBaseline(fileName);
}
