/*
 * Drives a main window over a real fixture folder tree with mouse and keyboard, and checks the
 * folder commands: the context menu on tree nodes and breakdown rows, copying a path, opening a
 * folder through desktop entries, switching between lengths and disk usage, rescanning, and going
 * down and up through the pie chart and the list. Each test calls start, which builds the fixture,
 * wraps the POSIX enumerator in a gated enumerator, shows the window and picks the fixture's root
 * through a replaced folder dialog. The Session it returns owns all three and looks up tree nodes
 * by relative path. cleanup fails any test that leaves message box texts in m_boxes.
 */
#include "controls/widgets/breakdown_list_widget.h"
#include "controls/widgets/chart_surface_widget.h"
#include "controls/widgets/folder_tree_widget.h"
#include "platform/posix_folder_enumerator.h"
#include "platform/program_identity.h"
#include "populater/size_text.h"
#include "support/desktop_fixture.h"
#include "support/fixture_tree.h"
#include "support/progress_dialog.h"
#include "support/gated_folder_enumerator.h"
#include "support/menus.h"
#include "support/message_boxes.h"
#include "support/test_main.h"
#include "support/window_input.h"
#include "support/window_reading.h"
#include "ui/file_list_dialog.h"
#include "ui/folder_picker.h"
#include "ui/fonts.h"
#include "ui/main_window.h"
#include "ui/scan_progress_dialog.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>

#include <cmath>

#include <sys/stat.h>

#include <functional>
#include <memory>

// What a person does with a folder once it is found: its menu on the tree and the
// breakdown list, the keys for the same, a fresh scan of it, and going down and up.
class TestFolderCommands : public QObject
{
    Q_OBJECT

private:
    // One real enumerator shared by every test; each session's gate wraps it rather than owning
    // its own.
    PosixFolderEnumerator m_fileSystem;
    // Collects the texts of message boxes; a test that expects a box must check its text and clear
    // the list, or cleanup fails.
    MessageBoxCloser m_boxes;

    // Members are destroyed in reverse order, so the window goes before the gated enumerator it
    // was built on, and both go before the fixture.
    struct Session {
        FixtureTree fixture;
        std::unique_ptr<GatedFolderEnumerator> gated;
        std::unique_ptr<fMain> window;
        // Plain byte concatenation, so the fixture path ends with a separator: "a/" gives
        // ".../a/", and an empty relative path gives the root itself.
        QByteArray path(const QByteArray &relative) const { return fixture.path() + relative; }
        FolderTreeWidget *tree() const { return window->trvFolders; }
        // Returns null for a folder that has no node, for example after a rescan removed it; texts
        // and start both test for that.
        TreeNode *node(const QByteArray &relative) const { return tree()->node(path(relative)); }
    };

    // A window on a fixture, its root chosen with "SELECT", the root and "a" open.
    std::unique_ptr<Session> start(const QList<QByteArray> &layout, const QByteArray &gatedFolder = {},
                                   const std::function<void(const QByteArray &root)> &more = {})
    {
        // Each step here comes before the window exists, so the first scan sees the finished
        // layout.
        auto session = std::make_unique<Session>();
        session->fixture.make(layout);
        // The extra setup runs after the layout is made and before the window scans, so files it
        // writes count in the first scan.
        if (more)
            more(session->fixture.path());
        // An empty gatedFolder becomes "-", which is no fixture folder's path, so the gate names
        // nothing in this session.
        session->gated = std::make_unique<GatedFolderEnumerator>(m_fileSystem, gatedFolder.isEmpty() ? QByteArray("-") : session->path(gatedFolder));
        // The gate waits for the rescan: the first scan passes it.
        session->gated->open();
        // The window only ever enumerates through the gate, which lets a test hold a rescan at one
        // folder.
        session->window = std::make_unique<fMain>(*session->gated);
        fMain &window = *session->window;
        window.show();
        // Shortcuts and menus answer in the active window only.
        if (!QTest::qWaitForWindowActive(&window))
            return nullptr;
        const QString folder = QString::fromLocal8Bit(session->fixture.path());
        // Replaces the folder dialog so that Browse returns the fixture path at once; the lambda
        // captures the path by value because it outlives this call.
        mBrowse::setFolderDialog([folder](QWidget *, const QString &, unsigned, const QString &) { return folder; });
        // Clicking Browse picks the root and starts the first scan.
        WindowInput::click(window.cmdBrowse);
        session->tree()->expandItem(FolderTreeWidget::itemOf(session->node("")));
        if (TreeNode *a = session->node("a/"))
            session->tree()->expandItem(FolderTreeWidget::itemOf(a));
        return session;
    }

