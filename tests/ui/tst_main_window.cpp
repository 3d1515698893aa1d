/*
 * Drives the main window through real clicks, keys and drops against temporary folders on disk,
 * then checks what it shows: layout, fonts and tab order, background pictures, tree labels, the
 * breakdown list, export files and error boxes. initTestCase installs a folder dialog hook once;
 * it returns whatever answerPicker last stored and counts its calls, so clickSelect acts like a
 * person picking a folder, or cancelling with an empty answer. Most tests build a FixtureTree from
 * "path=bytes" entries, where a trailing "/" makes an empty folder. They then open a window over
 * the shared PosixFolderEnumerator and either click SELECT or call openRoot. MessageBoxCloser
 * texts are what the tests check boxes against.
 */
#include "controls/widgets/breakdown_list_widget.h"
#include "controls/widgets/chart_lines_widget.h"
#include "controls/widgets/chart_surface_widget.h"
#include "controls/widgets/folder_tree_widget.h"
#include "platform/folder_path.h"
#include "platform/posix_folder_enumerator.h"
#include "support/faulty_folder_enumerator.h"
#include "support/fixture_tree.h"
#include "support/message_boxes.h"
#include "support/test_main.h"
#include "support/window_input.h"
#include "support/window_reading.h"
#include "support/tree_texts.h"
#include "ui/background_pictures.h"
#include "ui/folder_picker.h"
#include "ui/fonts.h"
#include "ui/main_window.h"

#include <QDir>
#include <QFile>
#include <QDropEvent>
#include <QMimeData>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>

namespace {

// Fails every walk it is asked for, the way an unexpected fault would.
class BrokenFileSystem final : public FolderEnumerator
{
public:
    // Throws on every walk, even of a folder that exists, so any scan escapes as a
    // std::runtime_error instead of returning a walk.
    std::unique_ptr<FolderWalk> startWalk(const QByteArray &) override { throw std::runtime_error("ディスクを読めません"); }
};

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // Real file system, shared by every test that does not need a fault.
    PosixFolderEnumerator m_fileSystem;
    // Returned by the dialog hook; an empty string makes the window behave as if the dialog was
    // cancelled.
    QString m_pickerAnswer;
    // Lets a test prove the dialog was actually asked, even when the answer changes nothing.
    int m_pickerCalls = 0;

    void answerPicker(const QString &answer) { m_pickerAnswer = answer; }

    // Waiting for exposure keeps later clicks and key presses from landing on a window that is not
    // yet mapped.
    static void showWindow(fMain &window)
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Shows the window only when needed, so the click goes to a visible button like a person's
    // would.
    void clickSelect(fMain &window)
    {
        if (!window.isVisible())
            showWindow(window);
        WindowInput::click(window.cmdBrowse);
    }

    // Centre of the node's row in viewport coordinates; it is only meaningful while the node's
    // item is laid out, that is while its parents are expanded.
    static QPoint placeOfNode(fMain &window, TreeNode *node)
    {
        return window.trvFolders->visualItemRect(FolderTreeWidget::itemOf(node)).center();
    }

    static void clickNode(fMain &window, TreeNode *node)
    {
        WindowInput::click(window.trvFolders->viewport(), placeOfNode(window, node));
    }


private slots:
    void initTestCase()
    {
        installFontSubstitutions();
        // Parent, title, flags and start folder are ignored; only the stored answer matters.
        mBrowse::setFolderDialog([this](QWidget *, const QString &, unsigned, const QString &) {
            ++m_pickerCalls;
            return m_pickerAnswer;
        });
    }

