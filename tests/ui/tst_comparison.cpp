/*
 * Builds two fixture trees, exports the earlier one to a file, opens a window on the later one and
 * then compares the two, checking what the tree nodes, breakdown rows, pie slices, menus and
 * message boxes show. Each case gets a Session from start, which holds both trees, the export
 * folder, the baseline file and the window; compare, or a menu or drop that starts a comparison,
 * must come after start. One MessageBoxCloser answers boxes for every case, and cleanup fails any
 * case that leaves box texts unread, so a case that expects a box takes or clears its text.
 */
#include "compare/compared_tree.h"
#include "controls/widgets/breakdown_list_widget.h"
#include "controls/widgets/chart_surface_widget.h"
#include "controls/widgets/folder_tree_widget.h"
#include "platform/display_text.h"
#include "platform/posix_folder_enumerator.h"
#include "support/fixture_tree.h"
#include "support/menus.h"
#include "support/message_boxes.h"
#include "support/test_main.h"
#include "support/window_input.h"
#include "support/window_reading.h"
#include "ui/file_picker.h"
#include "ui/folder_picker.h"
#include "ui/fonts.h"
#include "ui/main_window.h"

#include <QAbstractButton>
#include <QScopeGuard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

// A tree on show beside an earlier export of it: what each node, row and slice tells of
// the change, and the ways a person starts and uses a comparison.
class TestComparison : public QObject
{
    Q_OBJECT

private:
    // The real file system, shared by the exports that start writes and by every window.
    PosixFolderEnumerator m_fileSystem;
    // Lives as long as the test object, so boxes raised by any case are answered; its texts pile
    // up across cases unless a case clears them.
    MessageBoxCloser m_boxes;

    // Members are destroyed in reverse order, so the window goes before the trees and the exports
    // folder are removed.
    struct Session {
        FixtureTree before;
        FixtureTree after;
        QTemporaryDir exports;
        QString baselineFile;
        std::unique_ptr<fMain> window;
        // Relative names carry no leading slash, so the after tree's path ends in one; path("") is
        // the root itself, and tests chop its last character to match how the window names the
        // root.
        QByteArray path(const QByteArray &relative) const { return after.path() + relative; }
        // Null when the tree holds no node at that path, as for a gone folder once the comparison
        // ends.
        TreeNode *node(const QByteArray &relative) const { return window->trvFolders->node(path(relative)); }
    };

    // The later tree chosen with "SELECT" in a window, its root graphed; the earlier one
    // exported, in a folder of its own, as a baseline made on another machine is.
    std::unique_ptr<Session> start(const QList<QByteArray> &before, const QList<QByteArray> &after)
    {
        // Returns null when the export cannot be written or the window never becomes active; every
        // caller checks this with QVERIFY.
        auto session = std::make_unique<Session>();
        session->before.make(before);
        session->after.make(after);
        // The export goes into a temporary folder of its own, apart from both trees.
        session->baselineFile = writeExportFile(m_fileSystem, session->exports, session->before.path());
        if (session->baselineFile.isEmpty())
            return nullptr;
        session->window = std::make_unique<fMain>(m_fileSystem);
        fMain &window = *session->window;
        window.show();
        if (!QTest::qWaitForWindowActive(&window))
            return nullptr;
        const QString folder = QFile::decodeName(session->after.path());
        // Replaces the folder dialog, so the click on cmdBrowse selects the after tree with no
        // dialog shown; the lambda holds its own copy of the path.
        mBrowse::setFolderDialog([folder](QWidget *, const QString &, unsigned, const QString &) { return folder; });
        WindowInput::click(window.cmdBrowse);
        // Clicking the root graphs it, so the breakdown list and the pie show the root's parts.
        clickNode(*session, "");
        return session;
    }

    static void compare(Session &session)
    {
        // The baseline is read back from its file; a failed read fails the case, and a good one is
        // moved into the window as the comparison's tree.
        ComparedTreeOutcome read = readComparedTree(QFile::encodeName(session.baselineFile));
        QVERIFY(read.tree);
        session.window->compareWith(std::move(*read.tree));
    }

    static QPoint placeOf(Session &session, const QByteArray &relative)
    {
        // The item is scrolled into view first, so the centre of its rectangle lies inside the
        // viewport, where a click or press lands.
        QTreeWidgetItem *item = FolderTreeWidget::itemOf(session.node(relative));
        session.window->trvFolders->scrollToItem(item);
        return session.window->trvFolders->visualItemRect(item).center();
    }