    // Scrolling first keeps the item on screen, so the centre of its visual rect lies in the
    // viewport where a click lands.
    static QPoint placeOf(Session &session, const QByteArray &relative)
    {
        QTreeWidgetItem *item = FolderTreeWidget::itemOf(session.node(relative));
        session.tree()->scrollToItem(item);
        return session.tree()->visualItemRect(item).center();
    }

    // The right button's press opens a context menu; its release goes to the menu.
    static void rightPress(QWidget *widget, QPoint point)
    {
        // Only the press is sent, at the point mapped into window coordinates; the release is left
        // for the menu, so pickFromMenu must wrap the call.
        QTest::mousePress(WindowInput::windowOf(widget), Qt::RightButton, {}, WindowInput::placeOf(widget, point));
    }

    static void clickNode(Session &session, const QByteArray &relative)
    {
        // The click goes to the viewport, which receives mouse input for the tree's items.
        WindowInput::click(session.tree()->viewport(), placeOf(session, relative));
    }


    // Gives one text per requested folder, in order; "(none)" marks a folder without a node, as
    // the rescanning table expects after a removal.
    static QStringList texts(Session &session, const QList<QByteArray> &relatives)
    {
        QStringList shown;
        for (const QByteArray &relative : relatives) {
            TreeNode *node = session.node(relative);
            shown << (node ? node->text() : QStringLiteral("(none)"));
        }
        return shown;
    }

private slots:
    void initTestCase()
    {
        // Runs once before any window is made, so every test lays out its text with the same
        // fonts.
        installFontSubstitutions();
    }

    // No command may end in a message box.
    void cleanup() { QCOMPARE(m_boxes.texts, QStringList()); }

    // Pressing on "c" and picking nothing returns the menu's entries, in order, and closes the
    // menu.
    void theMenuOffersTheThreeCommands()
    {
        auto session = start({"a/x=1", "c/"});
        const QStringList entries = pickFromMenu([&] { rightPress(session->tree()->viewport(), placeOf(*session, "c/")); }, {});
        QCOMPARE(entries, (QStringList{"フォルダを開く", "パスをコピー", "大きいファイルの一覧…", "種類別の内訳…", "再集計", "ディスク使用量で表示"}));
        // The right button chose the node it was pressed on.
        QCOMPARE(session->tree()->selectedItem(), session->node("c/"));
    }

