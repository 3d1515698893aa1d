/*
 * Checks the --diff command from outside, running each build as a separate process and comparing
 * its standard output, standard error and exit status with exact expected text. Each test builds
 * trees on disk with FixtureTree, often writes exports of them with the desktop build, then hands
 * --diff any mix of folders, exports and standard input. Every printed line reads change, old
 * total, new total and path, tab-separated, with "-" on a side where the folder does not exist.
 * The same expectations are checked against both programs, so the two builds must agree byte for
 * byte.
 */
#include "support/fixture_tree.h"
#include "support/program_run.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

// --diff OLD NEW, run as a script runs it, in the desktop build and in the server build:
// which folders changed between two trees, and by how much.
class TestDiffCommand : public QObject
{
    Q_OBJECT

private:
    using Run = ProgramRun;

    // Whatever is in input is given to the program as its standard input; the default empty array
    // suits runs that read no "-".
    static Run run(const QString &program, const QStringList &arguments, const QByteArray &input = {})
    {
        return runProgram(program, arguments, input);
    }

    // The desktop build comes first, and programs.first() is the one that writes every export and
    // baseline below, so a single writer serves both readers.
    static const inline QStringList programs{QStringLiteral(ZK_PROGRAM), QStringLiteral(ZK_SERVER_PROGRAM)};

    // Paths come from FixtureTree as raw bytes; decoding them here with the filesystem's encoding
    // lets them be passed as program arguments.
    static QString pathOf(const QByteArray &path) { return QFile::decodeName(path); }

    // The lines --diff prints for a later tree whose root is `root`: "%R" stands for the
    // root without its closing separator.
    static QByteArray expectedLines(const QByteArray &lines, const QByteArray &root)
    {
        // The fixture path ends in "/", so chopped(1) drops it: a root of "/tmp/t/" turns "%R/a"
        // into "/tmp/t/a" and a bare "%R" into "/tmp/t".
        return QByteArray(lines).replace("%R", root.chopped(1));
    }

private slots:
    // Pairs of trees, before and after: every way a tree changes, each told once per
    // folder whose total changed, largest change first, equal changes in path order.
    // The two trees lie in different folders, as a baseline from another machine does.
    void theFoldersThatChanged_data()
    {
        QTest::addColumn<QList<QByteArray>>("before");
        QTest::addColumn<QList<QByteArray>>("after");
        QTest::addColumn<QByteArray>("lines");
        // Worked case: x grows from 100 to 150, so the root and a each change by +50, from 100 to
        // 150; equal changes come out root first.
        QTest::newRow("a file grown") << QList<QByteArray>{"a/x=100"} << QList<QByteArray>{"a/x=150"}
                                      << QByteArray("+50\t100\t150\t%R\n+50\t100\t150\t%R/a\n");
        QTest::newRow("a file shrunk") << QList<QByteArray>{"a/x=100"} << QList<QByteArray>{"a/x=40"}
                                       << QByteArray("-60\t100\t40\t%R\n-60\t100\t40\t%R/a\n");
        QTest::newRow("a file added") << QList<QByteArray>{"a/x=100"} << QList<QByteArray>{"a/x=100", "a/y=7"}
                                      << QByteArray("+7\t100\t107\t%R\n+7\t100\t107\t%R/a\n");
        QTest::newRow("a file removed") << QList<QByteArray>{"a/x=100", "a/y=7"} << QList<QByteArray>{"a/x=100"}
                                        << QByteArray("-7\t107\t100\t%R\n-7\t107\t100\t%R/a\n");
        // The new folder b has no old total, so its line shows "-" there, while the root moves
        // from 100 to 120.
        QTest::newRow("a folder added") << QList<QByteArray>{"a/x=100"} << QList<QByteArray>{"a/x=100", "b/z=20"}
                                        << QByteArray("+20\t100\t120\t%R\n+20\t-\t20\t%R/b\n");
        QTest::newRow("a folder removed") << QList<QByteArray>{"a/x=100", "b/z=20"} << QList<QByteArray>{"a/x=100"}
                                          << QByteArray("-20\t120\t100\t%R\n-20\t20\t-\t%R/b\n");
        // "a/" keeps a as an empty folder, so it stays with a new total of 0, while a/m is gone
        // and shows "-"; b's growth is reported separately, not as a move.
        QTest::newRow("a folder moved: gone, and new") << QList<QByteArray>{"a/m/x=100"} << QList<QByteArray>{"a/", "b/m/x=100"}
                                                       << QByteArray("-100\t100\t0\t%R/a\n-100\t100\t-\t%R/a/m\n"
                                                                     "+100\t-\t100\t%R/b\n+100\t-\t100\t%R/b/m\n");
        // The root stays at 130 on both sides, so it gets no line; only f is reported, as a folder
        // that no longer exists.
        QTest::newRow("a folder replaced by a file") << QList<QByteArray>{"a/x=100", "f/y=30"} << QList<QByteArray>{"a/x=100", "f=30"}
                                                     << QByteArray("-30\t30\t-\t%R/f\n");
        // The root total includes o=1, so it goes from 11 to 1011, while a, a/b and a/b/c go from
        // 10 to 1010.
        QTest::newRow("a change deep down, carried up") << QList<QByteArray>{"a/b/c/x=10", "o=1"}
                                                        << QList<QByteArray>{"a/b/c/x=1010", "o=1"}
                                                        << QByteArray("+1000\t11\t1011\t%R\n+1000\t10\t1010\t%R/a\n+1000\t10\t1010\t%R/a/b\n"
                                                                      "+1000\t10\t1010\t%R/a/b/c\n");
        // Names are matched exactly, so Data and data are different folders, and the root total is
        // unchanged and not printed.
        QTest::newRow("a case-only rename: gone, and new") << QList<QByteArray>{"Data/x=10"} << QList<QByteArray>{"data/x=10"}
                                                           << QByteArray("-10\t10\t-\t%R/Data\n+10\t-\t10\t%R/data\n");
        QTest::newRow("a name that is not UTF-8") << QList<QByteArray>{"caf\xe9/x=5"} << QList<QByteArray>{"caf\xe9/x=9"}
                                                  << QByteArray("+4\t5\t9\t%R\n+4\t5\t9\t%R/caf\xe9\n");
        // Identical trees print nothing at all, and the exit status stays 0.
        QTest::newRow("nothing changed") << QList<QByteArray>{"a/x=1", "b/"} << QList<QByteArray>{"a/x=1", "b/"} << QByteArray();
        QTest::newRow("nothing in common but the root") << QList<QByteArray>{"a/x=5"} << QList<QByteArray>{"b/y=5"}
                                                        << QByteArray("-5\t5\t-\t%R/a\n+5\t-\t5\t%R/b\n");
    }