    static void clickNode(Session &session, const QByteArray &relative)
    {
        WindowInput::click(session.window->trvFolders->viewport(), placeOf(session, relative));
    }

    // Opens the nodes down to each folder, as a person does, and reads their texts.
    static QStringList nodeTexts(Session &session, const QList<QByteArray> &relatives)
    {
        QStringList texts;
        for (const QByteArray &relative : relatives) {
            // Walks each slash but the last: for "a/b/c/" the slashes sit at 1, 3 and 5, and 5 + 1
            // equals the size, so "a/" and "a/b/" are expanded before "a/b/c/" is read.
            for (qsizetype slash = relative.indexOf('/'); slash >= 0 && slash + 1 < relative.size(); slash = relative.indexOf('/', slash + 1)) {
                if (TreeNode *above = session.node(relative.left(slash + 1)))
                    session.window->trvFolders->expandItem(FolderTreeWidget::itemOf(above));
            }
            TreeNode *node = session.node(relative);
            // A missing node reads as "(none)", so a failed compare shows which folder had no
            // node.
            texts << (node ? node->text() : QStringLiteral("(none)"));
        }
        return texts;
    }

    // The breakdown list, a row a line: name, size, share and change.
    static QStringList rows(const fMain &window)
    {
        QStringList shown;
        for (int i = 0; i < window.lvwFolders->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *row = window.lvwFolders->topLevelItem(i);
            // A row with no change ends in "| ", as in "b | 50 バイト | 25.00% | ".
            shown << row->text(0) + " | " + row->text(1) + " | " + row->text(2) + " | " + row->text(3);
        }
        return shown;
    }

    static QStringList sliceNames(const fMain &window)
    {
        QStringList names;
        for (const PieSlice &slice : window.picGraph->figure().slices)
            names << slice.name;
        // Sorted, so the compare does not depend on the order in which the pie lays out its
        // slices.
        names.sort();
        return names;
    }

    // Presses the right button on the root node in the tree's window; pickFromMenu releases it,
    // records the entries and clicks choice.
    void rootMenu(Session &session, const QString &choice)
    {
        pickFromMenu([&] {
            QTest::mousePress(WindowInput::windowOf(session.window->trvFolders), Qt::RightButton, {},
                              WindowInput::placeOf(session.window->trvFolders->viewport(), placeOf(session, "")));
        }, choice);
    }

private slots:
    void initTestCase() { installFontSubstitutions(); }

    // Any box text a case has not taken or cleared fails that case.
    void cleanup() { QCOMPARE(m_boxes.texts, QStringList()); }

