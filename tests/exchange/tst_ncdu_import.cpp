/*
 * Tests reading ncdu-format JSON exports into an ImportedTree. importBytes wraps bytes in a
 * QBuffer for ImportedTree::read, and describe flattens the resulting tree into "path bytes files"
 * lines that rows compare against. Well-formed rows check what is counted and what is left out;
 * malformed rows check the error's expected text and its byte offset. Other tests scan an import
 * as a folder through ImportedFolderEnumerator and FolderScanJob, read what ncdu and gdu write,
 * stop a read midway through ScanControl, and read gzip through ImportJob. GeneratedFolder feeds
 * one huge folder lazily, so the stop test can measure how far reading went after the cancel.
 */
#include "exchange/import_job.h"
#include "exchange/imported_folder_enumerator.h"
#include "exchange/imported_tree.h"
#include "platform/posix_folder_enumerator.h"
#include "scan/folder_scan_job.h"
#include "scan/scan_control.h"
#include "support/byte_count_text.h"
#include "support/export_text.h"
#include "support/fixture_tree.h"
#include "support/scan_records.h"
#include "support/test_main.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <future>
#include <thread>

#include <unistd.h>

namespace {

// The tree as lines "path bytes files", depth first; an excluded folder is marked.
QStringList describe(const ImportedTree &tree)
{
    QStringList lines;
    // A stack of (folder, path) pairs: popping from the back gives depth-first order with the root
    // first, and its path comes from rootPath, which these tests expect to end in '/'.
    std::vector<std::pair<ImportedTree::Index, QByteArray>> pending{{ImportedTree::root, tree.rootPath()}};
    while (!pending.empty()) {
        auto [folder, path] = pending.back();
        pending.pop_back();
        // The path is percent-encoded except for '/', so raw bytes show as "%E9". Bytes go through
        // byteCountText, so a total past 2^64 prints exactly. A folder that is not listable gets "
        // excluded" appended.
        lines << QStringLiteral("%1 %2 %3%4")
                     .arg(QString::fromUtf8(path.toPercentEncoding("/")))
                     .arg(QString::fromLatin1(byteCountText(tree.fileBytes(folder))))
                     .arg(tree.files(folder))
                     .arg(tree.listable(folder) ? QString() : QStringLiteral(" excluded"));
        // Children are gathered in sibling order, each path being the parent's path plus the name
        // and '/'.
        std::vector<std::pair<ImportedTree::Index, QByteArray>> children;
        for (ImportedTree::Index child = tree.firstChild(folder); child != ImportedTree::none; child = tree.nextSibling(child))
            children.push_back({child, path + tree.name(child).toByteArray() + '/'});
        // Pushed in reverse, so the first child is popped next: for children a then b, b goes on
        // first, and /r/a/ and everything below it come out before /r/b/.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return lines;
}

// Reads with a null control, so nothing here can cancel the read.
ImportedTree::Outcome importBytes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ImportedTree::read(buffer, nullptr);
}

// Root "/c" with depth nested folders named "d" and a 7-byte file "f" at the bottom. For 5000 this
// is the root plus 5000 folders, the 5001 that the chain check expects.
QByteArray chain(int depth)
{
    QByteArray text = "[1,2,{},[{\"name\":\"/c\"}";
    for (int level = 0; level < depth; ++level)
        text += ",[{\"name\":\"d\"}";
    text += ",{\"name\":\"f\",\"asize\":7}";
    // depth brackets close the "d" folders; the final "]]" closes the root and the outer array.
    text += QByteArray(depth, ']');
    return text + "]]";
}

// Major version 1, minor 2, with a metadata object. The trailing comma leaves room for the root
// folder's array to follow.
const QByteArray header = "[1,2,{\"progname\":\"ncdu\",\"progver\":\"2.3\",\"timestamp\":1700000000},";

// A chain of folders below a root's first sub-folder, described by its info object.
QByteArray chainBelow(const QByteArray &firstInfo, int depth)
{
    // The root opens, then its first sub-folder opens with firstInfo, and depth "d" folders nest
    // inside that.
    QByteArray text = header + "[{\"name\":\"/c\"},[" + firstInfo;
    for (int level = 0; level < depth; ++level)
        text += ",[{\"name\":\"d\"}";
    // depth + 1 brackets close the chain and the first sub-folder. File "f" of 3 bytes then sits
    // directly in the root, so the root reads "3 1" whatever becomes of the chain.
    return text + QByteArray(depth + 1, ']') + ",{\"name\":\"f\",\"asize\":3}]]";
}

// One folder of many files, made as it is read and never ahead of what is asked for.
// Once `pauseAt` files are out it waits, on the reading thread, for the word to go on.
class GeneratedFolder final : public QIODevice
{
public:
    GeneratedFolder(qint64 files, qint64 pauseAt) : m_files(files), m_pauseAt(pauseAt)
    {
        // The header and the root's opening, left unclosed so that file entries can stream after
        // it.
        m_pending = header + "[{\"name\":\"/big\"}";
        // Unbuffered, so every read the importer makes reaches readData directly and filesOut
        // follows what was asked for, with no read-ahead by QIODevice.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    // Sequential: no size and no seeking, as for a pipe.
    bool isSequential() const override { return true; }
    qint64 filesOut() const { return m_made; }
    // Set once, on the reading thread, when file m_pauseAt is made. It never fires if m_pauseAt is
    // zero or above m_files.
    std::promise<void> paused;
    // Waited on by the reading thread inside readData; the test thread sets it to let reading go
    // on.
    std::promise<void> goOn;

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Makes entries only until the pending bytes cover the request, so it runs ahead of the
        // reader by less than one entry. Every entry looks like ,{"name":"f12","asize":1}.
        while (m_pending.size() < maxSize && m_made < m_files) {
            m_pending += ",{\"name\":\"f" + QByteArray::number(m_made) + "\",\"asize\":1}";
            // The pause happens inside readData, with the reader thread blocked in the middle of a
            // read, so the cancel arrives while the folder's entries are being read.
            if (++m_made == m_pauseAt) {
                paused.set_value();
                goOn.get_future().wait();
            }
        }
        // After the last file, "]]" closes the root and the outer array exactly once; m_ended
        // guards it on later calls.
        if (m_made == m_files && !m_ended) {
            m_pending += "]]";
            m_ended = true;
        }
        // At most maxSize bytes go out; anything past that stays in m_pending for the next call.
        const qint64 handed = std::min<qint64>(maxSize, m_pending.size());
        std::copy_n(m_pending.constData(), handed, data);
        m_pending.remove(0, handed);
        return handed;
    }

