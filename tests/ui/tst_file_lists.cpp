#include "controls/widgets/breakdown_list_widget.h"
#include "controls/widgets/chart_surface_widget.h"
#include "controls/widgets/folder_tree_widget.h"
#include "exchange/import_job.h"
#include "platform/posix_folder_enumerator.h"
#include "support/desktop_fixture.h"
#include "support/fixture_tree.h"
#include "support/menus.h"
#include "support/message_boxes.h"
#include "support/test_main.h"
#include "support/window_input.h"
#include "support/window_reading.h"
#include "ui/file_list_dialog.h"
#include "ui/folder_picker.h"
#include "ui/fonts.h"
#include "ui/main_window.h"
#include "ui/type_list_dialog.h"

#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>
#include <functional>
#include <memory>

// Which files: the largest below a folder, the files lying directly in one, and the types,
// opened from the folder menu, the keys, the own-files row and slice, as a person opens
// them, and used there: sorted by a column, a file's folder opened, its path copied.
class TestFileLists : public QObject
{
    Q_OBJECT

private:
    PosixFolderEnumerator m_fileSystem;
    MessageBoxCloser m_boxes;

    // The fixture every case starts from: files at three depths, two of equal size, an
    // extension in two cases, a dot-name and a symbolic link the rules pass over.
    // A symbolic link counts as the scan counts it: the length of its target, 9 bytes.
    static inline const QList<QByteArray> layout{"a/b/x.iso=300", "a/y.JPG=100", "a/z.jpg=100", "c/w.txt=50", "c/tiny.log=5",
                                                 "own=20",        ".hidden=999", "link->a/b/x.iso"};

    struct Session {
        FixtureTree fixture;
        std::unique_ptr<fMain> window;
        QByteArray path(const QByteArray &relative) const { return fixture.path() + relative; }
        FolderTreeWidget *tree() const { return window->trvFolders; }
        TreeNode *node(const QByteArray &relative) const { return tree()->node(path(relative)); }
    };

    // A window on the fixture, its root chosen with "SELECT", open, and graphed.
    std::unique_ptr<Session> start()
    {
        auto session = std::make_unique<Session>();
        session->fixture.make(layout);
        session->window = std::make_unique<fMain>(m_fileSystem);
        fMain &window = *session->window;
        window.show();
        if (!QTest::qWaitForWindowActive(&window))
            return nullptr;
        const QString folder = QString::fromLocal8Bit(session->fixture.path());
        mBrowse::setFolderDialog([folder](QWidget *, const QString &, unsigned, const QString &) { return folder; });
        WindowInput::click(window.cmdBrowse);
        session->tree()->expandItem(FolderTreeWidget::itemOf(session->node("")));
        clickNode(*session, "");
        return session;
    }

    static QPoint placeOf(Session &session, const QByteArray &relative)
    {
        QTreeWidgetItem *item = FolderTreeWidget::itemOf(session.node(relative));
        session.tree()->scrollToItem(item);
        return session.tree()->visualItemRect(item).center();
    }

    static void clickNode(Session &session, const QByteArray &relative)
    {
        WindowInput::click(session.tree()->viewport(), placeOf(session, relative));
    }

    static void rightPress(QWidget *widget, QPoint point)
    {
        QTest::mousePress(WindowInput::windowOf(widget), Qt::RightButton, {}, WindowInput::placeOf(widget, point));
    }