    // Pairs of trees, before and after: the nodes tell each change beside the size, a
    // new folder and a gone one are marked, the root's rows tell their changes, and the
    // growth view's slices are the parts that grew.
    void whatTheWindowTellsOfAChange_data()
    {
        QTest::addColumn<QList<QByteArray>>("before");
        QTest::addColumn<QList<QByteArray>>("after");
        QTest::addColumn<QList<QByteArray>>("folders");
        QTest::addColumn<QStringList>("nodes");
        QTest::addColumn<QStringList>("rootRows");
        QTest::addColumn<QStringList>("growth");
        // Shares are of the root's total: 150 of 200 is 75.00% and 50 of 200 is 25.00%; the growth
        // view holds only a, the one part that grew.
        QTest::newRow("a file grown") << QList<QByteArray>{"a/x=100", "b/y=50"} << QList<QByteArray>{"a/x=150", "b/y=50"}
                                      << QList<QByteArray>{"a/", "b/"} << QStringList{"a 【150 バイト】 +50 バイト", "b 【50 バイト】"}
                                      << QStringList{"b | 50 バイト | 25.00% | ", "a | 150 バイト | 75.00% | +50 バイト"} << QStringList{"a"};
        QTest::newRow("a file shrunk") << QList<QByteArray>{"a/x=100", "b/y=50"} << QList<QByteArray>{"a/x=40", "b/y=50"}
                                       << QList<QByteArray>{"a/"} << QStringList{"a 【40 バイト】 -60 バイト"}
                                       << QStringList{"a | 40 バイト | 44.44% | -60 バイト", "b | 50 バイト | 55.56% | "} << QStringList{};
        // A file lying directly in the root shows as the "単一フォルダ" row: 30 of 130 bytes is 23.08%.
        QTest::newRow("a file added") << QList<QByteArray>{"a/x=100"} << QList<QByteArray>{"a/x=100", "own=30"} << QList<QByteArray>{"a/"}
                                      << QStringList{"a 【100 バイト】"}
                                      << QStringList{"単一フォルダ | 30 バイト | 23.08% | +30 バイト", "a | 100 バイト | 76.92% | "}
                                      << QStringList{"単一フォルダ"};
        QTest::newRow("a file removed") << QList<QByteArray>{"a/x=100", "a/y=30"} << QList<QByteArray>{"a/x=100"} << QList<QByteArray>{"a/"}
                                        << QStringList{"a 【100 バイト】 -30 バイト"} << QStringList{"a | 100 バイト | 100.00% | -30 バイト"}
                                        << QStringList{};
        QTest::newRow("a folder added") << QList<QByteArray>{"a/x=100"} << QList<QByteArray>{"a/x=100", "n/z=20"} << QList<QByteArray>{"n/"}
                                        << QStringList{"n 【20 バイト】 ［新規］"}
                                        << QStringList{"n | 20 バイト | 16.67% | ［新規］", "a | 100 バイト | 83.33% | "} << QStringList{"n"};
        // The gone folder's node keeps its earlier 20 bytes, while its row shows 0 bytes, a 0.00%
        // share and a change of -20.
        QTest::newRow("a folder removed") << QList<QByteArray>{"a/x=100", "g/z=20"} << QList<QByteArray>{"a/x=100"} << QList<QByteArray>{"g/"}
                                          << QStringList{"g 【20 バイト】 ［削除］"}
                                          << QStringList{"a | 100 バイト | 100.00% | ", "g ［削除］ | 0 バイト | 0.00% | -20 バイト"}
                                          << QStringList{};
        // A move reads as one folder gone and one new: a drops to 0 bytes (-100), and the two m
        // nodes are marked ［削除］ and ［新規］.
        QTest::newRow("a folder moved") << QList<QByteArray>{"a/m/x=100", "b/"} << QList<QByteArray>{"a/", "b/m/x=100"}
                                        << QList<QByteArray>{"a/", "a/m/", "b/", "b/m/"}
                                        << QStringList{"a 【0 バイト】 -100 バイト", "m 【100 バイト】 ［削除］", "b 【100 バイト】 +100 バイト",
                                                       "m 【100 バイト】 ［新規］"}
                                        << QStringList{"b | 100 バイト | 100.00% | +100 バイト", "a | 0 バイト | 0.00% | -100 バイト"}
                                        << QStringList{"b"};
        // The folder f and the file f share a name, yet the folder is marked gone and the file
        // counts among the root's own files.
        QTest::newRow("a folder replaced by a file") << QList<QByteArray>{"a/x=100", "f/y=30"} << QList<QByteArray>{"a/x=100", "f=30"}
                                                     << QList<QByteArray>{"f/"} << QStringList{"f 【30 バイト】 ［削除］"}
                                                     << QStringList{"単一フォルダ | 30 バイト | 23.08% | +30 バイト", "a | 100 バイト | 76.92% | ",
                                                                    "f ［削除］ | 0 バイト | 0.00% | -30 バイト"}
                                                     << QStringList{"単一フォルダ"};
        // The change is carried up to every folder above it, and the shares are 1 of 511 (0.20%)
        // and 510 of 511 (99.80%).
        QTest::newRow("a change deep down, carried up") << QList<QByteArray>{"a/b/c/x=10", "o=1"} << QList<QByteArray>{"a/b/c/x=510", "o=1"}
                                                        << QList<QByteArray>{"a/", "a/b/", "a/b/c/"}
                                                        << QStringList{"a 【510 バイト】 +500 バイト", "b 【510 バイト】 +500 バイト",
                                                                       "c 【510 バイト】 +500 バイト"}
                                                        << QStringList{"単一フォルダ | 1 バイト | 0.20% | ", "a | 510 バイト | 99.80% | +500 バイト"}
                                                        << QStringList{"a"};
        // Names that differ only in case are separate folders: one new, one gone.
        QTest::newRow("a case-only rename") << QList<QByteArray>{"Data/x=10"} << QList<QByteArray>{"data/x=10"}
                                            << QList<QByteArray>{"data/", "Data/"} << QStringList{"data 【10 バイト】 ［新規］", "Data 【10 バイト】 ［削除］"}
                                            << QStringList{"data | 10 バイト | 100.00% | ［新規］", "Data ［削除］ | 0 バイト | 0.00% | -10 バイト"}
                                            << QStringList{"data"};
        // The expected texts are built with displayText, so the case does not depend on how that
        // name is shown.
        QTest::newRow("a name that is not UTF-8") << QList<QByteArray>{"caf\xe9/x=5"} << QList<QByteArray>{"caf\xe9/x=9"}
                                                  << QList<QByteArray>{"caf\xe9/"}
                                                  << QStringList{displayText("caf\xe9") + " 【9 バイト】 +4 バイト"}
                                                  << QStringList{displayText("caf\xe9") + " | 9 バイト | 100.00% | +4 バイト"}
                                                  << QStringList{displayText("caf\xe9")};
        QTest::newRow("nothing in common but the root") << QList<QByteArray>{"a/x=5"} << QList<QByteArray>{"b/y=5"}
                                                        << QList<QByteArray>{"a/", "b/"} << QStringList{"a 【5 バイト】 ［削除］", "b 【5 バイト】 ［新規］"}
                                                        << QStringList{"b | 5 バイト | 100.00% | ［新規］", "a ［削除］ | 0 バイト | 0.00% | -5 バイト"}
                                                        << QStringList{"b"};
    }