    void layout()
    {
        fMain window(m_fileSystem);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(window.windowTitle(), QStringLiteral("Zorvik_Kavrona Ver 0.95"));
        QCOMPARE(window.size(), QSize(781, 466));
        // It starts at its one size and can grow, never shrink.
        QCOMPARE(window.minimumSize(), QSize(781, 466));
        QCOMPARE(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        QVERIFY(window.windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(!window.windowIcon().isNull());
        QCOMPARE(window.font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
        QCOMPARE(window.font().pointSizeF(), 8.25);

        // Each entry holds a control, its exact geometry inside the window and its point size.
        const QList<std::tuple<QWidget *, QRect, double>> controls = {
            {window.txtRootFolder, QRect(9, 10, 241, 17), 9.75},
            {window.cmdBrowse, QRect(260, 8, 66, 21), 9},
            {window.trvFolders, QRect(9, 40, 315, 259), 9},
            {window.picGraph, QRect(329, 42, 443, 414), 12},
            {window.List2, QRect(396, 12, 42, 14), 9},
            {window.lvwFolders, QRect(8, 308, 315, 148), 9},
        };
        for (const auto &[control, geometry, points] : controls) {
            QCOMPARE(control->geometry(), geometry);
            QCOMPARE(control->font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
            QCOMPARE(control->font().pointSizeF(), points);
        }
        QCOMPARE(window.cmdBrowse->text(), QStringLiteral("SELECT"));
        QVERIFY(window.txtRootFolder->text().isEmpty());
        QVERIFY(!window.txtRootFolder->isReadOnly());
        // Hidden, yet it still takes its place in the focus chain checked below.
        QVERIFY(!window.List2->isVisible());
        QVERIFY(window.trvFolders->rootIsDecorated());

        QTreeWidgetItem *header = window.lvwFolders->headerItem();
        // The fourth column, the change, shows only while comparing.
        QCOMPARE(window.lvwFolders->columnCount(), 4);
        QVERIFY(window.lvwFolders->isColumnHidden(3));
        const QList<std::pair<QString, int>> columns = {{"フォルダ名", 167}, {"容量", 67}, {"割合", 60}};
        for (int column = 0; column < 3; ++column) {
            QCOMPARE(header->text(column), columns[column].first);
            QCOMPARE(window.lvwFolders->columnWidth(column), columns[column].second);
        }
        QVERIFY(window.lvwFolders->header()->defaultAlignment() & Qt::AlignLeft);
        QCOMPARE(window.lvwFolders->topLevelItemCount(), 0);

        // Tab order: text box, button, tree, chart area, (hidden list), list view.
        const QList<QWidget *> order = {window.txtRootFolder, window.cmdBrowse, window.trvFolders,
                                        window.picGraph, window.List2, window.lvwFolders};
        QList<QWidget *> chain;
        // Follows the focus chain from the text box, keeps only the listed widgets, and stops once
        // as many are found as listed.
        for (QWidget *widget = window.txtRootFolder; chain.size() < order.size(); widget = widget->nextInFocusChain()) {
            if (order.contains(widget))
                chain << widget;
        }
        QCOMPARE(chain, order);
    }

    void backgroundPicturesFollowTheirRules()
    {
        const QRgb line = qRgb(85, 234, 201);
        const QRgb white = qRgb(255, 255, 255);
        const QImage window = windowBackground();
        QCOMPARE(window.size(), QSize(885, 678));
        for (int y = 0; y < window.height(); ++y) {
            for (int x = 0; x < window.width(); ++x) {
                // Outside the top-left block of 192 by 364, every third row (0, 3, 6, …) is a
                // line. Inside the block, odd rows are lines, except column 0 from row 192 to 363.
                // For example, (5, 1) is a line, (0, 193) is white and (200, 3) is a line.
                bool isLine = y % 3 == 0;
                if (x < 192 && y < 364)
                    isLine = y % 2 == 1 && !(x == 0 && y >= 192 && y <= 363);
                QCOMPARE(window.pixel(x, y), isLine ? line : white);
            }
        }
        const QImage chart = chartBackground();
        QCOMPARE(chart.size(), QSize(624, 587));
        for (int y = 0; y < chart.height(); ++y) {
            for (int x = 0; x < chart.width(); ++x)
                QCOMPARE(chart.pixel(x, y), y % 3 == 0 ? line : white);
        }
    }

    void theWindowShowsItsPicturesUnscaled()
    {
        fMain window(m_fileSystem);
        // grab renders the window without it being shown.
        const QImage shot = window.grab().toImage();
        const QRgb line = qRgb(85, 234, 201);
        // Margins of the block, then the stripes below and right of it, then the chart
        // area whose stripes continue the window's from row 42 on.
        QCOMPARE(shot.pixel(100, 1), line);
        // Row 2 is even and inside the block, so it is white.
        QCOMPARE(shot.pixel(100, 2), qRgb(255, 255, 255));
        // Column 0 falls in the block's blank edge for rows 192 to 363, while column 1 keeps the
        // odd-row line.
        QCOMPARE(shot.pixel(0, 301), qRgb(255, 255, 255));
        QCOMPARE(shot.pixel(1, 301), line);
        // Below the block, row 303 is a multiple of 3, so it is a line, and row 304 is not.
        QCOMPARE(shot.pixel(200, 303), line);
        QCOMPARE(shot.pixel(200, 304), qRgb(255, 255, 255));
        // picGraph starts at y=42 and 42 % 3 == 0, so the chart's row 0 line meets the window's.
        // Column 328, just left of the chart, must match column 400 inside it.
        for (int y = 42; y < 60; ++y) {
            QCOMPARE(shot.pixel(400, y), y % 3 == 0 ? line : qRgb(255, 255, 255));
            QCOMPARE(shot.pixel(328, y), shot.pixel(400, y));
        }
    }

    void choosingAFolderFillsTheTree()
    {
        FixtureTree fixture;
        fixture.make({"b/x=2048", "a/inner/y=10", "own=1"});
        fMain window(m_fileSystem);
        // The separator is chopped off; the text box must show it again, as the next check
        // expects.
        answerPicker(QString::fromLocal8Bit(fixture.path().chopped(1)));
        clickSelect(window);

        QCOMPARE(window.txtRootFolder->text(), QString::fromLocal8Bit(fixture.path()));
        QCOMPARE(window.trvFolders->topLevelItemCount(), 1);
        TreeNode *root = window.trvFolders->node(fixture.path());
        QVERIFY(root);
        // Sizes add up nested files: a holds only inner/y, so 10 bytes, and b's 2048 bytes show as
        // 2.0 KB. The root's own file is not listed as a child.
        QCOMPARE(childTexts(root), (QStringList{"a 【10 バイト】", "b 【2.0 KB】"}));
        // A child not yet filled in holds a single FILLER entry.
        QCOMPARE(childTexts(window.trvFolders->node(fixture.path() + "a/")), (QStringList{"FILLER"}));
        QVERIFY(!FolderTreeWidget::itemOf(root)->isExpanded());
    }

    void cancellingChangesNothing()
    {
        FixtureTree fixture;
        fixture.make({"a/x=5"});
        fMain window(m_fileSystem);
        answerPicker({});
        // Taken before the click, so the count proves exactly one dialog call.
        const int calls = m_pickerCalls;
        clickSelect(window);
        QCOMPARE(m_pickerCalls, calls + 1);
        QVERIFY(window.txtRootFolder->text().isEmpty());
        QCOMPARE(window.trvFolders->topLevelItemCount(), 0);
        // Nothing chosen yet, so no populater exists.
        QCOMPARE(window.oPopulater(), nullptr);

        answerPicker(QString::fromLocal8Bit(fixture.path()));
        clickSelect(window);
        // Kept so that a later cancel can be shown to leave the same populater in place.
        cNodePopulater *populater = window.oPopulater();
        // A line put into the hidden list must also survive the cancel.
        window.List2->addItem(QStringLiteral("earlier line"));
        answerPicker({});
        clickSelect(window);
        QCOMPARE(window.txtRootFolder->text(), QString::fromLocal8Bit(fixture.path()));
        QCOMPARE(window.oPopulater(), populater);
        QCOMPARE(childTexts(window.trvFolders->node(fixture.path())), (QStringList{"a 【5 バイト】"}));
        QCOMPARE(window.List2->count(), 1);
    }

    void choosingTheSameFolderAgainScansAgain()
    {
        FixtureTree fixture;
        fixture.make({"a/x=5"});
        fMain window(m_fileSystem);
        answerPicker(QString::fromLocal8Bit(fixture.path()));
        clickSelect(window);
        // Adds 10 bytes under a and an empty b; choosing the same answer again must rescan, giving
        // 15 and 0 bytes under a single top-level item.
        fixture.make({"a/y=10", "b/"});
        clickSelect(window);
        QCOMPARE(window.trvFolders->topLevelItemCount(), 1);
        QCOMPARE(childTexts(window.trvFolders->node(fixture.path())), (QStringList{"a 【15 バイト】", "b 【0 バイト】"}));
    }

    void theFileSystemRootKeepsItsOneSeparator()
    {
        // Listing "/" fails on purpose: the test must not add up the whole machine.
        FaultyFolderEnumerator faulty(m_fileSystem, {"/"});
        // Only "/" fails; every other path is passed through to the real file system.
        fMain window(faulty);
        answerPicker(QStringLiteral("/"));
        clickSelect(window);
        QCOMPARE(window.txtRootFolder->text(), QStringLiteral("/"));
        // The root is shown as "/", not "//", and the failed listing still leaves a node with 0
        // bytes.
        QCOMPARE(window.trvFolders->node("/")->text(), QStringLiteral("/ 【0 バイト】 ［読み取り不可］"));
    }

    void expandingAndClickingFillInChildren()
    {
        FixtureTree fixture;
        fixture.make({"a/b/c/x=1", "a/d/y=2"});
        fMain window(m_fileSystem);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.openRoot(fixture.path());
        FolderTreeWidget *tree = window.trvFolders;
        // Expanding the root lays out its children, so a has a rect to click.
        tree->expandItem(FolderTreeWidget::itemOf(tree->node(fixture.path())));

        // A click fills in the children and leaves the node closed.
        TreeNode *a = tree->node(fixture.path() + "a/");
        clickNode(window, a);
        QCOMPARE(childTexts(a), (QStringList{"b 【1 バイト】", "d 【2 バイト】"}));
        QVERIFY(!FolderTreeWidget::itemOf(a)->isExpanded());
        // Clicking again adds nothing.
        clickNode(window, a);
        // A second click must not add a's children again.
        QCOMPARE(a->children(), 2);

        // Opening a node fills it in too.
        tree->expandItem(FolderTreeWidget::itemOf(a));
        TreeNode *b = tree->node(fixture.path() + "a/b/");
        // Expanding a lays out b, and expanding b fills it in and leaves it open.
        tree->expandItem(FolderTreeWidget::itemOf(b));
        QCOMPARE(childTexts(b), (QStringList{"c 【1 バイト】"}));
        QVERIFY(FolderTreeWidget::itemOf(b)->isExpanded());
    }

    void aPersonsActionOnTheTreeNeverEndsTheProgram_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("graph");
        // The fixture holds own=50, a=100 and b=300+1=301, 451 bytes in all, so 50/451 = 11.09%,
        // 100/451 = 22.17% and 301/451 = 66.74%. Rows are ordered by growing size.
        const QStringList root = {"単一フォルダ 50 バイト 11.09%", "a 100 バイト 22.17%", "b 301 バイト 66.74%"};
        const QStringList a = {"単一フォルダ 100 バイト 100.00%"};
        // Inside b, c holds 1 of 301 bytes (0.33%) and b's own file holds 300 (99.67%).
        const QStringList b = {"c 1 バイト 0.33%", "単一フォルダ 300 バイト 99.67%"};
        // Empty: nothing may be graphed.
        const QStringList nothing;
        QTest::newRow("Enter on the current root, never selected") << QStringList{"select", "enter"} << root;
        QTest::newRow("Return on it") << QStringList{"select", "return"} << root;
        QTest::newRow("Space on it") << QStringList{"select", "space"} << root;
        // With no tree, keys and clicks must simply do nothing.
        QTest::newRow("Enter on an empty tree") << QStringList{"enter"} << nothing;
        QTest::newRow("a click on an empty tree") << QStringList{"click below"} << nothing;
        QTest::newRow("a click below the nodes") << QStringList{"select", "click below"} << nothing;
        QTest::newRow("a click below the nodes, then Enter") << QStringList{"select", "click below", "enter"} << root;
        QTest::newRow("a double-click on a node") << QStringList{"select", "right", "double-click b"} << b;
        QTest::newRow("a double-click on the root") << QStringList{"select", "double-click root"} << root;
        // Right opens the root and Down moves to a, whose only bytes are its own file.
        QTest::newRow("Right, Down, Enter") << QStringList{"select", "right", "down", "enter"} << a;
        // End goes to the last visible row, which is b.
        QTest::newRow("Right, End, Space") << QStringList{"select", "right", "end", "space"} << b;
        QTest::newRow("Right, End, Home, Enter") << QStringList{"select", "right", "end", "home", "enter"} << root;
        // Typing b's first letter moves the current item to b.
        QTest::newRow("typing a name's first letter") << QStringList{"select", "right", "type b", "enter"} << b;
        QTest::newRow("the same root twice, then Enter") << QStringList{"select", "select", "enter"} << root;
        // Told it is gone, in a box that is no error: nothing false is graphed.
        QTest::newRow("a click on a folder that vanished") << QStringList{"select", "right", "remove b", "click b"} << nothing;
    }

    void aPersonsActionOnTheTreeNeverEndsTheProgram()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, graph);
        FixtureTree fixture;
        // Same sizes as in the data rows: own=50, a=100, and b with 300+1 bytes.
        fixture.make({"a/x=100", "b/y=300", "b/c/z=1", "own=50"});
        fMain window(m_fileSystem);
        showWindow(window);
        answerPicker(QString::fromLocal8Bit(fixture.path()));
        // Collects every box; only the vanished-folder row may show one.
        const MessageBoxCloser errors;

        FolderTreeWidget *tree = window.trvFolders;
        const auto node = [&](const QByteArray &relative) { return tree->node(fixture.path() + relative); };
        const auto focusTree = [&] {
            // At most six tabs, enough to go round the six-control chain from any focus.
            for (int tabs = 0; !tree->hasFocus() && tabs < 6; ++tabs)
                WindowInput::key(&window, Qt::Key_Tab);
            QVERIFY(tree->hasFocus());
        };
        for (const QString &step : steps) {
            if (step == "select") {
                clickSelect(window);
                focusTree();
            } else if (step == "enter" || step == "return" || step == "space" || step == "right" || step == "down"
                       || step == "end" || step == "home") {
                focusTree();
                const QHash<QString, Qt::Key> keys = {{"enter", Qt::Key_Enter}, {"return", Qt::Key_Return},
                                                      {"space", Qt::Key_Space}, {"right", Qt::Key_Right},
                                                      {"down", Qt::Key_Down}, {"end", Qt::Key_End}, {"home", Qt::Key_Home}};
                // Enter is sent with KeypadModifier, as the keypad key, unlike Return.
                WindowInput::key(&window, keys.value(step), step == "enter" ? Qt::KeypadModifier : Qt::NoModifier);
            } else if (step == "type b") {
                WindowInput::type(&window, "b");
            } else if (step == "click below") {
                // Five pixels above the viewport's bottom, below the three nodes.
                WindowInput::click(tree->viewport(), QPoint(40, tree->viewport()->height() - 5));
            } else if (step == "click b") {
                clickNode(window, node("b/"));
            } else if (step == "double-click b" || step == "double-click root") {
                WindowInput::doubleClick(tree->viewport(), placeOfNode(window, node(step == "double-click b" ? "b/" : "")));
            } else if (step == "remove b") {
                // Removed after the scan, so the tree still shows b when it is clicked.
                QVERIFY(QDir(QString::fromLocal8Bit(fixture.path() + "b")).removeRecursively());
            } else {
                QFAIL(qPrintable("unknown step " + step));
            }
        }
        // Lets queued work finish before the list and boxes are checked.
        QCoreApplication::processEvents();

        const bool vanished = steps.contains(QStringLiteral("remove b"));
        QCOMPARE(errors.texts.size(), vanished ? 1 : 0);
        if (vanished)
            QVERIFY2(errors.last().startsWith(QStringLiteral("このフォルダは集計の後に削除された")), qPrintable(errors.last()));
        QCOMPARE(breakdownRows(window), graph);
        // Whenever something is graphed, a tree item must also be selected.
        if (!graph.isEmpty())
            QVERIFY(tree->selectedItem());
    }

    void aSizeThatDoesNotFitItsColumnShowsInFullAsATooltip()
    {
        FixtureTree fixture;
        // 2925738803 bytes / 1048576 = 2790.2 MB, next to a 1-byte folder that rounds to 0.00%.
        fixture.make({"huge/x=2925738803", "small/y=1"});
        fMain window(m_fileSystem);
        showWindow(window);
        window.openRoot(fixture.path());
        clickNode(window, window.trvFolders->node(fixture.path()));
        QCOMPARE(breakdownRows(window), (QStringList{"small 1 バイト 0.00%", "huge 2,790.2 MB 100.00%"}));
        // The column keeps its width of 67 rather than growing to fit the text.
        QCOMPARE(window.lvwFolders->columnWidth(1), 67);

        BreakdownListWidget *list = window.lvwFolders;
        const auto sizeCell = [&](int row) { return list->visualRect(list->model()->index(row, 1)).center(); };
        // A size that fits has no tooltip; one that is cut short shows in full.
        WindowInput::moveTo(list->viewport(), sizeCell(0));
        // A full second gives any tooltip time to appear before its absence is checked.
        QTest::qWait(1000);
        QVERIFY(QToolTip::text().isEmpty());
        WindowInput::moveTo(list->viewport(), sizeCell(1));
        // Retries until the tooltip shows the complete size that the column cuts short.
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("2,790.2 MB"));
        QCOMPARE(window.lvwFolders->columnWidth(1), 67);
    }

