// Which files: the largest files and the types below a folder, held against find and
// against the folder's total, from a listing and from an export.

#include "exchange/folder_export.h"
#include "inventory/export_inventory.h"
#include "inventory/folder_inventory.h"
#include "platform/posix_folder_enumerator.h"
#include "scan/folder_size_scan.h"
#include "scan/scan_control.h"
#include "support/byte_count_text.h"
#include "support/faulty_folder_enumerator.h"
#include "support/fixture_tree.h"
#include "support/test_main.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>

#include <algorithm>

#include <unistd.h>

namespace {

// The tree: nested folders, equal sizes, a hard link, a symbolic link, a sparse file,
// dot-names, names without an extension, a name that is not UTF-8, and "locked/",
// which the tests' enumerator cannot list.
void makeTree(FixtureTree &fixture)
{
    fixture.make({"top.dat=1048576", "locked/z.txt=999", "sym->a", "empty/"});
    const auto write = [&](const QByteArray &relative, qsizetype length) {
        QFile file(QString::fromLocal8Bit(fixture.path() + relative));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(QByteArray(length, 'x')) == length);
    };
    fixture.makeFolder("a/b");
    fixture.makeFolder(".dotdir");
    write("a/b/deep.bin", 3000);
    write("a/x.TXT", 100);
    write("a/y.txt", 100);
    write(".hidden", 50);
    write(".dotdir/in.txt", 70);
    write("noext", 10);
    write("archive.", 5);
    write("caf\xe9.JPG", 200);
    QVERIFY(::link((fixture.path() + "a/b/deep.bin").constData(), (fixture.path() + "a/b/deep-link").constData()) == 0);
}

// find's answer, by our rules: every entry that is not a folder, names beginning with
// "." passed over with what lies below them; "size<TAB>path" below the root, largest
// first, equal sizes by path bytewise.
QList<QByteArray> foundByFind(const QByteArray &root, const QByteArray &leftOut)
{
    QProcess find;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    find.setProcessEnvironment(environment);
    find.start(QStringLiteral("find"), {QString::fromLocal8Bit(root), QStringLiteral("-mindepth"), QStringLiteral("1"), QStringLiteral("("),
                                        QStringLiteral("-name"), QStringLiteral(".*"), QStringLiteral("-prune"), QStringLiteral(")"),
                                        QStringLiteral("-o"), QStringLiteral("!"), QStringLiteral("-type"), QStringLiteral("d"),
                                        QStringLiteral("-printf"), QStringLiteral("%s\\t%P\\n")});
    find.waitForFinished(60000);
    QList<QByteArray> lines;
    for (const QByteArray &line : find.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty() && !line.split('\t').value(1).startsWith(leftOut))
            lines << line;
    }
    std::sort(lines.begin(), lines.end(), [](const QByteArray &a, const QByteArray &b) {
        const qint64 sizeA = a.split('\t').first().toLongLong();
        const qint64 sizeB = b.split('\t').first().toLongLong();
        return sizeA != sizeB ? sizeA > sizeB : a.split('\t').value(1) < b.split('\t').value(1);
    });
    return lines;
}

QList<QByteArray> linesOf(const std::vector<InventoryFile> &files)
{
    QList<QByteArray> lines;
    for (const InventoryFile &file : files)
        lines << byteCountText(file.size) + '\t' + file.path;
    return lines;
}

QList<QByteArray> linesOf(const std::vector<FileType> &types)
{
    QList<QByteArray> lines;
    for (const FileType &type : types) {
        const QByteArray name = type.kind == FileType::Kind::Extension ? '.' + type.extension
            : type.kind == FileType::Kind::DotName                     ? QByteArray("(dot-name)")
                                                                        : QByteArray("(no extension)");
        lines << byteCountText(type.size) + ' ' + QByteArray::number(type.files) + ' ' + name;
    }
    return lines;
}

} // namespace