    void theFoldersThatChanged()
    {
        QFETCH(QList<QByteArray>, before);
        QFETCH(QList<QByteArray>, after);
        QFETCH(QByteArray, lines);
        FixtureTree earlier;
        earlier.make(before);
        FixtureTree later;
        later.make(after);
        QTemporaryDir exports;
        const QString earlierExport = exports.filePath(QStringLiteral("earlier.json"));
        const QString laterExport = exports.filePath(QStringLiteral("later.json"));
        // Both exports must succeed before any diff runs, or the comparisons below would test a
        // missing file.
        QCOMPARE(run(programs.first(), {QStringLiteral("--export"), earlierExport, pathOf(earlier.path())}).exitCode, 0);
        QCOMPARE(run(programs.first(), {QStringLiteral("--export"), laterExport, pathOf(later.path())}).exitCode, 0);
        QFile laterFile(laterExport);
        QVERIFY(laterFile.open(QIODevice::ReadOnly));
        const QByteArray laterText = laterFile.readAll();
        // Paths are printed from the NEW side, so the expected lines are built from the later
        // tree's root.
        const QByteArray expected = expectedLines(lines, later.path());

        for (const QString &program : programs) {
            // Folder and folder; an export and a folder; a folder and an export on
            // standard input: each side may be either.
            const QList<std::pair<QStringList, QByteArray>> asked{
                {{QStringLiteral("--diff"), pathOf(earlier.path()), pathOf(later.path())}, {}},
                {{QStringLiteral("--diff"), earlierExport, pathOf(later.path())}, {}},
                {{QStringLiteral("--diff"), pathOf(earlier.path()), QStringLiteral("-")}, laterText},
            };
            // Each pairing is run separately; a non-empty input is used only by the row that names
            // "-" as NEW.
            for (const auto &[arguments, input] : asked) {
                const Run diff = run(program, arguments, input);
                // The exit status is checked with VERIFY2 so that standard error is shown if it
                // fails.
                QVERIFY2(diff.exitCode == 0, diff.err.constData());
                QCOMPARE(diff.out, expected);
                QCOMPARE(diff.err, QByteArray());
            }
        }
    }