    // Worked numbers from the fixture a/b/x=100, a/y=10, c/z=5: the root totals 115, so c shows
    // 5/115 = 4.35% and a 110/115 = 95.65%. Adding 50 bytes in b gives a 160 and a root of 165, so
    // c shows 3.03%. Growing y to 300 gives a 400 and a root of 405, so c shows 1.23%. Removing b
    // leaves a at 10 and the root at 15, so c shows 33.33%. Removing a keeps its node at 0 bytes
    // and leaves c as the only row at 100%.
    void rescanning_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QStringList>("nodes"); // root, a, b, c after the rescan of a
        QTest::addColumn<QStringList>("graph"); // the root's graph, drawn again
        const QStringList unchangedGraph = {"c 5 バイト 4.35%", "a 110 バイト 95.65%"};
        QTest::newRow("a file added") << "add a/b/new=50" << "menu"
                                      << QStringList{"%1 【165 バイト】", "a 【160 バイト】", "b 【150 バイト】", "c 【5 バイト】"}
                                      << QStringList{"c 5 バイト 3.03%", "a 160 バイト 96.97%"};
        QTest::newRow("a file grown") << "grow a/y=300" << "F5"
                                      << QStringList{"%1 【405 バイト】", "a 【400 バイト】", "b 【100 バイト】", "c 【5 バイト】"}
                                      << QStringList{"c 5 バイト 1.23%", "a 400 バイト 98.77%"};
        QTest::newRow("a sub-folder removed") << "remove a/b" << "menu"
                                              << QStringList{"%1 【15 バイト】", "a 【10 バイト】", "(none)", "c 【5 バイト】"}
                                              << QStringList{"c 5 バイト 33.33%", "a 10 バイト 66.67%"};
        QTest::newRow("the folder itself removed") << "remove a" << "F5"
                                                   << QStringList{"%1 【5 バイト】", "a 【0 バイト】", "(none)", "c 【5 バイト】"}
                                                   << QStringList{"c 5 バイト 100.00%"};
        // A cancelled rescan must leave every number as it was before, although a file was added.
        QTest::newRow("cancelled") << "cancel" << "menu"
                                   << QStringList{"%1 【115 バイト】", "a 【110 バイト】", "b 【100 バイト】", "c 【5 バイト】"}
                                   << unchangedGraph;
    }

    void rescanning()
    {
        QFETCH(QString, change);
        QFETCH(QString, trigger);
        QFETCH(QStringList, nodes);
        QFETCH(QStringList, graph);
        // Only the cancel row gates a folder, a/b/, which lies inside the rescanned a.
        auto session = start({"a/b/x=100", "a/y=10", "c/z=5"}, change == "cancel" ? "a/b/" : "");
        fMain &window = *session->window;
        clickNode(*session, "");
        QCOMPARE(breakdownRows(window), (QStringList{"c 5 バイト 4.35%", "a 110 バイト 95.65%"}));
        // Kept so the end of the test can show that the rescan kept a's open or closed state.
        const bool bWasOpen = FolderTreeWidget::itemOf(session->node("a/"))->isExpanded();

        FixtureTree &fixture = session->fixture;
        if (change == "add a/b/new=50" || change == "cancel")
            fixture.makeFile(change == "cancel" ? "a/b/late" : "a/b/new", 50);
        else if (change == "grow a/y=300")
            fixture.makeFile("a/y", 300);
        else if (change.startsWith("remove "))
            QVERIFY(QDir(QString::fromLocal8Bit(session->path(change.mid(7).toUtf8()))).removeRecursively());

        // Closing the gate makes enumeration of the gated folder wait; rows without a gated folder
        // pass straight through.
        session->gated->close();
        bool cancelled = false;
        QTimer canceller;
        // Polls every 20 ms. Once the scan is held at the gate and the progress dialog is active,
        // it clicks the dialog's button and records whether the dialog hid. It then reopens the
        // gate so the held enumeration can finish. The flag keeps it from clicking again after a
        // cancel has worked.
        connect(&canceller, &QTimer::timeout, this, [&] {
            auto *dialog = shownProgressDialog();
            if (session->gated->reached() && dialog && dialog->isActiveWindow() && !cancelled) {
                WindowInput::click(dialog->findChild<QPushButton *>());
                cancelled = !dialog->isVisible();
                session->gated->open();
            }
        });
        canceller.start(20);
        // F5 rescans the selected node, so "a" is first selected by a right-press whose menu is
        // closed without a choice.
        if (trigger == "F5") {
            // "a" selected without graphing it: the right button, and the menu closed.
            pickFromMenu([&] { rightPress(session->tree()->viewport(), placeOf(*session, "a/")); }, {});
            WindowInput::key(&window, Qt::Key_F5);
        } else {
            pickFromMenu([&] { rightPress(session->tree()->viewport(), placeOf(*session, "a/")); }, QStringLiteral("再集計"));
        }

        // Only the cancel row may see the dialog cancelled; the other rows never reach a gate.
        QCOMPARE(cancelled, change == "cancel");
        // The root node is labelled with the fixture folder's own name, which the expected texts
        // leave as %1.
        const QString rootName = QString::fromLocal8Bit(QDir(QString::fromLocal8Bit(fixture.path())).dirName().toLocal8Bit());
        nodes[0] = nodes[0].arg(rootName);
        QCOMPARE(texts(*session, {"", "a/", "a/b/", "c/"}), nodes);
        QCOMPARE(breakdownRows(window), graph);
        // The rest of the tree stays as it was, open or closed.
        QVERIFY(FolderTreeWidget::itemOf(session->node(""))->isExpanded());
        // A's open state is compared only while b still exists; once b is removed, a has no
        // children to show open or closed.
        if (session->node("a/b/"))
            QCOMPARE(FolderTreeWidget::itemOf(session->node("a/"))->isExpanded(), bWasOpen);
    }

    // Copying is reached by the menu, by Ctrl+C, and for names that are plain, non-UTF-8, or have
    // spaces and Japanese.
    void copyingAPath_data()
    {
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("expected"); // %1 is the fixture's path
        // %1 ends with a separator, so "%1a" is the folder path without a trailing slash.
        QTest::newRow("menu") << QByteArray("a/") << "menu" << "%1a";
        QTest::newRow("Ctrl+C") << QByteArray("a/") << "Ctrl+C" << "%1a";
        QTest::newRow("Ctrl+C on the root") << QByteArray() << "Ctrl+C" << "%1";
        // A name that is not valid UTF-8 goes to the clipboard text as a file URL with the byte
        // percent-encoded, not as a plain path.
        QTest::newRow("a name that is not UTF-8") << QByteArray("caf\xe9/") << "menu" << "file://%1caf%E9";
        QTest::newRow("a space and a Japanese name") << QByteArray("写 真/") << "Ctrl+C" << "%1写 真";
    }

    void copyingAPath()
    {
        QFETCH(QByteArray, folder);
        QFETCH(QString, how);
        QFETCH(QString, expected);
        // The fixture holds all three kinds of name, so each row's folder exists.
        auto session = start({"a/x=1", "caf\xe9/y=2", "写 真/z=3"});
        // Clearing first keeps a clipboard text left by an earlier test from passing this one.
        QGuiApplication::clipboard()->clear();
        if (how == "menu") {
            pickFromMenu([&] { rightPress(session->tree()->viewport(), placeOf(*session, folder)); }, QStringLiteral("パスをコピー"));
        } else {
            clickNode(*session, folder);
            WindowInput::key(session->window.get(), Qt::Key_C, Qt::ControlModifier);
        }
        const QString fixturePath = QString::fromUtf8(session->fixture.path());
        const QString want = expected.arg(expected.startsWith("file:") ? fixturePath : fixturePath);
        // The root's text is the fixture path with its trailing separator chopped.
        QCOMPARE(QGuiApplication::clipboard()->text(), folder.isEmpty() ? fixturePath.chopped(1) : want);
        const QList<QUrl> urls = QGuiApplication::clipboard()->mimeData()->urls();
        QCOMPARE(urls.size(), 1);
        QCOMPARE(urls.first().toEncoded().mid(7), (session->path(folder)).chopped(1).toPercentEncoding("/"));
    }

    void openingAFolderInTheFileManager_data()
    {
        // When true, a second desktop entry is written that can open folders besides this
        // program's own entry.
        QTest::addColumn<bool>("fileManager"); // one besides this program, which is the default
        QTest::newRow("a file manager besides this program") << true;
        QTest::newRow("this program alone") << false;
    }

    void openingAFolderInTheFileManager()
    {
        QFETCH(bool, fileManager);
        DesktopFixture desktop;
        // A recorder entry for this program, launched with one URL (%u), so the test can see if it
        // is ever chosen.
        desktop.write("data/applications/" ZK_APP_ID ".desktop", DesktopFixture::recorder("this program", "%u"));
        if (fileManager)
            desktop.write("system/applications/files.desktop", DesktopFixture::recorder("file manager", "%U"));
        // This program is the default for inode/directory, so opening a folder has to pass over
        // its own entry to find another handler.
        desktop.write("config/mimeapps.list", "[Default Applications]\ninode/directory=" ZK_APP_ID ".desktop;\n");
        auto session = start({"a/x=1", "caf\xe9/y=2"});
        pickFromMenu([&] { rightPress(session->tree()->viewport(), placeOf(*session, "a/")); }, QStringLiteral("フォルダを開く"));
        if (!fileManager) {
            // With no other handler the command shows a box naming the folder; the text is cleared
            // here so cleanup passes.
            QCOMPARE(m_boxes.texts, QStringList{"フォルダを開くプログラムが見つかりません: " + QFile::decodeName(session->path("a/"))});
            m_boxes.texts.clear();
            // Waits so that a wrongly started launch of this program would have time to record
            // something.
            QTest::qWait(200);
            QCOMPARE(desktop.recording("this program"), QByteArray());
            return;
        }
        // The file manager receives a/ as a percent-encoded file URL, one line per launch.
        QTRY_COMPARE(desktop.recording("file manager"), "file://" + session->path("a").toPercentEncoding("/") + '\n');
        // Forgetting the first launch lets the next comparison see only the launch from the Menu
        // key.
        desktop.forgetRecording("file manager");
        // The Menu key, as the platform delivers it: a context menu event for the keyboard.
        pickFromMenu([&] {
            session->tree()->setFocus();
            session->tree()->setCurrentItem(FolderTreeWidget::itemOf(session->node("caf\xe9/")));
            // A keyboard context menu event carries no useful position, so the tree has to use its
            // current item, here the non-UTF-8 folder.
            QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), QPoint());
            QCoreApplication::sendEvent(session->window->windowHandle(), &menuKey);
        }, QStringLiteral("フォルダを開く"));
        // The byte 0xE9, not valid UTF-8, reaches the file manager percent-encoded as %E9.
        QTRY_COMPARE(desktop.recording("file manager"), "file://" + session->path("caf").toPercentEncoding("/") + "%E9\n");
        QCOMPARE(desktop.recording("this program"), QByteArray());
    }

    // Lengths or disk usage, from any folder's menu and without a rescan: the nodes, the
    // breakdown rows and the rules told to the tooltip and a screen reader follow.
    void diskUsageIsOneMenuChoiceAway()
    {
        // A sparse file is long and takes nothing on disk; a short file takes a block.
        auto session = start({"sparse=1048576", "a/"}, {}, [](const QByteArray &root) {
            // Written with real data, so unlike the sparse file it takes at least one block on
            // disk.
            QFile file(QString::fromLocal8Bit(root + "a/ten"));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("0123456789") == 10);
        });
        QVERIFY(session);
        // lstat's st_blocks counts 512-byte units, so block is the space a/ten really takes.
        struct stat status;
        QVERIFY(::lstat((session->path("a/ten")).constData(), &status) == 0);
        const double block = double(status.st_blocks) * 512;
        QVERIFY(block > 0);
        // Builds a node's expected text: the root shows its folder name, and any other node shows
        // its relative path without the trailing slash.
        const auto shown = [&](const QByteArray &relative, double size) {
            return QString::fromLocal8Bit(relative.isEmpty() ? GetFolderName(session->path("")) : relative.chopped(1))
                + QStringLiteral(" 【") + FormatSize(size) + QStringLiteral("】");
        };
        // Sorted, so the check depends only on which sizes the rows show, not on their order.
        const auto rowSizes = [&] {
            QStringList sizes;
            for (int i = 0; i < session->window->lvwFolders->topLevelItemCount(); ++i)
                sizes << session->window->lvwFolders->topLevelItem(i)->text(1);
            sizes.sort();
            return sizes;
        };
        clickNode(*session, "");
        // In lengths the root shows the sparse file plus a/ten: 1048576 + 10 = 1048586.
        QCOMPARE(texts(*session, {"", "a/"}), (QStringList{shown("", 1048586), shown("a/", 10)}));
        QStringList lengths{FormatSize(10), FormatSize(1048576)};
        lengths.sort();
        QCOMPARE(rowSizes(), lengths);
        QVERIFY(session->tree()->toolTip().contains(QStringLiteral("表示: ファイルの長さ")));

        // Chosen from a's menu, yet it switches the whole tree and the graphed root's rows,
        // without a rescan.
        pickFromMenu([&] { rightPress(session->tree()->viewport(), placeOf(*session, "a/")); }, fMain::diskUsageText);
        // The sparse file takes nothing on disk, so root and a both show a/ten's one block.
        QCOMPARE(texts(*session, {"", "a/"}), (QStringList{shown("", block), shown("a/", block)}));
        // The root stays graphed; its own files take nothing now, so only "a" is a row.
        QCOMPARE(rowSizes(), (QStringList{FormatSize(block)}));
        QVERIFY(session->tree()->toolTip().contains(QStringLiteral("表示: ディスク使用量")));
        QCOMPARE(session->tree()->accessibleDescription(), session->tree()->toolTip());

        // A rescan carries both figures up: shown in disk usage, then in lengths.
        QFile more(QString::fromLocal8Bit(session->path("a/more")));
        QVERIFY(more.open(QIODevice::WriteOnly) && more.write(QByteArray(5000, 'x')) == 5000);
        more.close();
        QVERIFY(::lstat((session->path("a/more")).constData(), &status) == 0);
        // The new file's real disk usage, measured the same way, is what the rescan has to add.
        const double moreBlocks = double(status.st_blocks) * 512;
        clickNode(*session, "a/");
        // F5 rescans the clicked "a"; the root's total has to rise by the same amount.
        WindowInput::key(session->window.get(), Qt::Key_F5);
        QTRY_COMPARE(texts(*session, {"", "a/"}), (QStringList{shown("", block + moreBlocks), shown("a/", block + moreBlocks)}));

        // Choosing the same entry again, here from the root's menu, switches back to lengths:
        // 1048586 + 5000 at the root and 10 + 5000 = 5010 in a.
        pickFromMenu([&] { rightPress(session->tree()->viewport(), placeOf(*session, "")); }, fMain::diskUsageText);
        QCOMPARE(texts(*session, {"", "a/"}), (QStringList{shown("", 1048586 + 5000), shown("a/", 5010)}));
        QVERIFY(session->tree()->toolTip().contains(QStringLiteral("表示: ファイルの長さ")));
    }

    void shiftF10OpensTheMenuOfTheCurrentNode()
    {
        auto session = start({"a/x=1", "c/"});
        clickNode(*session, "c/");
        QGuiApplication::clipboard()->clear();
        // Shift+F10 opens the menu of the current node "c", so the copied path is c's, without a
        // trailing slash.
        pickFromMenu([&] { WindowInput::key(session->window.get(), Qt::Key_F10, Qt::ShiftModifier); }, QStringLiteral("パスをコピー"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromLocal8Bit(session->path("c")));
    }

    // Each of a, b and c is tried in its middle, just inside both edges and on its label, and
    // every one of those graphs that folder.
    void drillingDownFromTheChart_data()
    {
        QTest::addColumn<QString>("slice"); // the slice's name
        QTest::addColumn<QString>("where"); // inside, start edge, end edge, label
        QTest::addColumn<QByteArray>("graphed"); // the folder graphed after the click; "-" the root still
        for (const char *name : {"a", "b", "c"}) {
            const QByteArray folder = QByteArray(name) + '/';
            QTest::addRow("inside %s", name) << name << "inside" << folder;
            QTest::addRow("near %s's first edge", name) << name << "start edge" << folder;
            QTest::addRow("near %s's last edge", name) << name << "end edge" << folder;
            QTest::addRow("on %s's label", name) << name << "label" << folder;
        }
        // The rows with "-" must leave the root graphed: the files' own slice and label, the
        // folded slice, a point outside the pie and the centre.
        QTest::newRow("the files' own slice") << "単一フォルダ" << "inside" << QByteArray("-");
        QTest::newRow("the files' own label") << "単一フォルダ" << "label" << QByteArray("-");
        QTest::newRow("the folded slice") << "その他" << "inside" << QByteArray("-");
        QTest::newRow("outside the pie") << "" << "outside" << QByteArray("-");
        QTest::newRow("the centre, where all slices meet") << "" << "centre" << QByteArray("-");
    }

    void drillingDownFromTheChart()
    {
        QFETCH(QString, slice);
        QFETCH(QString, where);
        QFETCH(QByteArray, graphed);
        // The fixture gives the root five slices, as checked below.
        auto session = start({"a/x=300", "b/y=100", "c/z=200", "own=50", "tiny/t=5"});
        fMain &window = *session->window;
        clickNode(*session, "");
        const PieFigure figure = window.picGraph->figure();
        QCOMPARE(figure.slices.size(), size_t(5));
        // Maps an angle and a fraction of the radii to a point on the elliptical pie.
        const auto at = [&](double angle, double fraction) {
            return QPoint(figure.centre.x() + int(std::lround(fraction * figure.radiusX * std::cos(angle))),
                          figure.centre.y() + int(std::lround(fraction * figure.radiusY * std::sin(angle))));
        };
        // The default point near the corner is outside the pie, and stays in use for "outside" and
        // for any slice name not found.
        QPoint point(5, 5);
        for (const PieSlice &shown : figure.slices) {
            if (shown.name != slice)
                continue;
            if (where == "inside")
                point = at((shown.startAngle + shown.endAngle) / 2, 0.5);
            else if (where == "start edge")
                point = at(shown.startAngle + 0.06, 0.7);
            else if (where == "end edge")
                point = at(shown.endAngle - 0.06, 0.7);
            else if (where == "label")
                point = shown.labelBox.topLeft() + QPoint(3, 3);
        }
        if (where == "centre")
            point = figure.centre;
        // The files' own slice lists those files, and the chart stays on its folder.
        QString listed;
        // A click on the own-files slice opens a modal list whose exec would block the click;
        // polling every 20 ms records the list's accessible name and rejects it.
        QTimer lists;
        connect(&lists, &QTimer::timeout, this, [&] {
            if (auto *dialog = qobject_cast<FileListDialog *>(QApplication::activeModalWidget())) {
                listed = dialog->list->accessibleName();
                dialog->reject();
            }
        });
        lists.start(20);
        WindowInput::click(window.picGraph, point);
        // Only the own-files slice may open the list; every other place must leave listed empty.
        QCOMPARE(listed, slice == "単一フォルダ" ? FileListDialog::ownFilesTitle : QString());
        const QByteArray expected = graphed == "-" ? session->path("") : session->path(graphed);
        // The selected node's key is the graphed folder's full path, with the trailing separator.
        QCOMPARE(session->tree()->selectedItem()->key(), expected);
        if (graphed == "-")
            return;
        // The node above it opened, and Backspace on the chart goes back up.
        QVERIFY(FolderTreeWidget::itemOf(session->node(""))->isExpanded());
        // a, b and c hold only their own file, so the graphed folder's first row is its own files.
        QCOMPARE(breakdownRows(window).first().section(' ', 0, 0), QStringLiteral("単一フォルダ"));
        // Backspace is sent to the window; the chart must have focus for it to go back up.
        window.picGraph->setFocus();
        WindowInput::key(&window, Qt::Key_Backspace);
        QCOMPARE(session->tree()->selectedItem()->key(), session->path(""));
    }

    void theChartTellsWhatThePointerIsOver()
    {
        auto session = start({"a/x=300", "b/y=100"});
        fMain &window = *session->window;
        clickNode(*session, "");
        const PieFigure figure = window.picGraph->figure();
        // Checked to be "a" before its middle is used.
        const PieSlice &a = figure.slices.back();
        QCOMPARE(a.name, QStringLiteral("a"));
        const double middle = (a.startAngle + a.endAngle) / 2;
        const QPoint inside(figure.centre.x() + int(0.5 * figure.radiusX * std::cos(middle)), figure.centre.y() + int(0.5 * figure.radiusY * std::sin(middle)));
        WindowInput::moveTo(window.picGraph, inside);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("a 300 バイト、75.00%"));
    }

    void theBreakdownListGoesDownAndUp()
    {
        auto session = start({"a/b/x=100", "a/y=10", "c/z=5"});
        fMain &window = *session->window;
        BreakdownListWidget *list = window.lvwFolders;
        clickNode(*session, "");
        // Root rows are c (5/115) then a (110/115), so row 1 is a.
        QCOMPARE(breakdownRows(window), (QStringList{"c 5 バイト 4.35%", "a 110 バイト 95.65%"}));
        const auto rowPlace = [&](int row) { return list->visualItemRect(list->topLevelItem(row)).center(); };

        // A double-click on a sub-folder's row graphs it and selects its node.
        WindowInput::doubleClick(list->viewport(), rowPlace(1));
        // In a, its own y=10 is 10/110 = 9.09% and b's 100 is 90.91%, so row 1 is now b.
        QCOMPARE(breakdownRows(window), (QStringList{"単一フォルダ 10 バイト 9.09%", "b 100 バイト 90.91%"}));
        QCOMPARE(session->tree()->selectedItem(), session->node("a/"));
        // Down again, opening the nodes on the way; then Backspace goes back up.
        WindowInput::doubleClick(list->viewport(), rowPlace(1));
        QCOMPARE(session->tree()->selectedItem(), session->node("a/b/"));
        // b holds only x, so its own files are the single row at 100%.
        QCOMPARE(breakdownRows(window), (QStringList{"単一フォルダ 100 バイト 100.00%"}));
        WindowInput::key(&window, Qt::Key_Backspace);
        QCOMPARE(session->tree()->selectedItem(), session->node("a/"));
        WindowInput::key(&window, Qt::Key_Backspace);
        QCOMPARE(session->tree()->selectedItem(), session->node(""));
        // At the root it stays.
        WindowInput::key(&window, Qt::Key_Backspace);
        // A Backspace at the root leaves the selection, and its two rows, unchanged.
        QCOMPARE(session->tree()->selectedItem(), session->node(""));
        QCOMPARE(breakdownRows(window).size(), 2);
        // A sub-folder's row has the folder menu too.
        QGuiApplication::clipboard()->clear();
        // Row 0 at the root is c, so copying its path gives c's.
        pickFromMenu([&] { rightPress(list->viewport(), rowPlace(0)); }, QStringLiteral("パスをコピー"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromLocal8Bit(session->path("c")));
    }

    // A click on a slice gives the chart the keys: Backspace goes up right after it.
    void aClickOnASliceGivesTheChartTheKeys()
    {
        // Two folders, a at 300 and b at 100; a is the last slice.
        auto session = start({"a/x=300", "b/y=100"});
        fMain &window = *session->window;
        clickNode(*session, "");
        const PieFigure figure = window.picGraph->figure();
        const PieSlice &a = figure.slices.back();
        const double middle = (a.startAngle + a.endAngle) / 2;
        // A click halfway out along the middle of a's slice graphs a.
        WindowInput::click(window.picGraph, QPoint(figure.centre.x() + int(0.5 * figure.radiusX * std::cos(middle)),
                                                   figure.centre.y() + int(0.5 * figure.radiusY * std::sin(middle))));
        QCOMPARE(session->tree()->selectedItem(), session->node("a/"));
        // The click itself moves focus to the chart, so Backspace needs no setFocus here.
        QVERIFY(window.picGraph->hasFocus());
        WindowInput::key(&window, Qt::Key_Backspace);
        QCOMPARE(session->tree()->selectedItem(), session->node(""));
    }

    void sortingByAHeader_data()
    {
        QTest::addColumn<QStringList>("headers"); // clicked in turn
        QTest::addColumn<QStringList>("names");   // the rows' names after the clicks
        // The starting order is by size, smallest first: own 1, Beta 2, alpha 1000, gamma 2048.
        QTest::newRow("as it starts: smallest first") << QStringList{} << QStringList{"単一フォルダ", "Beta", "alpha", "gamma"};
        QTest::newRow("by name") << QStringList{"フォルダ名"} << QStringList{"alpha", "Beta", "gamma", "単一フォルダ"};
        QTest::newRow("by name, reversed") << QStringList{"フォルダ名", "フォルダ名"} << QStringList{"単一フォルダ", "gamma", "Beta", "alpha"};
        // A click on the size header while already in that order keeps it; a second click reverses
        // it.
        QTest::newRow("by size") << QStringList{"容量"} << QStringList{"単一フォルダ", "Beta", "alpha", "gamma"};
        QTest::newRow("by size, reversed") << QStringList{"容量", "容量"} << QStringList{"gamma", "alpha", "Beta", "単一フォルダ"};
        // Choosing a header after reversing another sorts by the new one in ascending order.
        QTest::newRow("by share, reversed, then by name") << QStringList{"割合", "割合", "フォルダ名"} << QStringList{"alpha", "Beta", "gamma", "単一フォルダ"};
    }

    void sortingByAHeader()
    {
        QFETCH(QStringList, headers);
        QFETCH(QStringList, names);
        // Sizes whose texts sort otherwise than their numbers: 2 バイト, 1,000 バイト, 2.0 KB.
        auto session = start({"gamma/x=2048", "alpha/y=1000", "Beta/z=2", "own=1"});
        fMain &window = *session->window;
        BreakdownListWidget *list = window.lvwFolders;
        clickNode(*session, "");
        QHeaderView *header = list->header();
        // Kept as the drag's start, 10 pixels into the first section, and taken before any click
        // changes the header.
        const QPoint start = WindowInput::placeOf(header->viewport(), QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
        for (const QString &clicked : headers) {
            int section = 0;
            // Finds the column whose header text matches the one to click.
            while (list->headerItem()->text(section) != clicked)
                ++section;
            const QPoint place(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
            WindowInput::click(header->viewport(), place);
        }
        const auto shownNames = [&] {
            QStringList shown;
            for (const QString &row : breakdownRows(window))
                shown << row.section(' ', 0, 0);
            return shown;
        };
        QCOMPARE(shownNames(), names);

        // The order chosen holds for the next folder graphed; the columns stay in place
        // when a header is dragged.
        QTest::mousePress(WindowInput::windowOf(list), Qt::LeftButton, {}, start);
        QTest::mouseMove(WindowInput::windowOf(list), start + QPoint(200, 0));
        QTest::mouseRelease(WindowInput::windowOf(list), Qt::LeftButton, {}, start + QPoint(200, 0));
        QCOMPARE(header->logicalIndex(0), 0);
        QCOMPARE(list->headerItem()->text(0), QStringLiteral("フォルダ名"));
        // Clicking the root again graphs it anew, and the rows keep the order chosen by the
        // clicks.
        clickNode(*session, "");
        QCOMPARE(shownNames(), names);
    }
};

// The moc output is included below because the Q_OBJECT class is declared in this .cpp file.
ZK_TEST_MAIN(TestFolderCommands)
#include "tst_folder_commands.moc"
