/*
 * Runs the built program as a child process, with the display variables removed, and checks its
 * exit status, its first or last lines on stderr and stdout, and the files it writes. Window paths
 * therefore stop at the no-display message unless a row passes -platform offscreen, and only
 * imports, snapshots, exports and printed lists run through. initTestCase builds one shared
 * fixture of folders and export files for the data-driven rows. Tests that need other contents
 * make their own FixtureTree. Two tests need a pseudo-terminal or a switch to the nobody user, and
 * skip themselves when these are not available.
 */
#include "platform/program_identity.h"
#include "support/child_process.h"
#include "support/export_text.h"
#include "support/fixture_tree.h"
#include "support/test_main.h"

#include <QImage>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

// The program itself, started as a person, a script or a file manager would start it.
class TestCommandLine : public QObject
{
    Q_OBJECT

private:
    // Filled once in initTestCase and reached through fixturePath; the expected messages are built
    // from its path as well.
    FixtureTree m_fixture;

    // Removes the three variables the program reads to decide that a display exists. Without
    // -platform, it reports that there is no display and exits 1, instead of opening a window that
    // would wait out the timeout.
    static QProcessEnvironment withoutDisplay()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        return environment;
    }

    // Waits up to 60 seconds. The caller reads the exit status and output afterwards.
    static QProcess *run(QProcess &process, const QStringList &arguments)
    {
        process.setProcessEnvironment(withoutDisplay());
        process.start(QStringLiteral(ZK_PROGRAM), arguments);
        process.waitForFinished(60000);
        return &process;
    }

    // When there is no newline, indexOf gives -1 and left(-1) returns the whole array: "a\nb"
    // gives "a", and "x" gives "x".
    static QByteArray firstLine(const QByteArray &output) { return output.left(output.indexOf('\n')); }

    // The command line speaks English: no Japanese or other CJK text in what it says.
    static bool holdsJapanese(const QByteArray &said) { return ::holdsJapanese(QString::fromUtf8(said)); }

    // A failed open marks the running test as failed and returns from this helper only.
    void writeFixtureFile(const QByteArray &relativePath, const QByteArray &contents)
    {
        QFile file(fixturePath(relativePath));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    // The smallest export the program accepts here: a root named "/srv" holding one entry "x" with
    // asize 5.
    static inline const QByteArray goodExport = "[1,2,{},[{\"name\":\"/srv\"},{\"name\":\"x\",\"asize\":5}]]";

    // Drops one trailing newline, then keeps what follows the last newline: "a\nb\n" gives "b".
    // When there is no newline, lastIndexOf gives -1 and the whole text is kept.
    static QByteArray lastLine(const QByteArray &output)
    {
        const QByteArray lines = output.chopped(output.endsWith('\n') ? 1 : 0);
        return lines.mid(lines.lastIndexOf('\n') + 1);
    }

    // No separator is added, so path() must end with one; the expected messages below join it the
    // same way.
    QString fixturePath(const QByteArray &relativePath) const
    {
        return QString::fromLocal8Bit(m_fixture.path() + relativePath);
    }

    // The program's message without its newline, since firstLine cuts the line there.
    static constexpr char noDisplay[] = "zorvik-kavrona: no display to show the window on; use --snapshot FILE.png "
                                        "FOLDER for a picture of it, or -platform offscreen";

private slots:
    void initTestCase()
    {
        // Entries are name=size, as the --largest rows below show: big.TXT=5000 is printed as
        // 5000.
        m_fixture.make({"Data/a=3000", "plain=10"});
        // A folder as a file manager names it: a space, and a byte that is not UTF-8.
        m_fixture.makeFolder("with space/n\xff");
        // Cut after the root entry: "[1,2,{},[" is 9 bytes and the root object is 15, so the
        // reader fails 24 bytes in, expecting "," or "]".
        writeFixtureFile("cut.json", "[1,2,{},[{\"name\":\"/srv\"}");
        // A text file whose first byte is "r", so the reader fails at byte 0.
        writeFixtureFile("passwd", "root:x:0:0:root:/root:/bin/bash\n");
        writeFixtureFile("good.json", goodExport);
        writeFixtureFile("good.json.gz", gzipped(goodExport));
        // Cut inside "true": `[1,2,{` is 6 bytes, `"x"` brings it to 9, ":" to 10, and "tr" to 12,
        // where the file ends.
        writeFixtureFile("word.json", "[1,2,{\"x\":tr");
    }

    // ssh server ncdu -o- /srv | zorvik-kavrona --import -
    void anExportOnStandardInput_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("opens");
        QTest::newRow("an export") << goodExport << true;
        QTest::newRow("an export compressed with gzip") << gzipped(goodExport) << true;
        QTest::newRow("anything else") << QByteArray("hello") << false;
    }

    // Standard input is written and then closed, so the program sees its end. With offscreen, a
    // good export opens a window that does not exit by itself.
    void anExportOnStandardInput()
    {
        QFETCH(QByteArray, input);
        QFETCH(bool, opens);
        QProcess process;
        process.setProgram(QStringLiteral(ZK_PROGRAM));
        process.setArguments({QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--import"), QStringLiteral("-")});
        process.start();
        QVERIFY(process.waitForStarted());
        process.write(input);
        process.closeWriteChannel();
        if (opens) {
            // Read to its end, the window shows the export and waits for the person.
            QVERIFY(!process.waitForFinished(1500));
            process.kill();
            process.waitForFinished();
            return;
        }
        QVERIFY(process.waitForFinished());
        // A bad export exits 2 and is named "-" in the message.
        QCOMPARE(process.exitCode(), 2);
        const QByteArray said = process.readAllStandardError();
        QVERIFY2(said.startsWith("zorvik-kavrona: -: "), "no message");
        QCOMPARE(said, QByteArray("zorvik-kavrona: -: not an export: 0 bytes from the start, expected \"[\" but found \"h\"\n"));
    }

    // Typed at a terminal, the export is asked for before the program waits for it.
    void anExportTypedAtATerminal()
    {
        // The child's standard input is the terminal's slave side, so the program's isatty check
        // is true and it prints its prompt. Without a display, it then checks the first bytes and
        // stops.
        const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0)
            QSKIP("no pseudo-terminal here");
        QProcess process;
        process.setProcessEnvironment(withoutDisplay());
        process.setStandardInputFile(QString::fromLocal8Bit(::ptsname(terminal)));
        process.start(QStringLiteral(ZK_PROGRAM), {QStringLiteral("--import"), QStringLiteral("-")});
        QByteArray said;
        // Reads stderr again and again until a full line has arrived, because the prompt is
        // written before the program blocks on its input.
        QTRY_VERIFY((said += process.readAllStandardError()).contains("\n"));
        QCOMPARE(said, QByteArray("zorvik-kavrona: reading an export from standard input (Ctrl-D ends it)\n"));
        // A line, then Ctrl-D at the start of the next: the end of the input.
        QCOMPARE(::write(terminal, "hello\n\x04", 7), ssize_t(7));
        QVERIFY(process.waitForFinished());
        ::close(terminal);
        QCOMPARE(process.exitCode(), 2);
        QCOMPARE(process.readAllStandardError(),
                 QByteArray("zorvik-kavrona: -: not an export: 0 bytes from the start, expected \"[\" but found \"h\"\n"));
    }

    // Each row gives the arguments, the expected exit status, and the expected first line on
    // stdout and on stderr; an empty line means nothing there.
    void answers_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("firstLineOut");
        QTest::addColumn<QByteArray>("firstLineErr");

        // Usage names the program by the path it was started with, which is ZK_PROGRAM.
        const QByteArray usage = "Usage: " ZK_PROGRAM " [options] [FOLDER]";
        const QByteArray version = "zorvik-kavrona " ZK_VERSION;
        const QByteArray notAFolder = "zorvik-kavrona: not a folder: ";
        // The 24-byte cut worked out for cut.json in initTestCase.
        const QByteArray cutShort = "not an export: 24 bytes from the start, expected \",\" or \"]\" but found the end of the file";
        // Percent-encodes everything but '/', so the space becomes %20 and the non-UTF-8 byte %FF.
        // The program decodes this back to the folder made in initTestCase.
        const QByteArray fileUrl = "file://" + m_fixture.path().toPercentEncoding("/") + "with%20space/n%FF";

        QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << QByteArray();
        QTest::newRow("-h") << QStringList{"-h"} << 0 << usage << QByteArray();
        QTest::newRow("--version") << QStringList{"--version"} << 0 << version << QByteArray();
        // Qt's own options come before --version, which still answers with status 0.
        QTest::newRow("Qt's options before --version")
            << QStringList{"-platform", "offscreen", "-style", "Fusion", "--version"} << 0 << version << QByteArray();
        QTest::newRow("an unknown option")
            << QStringList{"--bogus"} << 2 << QByteArray() << QByteArray("zorvik-kavrona: Unknown option 'bogus'.");
        QTest::newRow("a missing folder")
            << QStringList{fixturePath("missing")} << 2 << QByteArray()
            << notAFolder + m_fixture.path() + "missing (No such file or directory)";
        QTest::newRow("a path that is a file")
            << QStringList{fixturePath("plain")} << 2 << QByteArray() << notAFolder + m_fixture.path() + "plain";
        QTest::newRow("two folders")
            << QStringList{fixturePath("Data"), fixturePath("Data")} << 2 << QByteArray()
            << QByteArray("zorvik-kavrona: one FOLDER at most, not 2");
        QTest::newRow("a snapshot of no folder")
            << QStringList{"--snapshot", fixturePath("shot.png")} << 2 << QByteArray()
            << QByteArray("zorvik-kavrona: --snapshot FILE.png needs a FOLDER");
        // Accepted as a folder, so the next thing to stop it is the missing display.
        QTest::newRow("a file URL") << QStringList{QString::fromLatin1(fileUrl)} << 1 << QByteArray()
                                    << QByteArray(noDisplay);
        // The path in the message is the decoded one, raw byte included.
        QTest::newRow("a file URL of a missing folder")
            << QStringList{QString::fromLatin1(fileUrl + "/missing")} << 2 << QByteArray()
            << notAFolder + m_fixture.path() + "with space/n\xff/missing (No such file or directory)";
        QTest::newRow("a URL of another machine")
            << QStringList{"file://elsewhere/tmp"} << 2 << QByteArray()
            << QByteArray("zorvik-kavrona: not a local folder: file://elsewhere/tmp");
        // With -platform offscreen a display counts as named, so the whole import runs and reports
        // where it broke.
        QTest::newRow("an export that is cut short")
            << QStringList{"-platform", "offscreen", "--import", fixturePath("cut.json")} << 2 << QByteArray()
            << "zorvik-kavrona: " + m_fixture.path() + "cut.json: " + cutShort;
        // Without a display, what can be known of the file is told before the display is asked for.
        QTest::newRow("no display, a file that is no export")
            << QStringList{"--import", fixturePath("passwd")} << 2 << QByteArray()
            << "zorvik-kavrona: " + m_fixture.path() + "passwd: not an export: 0 bytes from the start, expected \"[\" but found \"r\"";
        // Without a display, only the first bytes are checked. A good export passes,
        // gzip-compressed too, and the program then stops with status 1 for the missing display.
        QTest::newRow("no display, an export") << QStringList{"--import", fixturePath("good.json")} << 1 << QByteArray() << QByteArray(noDisplay);
        QTest::newRow("no display, an export compressed with gzip")
            << QStringList{"--import", fixturePath("good.json.gz")} << 1 << QByteArray() << QByteArray(noDisplay);
        // The message is the one the file open gives for a folder.
        QTest::newRow("no display, a folder for the export")
            << QStringList{"--import", fixturePath("Data")} << 2 << QByteArray()
            << "zorvik-kavrona: cannot open " + m_fixture.path() + "Data: file to open is a directory";
        QTest::newRow("an export cut inside a word")
            << QStringList{"-platform", "offscreen", "--import", fixturePath("word.json")} << 2 << QByteArray()
            << "zorvik-kavrona: " + m_fixture.path() + "word.json: not an export: 12 bytes from the start, expected true or false but found the end of the file";
        // Status 1, not 2: a file that cannot be written is a failure while running, not a wrong
        // command line.
        QTest::newRow("an export to a missing folder")
            << QStringList{"--export", fixturePath("missing/out.json"), fixturePath("Data")} << 1 << QByteArray()
            << "zorvik-kavrona: cannot write " + m_fixture.path() + "missing/out.json: No such file or directory";
        QTest::newRow("an export that is not there")
            << QStringList{"-platform", "offscreen", "--import", fixturePath("missing.json")} << 2 << QByteArray()
            << "zorvik-kavrona: cannot open " + m_fixture.path() + "missing.json: No such file or directory";
        // --import stands in for FOLDER, so giving both is refused.
        QTest::newRow("an export and a folder")
            << QStringList{"--import", fixturePath("cut.json"), fixturePath("Data")} << 2 << QByteArray()
            << QByteArray("zorvik-kavrona: --import FILE takes the place of FOLDER");
        QTest::newRow("a baseline that is no export")
            << QStringList{"-platform", "offscreen", "--compare", fixturePath("cut.json"), fixturePath("Data")} << 2 << QByteArray()
            << "zorvik-kavrona: " + m_fixture.path() + "cut.json: " + cutShort;
        QTest::newRow("a baseline that is not there")
            << QStringList{"-platform", "offscreen", "--compare", fixturePath("missing.json"), fixturePath("Data")} << 2 << QByteArray()
            << "zorvik-kavrona: cannot open " + m_fixture.path() + "missing.json: No such file or directory";
        // A baseline needs a folder or an import to be compared with.
        QTest::newRow("a baseline and nothing to compare with it")
            << QStringList{"--compare", fixturePath("good.json")} << 2 << QByteArray()
            << QByteArray("zorvik-kavrona: --compare OLD opens the window on FOLDER, or --import FILE, beside OLD");
        // Standard input can be read only once.
        QTest::newRow("standard input for both sides")
            << QStringList{"-platform", "offscreen", "--compare", "-", "--import", "-"} << 2 << QByteArray()
            << QByteArray("zorvik-kavrona: standard input can be read once: --compare - goes without --import -");
        // The two rows without -platform and without an export stop with status 1 for the missing
        // display.
        QTest::newRow("no display") << QStringList{} << 1 << QByteArray() << QByteArray(noDisplay);
        QTest::newRow("no display, a folder")
            << QStringList{fixturePath("Data")} << 1 << QByteArray() << QByteArray(noDisplay);
    }

    void answers()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, firstLineOut);
        QFETCH(QByteArray, firstLineErr);
        QProcess process;
        run(process, arguments);
        // NormalExit means the program returned or called exit, and did not crash or abort. The
        // holdsJapanese check below covers all of stderr, not only the first line.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), exitCode);
        QCOMPARE(firstLine(process.readAllStandardOutput()), firstLineOut);
        const QByteArray said = process.readAllStandardError();
        QCOMPARE(firstLine(said), firstLineErr);
        QVERIFY2(!holdsJapanese(said), said.constData());
    }

    // The platform "nowhere" makes Qt end with a fatal message. The program's handler catches it,
    // prints its own line and exits 1. Messages before the fatal one go on to Qt's usual handler,
    // so the last line is the one checked.
    void aPlatformThatCannotStart()
    {
        QProcess process;
        run(process, {QStringLiteral("-platform"), QStringLiteral("nowhere"), fixturePath("Data")});
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        QCOMPARE(lastLine(process.readAllStandardError()),
                 QByteArray("zorvik-kavrona: Qt could not start a platform plugin to show the window with; use "
                            "--snapshot FILE.png FOLDER for a picture of it, or -platform offscreen"));
    }

    void aSnapshotOfAFolder()
    {
        // A fixture of its own, so the picture does not depend on the shared one.
        FixtureTree fixture;
        fixture.make({"Data/a=3000", "docs/b=100"});
        const QString png = QString::fromLocal8Bit(fixture.path()) + QStringLiteral("shot.png");
        QProcess process;
        run(process, {QStringLiteral("--snapshot"), png, QString::fromLocal8Bit(fixture.path())});
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        const QImage shot(png);
        QCOMPARE(shot.size(), QSize(781, 466));
    }

    // The picture's format is the one its suffix names; a suffix that names none is a
    // wrong command line, and nothing is scanned or written.
    void aSnapshotInTheFormatItsSuffixNames_data()
    {
        // begins holds the first bytes files of each format start with. The BMP row also shows
        // that a suffix in capitals is still recognised.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("begins"); // the file's first bytes
        QTest::newRow("PNG") << "shot.png" << 0 << QByteArray("\x89PNG");
        QTest::newRow("JPEG") << "shot.jpg" << 0 << QByteArray("\xff\xd8");
        QTest::newRow("BMP, in capitals") << "shot.BMP" << 0 << QByteArray("BM");
        QTest::newRow("no format") << "shot.xyz" << 2 << QByteArray();
        QTest::newRow("no suffix") << "shot" << 2 << QByteArray();
    }

    void aSnapshotInTheFormatItsSuffixNames()
    {
        QFETCH(QString, name);
        QFETCH(int, status);
        QFETCH(QByteArray, begins);
        FixtureTree fixture;
        fixture.make({"Data/a=3000"});
        const QString picture = QString::fromLocal8Bit(fixture.path()) + name;
        QProcess process;
        // LeakSanitizer's check at exit now and then faults on its own in a program that
        // loaded Qt's JPEG plugin ("Tracer caught signal 11"): the leak check is left out
        // here, the other sanitizers stay.
        QProcessEnvironment environment = withoutDisplay();
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:abort_on_error=1"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(ZK_PROGRAM), {QStringLiteral("--snapshot"), picture, QString::fromLocal8Bit(fixture.path())});
        process.waitForFinished(60000);
        const QByteArray told = process.readAllStandardError();
        // On failure, stderr is shown as the message.
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == status, told.constData());
        if (status != 0) {
            // Refused before any scan or write, so no file is left behind.
            QVERIFY(told.contains("zorvik-kavrona: cannot write " + picture.toLocal8Bit() + ": its suffix names no image format"));
            QVERIFY(!QFile::exists(picture));
            return;
        }
        QFile file(picture);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Only as many bytes as begins holds are read and compared.
        QVERIFY(file.read(begins.size()) == begins);
        QCOMPARE(QImage(picture).size(), QSize(781, 466));
    }

    // A shell passes a name's bytes as they are, UTF-8 or not.
    void aSnapshotOfAFolderNamedInOtherBytes()
    {
        const QString png = fixturePath("bytes.png");
        QProcess process;
        process.setProcessEnvironment(withoutDisplay());
        // $0 is the program, $1 the picture and $2 the folder ending in "with space/". printf
        // 'n\377' adds "n" and the byte 0xff right after the quoted "$2", giving the raw name made
        // in initTestCase. The result has no whitespace, so word splitting leaves it as one
        // argument.
        process.start(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"), QStringLiteral("exec \"$0\" --snapshot \"$1\" \"$2\"$(printf 'n\\377')"),
                       QStringLiteral(ZK_PROGRAM), png, fixturePath("with space/")});
        process.waitForFinished(60000);
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(QImage(png).size(), QSize(781, 466));
    }

    // A new, empty fixture: the folder and the picture's name both sit under a path that does not
    // exist.
    void aFolderThatDoesNotExist()
    {
        FixtureTree fixture;
        const QString missing = QString::fromLocal8Bit(fixture.path()) + QStringLiteral("missing");
        QProcess process;
        run(process, {QStringLiteral("--snapshot"), missing + QStringLiteral(".png"), missing});
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardError().contains("not a folder: " + missing.toLocal8Bit()));
        QVERIFY(!QFile::exists(missing + QStringLiteral(".png")));
    }

    // A rule's bad value is a wrong command line: told, naming the option, before any
    // window or scan; the rules that need a scan are refused with an import.
    void badRuleValuesAreRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("told");
        // Every row gives "/" as its folder, so only the rule itself can be wrong.
        QTest::newRow("an empty pattern") << QStringList{"--exclude", "", "/"} << QByteArray("--exclude: an empty pattern");
        QTest::newRow("an empty pattern, joined") << QStringList{"--exclude=", "/"} << QByteArray("--exclude: an empty pattern");
        QTest::newRow("a pattern file that is not there")
            << QStringList{"-X", "/nonexistent/patterns", "/"} << QByteArray("--exclude-from: cannot read /nonexistent/patterns");
        QTest::newRow("a pattern file that is a folder")
            << QStringList{"--exclude-from", "/", "/"} << QByteArray("--exclude-from: cannot read /");
        // With --import, --du-rules is refused, since of the counting rules only --disk-usage
        // applies to an import.
        QTest::newRow("a counting rule with an import")
            << QStringList{"--du-rules", "--import", "-"} << QByteArray("of the counting rules only --disk-usage applies");
        QTest::newRow("an export with an empty pattern")
            << QStringList{"--export", "-", "--exclude", "", "/"} << QByteArray("--exclude: an empty pattern");
    }

    void badRuleValuesAreRefused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, told);
        QProcess process;
        run(process, arguments);
        QCOMPARE(process.exitCode(), 2);
        const QByteArray error = process.readAllStandardError();
        QVERIFY2(error.contains(told), error.constData());
        // Nothing reaches stdout, not even part of an export.
        QCOMPARE(process.readAllStandardOutput(), QByteArray());
    }

    // The rules reach the export: a pattern leaves names out, and the dot-names count.
    void theRulesReachTheExport()
    {
        // The pattern file holds "*.log", an empty line and "patterns". The last one leaves the
        // pattern file itself, which sits in the scanned folder, out of the export. Excluded names
        // still appear, marked "excluded":"pattern". .dot is counted because of --hidden.
        FixtureTree fixture;
        fixture.make({"keep/x=1", "skip/y=2", ".dot=3", "z.log=4"});
        QFile patterns(QString::fromLocal8Bit(fixture.path()) + "patterns");
        // write returns the number of bytes written, or -1 on failure; more than 0 means the
        // patterns reached the file.
        QVERIFY(patterns.open(QIODevice::WriteOnly) && patterns.write("*.log\n\npatterns\n") > 0);
        patterns.close();
        QProcess process;
        run(process, {"--export", "-", "--hidden", "--exclude", "skip", "-X", patterns.fileName(), QString::fromLocal8Bit(fixture.path())});
        QCOMPARE(process.exitCode(), 0);
        const QByteArray written = process.readAllStandardOutput();
        for (const QByteArray &entry : {QByteArray("{\"name\":\"skip\",\"excluded\":\"pattern\"}"),
                                        QByteArray("{\"name\":\"z.log\",\"excluded\":\"pattern\"}"),
                                        QByteArray("{\"name\":\".dot\",\"asize\":3"), QByteArray("{\"name\":\"x\",\"asize\":1")})
            QVERIFY2(written.contains(entry), written.constData());
    }

    // The largest files and the types, as a script reads them: a line each, tab-separated,
    // sizes in bytes, paths as the names' bytes; the rules count here as in the window.
    void largestAndTypesPrintLines_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("printed"); // %1: the fixture's path
        // Sizes come first, then a tab, then the path as raw bytes: \xe9 is written as it is,
        // although it is not UTF-8. Without --hidden, .cache/blob is left out, so asking for 10
        // lists only the three files counted.
        QTest::newRow("the largest two") << QStringList{"--largest", "2"} << QByteArray("5000\t%1b/big.TXT\n300\t%1caf\xe9.txt\n");
        QTest::newRow("more than there are")
            << QStringList{"--largest", "10"} << QByteArray("5000\t%1b/big.TXT\n300\t%1caf\xe9.txt\n300\t%1noext\n");
        // With big.TXT excluded and dot-names counted, the 7000-byte blob is the largest.
        QTest::newRow("dot-names counted")
            << QStringList{"--largest", "1", "--hidden", "--exclude", "big.TXT"} << QByteArray("7000\t%1.cache/blob\n");
        // Each line gives the size, a tab, the file count, a tab, then the type. big.TXT and
        // café.txt fall under ".txt": 5000 + 300 = 5300 in 2 files. noext is the only file with no
        // extension. With --hidden, blob joins it: 7000 + 300 = 7300 in 2 files, which now comes
        // first.
        QTest::newRow("the types")
            << QStringList{"--types"} << QByteArray("5300\t2\t.txt\n300\t1\t(no extension)\n");
        QTest::newRow("the types, with dot-names")
            << QStringList{"--types", "--hidden"} << QByteArray("7300\t2\t(no extension)\n5300\t2\t.txt\n");
    }

    void largestAndTypesPrintLines()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, printed);
        FixtureTree fixture;
        fixture.make({"b/big.TXT=5000", "caf\xe9.txt=300", "noext=300", ".cache/blob=7000"});
        QProcess process;
        QStringList all = arguments;
        all << QFile::decodeName(fixture.path());
        run(process, all);
        QCOMPARE(process.exitCode(), 0);
        // %1 in the expected text becomes the fixture's path bytes.
        QCOMPARE(process.readAllStandardOutput(), QByteArray(printed).replace("%1", fixture.path()));
        // A successful listing writes nothing to stderr.
        QCOMPARE(process.readAllStandardError(), QByteArray());
    }

    // Wrong asks are refused before anything is read; a folder that cannot be read, or
    // an export that is none, fails with status 1 and says why.
    void largestAndTypesRefuseWhatTheyCannotDo_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("told");
        QTest::newRow("no number") << QStringList{"--largest", "many", "/"} << 2 << QByteArray("--largest: N is a whole number");
        // Zero is refused the same way as "many".
        QTest::newRow("none") << QStringList{"--largest", "0", "/"} << 2 << QByteArray("--largest: N is a whole number");
        QTest::newRow("both") << QStringList{"--largest", "3", "--types", "/"} << 2 << QByteArray("one at a time");
        QTest::newRow("no folder") << QStringList{"--types"} << 2 << QByteArray("need a FOLDER, or --import FILE");
        QTest::newRow("with an export") << QStringList{"--types", "--export", "-", "/"} << 2 << QByteArray("without --export");
        // %1 becomes the fixture path. notes holds "hello\n", which is not an export, so it fails
        // with status 1 and its name is in the message.
        QTest::newRow("an export that is none") << QStringList{"--types", "--import", "%1notes"} << 1 << QByteArray("notes");
    }

    void largestAndTypesRefuseWhatTheyCannotDo()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, told);
        FixtureTree fixture;
        QFile notes(QString::fromLocal8Bit(fixture.path()) + "notes");
        // "hello\n" is 6 bytes.
        QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("hello\n") == 6);
        notes.close();
        for (QString &argument : arguments)
            argument.replace("%1", QString::fromLocal8Bit(fixture.path()));
        QProcess process;
        run(process, arguments);
        QCOMPARE(process.exitCode(), status);
        const QByteArray error = process.readAllStandardError();
        QVERIFY2(error.contains(told), error.constData());
        QCOMPARE(process.readAllStandardOutput(), QByteArray());
    }

    // A folder that cannot be read lists nothing: status 1, and why. Root reads every
    // folder, so the program runs as nobody.
    void largestOfAFolderThatCannotBeRead()
    {
        FixtureTree fixture;
        fixture.make({"locked/x=1"});
        // Mode 0755 lets nobody into the fixture, and mode 0 on "locked" keeps it out of that
        // folder alone.
        QVERIFY(::chmod(fixture.path().constData(), 0755) == 0);
        QVERIFY(::chmod((fixture.path() + "locked").constData(), 0) == 0);
        // A null result means the child could not switch to nobody, and the test skips. popen with
        // 2>&1 collects stderr, and the echo adds the program's exit status as a last line.
        const std::optional<QByteArray> said = runAsNobodyInChild([&] {
            const QByteArray command = QByteArray(ZK_PROGRAM) + " --largest 1 '" + fixture.path() + "locked' 2>&1; echo \"status $?\"";
            FILE *program = ::popen(command.constData(), "r");
            QByteArray output;
            char buffer[4096];
            while (program && std::fgets(buffer, sizeof buffer, program))
                output += buffer;
            if (program)
                ::pclose(program);
            return output;
        });
        // Permissions are restored before any check, so a failing comparison does not leave an
        // unreadable folder behind.
        QVERIFY(::chmod((fixture.path() + "locked").constData(), 0700) == 0);
        if (!said)
            QSKIP("the program could not run as nobody here");
        // The folder is named with a closing separator, and the status is 1.
        QCOMPARE(*said, "zorvik-kavrona: cannot read " + fixture.path() + "locked/\nstatus 1\n");
    }

    // The first stderr line is the "Unknown option" message, as the answers rows show; this test
    // looks further down for the usage text.
    void badArgumentsShowTheUsage()
    {
        QProcess process;
        run(process, {QStringLiteral("--bogus")});
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardError().contains("usage:"));
    }
};

// The test process needs no display itself; only the programs it starts do.
ZK_TEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