    // Read-only: every write fails.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 m_files;
    qint64 m_pauseAt;
    qint64 m_made = 0;
    bool m_ended = false;
    QByteArray m_pending;
};

} // namespace

// Export files as ncdu and gdu write them, and files that are not quite that.
class TestNcduImport : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a file with the expected describe lines; an empty list selects the 5000-level
    // chain check instead.
    void readsWhatTheFormatHolds_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("tree");

        QTest::newRow("minor version 0, just a root")
            << QByteArray("[1,0,{\"progname\":\"ncdu\",\"progver\":\"1.9\",\"timestamp\":1},[{\"name\":\"/srv\"}]]")
            << QStringList{"/srv/ 0 0"};
        // Only files' asize counts: the root's own asize of 4096 and every other field add
        // nothing, giving "/srv/ 100 1".
        QTest::newRow("minor version 1, extended fields passed over")
            << QByteArray("[1,1,{},[{\"name\":\"/srv\",\"asize\":4096,\"dsize\":4096,\"dev\":2049,\"ino\":2,\"uid\":0,\"gid\":0,"
                          "\"mode\":16877,\"mtime\":1700000000},{\"name\":\"a\",\"asize\":100,\"dsize\":4096,\"ino\":3,\"uid\":1000,"
                          "\"gid\":1000,\"mode\":33188,\"mtime\":1700000000}]]")
            << QStringList{"/srv/ 100 1"};
        // Both names of one inode count in full: 10 + 10 = 20 bytes over 2 files.
        QTest::newRow("minor version 2: nlink; every name of a hard link counts")
            << (header + "[{\"name\":\"/h\"},{\"name\":\"x\",\"asize\":10,\"ino\":9,\"nlink\":2,\"hlnkc\":true},"
                         "{\"name\":\"y\",\"asize\":10,\"ino\":9,\"nlink\":2,\"hlnkc\":true}]]")
            << QStringList{"/h/ 20 2"};
        QTest::newRow("a newer minor version only adds fields")
            << QByteArray("[1,7,{},[{\"name\":\"/n\",\"future\":{\"a\":[1,{\"b\":null}]}},{\"name\":\"x\",\"asize\":1,\"new\":[[],{}]}]]")
            << QStringList{"/n/ 1 1"};
        // A file counts its asize of 100, not its dsize of 8192; sub's own 4096 counts nowhere, so
        // /s/ holds 100 and sub holds 5.
        QTest::newRow("apparent size counts, disk usage and a folder's own size do not")
            << (header + "[{\"name\":\"/s\",\"asize\":4096},{\"name\":\"f\",\"asize\":100,\"dsize\":8192},"
                         "[{\"name\":\"sub\",\"asize\":4096,\"dsize\":4096},{\"name\":\"g\",\"asize\":5}]]]")
            << QStringList{"/s/ 100 1", "/s/sub/ 5 1"};
        // Both notreg entries count as files: dev has no asize and adds 0, so the total is 11 + 0
        // = 11 over 2 files.
        QTest::newRow("notreg: links and devices count at their length")
            << (header + "[{\"name\":\"/l\"},{\"name\":\"link\",\"asize\":11,\"notreg\":true},{\"name\":\"dev\",\"notreg\":true}]]")
            << QStringList{"/l/ 11 2"};
        // A folder with read_error is still kept, and whatever it does list is counted.
        QTest::newRow("read_error: what was read counts")
            << (header + "[{\"name\":\"/r\"},[{\"name\":\"locked\",\"read_error\":true}],"
                         "[{\"name\":\"half\",\"read_error\":true},{\"name\":\"x\",\"asize\":3}]]]")
            << QStringList{"/r/ 0 0", "/r/locked/ 0 0", "/r/half/ 3 1"};
        // An excluded file adds nothing even with asize 50. An excluded folder stays in the tree,
        // marked, with none of its entries. "excluded":false excludes nothing.
        QTest::newRow("excluded: a file counts nothing, a folder stays empty")
            << (header + "[{\"name\":\"/e\"},{\"name\":\"skip\",\"asize\":50,\"excluded\":\"pattern\"},"
                         "[{\"name\":\"mnt\",\"excluded\":\"otherfs\"},{\"name\":\"x\",\"asize\":9},[{\"name\":\"y\"}]],"
                         "{\"name\":\"kept\",\"asize\":1,\"excluded\":false}]]")
            << QStringList{"/e/ 1 1", "/e/mnt/ 0 0 excluded"};
        // The dot file and the .git folder are dropped along with objects and everything else
        // below them; only "shown" counts.
        QTest::newRow("names beginning with a dot are left out, with all below them")
            << (header + "[{\"name\":\"/d\"},{\"name\":\".hidden\",\"asize\":5},[{\"name\":\".git\"},{\"name\":\"x\",\"asize\":9},"
                         "[{\"name\":\"objects\"},{\"name\":\"y\",\"asize\":1}]],{\"name\":\"shown\",\"asize\":2}]]")
            << QStringList{"/d/ 2 1"};
        // The dot rule covers entries, not the root's own name.
        QTest::newRow("a chosen root may itself begin with a dot")
            << (header + "[{\"name\":\"/home/u/.cache\"},{\"name\":\"x\",\"asize\":2}]]") << QStringList{"/home/u/.cache/ 2 1"};
        // A root of "/" stays "/" and not "//"; its child becomes "/etc/".
        QTest::newRow("the file system root keeps its one separator")
            << (header + "[{\"name\":\"/\"},[{\"name\":\"etc\"}]]]") << QStringList{"/ 0 0", "/etc/ 0 0"};
        // Raw byte e9 is kept as it is. Escapes decode to UTF-8, and the surrogate pair becomes
        // the four bytes F0 9F 98 80.
        QTest::newRow("names are raw bytes; escapes decode to UTF-8")
            << (header + "[{\"name\":\"/b\"},[{\"name\":\"caf\xe9\"}],[{\"name\":\"\\u00e9t\\u00E9 \\\"q\\\" \\\\ \\ud83d\\ude00\"}]]]")
            << QStringList{"/b/ 0 0", "/b/caf%E9/ 0 0", "/b/%C3%A9t%C3%A9%20%22q%22%20%5C%20%F0%9F%98%80/ 0 0"};
        QTest::newRow("white space anywhere between tokens")
            << QByteArray(" [ 1 ,\n 2 ,\r\n {\t} , [ { \"name\" : \"/w\" } , [ { \"name\" : \"a\" } , { \"name\" : \"x\" , \"asize\" : 4 } ] ] ]\n")
            << QStringList{"/w/ 0 0", "/w/a/ 4 1"};
        // 2^63 - 1 is the largest size that is taken; 2^63 is refused further down.
        QTest::newRow("sizes up to 2^63 - 1")
            << (header + "[{\"name\":\"/big\"},{\"name\":\"x\",\"asize\":9223372036854775807}]]")
            << QStringList{"/big/ 9223372036854775807 1"};
        // (2^63 - 1) + (2^63 - 1) + 3 = 2^64 + 1 = 18446744073709551617, kept exactly in the
        // folder's sum.
        QTest::newRow("a folder's files past 2^64 bytes, exactly")
            << (header + "[{\"name\":\"/big\"},{\"name\":\"x\",\"asize\":9223372036854775807},"
                         "{\"name\":\"y\",\"asize\":9223372036854775807},{\"name\":\"z\",\"asize\":3}]]")
            << QStringList{"/big/ 18446744073709551617 3"};
        // Files are only added up: a name given twice counts twice, as two names of a hard link do.
        QTest::newRow("two files of one name")
            << (header + "[{\"name\":\"/t\"},{\"name\":\"x\",\"asize\":2},{\"name\":\"x\",\"asize\":1}]]") << QStringList{"/t/ 3 2"};
        // A folder and a file may share a name: the file's 4 bytes count in /t, and the folder is
        // listed beside it.
        QTest::newRow("a folder and a file of one name")
            << (header + "[{\"name\":\"/t\"},[{\"name\":\"x\"}],{\"name\":\"x\",\"asize\":4}]]") << QStringList{"/t/ 4 1", "/t/x/ 0 0"};
        // The metadata object plus 1023 arrays makes 1,024 levels, the most allowed; one more is
        // refused below.
        QTest::newRow("metadata nested 1,024 deep")
            << QByteArray("[1,2,{\"x\":" + QByteArray(1023, '[') + "1" + QByteArray(1023, ']') + "},[{\"name\":\"/t\"}]]") << QStringList{"/t/ 0 0"};
        // 4,096 bytes is the longest name allowed; 4,097 is refused below.
        QTest::newRow("a name of 4,096 bytes")
            << (header + "[{\"name\":\"/t\"},[{\"name\":\"" + QByteArray(4096, 'n') + "\"}]]]")
            << QStringList{"/t/ 0 0", "/t/" + QString(4096, 'n') + "/ 0 0"};
        // Large ignored values and long keys are passed over without failing the read.
        QTest::newRow("an ignored value of 8 MB and a long key")
            << QByteArray("[1,2,{\"note\":\"" + QByteArray(8 << 20, 'v') + "\",\"" + QByteArray(100, 'k') + "\":[\"" + QByteArray(1000, 'w')
                          + "\"]},[{\"name\":\"/t\",\"x\":\"" + QByteArray(100000, 'x') + "\"},{\"name\":\"f\",\"asize\":6}]]")
            << QStringList{"/t/ 6 1"};
        // Folder depth, unlike metadata depth, has no 1,024 limit here: the whole dot chain is
        // skipped and only the root's file counts.
        QTest::newRow("a dot folder 300,000 levels deep")
            << chainBelow("{\"name\":\".git\"}", 300000) << QStringList{"/c/ 3 1"};
        // The excluded folder is kept, marked, and empty; none of the chain beneath it is
        // imported.
        QTest::newRow("an excluded folder 300,000 levels deep")
            << chainBelow("{\"name\":\"mnt\",\"excluded\":\"otherfs\"}", 300000) << QStringList{"/c/ 3 1", "/c/mnt/ 0 0 excluded"};
        // An excluded root keeps none of its children.
        QTest::newRow("an excluded root") << (header + "[{\"name\":\"/x\",\"excluded\":\"pattern\"},[{\"name\":\"a\"}]]]")
                                          << QStringList{"/x/ 0 0 excluded"};
        // Duplicate names are refused only within one folder; the same name under two parents is
        // fine.
        QTest::newRow("one name in two folders")
            << (header + "[{\"name\":\"/t\"},[{\"name\":\"a\"},[{\"name\":\"x\"}]],[{\"name\":\"b\"},[{\"name\":\"x\"}]]]]")
            << QStringList{"/t/ 0 0", "/t/a/ 0 0", "/t/a/x/ 0 0", "/t/b/ 0 0", "/t/b/x/ 0 0"};
        QTest::newRow("5,000 levels deep") << chain(5000) << QStringList();
    }

    void readsWhatTheFormatHolds()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, tree);
        const ImportedTree::Outcome outcome = importBytes(file);
        QVERIFY2(!outcome.error, outcome.error ? qPrintable(outcome.error->message()) : "");
        QVERIFY(outcome.tree);
        if (tree.isEmpty()) {
            // The chain: one folder a level, the file at the bottom.
            QCOMPARE(outcome.tree->folderCount(), 5001);
            ImportedTree::Index folder = ImportedTree::root;
            // Follows first children to the bottom, where the only file, 7 bytes, must sit.
            while (outcome.tree->firstChild(folder) != ImportedTree::none)
                folder = outcome.tree->firstChild(folder);
            QCOMPARE(outcome.tree->fileBytes(folder), ByteCount(7));
            return;
        }
        QCOMPARE(describe(*outcome.tree), tree);
    }

    void findsFoldersByPath()
    {
        const ImportedTree::Outcome outcome = importBytes(header + "[{\"name\":\"/p\"},[{\"name\":\"a\"},[{\"name\":\"b\"}]],[{\"name\":\"c\"}]]]");
        const ImportedTree &tree = *outcome.tree;
        // The third argument is where the path below the starting folder begins: 3 is just past
        // "/p/" when starting from the root, and 5 is just past "/p/a/" when starting from a.
        const ImportedTree::Index b = tree.find("/p/a/b/", ImportedTree::root, 3);
        QCOMPARE(tree.name(b), QByteArrayView("b"));
        QCOMPARE(tree.find("/p/a/b/", tree.child(ImportedTree::root, "a"), 5), b);
        QCOMPARE(tree.find("/p/", ImportedTree::root, 3), ImportedTree::root);
        // c has no child b, so the lookup fails.
        QCOMPARE(tree.find("/p/c/b/", ImportedTree::root, 3), ImportedTree::none);
        // Without the trailing '/', the path does not match folder a.
        QCOMPARE(tree.find("/p/a", ImportedTree::root, 3), ImportedTree::none);
    }

    void scansAnImportAsItScansAFolder_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("one thread") << 1;
        QTest::newRow("four threads") << 4;
        QTest::newRow("32 threads") << 32;
    }

    void scansAnImportAsItScansAFolder()
    {
        QFETCH(int, threads);
        const ImportedTree::Outcome outcome = importBytes(
            header + "[{\"name\":\"/srv\"},{\"name\":\"own\",\"asize\":1},[{\"name\":\"a\"},{\"name\":\"x\",\"asize\":100},"
                     "[{\"name\":\"deep\"},[{\"name\":\"deeper\"},{\"name\":\"y\",\"asize\":7}]]],"
                     "[{\"name\":\"b\"},{\"name\":\"z\",\"asize\":20}],[{\"name\":\"gone\",\"excluded\":\"otherfs\"}],"
                     "[{\"name\":\".hidden\"},{\"name\":\"w\",\"asize\":9}]]]");
        QVERIFY(outcome.tree);
        ImportedFolderEnumerator enumerator(*outcome.tree);
        // Scans the import as if it were the folder "/srv/" on disk.
        FolderScanJob scan(enumerator, "/srv/", threads);
        scan.run();
        QVERIFY(scan.completed());
        // 1 + 100 + 7 + 20 = 128; the excluded gone/ and .hidden's 9 bytes add nothing.
        QCOMPARE(scan.total(), 128.0);
        SizeCache records = scan.takeRecords();
        QStringList shown;
        // Records are numbered from 1. The expected order puts each folder after everything below
        // it and the root last; the excluded gone/ still gets a record.
        for (int position = 1; position <= records.count(); ++position)
            shown << QString::fromUtf8(records.keyAt(position)) + ' ' + *records.itemAt(position);
        QCOMPARE(shown, (QStringList{"/srv/a/deep/deeper/ 07", "/srv/a/deep/ 17", "/srv/a/ 1107", "/srv/b/ 020",
                                     "/srv/gone/ 00", "/srv/ 1128"}));
        // Listing as the tree does when a node opens: one walk from the root, down.
        const std::unique_ptr<FolderWalk> walk = enumerator.startWalk("/srv/");
        FolderListing listing;
        // Subsequent lists reuse one listing; each call fills it for the folder asked.
        QVERIFY(walk->list("/srv/a/deep/", EntryDetail::NamesAndTypes, listing));
        QCOMPARE(listing.subFolders.size(), size_t(1));
        QCOMPARE(listing.subFolders[0].toByteArray(), QByteArray("deeper"));
        QVERIFY(walk->list("/srv/b/", EntryDetail::WithSizes, listing));
        QCOMPARE(listing.fileBytes, ByteCount(20));
        // An excluded folder cannot be listed, nor can a path that is not in the tree or lies
        // outside the root.
        QVERIFY(!walk->list("/srv/gone/", EntryDetail::WithSizes, listing));
        QVERIFY(!walk->list("/srv/nowhere/", EntryDetail::WithSizes, listing));
        QVERIFY(!walk->list("/elsewhere/", EntryDetail::WithSizes, listing));
        QVERIFY(walk->list("/srv/a/deep/deeper/", EntryDetail::WithSizes, listing));
        QCOMPARE(listing.files, qint64(1));
    }

    // What ncdu and gdu write of a folder, read back, adds up as the scan of it here does.
    void readsWhatThePeersWrite_data()
    {
        // Before running, %1 is replaced by the export path and %2 by the folder.
        QTest::addColumn<QStringList>("command"); // %1 the export file, %2 the folder
        QTest::addColumn<bool>("keepsRawNames");
        // With keepsRawNames, the fixture gets a name that is not UTF-8; otherwise it gets a UTF-8
        // name.
        QTest::newRow("ncdu") << QStringList{"ncdu", "-0", "-o", "%1", "%2"} << true;
        // gdu writes a name that is not UTF-8 with replacement characters in it.
        QTest::newRow("gdu") << QStringList{"gdu", "-n", "-p", "-o", "%1", "%2"} << false;
    }

    void readsWhatThePeersWrite()
    {
        QFETCH(QStringList, command);
        QFETCH(bool, keepsRawNames);
        FixtureTree fixture;
        fixture.make({"Data/photos/p=300000", "Data/big=2925738803", "docs/d=5000", "own=1536", "empty/",
                       ".hidden/x=77", ".dot=5", "link->Data", keepsRawNames ? "caf\xe9/n\xff=12" : "café/n=12"});
        // docs/hard becomes a second name for docs/d.
        QVERIFY(::link((fixture.path() + "docs/d").constData(), (fixture.path() + "docs/hard").constData()) == 0);
        // Files that take blocks, for the disk usage to tell apart from the lengths.
        for (const auto &[name, bytes] : {std::pair{"docs/written", 10000}, {"Data/photos/q", 70000}}) {
            QFile written(QString::fromLocal8Bit(fixture.path() + name));
            QVERIFY(written.open(QIODevice::WriteOnly) && written.write(QByteArray(bytes, 'x')) == bytes);
        }
        const QString exportFile = QString::fromLocal8Bit(fixture.path()) + "export.json";
        // The folder is given without its trailing '/', yet the import's rootPath is compared
        // below with the slashed path.
        const QString folder = QString::fromLocal8Bit(fixture.path().chopped(1));
        QStringList arguments;
        for (const QString &argument : command.mid(1))
            arguments << QString(argument).replace("%1", exportFile).replace("%2", folder);
        QProcess peer;
        peer.start(command.first(), arguments);
        // Standard error goes into the failure message, so a peer's own complaint shows up.
        QVERIFY2(peer.waitForFinished(60000) && peer.exitCode() == 0, qPrintable(peer.readAllStandardError()));
        QFile file(exportFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const ImportedTree::Outcome outcome = ImportedTree::read(file);
        QVERIFY2(outcome.tree, outcome.error ? qPrintable(outcome.error->message()) : "no tree");
        QCOMPARE(outcome.tree->rootPath(), fixture.path());
        // The export sits inside the fixture, so it must be removed before the disk scan, or that
        // scan would count it and the import would not.
        QVERIFY(QFile::remove(exportFile));

        ImportedFolderEnumerator imported(*outcome.tree);
        PosixFolderEnumerator here;
        // Records by path: gdu writes a folder's entries in an order of its own.
        QCOMPARE(serialized(scanRecords(imported, fixture.path(), 1)), serialized(scanRecords(here, fixture.path(), 1)));
        // The disk usage too, folder by folder, from the export's dsize.
        QVERIFY(outcome.tree->diskUsageGiven());
        // Both caches are keyed by path, so entry order plays no part in the comparison.
        SizeCache fromExport(pathKeyComparison);
        SizeCache fromScan(pathKeyComparison);
        scanInto(imported, fromExport, fixture.path(), 1);
        scanInto(here, fromScan, fixture.path(), 1);
        // A nonzero root disk usage keeps the comparison below from passing on zeros alone.
        QVERIFY(fromScan.record(fixture.path())->diskSize > 0);
        // Every folder found on disk needs a record from the export with the same diskSize.
        for (int position = 1; position <= fromScan.count(); ++position) {
            const QByteArray folder = fromScan.keyAt(position);
            QVERIFY2(fromExport.record(folder), folder.constData());
            QCOMPARE(fromExport.record(folder)->diskSize, fromScan.record(folder)->diskSize);
        }
    }

    void refusesWhatIsNotAnExport_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("faultAt"); // the fault is where this first stands; empty: at the end
        QTest::addColumn<QString>("expected");

        // A valid export that the truncation rows cut at fixed distances from its end.
        const QByteArray good = header + "[{\"name\":\"/t\"},[{\"name\":\"a\"},{\"name\":\"x\",\"asize\":1}]]]";
        QTest::newRow("empty file") << QByteArray() << QByteArray() << "「[」";
        // Cutting 12 bytes ends the file just after the opening quote of the "asize" key.
        QTest::newRow("truncated in a name") << good.left(good.size() - 12) << QByteArray() << "文字列の終わり";
        // Cutting 4 bytes removes "}]]]", so the file ends right after the size 1.
        QTest::newRow("truncated in an object") << good.left(good.size() - 4) << QByteArray() << "「,」か「}」";
        // Dropping "]]" leaves the file ending inside the root's array.
        QTest::newRow("truncated after an element") << good.chopped(2) << QByteArray() << "「,」か「]」";
        QTest::newRow("not JSON at all") << QByteArray("PK\x03\x04 zip") << QByteArray("PK") << "「[」";
        QTest::newRow("JSON, but another format") << QByteArray("{\"files\":[]}") << QByteArray("{") << "「[」";
        QTest::newRow("ncdu's binary export") << QByteArray("\xbfncduEX1") << QByteArray("\xbf") << "「[」";
        QTest::newRow("major version 2") << QByteArray("[2,0,{},[{\"name\":\"/v\"}]]") << QByteArray("2,0") << "メジャーバージョン 1";
        QTest::newRow("metadata not an object") << QByteArray("[1,2,[],[{\"name\":\"/v\"}]]") << QByteArray("[],") << "メタデータ";
        QTest::newRow("a missing comma") << header + "[{\"name\":\"/t\"}{\"name\":\"x\"}]]" << QByteArray("{\"name\":\"x\"") << "「,」か「]」";
        QTest::newRow("a bare value in a folder") << header + "[{\"name\":\"/t\"},42]]" << QByteArray("42") << "項目";
        QTest::newRow("an entry without a name") << header + "[{\"name\":\"/t\"},{\"asize\":1}]]" << QByteArray("{\"asize\"") << "名前";
        QTest::newRow("an empty name") << header + "[{\"name\":\"/t\"},{\"name\":\"\"}]]" << QByteArray("{\"name\":\"\"}") << "空でない名前";
        QTest::newRow("an empty root") << header + "[{\"name\":\"\"}]]" << QByteArray("{\"name\":\"\"}") << "根のフォルダのパス";
        QTest::newRow("a name holding /") << header + "[{\"name\":\"/t\"},{\"name\":\"a/b\"}]]" << QByteArray("{\"name\":\"a/b") << "「/」も NUL も";
        QTest::newRow("a name holding an escaped /") << header + "[{\"name\":\"/t\"},[{\"name\":\"..\\/..\"}]]]" << QByteArray("{\"name\":\"..") << "「/」も NUL も";
        QTest::newRow("a name holding NUL") << header + "[{\"name\":\"/t\"},{\"name\":\"a\\u0000b\"}]]" << QByteArray("{\"name\":\"a\\u") << "「/」も NUL も";
        QTest::newRow("a raw control character") << header + "[{\"name\":\"/t\"},{\"name\":\"a\tb\"}]]" << QByteArray("\tb") << "文字列の文字";
        QTest::newRow("a lone surrogate") << header + "[{\"name\":\"/t\"},{\"name\":\"\\ud800x\"}]]" << QByteArray("\\ud800") << "サロゲートの組";
        QTest::newRow("two folders of one name") << header + "[{\"name\":\"/t\"},[{\"name\":\"x\"}],[{\"name\":\"x\",\"asize\":1}]]]" << QByteArray("{\"name\":\"x\",\"asize\":1") << "重ならない名前";
        QTest::newRow("a name longer than 4,096 bytes") << header + "[{\"name\":\"/t\"},{\"name\":\"" + QByteArray(4097, 'n') + "\"}]]" << QByteArray("\"nnn") << "4096 バイト以下の名前";
        QTest::newRow("a name of 100 MB") << header + "[{\"name\":\"/t\"},[{\"name\":\"" + QByteArray(100 << 20, 'n') + "\"}]]]" << QByteArray("\"nnn") << "4096 バイト以下の名前";
        QTest::newRow("a root path longer than 65,536 bytes") << header + "[{\"name\":\"/" + QByteArray(65536, 'r') + "\"}]]" << QByteArray("\"/rr") << "65536 バイト以下の名前";
        // faultAt finds the innermost bracket, the 1,025th level.
        QTest::newRow("metadata nested 1,025 deep") << QByteArray("[1,2,{\"x\":" + QByteArray(1024, '[') + "1" + QByteArray(1024, ']') + "},[{\"name\":\"/t\"}]]") << QByteArray("[1]") << "1024 段までの入れ子の値";
        QTest::newRow("cut inside true") << header + "[{\"name\":\"/t\"},{\"name\":\"x\",\"hlnkc\":tr" << QByteArray() << "true か false";
        QTest::newRow("cut inside null") << QByteArray("[1,2,{\"x\":nu") << QByteArray() << "値";
        QTest::newRow("a negative size") << header + "[{\"name\":\"/t\"},{\"name\":\"x\",\"asize\":-1}]]" << QByteArray("-1") << "0 以上の整数";
        // One above the largest size that is taken.
        QTest::newRow("a size of 2^63") << header + "[{\"name\":\"/t\"},{\"name\":\"x\",\"asize\":9223372036854775808}]]" << QByteArray("9223") << "2^63 未満";
        QTest::newRow("a size of 2^64 and more") << header + "[{\"name\":\"/t\"},{\"name\":\"x\",\"asize\":123456789012345678901234}]]" << QByteArray("1234") << "2^63 未満";
        QTest::newRow("a fractional size") << header + "[{\"name\":\"/t\"},{\"name\":\"x\",\"asize\":1.5}]]" << QByteArray("1.5") << "0 以上の整数";
        QTest::newRow("a size written as text") << header + "[{\"name\":\"/t\"},{\"name\":\"x\",\"asize\":\"12\"}]]" << QByteArray("\"12\"") << "0 以上の整数";
        QTest::newRow("something after the end") << good + "[]" << QByteArray("[]", 2) << "ファイルの終わり";
        // A folder's path names it: two folders of one folder may not share a name,
        // however it is written; the second is the fault.
        QTest::newRow("a folder's second folder of a name")
            << header + "[{\"name\":\"/t\"},[{\"name\":\"a\"}],[{\"name\":\"\\u0061\"}]]]" << QByteArray("{\"name\":\"\\u0061\"}")
            << "フォルダの中で重ならない名前";
        QTest::newRow("a folder's third folder named as its first")
            << header + "[{\"name\":\"/t\"},[{\"name\":\"a\"}],[{\"name\":\"b\"}],[{\"name\":\"\\u0061\"}]]]"
            << QByteArray("{\"name\":\"\\u0061\"}") << "フォルダの中で重ならない名前";
    }

    void refusesWhatIsNotAnExport()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, faultAt);
        QFETCH(QString, expected);
        const ImportedTree::Outcome outcome = importBytes(file);
        QVERIFY(!outcome.tree);
        QVERIFY(outcome.error);
        const NcduFormat::FormatError &error = *outcome.error;
        QVERIFY2(error.expected.contains(expected), qPrintable(error.message()));
        // The message carries the fault's byte offset.
        QVERIFY(error.message().contains(QString::number(error.offset)));
        // The same fault, told on the command line, in its language.
        const QString told = error.commandLineMessage(QStringLiteral("x.json"));
        // The command-line message carries no Japanese text but keeps the same offset.
        QVERIFY2(!holdsJapanese(told) && told.contains(QString::number(error.offset)), qPrintable(told));
        // A file that ends early says so, wherever it ends.
        if (faultAt.isEmpty())
            QCOMPARE(error.found, QStringLiteral("ファイルの終わり"));
        // faultAt is searched for after the header, so a match inside the header cannot be taken
        // as the fault.
        const qsizetype searchFrom = file.startsWith(header) ? header.size() : 0;
        // An empty faultAt means the fault is at the file's end, which is its size: e.g. a 0-byte
        // file faults at 0.
        const qint64 at = faultAt.isEmpty() ? file.size() : file.indexOf(faultAt, searchFrom);
        QVERIFY(at >= 0);
        QCOMPARE(error.offset, at);
    }

    // A person counts to the fault as the message does: the bytes before it.
    void messagesCountTheBytesBeforeTheFault()
    {
        // The very first byte is wrong, so 0 bytes precede the fault.
        const ImportedTree::Outcome outcome = importBytes("{\"files\":[]}");
        QVERIFY(outcome.error);
        QCOMPARE(outcome.error->message(QStringLiteral("/tmp/a.json")),
                 QStringLiteral("エクスポートファイルを読めません: 「/tmp/a.json」の先頭から 0 バイトの位置に「[」が必要ですが、「{」があります。"));
        QCOMPARE(outcome.error->commandLineMessage(QStringLiteral("/tmp/a.json")),
                 QStringLiteral("/tmp/a.json: not an export: 0 bytes from the start, expected \"[\" but found \"{\""));
    }

    // 中止 while one folder's entries are read: the reading ends within the buffer it
    // was reading, not at the folder's end.
    void aStopEndsTheReadingInsideAFolder()
    {
        // The stop comes well after the folder began, some buffers into its entries.
        GeneratedFolder source(2000000, 10000);
        ScanControl control;
        ImportedTree::Outcome outcome;
        // Read with the control, so the cancel can be seen while reading.
        std::thread reading([&] { outcome = ImportedTree::read(source, &control); });
        // Once this returns, the reader thread is blocked inside readData at file 10,000.
        source.paused.get_future().wait();
        control.requestCancel();
        // Counted before the release, so that anything made afterwards is work done after the
        // stop.
        const qint64 outAtTheStop = source.filesOut();
        source.goOn.set_value();
        reading.join();
        QVERIFY(outcome.cancelled);
        QVERIFY(!outcome.tree);
        // One buffer of the reader's holds fewer than 4,000 of these entries.
        QVERIFY2(source.filesOut() - outAtTheStop < 4000, qPrintable(QString::number(source.filesOut())));
    }

    // ncdu -o- /srv | gzip: read as it was before it was compressed.
    void readsAnExportCompressedWithGzip_data()
    {
        const QByteArray good = header + "[{\"name\":\"/z\"},{\"name\":\"x\",\"asize\":5},[{\"name\":\"a\"},{\"name\":\"y\",\"asize\":7}]]]";
        const QByteArray packed = gzipped(good);
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("fault"); // what the message says instead; empty: it is read
        QTest::newRow("compressed") << packed << QString();
        // Two gzip members joined end to end must read as one stream.
        QTest::newRow("in two members, as cat a.gz b.gz") << gzipped(good.left(40)) + gzipped(good.mid(40)) << QString();
        // The gzip trailer is 8 bytes, a CRC-32 then the length, so cutting 12 also cuts into the
        // compressed data.
        QTest::newRow("cut short") << packed.chopped(12) << QStringLiteral("途中で切れた gzip のデータ");
        // Its check sum does not match what it holds.
        QByteArray damaged = packed;
        // size - 8 is the first byte of the trailer's CRC-32; flipping it makes the checksum
        // disagree with the data.
        damaged[damaged.size() - 8] = char(damaged[damaged.size() - 8] ^ 0xff);
        QTest::newRow("damaged") << damaged << QStringLiteral("壊れた gzip のデータ");
        // Valid gzip whose content is not an export: the offset is counted within the decompressed
        // content, here 0.
        QTest::newRow("compressed, but no export") << gzipped("hello") << QStringLiteral("gzip を展開した内容の先頭から 0 バイトの位置に「[」");
    }

    void readsAnExportCompressedWithGzip()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, fault);
        QBuffer buffer(&file);
        buffer.open(QIODevice::ReadOnly);
        ImportJob job(buffer, "z.json.gz");
        job.run();
        // The job completes exactly when the row expects no fault.
        QCOMPARE(job.completed(), fault.isEmpty());
        if (!fault.isEmpty()) {
            QVERIFY2(job.message(QStringLiteral("z.json.gz")).contains(fault), qPrintable(job.message(QStringLiteral("z.json.gz"))));
            QVERIFY(!holdsJapanese(job.commandLineMessage(QStringLiteral("z.json.gz"))));
            return;
        }
        const ImportedRoot root = job.takeRoot();
        QCOMPARE(describe(*root.tree), (QStringList{"/z/ 5 1", "/z/a/ 7 1"}));
        // 5 + 7 = 12 bytes in all.
        QCOMPARE(root.total, 12.0);
    }
};

ZK_TEST_GUILESS_MAIN(TestNcduImport)
#include "tst_ncdu_import.moc"
