// The counting rules against du itself: a small tree with a sparse file, hard links in
// and across folders, dot-names, a symbolic link, names a pattern leaves out and, where
// the test may mount, a file system of its own; each rule moves the default's figures
// by exactly what it should.

#include "platform/posix_folder_enumerator.h"
#include "scan/size_cache.h"
#include "support/child_process.h"
#include "support/fixture_tree.h"
#include "support/scan_records.h"
#include "support/test_main.h"

#include <QFile>

#include <cstdio>
#include <functional>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The tree, below root. mnt/ is a tmpfs of its own when the test may mount one.
//   a.txt 100, link-a (a.txt's second name), big.log 1000, sparse (1 MiB, no blocks),
//   .hidden 50, .dotdir/inner 70, sym -> a.txt,
//   sub/b.bin 300, sub/a-again (a.txt's third name), sub/cache/c.dat 400,
//   mnt/m.dat 600
bool makeTree(const QByteArray &root, bool &mounted)
{
    const auto write = [&](const QByteArray &relative, qsizetype length) {
        QFile file(QString::fromLocal8Bit(root + relative));
        return file.open(QIODevice::WriteOnly) && file.write(QByteArray(length, 'x')) == length;
    };
    for (const char *folder : {"sub", "sub/cache", ".dotdir", "mnt"}) {
        if (::mkdir((root + folder).constData(), 0755) != 0)
            return false;
    }
    mounted = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
        && ::mount("tmpfs", (root + "mnt").constData(), "tmpfs", 0, nullptr) == 0;
    const int sparse = ::creat((root + "sparse").constData(), 0644);
    const bool sparseMade = sparse >= 0 && ::ftruncate(sparse, 1 << 20) == 0;
    if (sparse >= 0)
        ::close(sparse);
    return sparseMade && write("a.txt", 100) && ::link((root + "a.txt").constData(), (root + "link-a").constData()) == 0
        && ::link((root + "a.txt").constData(), (root + "sub/a-again").constData()) == 0 && write("big.log", 1000)
        && write(".hidden", 50) && write(".dotdir/inner", 70) && ::symlink("a.txt", (root + "sym").constData()) == 0
        && write("sub/b.bin", 300) && write("sub/cache/c.dat", 400) && write("mnt/m.dat", 600);
}

// What du prints for one folder: its figure, in bytes.
QByteArray duOf(const QByteArray &arguments, const QByteArray &folder)
{
    FILE *du = ::popen(("du -s " + arguments + " '" + folder + "' 2>/dev/null").constData(), "r");
    if (!du)
        return "no du";
    char line[4096] = {};
    const bool read = std::fgets(line, sizeof line, du) != nullptr;
    ::pclose(du);
    return read ? QByteArray(line).split('\t').first() : QByteArray("nothing");
}

// Our figure for a folder scanned as the root, by rules, at a number of threads.
QByteArray oursOf(const ScanRules &rules, const QByteArray &folder, int threads)
{
    PosixFolderEnumerator fileSystem(rules);
    SizeCache cache(pathKeyComparison);
    scanInto(fileSystem, cache, folder, threads);
    const std::optional<SizeRecord> record = cache.record(folder);
    if (!record)
        return "no record";
    return QByteArray::number(qint64(figureOf(*record, rules.diskUsage ? Figure::DiskUsage : Figure::Length)));
}

ScanRules duRules(bool diskUsage, const std::function<void(ScanRules &)> &more = {})
{
    ScanRules rules;
    rules.countAsDu();
    rules.diskUsage = diskUsage;
    if (more)
        more(rules);
    return rules;
}

} // namespace

class TestScanRules : public QObject
{
    Q_OBJECT

private slots:
    // With du's rules every folder, scanned as the root, comes to what du says of it,
    // at one thread and at four: lengths as du --apparent-size counts them, disk usage
    // as du counts it, on one file system, and with names left out by pattern.
    void duRulesGiveDuFigures()
    {
        FixtureTree fixture;
        const QByteArray root = fixture.path();
        const std::optional<QByteArray> output = runInChild([&]() -> std::optional<QByteArray> {
            bool mounted = false;
            if (!makeTree(root, mounted))
                return QByteArray("tree not made");
            const auto exclude = [](ScanRules &rules) {
                rules.exclude.add("*.log");
                rules.exclude.add("cache");
            };
            struct Case {
                const char *name;
                ScanRules rules;
                QByteArray duArguments;
                bool needsMount;
            };
            const Case cases[] = {
                {"lengths", duRules(false), "-b", false},
                {"disk usage", duRules(true), "-B1", false},
                {"lengths, one file system", duRules(false, [](ScanRules &r) { r.oneFileSystem = true; }), "-b -x", true},
                {"disk usage, one file system", duRules(true, [](ScanRules &r) { r.oneFileSystem = true; }), "-B1 -x", true},
                {"lengths, excluded", duRules(false, exclude), "-b --exclude='*.log' --exclude=cache", false},
                {"disk usage, excluded", duRules(true, exclude), "-B1 --exclude='*.log' --exclude=cache", false},
            };
            QByteArray disagreements;
            int compared = 0;
            for (const Case &rulesCase : cases) {
                if (rulesCase.needsMount && !mounted)
                    continue;
                for (const char *folder : {"", "sub/", "sub/cache/", ".dotdir/", "mnt/"}) {
                    // du leaves out a root its patterns match; a chosen root never is.
                    if (!rulesCase.rules.exclude.empty() && QByteArray(folder) == "sub/cache/")
                        continue;
                    const QByteArray theirs = duOf(rulesCase.duArguments, root + folder);
                    for (const int threads : {1, 4}) {
                        const QByteArray ours = oursOf(rulesCase.rules, root + folder, threads);
                        ++compared;
                        if (ours != theirs)
                            disagreements += QByteArray(rulesCase.name) + " /" + folder + " at " + QByteArray::number(threads)
                                + " threads: ours " + ours + ", du " + theirs + "\n";
                    }
                }
            }
            return disagreements + "compared " + QByteArray::number(compared) + (mounted ? "" : " without a mount");
        });
        QVERIFY(output);
        if (output->contains("without a mount"))
            qWarning("no tmpfs could be mounted here: the one-file-system cases did not run");
        QVERIFY2(output->startsWith("compared "), output->constData());
    }