    // Runs each pair: node texts, the root's rows with the change column shown, and Ctrl+G into
    // the growth view and out again.
    void whatTheWindowTellsOfAChange()
    {
        QFETCH(QList<QByteArray>, before);
        QFETCH(QList<QByteArray>, after);
        QFETCH(QList<QByteArray>, folders);
        QFETCH(QStringList, nodes);
        QFETCH(QStringList, rootRows);
        QFETCH(QStringList, growth);
        auto session = start(before, after);
        QVERIFY(session);
        compare(*session);
        fMain &window = *session->window;
        QCOMPARE(nodeTexts(*session, folders), nodes);
        clickNode(*session, "");
        QCOMPARE(rows(window), rootRows);
        QVERIFY(!window.lvwFolders->isColumnHidden(3));

        // The growth view by its key, and the sizes again one switch away.
        const QStringList sizes = sliceNames(window);
        WindowInput::key(&window, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(sliceNames(window), growth);
        QCOMPARE(window.picGraph->accessibleName(), fMain::growthChartName);
        QVERIFY(window.lblGraphed->text().endsWith(fMain::growthViewText));
        WindowInput::key(&window, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(sliceNames(window), sizes);
    }

    // A gone folder's node is a place to find what vanished: it graphs nothing, offers
    // no command on a folder that is not there, and the comparison's end takes it away.
    void aGoneFolder()
    {
        auto session = start({"a/x=100", "g/z=20"}, {"a/x=100"});
        QVERIFY(session);
        compare(*session);
        fMain &window = *session->window;
        QCOMPARE(nodeTexts(*session, {"g/"}), QStringList{"g 【20 バイト】 ［削除］"});
        clickNode(*session, "g/");
        // A gone folder graphs nothing, so the breakdown list is left empty.
        QCOMPARE(window.lvwFolders->topLevelItemCount(), 0);
        QStringList disabled;
        QTimer watcher;
        // Records the disabled entries of whatever popup menu comes up, then closes it.
        connect(&watcher, &QTimer::timeout, this, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (QAction *action : menu->actions()) {
                    if (!action->isSeparator() && !action->isEnabled())
                        disabled << action->text();
                }
                menu->close();
            }
        });
        watcher.start(20);
        QTest::mousePress(WindowInput::windowOf(window.trvFolders), Qt::RightButton, {},
                          WindowInput::placeOf(window.trvFolders->viewport(), placeOf(*session, "g/")));
        QTest::mouseRelease(WindowInput::windowOf(window.trvFolders), Qt::RightButton);
        // The menu comes up on a later turn of the event loop, so the check waits for it.
        QTRY_VERIFY(!disabled.isEmpty());
        QCOMPARE(disabled, (QStringList{fMain::openFolderText, fMain::largestFilesText, fMain::typesText, fMain::rescanText}));
        // Stopped before rootMenu, or it would close that menu before stopComparingText is picked.
        watcher.stop();

        rootMenu(*session, fMain::stopComparingText);
        // Ending the comparison removes the gone folder's node.
        QVERIFY(!session->node("g/"));
        QVERIFY(!window.isComparing());
        QCOMPARE(nodeTexts(*session, {"a/"}), QStringList{"a 【100 バイト】"});
        QVERIFY(!window.windowTitle().contains(QStringLiteral("比較")));
    }