    // --largest N keeps the N largest changes; disk usage is compared when asked for.
    void howManyAndWhichFigure()
    {
        FixtureTree earlier;
        earlier.make({"a/b/c/x=10", "small/y=1"});
        FixtureTree later;
        later.make({"a/b/c/x=10", "small/y=3"});
        // A file with real blocks grows on disk, though its length stays.
        QFile::resize(QString::fromLocal8Bit(later.path() + "a/b/c/x"), 0);
        // After resize(0), writing ten bytes leaves the length at 10, but the file now takes real
        // blocks, so only the disk-usage figure changes.
        QFile written(QString::fromLocal8Bit(later.path() + "a/b/c/x"));
        QVERIFY(written.open(QIODevice::WriteOnly));
        QCOMPARE(written.write(QByteArray(10, 'z')), 10);
        written.close();
        struct stat status {};
        QVERIFY(::stat((later.path() + "a/b/c/x").constData(), &status) == 0);
        // st_blocks counts 512-byte units, so 8 blocks would give 4096 bytes.
        const QByteArray blocks = QByteArray::number(qint64(status.st_blocks) * 512);
        const QByteArray root = later.path().chopped(1);
        for (const QString &program : programs) {
            const Run lengths = run(program, {"--diff", pathOf(earlier.path()), pathOf(later.path()), "--largest", "1"});
            QCOMPARE(lengths.exitCode, 0);
            // By length only small/y changes, 1 to 3, so the root goes from 11 to 13; root and
            // small both change by +2, and --largest 1 keeps the root line, which comes first in
            // path order.
            QCOMPARE(lengths.out, "+2\t11\t13\t" + root + '\n');
            const Run disk = run(program, {"--diff", pathOf(earlier.path()), pathOf(later.path()), "--disk-usage", "--largest", "2"});
            QCOMPARE(disk.exitCode, 0);
            // The earlier tree uses no blocks at all, so the root and a both go from 0 to the
            // block total; --largest 2 keeps those two lines.
            QCOMPARE(disk.out, '+' + blocks + "\t0\t" + blocks + '\t' + root + "\n+" + blocks + "\t0\t" + blocks + '\t' + root + "/a\n");
        }
    }

    // What cannot be compared is refused before anything is read (status 2), or said
    // once it is read (status 1); nothing goes to standard output.
    void whatCannotBeCompared_data()
    {
        QTest::addColumn<QStringList>("arguments"); // %1: a fixture folder, ending in "/"
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("told");
        // Status 2 rows are refused while the arguments are parsed; status 1 rows fail only once a
        // side has been read.
        QTest::newRow("no NEW") << QStringList{"--diff", "%1"} << 2 << QByteArray("OLD after --diff, then NEW");
        QTest::newRow("standard input twice") << QStringList{"--diff", "-", "-"} << 2 << QByteArray("standard input can be read once");
        QTest::newRow("a path that is not there") << QStringList{"--diff", "%1missing", "%1"} << 2
                                                  << QByteArray("--diff: not a folder or an export: %1missing (No such file or directory)");
        QTest::newRow("with --types") << QStringList{"--diff", "%1", "%1", "--types"} << 2 << QByteArray("goes without --types");
        // old.json is an export, and --hidden is a scanning rule that cannot be applied to an
        // export.
        QTest::newRow("a rule an export cannot follow") << QStringList{"--diff", "%1old.json", "%1", "--hidden"} << 2
                                                        << QByteArray("only --disk-usage applies");
        // notes exists but is plain text, so it is read and rejected, and the message names its
        // path.
        QTest::newRow("a baseline that is no export") << QStringList{"--diff", "%1notes", "%1"} << 1 << QByteArray("%1notes");
        QTest::newRow("disk usage of an export without it") << QStringList{"--diff", "%1old.json", "%1", "--disk-usage"} << 1
                                                            << QByteArray("%1old.json: the export gives no disk usage (dsize)");
    }