class TestInventory : public QObject
{
    Q_OBJECT

private:
    PosixFolderEnumerator m_fileSystem;

private slots:
    // The list is find's, file for file and in its order; the types add the same files
    // up; both come to the folder's total as the scan counts it. At one thread and at
    // four, on the whole tree and on a folder of it.
    void theListIsWhatFindFinds_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<QByteArray>("folder");
        QTest::newRow("the root, one thread") << 1 << QByteArray();
        QTest::newRow("the root, four threads") << 4 << QByteArray();
        QTest::newRow("a folder below") << 4 << QByteArray("a/");
    }

    void theListIsWhatFindFinds()
    {
        QFETCH(int, threads);
        QFETCH(QByteArray, folder);
        FixtureTree fixture;
        makeTree(fixture);
        const QByteArray root = fixture.path() + folder;
        FaultyFolderEnumerator faulty(m_fileSystem, {fixture.path() + "locked/"});
        const InventoryOutcome outcome = takeInventory(faulty, root, {}, threads);
        QVERIFY(outcome.inventory);
        const Inventory &inventory = *outcome.inventory;

        const QList<QByteArray> found = foundByFind(root, "locked/");
        QCOMPARE(linesOf(inventory.largest), found);
        QCOMPARE(inventory.files, qint64(found.size()));

        SizeCache cache(pathKeyComparison);
        FolderSizeScan scan(faulty, cache);
        bool hasSubFolders = false;
        scan.GetFolderSize(root, hasSubFolders);
        QCOMPARE(inventory.total, scan.total());
        ByteCount byType = 0;
        qint64 filesByType = 0;
        for (const FileType &type : inventory.types) {
            byType += type.size;
            filesByType += type.files;
        }
        QCOMPARE(byType, scan.total());
        QCOMPARE(filesByType, inventory.files);
        if (folder.isEmpty()) {
            // Letter case aside, by the end of the name; a link is a file of its length.
            QCOMPARE(linesOf(inventory.types), (QList<QByteArray>{"1048576 1 .dat", "3016 4 (no extension)", "3000 1 .bin",
                                                                  "200 1 .jpg", "200 2 .txt"}));
        }
    }

    // Each rule of the scan is a rule of the list: names beginning with "." count and
    // make a type of their own; a file of two names counts once; disk usage is the size.
    void theScanRulesAreTheListRules()
    {
        FixtureTree fixture;
        makeTree(fixture);
        ScanRules rules;
        rules.dotNames = true;
        rules.linksOnce = true;
        PosixFolderEnumerator ruled(rules);
        InventoryRequest request;
        request.figure = Figure::DiskUsage;
        const InventoryOutcome outcome = takeInventory(ruled, fixture.path(), request, 1);
        QVERIFY(outcome.inventory);
        SizeCache cache(pathKeyComparison);
        FolderSizeScan scan(ruled, cache);
        bool hasSubFolders = false;
        scan.GetFolderSize(fixture.path(), hasSubFolders);
        QCOMPARE(outcome.inventory->total, scan.diskTotal());
        // The hard link's two names are one file: once in the list.
        QCOMPARE(std::count_if(outcome.inventory->largest.begin(), outcome.inventory->largest.end(),
                               [](const InventoryFile &file) { return file.path.startsWith("a/b/deep"); }),
                 1);
        const auto dotNames = std::find_if(outcome.inventory->types.begin(), outcome.inventory->types.end(),
                                           [](const FileType &type) { return type.kind == FileType::Kind::DotName; });
        QVERIFY(dotNames != outcome.inventory->types.end());
        QCOMPARE(dotNames->files, qint64(1));
        QVERIFY(std::any_of(outcome.inventory->largest.begin(), outcome.inventory->largest.end(),
                            [](const InventoryFile &file) { return file.path == ".dotdir/in.txt"; }));
    }

    // As many as asked for, the best of all: between equal sizes, the path that sorts
    // first; only the folder's own files when those are asked for.
    void theLargestAreKeptAndNoMore()
    {
        FixtureTree fixture;
        makeTree(fixture);
        InventoryRequest request;
        request.largest = 3;
        const InventoryOutcome whole = takeInventory(m_fileSystem, fixture.path(), request, 4);
        QVERIFY(whole.inventory);
        QCOMPARE(linesOf(whole.inventory->largest),
                 (QList<QByteArray>{"1048576\ttop.dat", "3000\ta/b/deep-link", "3000\ta/b/deep.bin"}));
        QCOMPARE(whole.inventory->files, qint64(10));

        request.largest = 2;
        request.directFilesOnly = true;
        const InventoryOutcome own = takeInventory(m_fileSystem, fixture.path() + "a/", request, 4);
        QVERIFY(own.inventory);
        QCOMPARE(linesOf(own.inventory->largest), (QList<QByteArray>{"100\tx.TXT", "100\ty.txt"}));
        QCOMPARE(own.inventory->files, qint64(2));
        QCOMPARE(own.inventory->total, ByteCount(200));
    }

    // An export read again gives what the listing gives, of the root and of a folder,
    // passing over what lies elsewhere.
    void anExportGivesWhatTheListingGives_data()
    {
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<bool>("directFilesOnly");
        QTest::newRow("the root") << QByteArray() << false;
        QTest::newRow("a folder below") << QByteArray("a/") << false;
        QTest::newRow("a folder's own files") << QByteArray("a/") << true;
    }

    void anExportGivesWhatTheListingGives()
    {
        QFETCH(QByteArray, folder);
        QFETCH(bool, directFilesOnly);
        FixtureTree fixture;
        makeTree(fixture);
        QBuffer exported;
        exported.open(QIODevice::WriteOnly);
        ScanControl control;
        QString error;
        QVERIFY(exportFolder(m_fileSystem, fixture.path(), exported, control, error));
        exported.close();
        exported.open(QIODevice::ReadOnly);
        InventoryRequest request;
        request.directFilesOnly = directFilesOnly;
        const ExportInventoryOutcome read = takeExportInventory(exported, fixture.path() + folder, request);
        QVERIFY(!read.error);
        QVERIFY(read.outcome.inventory);
        QCOMPARE(read.rootPath, fixture.path());
        const InventoryOutcome listed = takeInventory(m_fileSystem, fixture.path() + folder, request, 1);
        QVERIFY(listed.inventory);
        QCOMPARE(linesOf(read.outcome.inventory->largest), linesOf(listed.inventory->largest));
        QCOMPARE(linesOf(read.outcome.inventory->types), linesOf(listed.inventory->types));
        // Our export does not carry the time of the last change: the list says it is unknown.
        QCOMPARE(read.outcome.inventory->largest.front().modified, qint64(0));
    }

    // The time of a file's last change comes from an export that carries it (ncdu -e).
    void anExportTellsTheTimeItCarries()
    {
        QByteArray text = R"([1,2,{"progname":"ncdu","progver":"1.18","timestamp":1},
[{"name":"/r","asize":4096,"dsize":4096},{"name":"f","asize":5,"dsize":4096,"mtime":1700000000},
{"name":"g","asize":3,"mtime":-5}]])";
        QBuffer in(&text);
        in.open(QIODevice::ReadOnly);
        const ExportInventoryOutcome read = takeExportInventory(in, {}, {});
        QVERIFY(!read.error);
        QVERIFY(read.outcome.inventory);
        QCOMPARE(read.rootPath, QByteArray("/r/"));
        QCOMPARE(read.outcome.inventory->largest.size(), size_t(2));
        QCOMPARE(read.outcome.inventory->largest[0].modified, qint64(1700000000));
        QCOMPARE(read.outcome.inventory->largest[1].modified, qint64(0));
    }

    // A folder gone since the scan has no inventory, and says it was not stopped; an
    // export that does not hold the folder likewise.
    void aFolderThatIsGoneHasNone()
    {
        FixtureTree fixture;
        fixture.make({"kept/x=1"});
        const InventoryOutcome gone = takeInventory(m_fileSystem, fixture.path() + "gone/", {}, 4);
        QVERIFY(!gone.inventory);
        QVERIFY(!gone.stopped);
        QBuffer exported;
        exported.open(QIODevice::WriteOnly);
        ScanControl control;
        QString error;
        QVERIFY(exportFolder(m_fileSystem, fixture.path(), exported, control, error));
        exported.close();
        exported.open(QIODevice::ReadOnly);
        const ExportInventoryOutcome read = takeExportInventory(exported, fixture.path() + "gone/", {});
        QVERIFY(!read.error);
        QVERIFY(!read.outcome.inventory);
    }

    // A stop asked for ends it, with nothing.
    void aStopEndsIt()
    {
        FixtureTree fixture;
        fixture.make({"a/x=1", "b/y=2"});
        ScanControl control;
        control.requestCancel();
        const InventoryOutcome outcome = takeInventory(m_fileSystem, fixture.path(), {}, 4, &control);
        QVERIFY(outcome.stopped);
        QVERIFY(!outcome.inventory);
    }
};

ZK_TEST_GUILESS_MAIN(TestInventory)
#include "tst_inventory.moc"