    void droppingAFolderChoosesIt_data()
    {
        QTest::addColumn<QList<QByteArray>>("dropped"); // relative to the fixture
        QTest::addColumn<QByteArray>("root");          // the root then, relative; "-" for none
        QTest::newRow("a folder") << QList<QByteArray>{"a"} << QByteArray("a/");
        // Byte 0xE9 alone is not valid UTF-8, so the name must travel as raw bytes.
        QTest::newRow("a folder whose name is not UTF-8") << QList<QByteArray>{"caf\xe9"} << QByteArray("caf\xe9/");
        // A file is taken for an export, and this one is none.
        QTest::newRow("a plain file") << QList<QByteArray>{"a/x"} << QByteArray("-");
        // More than one item is refused, even when each would be accepted alone.
        QTest::newRow("two folders") << QList<QByteArray>{"a", "caf\xe9"} << QByteArray("-");
        // A path that does not exist on disk.
        QTest::newRow("something gone") << QList<QByteArray>{"gone"} << QByteArray("-");
    }

    void droppingAFolderChoosesIt()
    {
        QFETCH(QList<QByteArray>, dropped);
        QFETCH(QByteArray, root);
        FixtureTree fixture;
        fixture.make({"a/x=5", "a/b/", "caf\xe9/y=7"});
        fMain window(m_fileSystem);
        showWindow(window);
        QMimeData data;
        QList<QUrl> urls;
        for (const QByteArray &relative : dropped)
            urls << QUrl::fromEncoded("file://" + (fixture.path() + relative).toPercentEncoding("/"));
        data.setUrls(urls);

        const MessageBoxCloser boxes;
        WindowInput::drop(window.trvFolders, data);
        // Only the plain file is read as an export, so only that row gets the read-error box.
        QCOMPARE(boxes.last().startsWith(QStringLiteral("エクスポートファイルを読めません")), dropped == QList<QByteArray>{"a/x"});

        if (root == "-") {
            QCOMPARE(window.trvFolders->topLevelItemCount(), 0);
            QVERIFY(window.txtRootFolder->text().isEmpty());
            return;
        }
        QVERIFY(window.trvFolders->node(fixture.path() + root));
        // The text box shows the chosen folder through displayText, which matters for the
        // non-UTF-8 name.
        QCOMPARE(window.txtRootFolder->text(), displayText(fixture.path() + root));
    }