    // Each rule on its own moves the default's figures by what the tree says it should,
    // and marks the folders it leaves out.
    void eachRuleChangesWhatItShould_data()
    {
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<QByteArray>("marks"); // of the folders the rule leaves out
        QTest::newRow("none") << QByteArray("none") << QByteArray();
        QTest::newRow("links once") << QByteArray("links once") << QByteArray();
        QTest::newRow("dot-names") << QByteArray("dot-names") << QByteArray();
        QTest::newRow("folder sizes") << QByteArray("folder sizes") << QByteArray();
        QTest::newRow("one file system") << QByteArray("one file system") << QByteArray(" mnt/=other");
        QTest::newRow("pattern of an end") << QByteArray("*.log") << QByteArray();
        QTest::newRow("pattern of a name") << QByteArray("cache") << QByteArray(" sub/cache/=pattern");
    }

    void eachRuleChangesWhatItShould()
    {
        QFETCH(QByteArray, rule);
        QFETCH(QByteArray, marks);
        FixtureTree fixture;
        const QByteArray root = fixture.path();
        // The child says what it found, a line a thread count, then what was expected.
        const std::optional<QByteArray> output = runInChild([&]() -> std::optional<QByteArray> {
            bool mounted = false;
            if (!makeTree(root, mounted))
                return QByteArray("tree not made");
            if (rule == "one file system" && !mounted)
                return QByteArray("unsupported");
            const auto diskOf = [&](const char *relative) {
                struct stat status;
                return ::lstat((root + relative).constData(), &status) == 0 ? qint64(status.st_blocks) * 512 : -1;
            };
            const auto lengthOf = [&](const char *relative) {
                struct stat status;
                return ::lstat((root + relative).constData(), &status) == 0 ? qint64(status.st_size) : -1;
            };
            ScanRules rules;
            QByteArray lengthChange = "0";
            QByteArray diskChange = "0";
            if (rule == "links once") {
                rules.linksOnce = true;
                lengthChange = "-200";
                diskChange = QByteArray::number(-2 * diskOf("a.txt"));
            } else if (rule == "dot-names") {
                rules.dotNames = true;
                lengthChange = "120";
                diskChange = QByteArray::number(diskOf(".hidden") + diskOf(".dotdir/inner"));
            } else if (rule == "folder sizes") {
                rules.folderSizes = true;
                qint64 lengths = 0;
                qint64 blocks = 0;
                for (const char *folder : {"", "sub", "sub/cache", "mnt"}) {
                    lengths += lengthOf(folder);
                    blocks += diskOf(folder);
                }
                lengthChange = QByteArray::number(lengths);
                diskChange = QByteArray::number(blocks);
            } else if (rule == "one file system") {
                rules.oneFileSystem = true;
                lengthChange = "-600";
                diskChange = QByteArray::number(-diskOf("mnt/m.dat"));
            } else if (rule != "none") {
                rules.exclude.add(rule);
                lengthChange = rule == "cache" ? "-400" : "-1000";
                diskChange = QByteArray::number(-diskOf(rule == "cache" ? "sub/cache/c.dat" : "big.log"));
            }
            QByteArray found;
            for (const int threads : {1, 4}) {
                PosixFolderEnumerator defaults;
                PosixFolderEnumerator ruled(rules);
                SizeCache before(pathKeyComparison);
                SizeCache after(pathKeyComparison);
                scanInto(defaults, before, root, threads);
                scanInto(ruled, after, root, threads);
                const SizeRecord was = *before.record(root);
                const SizeRecord now = *after.record(root);
                QByteArray line = QByteArray::number(qint64(now.size - was.size)) + ' '
                    + QByteArray::number(qint64(now.diskSize - was.diskSize));
                for (const char *folder : {"mnt/", "sub/cache/"}) {
                    const quint8 folderMarks = after.marks(root + folder);
                    if (folderMarks & otherFileSystemMark)
                        line += QByteArray(" ") + folder + "=other";
                    if (folderMarks & leftOutByPatternMark)
                        line += QByteArray(" ") + folder + "=pattern";
                }
                found += line + '\n';
            }
            const QByteArray expectedLine = lengthChange + ' ' + diskChange + marks + '\n';
            return found + '|' + expectedLine + expectedLine;
        });
        QVERIFY(output);
        if (*output == "unsupported")
            QSKIP("no tmpfs mounting here (needs root)");
        const QList<QByteArray> parts = output->split('|');
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts[0], parts[1]);
    }
};

ZK_TEST_GUILESS_MAIN(TestScanRules)
#include "tst_scan_rules.moc"