    // Runs `open`, which is to bring up a dialog of type Dialog once the list is made, and
    // `use` on it once it shows; then closes it with Escape, as a person does. Returns
    // whether it showed.
    template <typename Dialog>
    bool withDialog(const std::function<void()> &open, const std::function<void(Dialog &)> &use)
    {
        bool shown = false;
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            watcher.stop();
            shown = QTest::qWaitForWindowActive(dialog);
            if (shown)
                use(*dialog);
            WindowInput::key(dialog, Qt::Key_Escape);
        });
        watcher.start(20);
        open();
        return shown;
    }

    // What a file list shows, a row a line: name, folder and size.
    static QStringList fileRows(const FileListDialog &dialog)
    {
        QStringList rows;
        for (int i = 0; i < dialog.list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *row = dialog.list->topLevelItem(i);
            rows << row->text(0) + ' ' + row->text(1) + ' ' + row->text(2);
        }
        return rows;
    }

    static QStringList typeRows(const TypeListDialog &dialog)
    {
        QStringList rows;
        for (int i = 0; i < dialog.list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *row = dialog.list->topLevelItem(i);
            rows << row->text(0) + ' ' + row->text(1) + ' ' + row->text(2) + ' ' + row->text(3);
        }
        return rows;
    }

    static void clickHeader(QTreeWidget *list, const QString &title)
    {
        QHeaderView *header = list->header();
        int section = 0;
        while (list->headerItem()->text(section) != title)
            ++section;
        WindowInput::click(header->viewport(), QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2));
    }

    static QPoint slicePlace(const PieFigure &figure, const QByteArray &key)
    {
        for (const PieSlice &slice : figure.slices) {
            if (slice.key == key) {
                const double middle = (slice.startAngle + slice.endAngle) / 2;
                return QPoint(figure.centre.x() + int(0.6 * figure.radiusX * std::cos(middle)),
                              figure.centre.y() + int(0.6 * figure.radiusY * std::sin(middle)));
            }
        }
        return {};
    }

    static const inline QStringList largestOfTheRoot{"x.iso a/b 300 バイト", "y.JPG a 100 バイト", "z.jpg a 100 バイト",
                                                     "w.txt c 50 バイト",   "own . 20 バイト",   "link . 9 バイト",
                                                     "tiny.log c 5 バイト"};