    // What is compared with what is in the title and the tree's tooltip, and told to a
    // screen reader: the baseline's name and when it was made, and the tree on show.
    void whatIsComparedIsTold()
    {
        auto session = start({"a/x=1"}, {"a/x=2"});
        QVERIFY(session);
        compare(*session);
        fMain &window = *session->window;
        // The export was written by start earlier in this run, so its date is today's.
        const QString made = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd"));
        const QString told = window.trvFolders->accessibleDescription();
        QVERIFY2(told.contains(QStringLiteral("前回 tree.json（%1").arg(made)), qPrintable(told));
        // The tree on show is named by its root path without the trailing slash.
        QVERIFY2(told.contains(QStringLiteral("今回 ") + QFile::decodeName(session->path("")).chopped(1)), qPrintable(told));
        QCOMPARE(window.trvFolders->toolTip(), told);
        QCOMPARE(window.txtRootFolder->accessibleDescription(), told);
        QVERIFY2(window.windowTitle().contains(QStringLiteral("前回 tree.json")), qPrintable(window.windowTitle()));

        // The growth view from the folder menu too, and back.
        clickNode(*session, "");
        rootMenu(*session, fMain::growthText);
        QCOMPARE(window.picGraph->accessibleName(), fMain::growthChartName);
        QCOMPARE(sliceNames(window), QStringList{"a"});
        rootMenu(*session, fMain::growthText);
        QCOMPARE(window.picGraph->accessibleName(), fMain::chartName);
    }

    // The root's menu keeps the tree as an export and compares with a file chosen in the
    // file dialog; a tree compared with its own export has changed nowhere.
    void keepingATreeAndComparingWithIt()
    {
        auto session = start({"a/x=1"}, {"a/x=100", "b/y=5"});
        QVERIFY(session);
        fMain &window = *session->window;
        const QString kept = session->exports.filePath(QStringLiteral("kept.json"));
        QList<FilePicker::Purpose> asked;
        // setFileDialog hands back the dialog it replaces; the guard puts it back even when a
        // check below returns early.
        const FilePicker::FileDialog original = FilePicker::setFileDialog([&](QWidget *, const QString &, FilePicker::Purpose purpose, const QString &) {
            asked << purpose;
            return kept;
        });
        const auto restore = qScopeGuard([&] { FilePicker::setFileDialog(original); });
        rootMenu(*session, fMain::exportText);
        QVERIFY(QFile::exists(kept));
        rootMenu(*session, fMain::compareText);
        // The purposes arrive in the order the two menu entries asked for a file: writing, then
        // reading.
        QCOMPARE(asked, (QList<FilePicker::Purpose>{FilePicker::Purpose::WriteExport, FilePicker::Purpose::ReadExport}));
        QVERIFY(window.isComparing());
        // Compared with its own export, no node carries a change.
        QCOMPARE(nodeTexts(*session, {"a/", "b/"}), (QStringList{"a 【100 バイト】", "b 【5 バイト】"}));
        clickNode(*session, "");
        // 5 of 105 bytes is 4.76% and 100 of 105 is 95.24%, and the change column is empty.
        QCOMPARE(rows(window), (QStringList{"b | 5 バイト | 4.76% | ", "a | 100 バイト | 95.24% | "}));

        // The file grows; the kept tree tells by how much.
        QFile grown(QFile::decodeName(session->path("a/x")));
        // Resizing the file on disk changes its length without writing it; the rescan of a/ then
        // shows 160 against the kept 100, a change of +60.
        QVERIFY(grown.resize(160));
        pickFromMenu([&] {
            QTest::mousePress(WindowInput::windowOf(window.trvFolders), Qt::RightButton, {},
                              WindowInput::placeOf(window.trvFolders->viewport(), placeOf(*session, "a/")));
        }, fMain::rescanText);
        QCOMPARE(nodeTexts(*session, {"a/"}), QStringList{"a 【160 バイト】 +60 バイト"});
    }