    void openingAnExport_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("how"); // "open" or "drop"
        QTest::addColumn<QStringList>("tree"); // the root and its children; empty: the window as it was
        QTest::addColumn<QString>("message");  // what the box says
        // An export of /srv/data: its own file of 1536 bytes, folder b holding x (2048 bytes), and
        // folder a holding folder in with y (10 bytes). 3594 bytes in all show as 3.5 KB.
        const QByteArray good = "[1,2,{\"progname\":\"ncdu\"},[{\"name\":\"/srv/data\"},{\"name\":\"own\",\"asize\":1536},"
                                "[{\"name\":\"b\"},{\"name\":\"x\",\"asize\":2048}],[{\"name\":\"a\"},[{\"name\":\"in\"},"
                                "{\"name\":\"y\",\"asize\":10}]]]]";
        const QStringList shown = {"data 【3.5 KB】", "a 【10 バイト】", "b 【2.0 KB】"};
        QTest::newRow("opened") << good << "open" << shown << QString();
        QTest::newRow("dropped") << good << "drop" << shown << QString();
        // The box names the file ("%1") and counts the bytes before the fault.
        QTest::newRow("cut short") << good.left(40) << "open" << QStringList()
                                   << QStringLiteral("エクスポートファイルを読めません: 「%1」の先頭から 40 バイトの位置に");
        // Not an array, so reading fails at the very first byte and the box gives offset 0.
        QTest::newRow("another format") << QByteArray("{\"files\":[]}") << "drop" << QStringList()
                                        << QStringLiteral("エクスポートファイルを読めません: 「%1」の先頭から 0 バイトの位置に「[」");
        // Runs gzip from the PATH to produce a compressed copy of the good export for the last
        // row.
        QProcess gzip;
        gzip.start(QStringLiteral("gzip"), {QStringLiteral("-c")});
        gzip.write(good);
        gzip.closeWriteChannel();
        QVERIFY(gzip.waitForFinished());
        QTest::newRow("dropped, compressed with gzip") << gzip.readAllStandardOutput() << "drop" << shown << QString();
    }

    void openingAnExport()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, how);
        QFETCH(QStringList, tree);
        QFETCH(QString, message);
        FixtureTree fixture;
        fixture.make({"before/x=5"});
        // The export is written inside the fixture, next to the folder opened before it.
        QFile file(QString::fromLocal8Bit(fixture.path() + "srv.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();
        fMain window(m_fileSystem);
        showWindow(window);
        // A folder is opened first so that failing rows can prove the window kept it.
        window.openRoot(fixture.path() + "before/");
        MessageBoxCloser boxes;
        if (how == "open") {
            window.openImport(file.fileName());
        } else {
            // Dropped on a tree, it could be the earlier tree to compare with: it is opened.
            boxes.answers << fMain::openDroppedText;
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(file.fileName())});
            WindowInput::drop(window.trvFolders, data);
            // The first box is the question about what to do with the dropped file; it is taken
            // off so that only later boxes remain.
            QTRY_VERIFY(!boxes.texts.isEmpty());
            QVERIFY(boxes.texts.takeFirst().contains(QStringLiteral("をどうしますか")));
        }
        // Waits for a box only in rows that expect a message.
        QTRY_VERIFY(message.isEmpty() || !boxes.texts.isEmpty());
        if (message.contains(QStringLiteral("%1")))
            message = message.arg(file.fileName());
        // When no message is expected, an empty prefix always matches.
        QVERIFY2(boxes.last().startsWith(message), qPrintable(boxes.last()));
        if (tree.isEmpty()) {
            // The window as it was: the folder chosen before, under the program's name.
            QCOMPARE(window.txtRootFolder->text(), displayText(fixture.path() + "before/"));
            QVERIFY(window.trvFolders->node(fixture.path() + "before/"));
            QCOMPARE(window.windowTitle(), fMain::caption);
            return;
        }
        QCOMPARE(window.txtRootFolder->text(), QStringLiteral("/srv/data/"));
        // A loaded export adds its file name to the caption.
        QCOMPARE(window.windowTitle(), fMain::caption + QStringLiteral(" - srv.json"));
        TreeNode *root = window.trvFolders->node("/srv/data/");
        QVERIFY(root);
        QCOMPARE(QStringList{root->text()} + childTexts(root), tree);
        // The tree opens and graphs as for a folder scanned here.
        clickNode(window, root);
        // Of 3594 bytes, a has 10 (0.28%), the root's own file 1536 (42.74%) and b 2048 (56.98%).
        QCOMPARE(breakdownRows(window), (QStringList{"a 10 バイト 0.28%", "単一フォルダ 1.5 KB 42.74%", "b 2.0 KB 56.98%"}));
        window.trvFolders->expandItem(FolderTreeWidget::itemOf(root));
        TreeNode *a = window.trvFolders->node("/srv/data/a/");
        clickNode(window, a);
        // Children come from the export, since /srv/data is never read from disk.
        QCOMPARE(childTexts(a), (QStringList{"in 【10 バイト】"}));
    }

    void typedTextChangesNothing()
    {
        FixtureTree fixture;
        fixture.make({"a/"});
        fMain window(m_fileSystem);
        showWindow(window);
        window.openRoot(fixture.path());
        window.txtRootFolder->setFocus();
        // Typed text is appended to the path already shown, and the tree is not rescanned.
        WindowInput::type(&window, "/elsewhere/");
        QCOMPARE(window.txtRootFolder->text(), QString::fromLocal8Bit(fixture.path()) + "/elsewhere/");
        QCOMPARE(window.trvFolders->topLevelItemCount(), 1);
        QVERIFY(window.trvFolders->node(fixture.path()));
    }

    void anErrorThatEscapesAHandlerIsShownAndEndsTheProgram()
    {
        BrokenFileSystem broken;
        fMain window(broken);
        window.show();
        const MessageBoxCloser boxes;
        // Posting openRoot through a zero-delay timer makes the exception escape an event handler
        // inside the loop that exec runs.
        QTimer::singleShot(0, &window, [&] { window.openRoot("/tmp/"); });
        // The loop ends with exit code 1 once the error has been shown.
        QCOMPARE(QCoreApplication::exec(), 1);
        // Exactly one box, carrying the exception's own message.
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("ディスクを読めません")});
    }

    void closingReleasesThePopulater()
    {
        // No make call, so the root is an empty folder.
        FixtureTree fixture;
        fMain window(m_fileSystem);
        window.show();
        window.openRoot(fixture.path());
        QVERIFY(window.oPopulater());
        // close must succeed, and the populater is gone afterwards.
        QVERIFY(window.close());
        QCOMPARE(window.oPopulater(), nullptr);
    }
};

ZK_TEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