    void whatCannotBeCompared()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, told);
        FixtureTree fixture;
        fixture.make({"a/x=1"});
        QFile notes(QString::fromLocal8Bit(fixture.path() + "notes"));
        QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("hello\n") == 6);
        notes.close();
        // An export as a writer without dsize writes it.
        QFile old(QString::fromLocal8Bit(fixture.path() + "old.json"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        // This export has asize but no dsize, so it works for lengths and fails only when
        // --disk-usage is asked for.
        old.write("[1,2,{},[{\"name\":\"/srv\"},{\"name\":\"x\",\"asize\":5}]]");
        old.close();
        // Every "%1" becomes the fixture folder, which ends in "/", so "%1missing" is a path
        // inside it.
        for (QString &argument : arguments)
            argument.replace("%1", QString::fromLocal8Bit(fixture.path()));
        for (const QString &program : programs) {
            const Run refused = run(program, arguments);
            QCOMPARE(refused.exitCode, status);
            // Only part of standard error is matched, since the usage line or other text may
            // follow the message.
            QVERIFY2(refused.err.contains(QByteArray(told).replace("%1", fixture.path())), refused.err.constData());
            QCOMPARE(refused.out, QByteArray());
        }
    }

    // Baselines written by ncdu and gdu compare with our scan of the same tree as no
    // change at all, in either figure; after the tree changes, each gives the lines our
    // own baseline gives.
    void baselinesWrittenByThePeers()
    {
        const QString ncdu = QStandardPaths::findExecutable(QStringLiteral("ncdu"));
        const QString gdu = QStandardPaths::findExecutable(QStringLiteral("gdu"));
        // The test needs both peer tools, so it is skipped rather than failed on a machine without
        // them.
        if (ncdu.isEmpty() || gdu.isEmpty())
            QSKIP("ncdu and gdu are not installed");
        FixtureTree fixture;
        fixture.make({"a/b/x=100", "a/y=3000", "c/z=5", "own=7", "sparse/s=1000000", "empty/"});
        // Files with real blocks, and a hard link within a folder and across two.
        for (const QByteArray &name : {QByteArray("a/real"), QByteArray("c/real")}) {
            QFile file(QString::fromLocal8Bit(fixture.path() + name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(9000, 'r'));
        }
        // a/again is a second name for a/real in the same folder, and c/across is a third name in
        // another folder.
        QVERIFY(::link((fixture.path() + "a/real").constData(), (fixture.path() + "a/again").constData()) == 0);
        QVERIFY(::link((fixture.path() + "a/real").constData(), (fixture.path() + "c/across").constData()) == 0);
        QTemporaryDir exports;
        const QString ours = exports.filePath(QStringLiteral("ours.json"));
        const QString byNcdu = exports.filePath(QStringLiteral("ncdu.json"));
        const QString byGdu = exports.filePath(QStringLiteral("gdu.json"));
        const QString folder = pathOf(fixture.path());
        QCOMPARE(run(programs.first(), {QStringLiteral("--export"), ours, folder}).exitCode, 0);
        QCOMPARE(run(ncdu, {QStringLiteral("-0"), QStringLiteral("-o"), byNcdu, folder}).exitCode, 0);
        QCOMPARE(run(gdu, {QStringLiteral("-n"), QStringLiteral("-o"), byGdu, folder}).exitCode, 0);
        // Each baseline is checked twice, once by length and once with --disk-usage, and must give
        // empty output both times.
        for (const QString &baseline : {ours, byNcdu, byGdu}) {
            for (const QStringList &figure : {QStringList{}, QStringList{QStringLiteral("--disk-usage")}}) {
                const Run unchanged = run(programs.first(), QStringList{QStringLiteral("--diff"), baseline, folder} + figure);
                QVERIFY2(unchanged.exitCode == 0, unchanged.err.constData());
                QVERIFY2(unchanged.out.isEmpty(), qPrintable(baseline + ":\n" + QString::fromLocal8Bit(unchanged.out)));
            }
        }

        QFile grown(QString::fromLocal8Bit(fixture.path() + "a/b/x"));
        QVERIFY(grown.resize(250));
        QVERIFY(QFile::remove(QString::fromLocal8Bit(fixture.path() + "c/z")));
        QVERIFY(QDir(QString::fromLocal8Bit(fixture.path() + "empty")).removeRecursively());
        // make() adds to the existing tree, so new/n lands next to the files changed just above.
        fixture.make({"new/n=40"});
        const QByteArray root = fixture.path().chopped(1);
        const Run fromOurs = run(programs.first(), {QStringLiteral("--diff"), ours, folder});
        QCOMPARE(fromOurs.exitCode, 0);
        // Every name of a hard link counts, as the scan counts it; a folder gone at 0 bytes
        // changed by nothing, but is gone.
        QCOMPARE(fromOurs.out, "+185\t1039112\t1039297\t" + root + "\n+150\t21100\t21250\t" + root + "/a\n+150\t100\t250\t" + root
                                   + "/a/b\n+40\t-\t40\t" + root + "/new\n-5\t18005\t18000\t" + root + "/c\n0\t0\t-\t" + root
                                   + "/empty\n");
        // The peer baselines are checked against our own baseline's output, not fixed text, so
        // disk-usage figures that depend on the filesystem still compare.
        for (const QString &baseline : {byNcdu, byGdu}) {
            for (const QStringList &figure : {QStringList{}, QStringList{QStringLiteral("--disk-usage")}}) {
                const Run fromPeer = run(programs.first(), QStringList{QStringLiteral("--diff"), baseline, folder} + figure);
                const Run fromOwn = run(programs.first(), QStringList{QStringLiteral("--diff"), ours, folder} + figure);
                QCOMPARE(fromPeer.exitCode, 0);
                QCOMPARE(fromPeer.out, fromOwn.out);
            }
        }
    }
};

ZK_TEST_GUILESS_MAIN(TestDiffCommand)
#include "tst_diff_command.moc"