    // An export dropped on a tree asks whether to open it or to compare with it.
    void droppingAnExportOnATree()
    {
        // The before tree has an empty folder g/ that the after tree lacks.
        auto session = start({"a/x=1", "g/"}, {"a/x=4"});
        QVERIFY(session);
        fMain &window = *session->window;
        // The closer presses this button when the box offers it, rather than closing the box.
        m_boxes.answers = QStringList{fMain::compareDroppedText};
        const auto forget = qScopeGuard([&] { m_boxes.answers.clear(); });
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(session->baselineFile)});
        WindowInput::drop(window.trvFolders, data);
        QCOMPARE(m_boxes.texts.size(), 1);
        // takeFirst consumes the text, so cleanup finds none left.
        QVERIFY(m_boxes.texts.takeFirst().contains(QStringLiteral("をどうしますか")));
        QVERIFY(window.isComparing());
        // The empty gone folder is marked at 0 bytes.
        QCOMPARE(nodeTexts(*session, {"a/", "g/"}), (QStringList{"a 【4 バイト】 +3 バイト", "g 【0 バイト】 ［削除］"}));
    }

    // A baseline that is no export says where it goes wrong, and changes nothing.
    void aBaselineThatIsNoExport()
    {
        auto session = start({"a/x=1"}, {"a/x=2"});
        QVERIFY(session);
        fMain &window = *session->window;
        QFile notes(session->exports.filePath(QStringLiteral("notes.json")));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        // Shaped like an export, but one entry carries a negative asize.
        notes.write("[1,2,{},[{\"name\":\"/srv\"},{\"name\":\"x\",\"asize\":-5}]]");
        notes.close();
        const QString title = window.windowTitle();
        // Opened directly, with no file dialog; the title and the node texts are then checked to
        // be as they were.
        window.openBaseline(notes.fileName());
        QCOMPARE(m_boxes.texts.size(), 1);
        const QString told = m_boxes.texts.takeFirst();
        // The message gives the position of the bad value as a byte count from the file's start.
        QVERIFY2(told.contains(QStringLiteral("の先頭から 45 バイトの位置に0 以上の整数が必要ですが、負の数があります")), qPrintable(told));
        QVERIFY(!window.isComparing());
        QCOMPARE(window.windowTitle(), title);
        QCOMPARE(nodeTexts(*session, {"a/"}), QStringList{"a 【2 バイト】"});
    }

    // The change column sorts by the change, not by its text.
    void sortingByTheChange()
    {
        // The changes are a +10, b -2000 and c +1990.
        auto session = start({"a/x=10", "b/y=5000", "c/z=10"}, {"a/x=20", "b/y=3000", "c/z=2000"});
        QVERIFY(session);
        compare(*session);
        fMain &window = *session->window;
        clickNode(*session, "");
        // Every column in sight, the change beside the others.
        QHeaderView *header = window.lvwFolders->header();
        // Column 3 must lie wholly within the viewport, so the click at its middle lands on that
        // header.
        QVERIFY(header->sectionViewportPosition(3) + header->sectionSize(3) <= window.lvwFolders->viewport()->width());
        WindowInput::click(header->viewport(), QPoint(header->sectionViewportPosition(3) + header->sectionSize(3) / 2, header->height() / 2));
        QStringList names;
        for (const QString &row : rows(window))
            names << row.section(' ', 0, 0);
        // One click orders the rows by change from the lowest: b -2000, then a +10, then c +1990.
        QCOMPARE(names, (QStringList{"b", "a", "c"}));
    }

    // A baseline that does not tell disk usage is not compared under it: the person is
    // told, and the lengths are compared.
    void aBaselineWithoutDiskUsage()
    {
        auto session = start({"a/x=1"}, {"a/x=2"});
        QVERIFY(session);
        fMain &window = *session->window;
        QFile file(session->exports.filePath(QStringLiteral("plain.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // An export whose file entry has only asize.
        file.write("[1,2,{},[{\"name\":\"" + session->before.path() + "\"},[{\"name\":\"a\"},{\"name\":\"x\",\"asize\":1}]]]");
        file.close();
        // Switches the window to disk usage before the baseline is opened.
        rootMenu(*session, fMain::diskUsageText);
        window.openBaseline(file.fileName());
        // The note is the only box raised; it is cleared, so cleanup passes.
        QCOMPARE(m_boxes.texts.join("\n"), fMain::baselineWithoutDiskUsageNote);
        m_boxes.texts.clear();
        // Compared by length, 1 byte then and 2 now gives +1.
        QCOMPARE(nodeTexts(*session, {"a/"}), QStringList{"a 【2 バイト】 +1 バイト"});
    }
};

ZK_TEST_MAIN(TestComparison)
#include "tst_comparison.moc"