private slots:
    void initTestCase() { installFontSubstitutions(); }

    void cleanup() { QCOMPARE(m_boxes.texts, QStringList()); }

    // Every way in opens the list of the right folder: the whole depth below it, or only
    // the files lying directly in it.
    void everyWayInOpensTheRightList_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("summary");
        QTest::newRow("the root's menu") << "root menu" << FileListDialog::largestTitle << largestOfTheRoot
                                         << "「%1」の下の 7 個のファイル（合計 584 バイト）のうち、大きい順に 7 個";
        QTest::newRow("a node's menu") << "node menu a" << FileListDialog::largestTitle
                                       << QStringList{"x.iso b 300 バイト", "y.JPG . 100 バイト", "z.jpg . 100 バイト"}
                                       << "「%1/a」の下の 3 個のファイル（合計 500 バイト）のうち、大きい順に 3 個";
        QTest::newRow("a sub-folder row's menu") << "row menu c" << FileListDialog::largestTitle
                                                 << QStringList{"w.txt . 50 バイト", "tiny.log . 5 バイト"}
                                                 << "「%1/c」の下の 2 個のファイル（合計 55 バイト）のうち、大きい順に 2 個";
        QTest::newRow("the key, on the selected node") << "key" << FileListDialog::largestTitle << largestOfTheRoot
                                                       << "「%1」の下の 7 個のファイル（合計 584 バイト）のうち、大きい順に 7 個";
        const QString ownFiles = QStringLiteral("「%1」に直接ある 2 個のファイル（合計 29 バイト）");
        const QStringList own{"own . 20 バイト", "link . 9 バイト"};
        QTest::newRow("a double-click on the own-files row") << "row double-click" << FileListDialog::ownFilesTitle
                                                             << own << ownFiles;
        QTest::newRow("Enter on the own-files row") << "row enter" << FileListDialog::ownFilesTitle << own << ownFiles;
        QTest::newRow("a click on the own-files slice") << "slice" << FileListDialog::ownFilesTitle << own << ownFiles;
    }

    void everyWayInOpensTheRightList()
    {
        QFETCH(QString, how);
        QFETCH(QString, title);
        QFETCH(QStringList, rows);
        QFETCH(QString, summary);
        auto session = start();
        QVERIFY(session);
        fMain &window = *session->window;
        BreakdownListWidget *breakdown = window.lvwFolders;
        const auto rowOf = [&](const QString &name) {
            for (int i = 0; i < breakdown->topLevelItemCount(); ++i) {
                if (breakdown->topLevelItem(i)->text(0).startsWith(name))
                    return breakdown->topLevelItem(i);
            }
            return static_cast<QTreeWidgetItem *>(nullptr);
        };
        const auto open = [&] {
            if (how == "root menu")
                pickFromMenu([&] { rightPress(session->tree()->viewport(), placeOf(*session, "")); }, fMain::largestFilesText);
            else if (how == "node menu a")
                pickFromMenu([&] { rightPress(session->tree()->viewport(), placeOf(*session, "a/")); }, fMain::largestFilesText);
            else if (how == "row menu c")
                pickFromMenu([&] { rightPress(breakdown->viewport(), breakdown->visualItemRect(rowOf("c")).center()); }, fMain::largestFilesText);
            else if (how == "key")
                WindowInput::key(&window, Qt::Key_L, Qt::ControlModifier);
            else if (how == "row double-click")
                WindowInput::doubleClick(breakdown->viewport(), breakdown->visualItemRect(rowOf("単一フォルダ")).center());
            else if (how == "row enter") {
                WindowInput::click(breakdown->viewport(), breakdown->visualItemRect(rowOf("単一フォルダ")).center());
                WindowInput::key(&window, Qt::Key_Return);
            } else if (how == "slice")
                WindowInput::click(window.picGraph, slicePlace(window.picGraph->figure(), session->path("")));
        };
        const QStringList before = breakdownRows(window);
        QStringList shown;
        QString told;
        QString named;
        const bool opened = withDialog<FileListDialog>(open, [&](FileListDialog &dialog) {
            shown = fileRows(dialog);
            told = dialog.summary->text();
            named = dialog.list->accessibleName();
        });
        QVERIFY(opened);
        QCOMPARE(shown, rows);
        QCOMPARE(told, summary.arg(QFile::decodeName(session->path("")).chopped(1)));
        QCOMPARE(named, title);
        // The window is as it was: the root graphed.
        QCOMPARE(window.lblGraphed->toolTip(), QFile::decodeName(session->path("")).chopped(1));
        QCOMPARE(breakdownRows(window), before);
    }

    // A click on a header sorts by that column: names and folders from A, sizes and times
    // from the largest and the newest; a second click turns the order round.
    void sortingByAColumn_data()
    {
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QStringList>("names");
        // Equal sizes and equal folders in the order of their paths, whichever way a column runs.
        QTest::newRow("as it opens: largest first")
            << QStringList{} << QStringList{"x.iso", "y.JPG", "z.jpg", "w.txt", "own", "link", "tiny.log"};
        QTest::newRow("by name") << QStringList{"名前"} << QStringList{"link", "own", "tiny.log", "w.txt", "x.iso", "y.JPG", "z.jpg"};
        QTest::newRow("by name, reversed")
            << QStringList{"名前", "名前"} << QStringList{"z.jpg", "y.JPG", "x.iso", "w.txt", "tiny.log", "own", "link"};
        QTest::newRow("by folder") << QStringList{"フォルダ"} << QStringList{"link", "own", "y.JPG", "z.jpg", "x.iso", "tiny.log", "w.txt"};
        QTest::newRow("by size, reversed: smallest first")
            << QStringList{"容量"} << QStringList{"tiny.log", "link", "own", "w.txt", "y.JPG", "z.jpg", "x.iso"};
        QTest::newRow("by time: newest first")
            << QStringList{"更新日時"} << QStringList{"link", "tiny.log", "w.txt", "own", "z.jpg", "y.JPG", "x.iso"};
        QTest::newRow("by time, reversed")
            << QStringList{"更新日時", "更新日時"} << QStringList{"x.iso", "y.JPG", "z.jpg", "own", "w.txt", "tiny.log", "link"};
    }

    void sortingByAColumn()
    {
        QFETCH(QStringList, headers);
        QFETCH(QStringList, names);
        auto session = start();
        QVERIFY(session);
        // Times in the order x, y, z, own, w, tiny; the link was made today.
        const QList<QByteArray> byTime{"a/b/x.iso", "a/y.JPG", "a/z.jpg", "own", "c/w.txt", "c/tiny.log"};
        const QDateTime first(QDate(2024, 5, 6), QTime(7, 8));
        for (int i = 0; i < byTime.size(); ++i) {
            QFile file(QFile::decodeName(session->path(byTime[i])));
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(first.addDays(i), QFileDevice::FileModificationTime));
        }
        QStringList shown;
        QString timeOfX;
        withDialog<FileListDialog>([&] { WindowInput::key(session->window.get(), Qt::Key_L, Qt::ControlModifier); },
                                   [&](FileListDialog &dialog) {
                                       for (const QString &header : headers)
                                           clickHeader(dialog.list, header);
                                       for (int i = 0; i < dialog.list->topLevelItemCount(); ++i) {
                                           shown << dialog.list->topLevelItem(i)->text(0);
                                           if (dialog.list->topLevelItem(i)->text(0) == "x.iso")
                                               timeOfX = dialog.list->topLevelItem(i)->text(3);
                                       }
                                   });
        QCOMPARE(shown, names);
        QCOMPARE(timeOfX, QStringLiteral("2024/05/06 07:08"));
    }

    // The list's folder menu, by the right button and by the Menu key: the folder a file
    // lies in opened in the file manager, and the file's path copied.
    void theListsFolderMenu()
    {
        DesktopFixture desktop;
        desktop.write("system/applications/files.desktop", DesktopFixture::recorder("file manager", "%U"));
        desktop.write("config/mimeapps.list", "[Default Applications]\ninode/directory=files.desktop;\n");
        auto session = start();
        QVERIFY(session);
        QStringList entries;
        QString copied;
        withDialog<FileListDialog>([&] { WindowInput::key(session->window.get(), Qt::Key_L, Qt::ControlModifier); },
                                   [&](FileListDialog &dialog) {
                                       QTreeWidget *list = dialog.list;
                                       // "y.JPG", the second row, by the right button.
                                       QGuiApplication::clipboard()->clear();
                                       entries = pickFromMenu([&] { rightPress(list->viewport(), list->visualItemRect(list->topLevelItem(1)).center()); },
                                                              FileListDialog::copyPathText);
                                       copied = QGuiApplication::clipboard()->text();
                                       // "x.iso", the first, by the Menu key.
                                       list->setFocus();
                                       list->setCurrentItem(list->topLevelItem(0));
                                       pickFromMenu([&] {
                                           QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), QPoint());
                                           QCoreApplication::sendEvent(dialog.windowHandle(), &menuKey);
                                       }, FileListDialog::openFolderText);
                                   });
        QCOMPARE(entries, (QStringList{FileListDialog::openFolderText, FileListDialog::copyPathText}));
        QCOMPARE(copied, QFile::decodeName(session->path("a/y.JPG")));
        QTRY_COMPARE(desktop.recording("file manager"), "file://" + session->path("a/b").toPercentEncoding("/") + '\n');
    }

    // The types of a folder: a row a type, extensions without regard to case, the names
    // without one together; the smallest folded as the pie folds them, and the pie beside.
    void theTypesOfAFolder()
    {
        auto session = start();
        QVERIFY(session);
        QStringList rows;
        QStringList slices;
        QString told;
        const bool opened = withDialog<TypeListDialog>([&] { WindowInput::key(session->window.get(), Qt::Key_T, Qt::ControlModifier); },
                                                       [&](TypeListDialog &dialog) {
                                                           rows = typeRows(dialog);
                                                           told = dialog.summary->text();
                                                           for (const PieSlice &slice : dialog.chart->figure().slices)
                                                               slices << slice.name;
                                                       });
        QVERIFY(opened);
        QCOMPARE(rows, (QStringList{".iso 300 バイト 51.37% 1", ".jpg 200 バイト 34.25% 2", ".txt 50 バイト 8.56% 1",
                                    "（拡張子なし） 29 バイト 4.97% 2", "その他（1 種類） 5 バイト 0.86% 1"}));
        slices.sort();
        QCOMPARE(slices, (QStringList{".iso", ".jpg", ".txt", "その他", "（拡張子なし）"}));
        QCOMPARE(told, QStringLiteral("「%1」の下の 7 個のファイル（合計 584 バイト）を 5 種類に分けたもの").arg(QFile::decodeName(session->path("")).chopped(1)));

        // From a sub-folder's menu, that folder's types.
        withDialog<TypeListDialog>([&] { pickFromMenu([&] { rightPress(session->tree()->viewport(), placeOf(*session, "a/")); }, fMain::typesText); },
                                   [&](TypeListDialog &dialog) { rows = typeRows(dialog); });
        QCOMPARE(rows, (QStringList{".iso 300 バイト 60.00% 1", ".jpg 200 バイト 40.00% 2"}));
    }

    // A folder gone, or unreadable, since the scan: a message, and the window as it was.
    void aFolderGoneSinceTheScan()
    {
        auto session = start();
        QVERIFY(session);
        const QStringList before = breakdownRows(*session->window);
        QVERIFY(QDir(QFile::decodeName(session->path("c"))).removeRecursively());
        const bool opened = withDialog<FileListDialog>(
            [&] { pickFromMenu([&] { rightPress(session->tree()->viewport(), placeOf(*session, "c/")); }, fMain::largestFilesText); },
            [](FileListDialog &) {});
        QVERIFY(!opened);
        QTRY_COMPARE(m_boxes.texts, QStringList{"フォルダを読み取れません: " + QFile::decodeName(session->path("c/"))});
        m_boxes.texts.clear();
        QCOMPARE(breakdownRows(*session->window), before);
        QCOMPARE(session->window->lblGraphed->toolTip(), QFile::decodeName(session->path("")).chopped(1));
    }

    // An export opened from a file is read again for the list; one read from standard
    // input cannot be, and the person is told how to get the list.
    void anImport_data()
    {
        QTest::addColumn<bool>("fromStandardInput");
        QTest::newRow("a file") << false;
        QTest::newRow("standard input") << true;
    }

    void anImport()
    {
        QFETCH(bool, fromStandardInput);
        FixtureTree fixture;
        fixture.make(layout);
        QTemporaryDir exports;
        const QString exportFile = writeExportFile(m_fileSystem, exports, fixture.path());
        QVERIFY(!exportFile.isEmpty());
        fMain window(m_fileSystem);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        if (fromStandardInput) {
            QFile file(exportFile);
            QVERIFY(file.open(QIODevice::ReadOnly));
            ImportJob job(file, "-");
            job.run();
            QVERIFY(job.completed());
            window.openImported(job.takeRoot(), QStringLiteral("標準入力"));
        } else {
            window.openImport(exportFile);
        }
        QTRY_VERIFY(window.trvFolders->node(fixture.path()));
        WindowInput::click(window.trvFolders->viewport(), window.trvFolders->visualItemRect(FolderTreeWidget::itemOf(window.trvFolders->node(fixture.path()))).center());
        QStringList shown;
        QStringList entries;
        const bool opened = withDialog<FileListDialog>([&] { WindowInput::key(&window, Qt::Key_L, Qt::ControlModifier); },
                                                       [&](FileListDialog &dialog) {
                                                           shown = fileRows(dialog);
                                                           dialog.list->setCurrentItem(dialog.list->topLevelItem(0));
                                                           entries = pickFromMenu([&] {
                                                               QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), QPoint());
                                                               QCoreApplication::sendEvent(dialog.windowHandle(), &menuKey);
                                                           }, {});
                                                       });
        QCOMPARE(opened, !fromStandardInput);
        if (fromStandardInput) {
            QTRY_COMPARE(m_boxes.texts, QStringList{fMain::standardInputNote});
            m_boxes.texts.clear();
            return;
        }
        QCOMPARE(shown, largestOfTheRoot);
        // An export's folders need not be on this computer: nothing offers to open one.
        QCOMPARE(entries, QStringList{FileListDialog::copyPathText});
    }
};

ZK_TEST_MAIN(TestFileLists)
#include "tst_file_lists.moc"
