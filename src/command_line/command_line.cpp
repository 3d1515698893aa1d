#include "command_line/command_line.h"

#include "platform/folder_path.h"
#include "platform/program_identity.h"

#include <QCommandLineParser>
#include <QFile>
#include <QUrl>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

namespace {

// Begins every refusal, the usage line and the version line.
const QByteArray programName = QByteArrayLiteral("zorvik-kavrona");

// The most files --largest lists: they are held in memory until the end.
constexpr qulonglong maximumListed = 10'000'000;

// The options QGuiApplication and QApplication take from argv: accepted here so that
// they keep working, and acted on by the application object.
struct QtOption {
    // Written without its dash; Qt's options are matched as single-dash words because
    // describeOptions sets that mode.
    const char *name;
    const char *valueName; // nullptr for a switch
    const char *description; // nullptr: not listed in --help
};

// Added to the parser only in the window build. An entry with no description stays accepted but
// hidden from --help.
constexpr QtOption qtOptions[] = {
    {"platform", "NAME", "Qt's platform plugin to show the window with: xcb, wayland, or offscreen for none."},
    {"style", "STYLE", "Qt's widget style, such as Fusion."},
    {"platformpluginpath", "PATH", nullptr},
    {"platformtheme", "THEME", nullptr},
    {"plugin", "PLUGIN", nullptr},
    {"qwindowgeometry", "GEOMETRY", nullptr},
    {"geometry", "GEOMETRY", nullptr},
    {"qwindowicon", "ICON", nullptr},
    {"icon", "ICON", nullptr},
    {"qwindowtitle", "TITLE", nullptr},
    {"title", "TITLE", nullptr},
    {"display", "DISPLAY", nullptr},
    {"name", "NAME", nullptr},
    {"session", "SESSION", nullptr},
    {"stylesheet", "FILE", nullptr},
    {"qmljsdebugger", "SETTINGS", nullptr},
    {"reverse", nullptr, nullptr},
    {"widgetcount", nullptr, nullptr},
    {"testability", nullptr, nullptr},
    {"nograb", nullptr, nullptr},
    {"dograb", nullptr, nullptr},
    {"sync", nullptr, nullptr},
};

// The parser sees each argument that is not an option as a placeholder holding its
// place in argv (no argument can contain a NUL), so FOLDER comes back as the bytes it
// was given, UTF-8 or not.
class PlaceholderArguments
{
public:
    // Index 0 and every argument after "--" become placeholders, and so does a lone "-", which is
    // a value meaning standard input. For example {"prog", "--export", "out.json", "/srv"} becomes
    // {NUL "0", "--export", NUL "2", NUL "3"}, and the parser hands back NUL "2" as --export's
    // value.
    PlaceholderArguments(int argc, char *argv[])
        : m_argv(argv)
    {
        bool optionsEnded = false;
        for (int index = 0; index < argc; ++index) {
            const QByteArray argument(argv[index]);
            // An argument counts as an option only if it comes after the program name and before
            // any "--", starts with '-', and is not "-" alone.
            const bool option = index > 0 && !optionsEnded && argument.startsWith('-') && argument != "-";
            if (option)
                m_arguments.append(QString::fromLocal8Bit(argument));
            else
                m_arguments.append(QChar(u'\0') + QString::number(index));
            // "--" is itself appended as an option, so the parser also sees it and stops reading
            // options there.
            optionsEnded = optionsEnded || (option && argument == "--");
        }
    }

    // What parseCommandLine passes to QCommandLineParser::parse.
    const QStringList &arguments() const { return m_arguments; }

    // What the parser returned for an argument, as the bytes the argument was given in.
    QByteArray bytes(const QString &parsed) const
    {
        // A placeholder's digits index argv directly. Any other value came from inside an option's
        // own text (such as --export=FILE), so it is converted back from the local 8-bit encoding
        // it was read in.
        if (parsed.startsWith(QChar(u'\0')))
            return QByteArray(m_argv[parsed.mid(1).toInt()]);
        return parsed.toLocal8Bit();
    }

private:
    char **m_argv;
    QStringList m_arguments;
};

// Fills in only the action and the text: "zorvik-kavrona: MESSAGE\n", plus a usage line whose
// synopsis depends on the build when withUsage is set. Every other field keeps its default.
CommandLine refused(ProgramBuild build, const QByteArray &message, bool withUsage)
{
    CommandLine commandLine;
    commandLine.action = CommandLine::Action::Refuse;
    commandLine.text = programName + ": " + message + '\n';
    if (withUsage) {
        const QByteArray usage = build == ProgramBuild::WithWindow ? " [options] [FOLDER]; " : " --export FILE FOLDER; ";
        commandLine.text += "usage: " + programName + usage + programName + " --help lists the options\n";
    }
    return commandLine;
}

void describeOptions(QCommandLineParser &parser, ProgramBuild build)
{
    const bool withWindow = build == ProgramBuild::WithWindow;
    // Qt's options are single-dash words (-platform, -style).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(withWindow
        ? QStringLiteral("Shows where the disk space below a folder goes: a tree of folders with their totals,\n"
                         "a pie chart and a breakdown list.")
        : QStringLiteral("Adds up every file below a folder and writes the tree to a file in ncdu's JSON format,\n"
                         "for the window of a desktop build or ncdu to show. This build has no window."));
    // Answered by parseCommandLine before any other option is checked.
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Print this help and exit.")});
    parser.addOption({{QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Print the version and exit.")});
    // Not const, unlike its neighbours, because the build without the window changes its flags
    // below.
    QCommandLineOption snapshot(QStringLiteral("snapshot"),
                                QStringLiteral("Show no window: write a PNG of it, FOLDER's root opened and clicked, to FILE.png."),
                                QStringLiteral("FILE.png"));
    const QCommandLineOption export_(
        QStringLiteral("export"),
        withWindow ? QStringLiteral("Show no window: scan FOLDER and write it to FILE (\"-\": standard output) in ncdu's JSON format.")
                   : QStringLiteral("Scan FOLDER and write it to FILE (\"-\": standard output) in ncdu's JSON format."),
        QStringLiteral("FILE"));
    const QCommandLineOption import(
        QStringLiteral("import"),
        withWindow ? QStringLiteral("Open an export in ncdu's JSON format (\"-\": standard input) in place of a folder.")
                   : QStringLiteral("Read an export in ncdu's JSON format (\"-\": standard input) in place of FOLDER, for "
                                    "--largest and --types."),
        QStringLiteral("FILE"));
    // Without the window it stays known, so that asking for it is told there is none.
    if (!withWindow)
        snapshot.setFlags(QCommandLineOption::HiddenFromHelp);
    // snapshot is added in both builds. Without the window it is only hidden from help.
    parser.addOptions({snapshot, export_, import});
    parser.addOptions({
        {QStringLiteral("largest"),
         QStringLiteral("Show no window: print the N largest files below FOLDER (or in the export of --import), "
                        "largest first, a line each: size in bytes, a tab, the path. With --diff, print N lines "
                        "at most (50 unless given)."),
         QStringLiteral("N")},
        {QStringLiteral("diff"),
         QStringLiteral("Show no window: compare OLD with NEW, the one argument after the options, each a folder "
                        "or an export file (\"-\": standard input, for one of them), and print the folders whose "
                        "total changed, largest change first, a line each, tab-separated: the change (+N or -N), "
                        "the size in OLD, the size in NEW (\"-\" where the folder is not), the path in NEW."),
         QStringLiteral("OLD")},
        {QStringLiteral("types"),
         QStringLiteral("Show no window: print the files below FOLDER (or in the export of --import) added up by "
                        "type, largest first, a line each: size in bytes, number of files, type (\".jpg\", "
                        "\"(no extension)\" or \"(dot-name)\"), tab-separated.")},
    });
    // The counting rules, named as du, ncdu and gdu name theirs where they have one.
    parser.addOptions({
        {QStringLiteral("disk-usage"),
         QStringLiteral("Show what files take on disk (blocks allocated, as du counts) instead of their lengths.")},
        {QStringLiteral("links-once"), QStringLiteral("Count a file of several names (hard links) once, at the first name met.")},
        {QStringLiteral("hidden"), QStringLiteral("Count names beginning with \".\" too; by default they are left out.")},
        {QStringLiteral("folder-sizes"), QStringLiteral("Count each folder's own entry (its length, or its blocks) in its total.")},
        {QStringLiteral("du-rules"),
         QStringLiteral("Count as du does: --links-once, --hidden and --folder-sizes. With --disk-usage the figures "
                        "are du's, without it du --apparent-size's.")},
        {{QStringLiteral("x"), QStringLiteral("one-file-system")},
         QStringLiteral("Stay on the root's file system: a folder on another counts as empty, and is marked.")},
        {QStringLiteral("exclude"),
         QStringLiteral("Leave out what matches the shell PATTERN, as du --exclude does (repeatable). A folder left "
                        "out counts as empty, and is marked."),
         QStringLiteral("PATTERN")},
        {{QStringLiteral("X"), QStringLiteral("exclude-from")},
         QStringLiteral("Leave out what matches any pattern in FILE, one a line (repeatable)."), QStringLiteral("FILE")},
    });
    // The command-line-only build stops here. Its parser knows neither --compare nor Qt's options,
    // so parse() fails on them and the result is a refusal with usage.
    if (!withWindow) {
        parser.addPositionalArgument(QStringLiteral("FOLDER"), QStringLiteral("The folder to scan: a path or a file:// URL."));
        return;
    }
    // Exists only in the window build. parseCommandLine and parseDiff check the build before
    // asking the parser about it.
    parser.addOption({QStringLiteral("compare"),
                      QStringLiteral("Open FOLDER (or the export of --import) beside an earlier export of it, OLD: "
                                     "each folder shows how much it grew or shrank, and what is gone is shown too."),
                      QStringLiteral("OLD")});
    // Switches keep a null valueName, so the parser takes no value for them.
    for (const QtOption &qtOption : qtOptions) {
        QCommandLineOption option(QString::fromLatin1(qtOption.name));
        if (qtOption.valueName)
            option.setValueName(QString::fromLatin1(qtOption.valueName));
        if (qtOption.description)
            option.setDescription(QString::fromLatin1(qtOption.description));
        else
            option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    parser.addPositionalArgument(QStringLiteral("FOLDER"), QStringLiteral("The folder to open: a path or a file:// URL."),
                                 QStringLiteral("[FOLDER]"));
}

// A side of --diff: a folder, or else a file taken for an export; what is wrong with it.
std::optional<CommandLine::Side> diffSide(const QByteArray &argument, QByteArray &fault)
{
    // Standard input is taken as an export without looking at the file system. It is never a
    // folder.
    if (argument == "-")
        return CommandLine::Side{argument, false};
    const FolderArgument named = folderOfArgument(argument);
    if (named.folder)
        return CommandLine::Side{*named.folder, true};
    if (named.path.isEmpty())
        fault = "--diff: not a local folder or file: " + argument;
    else if (named.systemError)
        fault = "--diff: not a folder or an export: " + named.path + " (" + std::strerror(named.systemError) + ')';
    else
        return CommandLine::Side{named.path, false};
    return std::nullopt;
}

// How many of the largest --largest asks for; what is wrong with it.
std::optional<size_t> largestCount(const QCommandLineParser &parser, const PlaceholderArguments &arguments, QByteArray &fault)
{
    // Read through the placeholders, so the text quoted in the fault is exactly what was typed.
    const QByteArray count = arguments.bytes(parser.value(QStringLiteral("largest")));
    bool whole = false;
    const qulonglong largest = count.toULongLong(&whole);
    // toULongLong fails on anything but digits. For example "0", "abc" and "10000001" are all
    // refused with the same fault.
    if (!whole || largest == 0 || largest > maximumListed) {
        fault = "--largest: N is a whole number from 1 to " + QByteArray::number(maximumListed) + ", not \"" + count + '"';
        return std::nullopt;
    }
    return size_t(largest);
}

// The counting rules of a command line; what is wrong with them, naming the option.
std::optional<QByteArray> readRules(const QCommandLineParser &parser, const PlaceholderArguments &arguments, ScanRules &rules)
{
    // countAsDu runs before the three switches below, which are ORed in, so each can only add to
    // what --du-rules set and never clear it.
    rules.diskUsage = parser.isSet(QStringLiteral("disk-usage"));
    if (parser.isSet(QStringLiteral("du-rules")))
        rules.countAsDu();
    rules.linksOnce = rules.linksOnce || parser.isSet(QStringLiteral("links-once"));
    rules.dotNames = rules.dotNames || parser.isSet(QStringLiteral("hidden"));
    rules.folderSizes = rules.folderSizes || parser.isSet(QStringLiteral("folder-sizes"));
    // Set only by -x or --one-file-system; --du-rules is applied before this line and cannot
    // change it.
    rules.oneFileSystem = parser.isSet(QStringLiteral("one-file-system"));
    // Patterns are added in the order given, all --exclude ones before all --exclude-from files.
    // The first pattern that gives a fault ends the reading.
    for (const QString &pattern : parser.values(QStringLiteral("exclude"))) {
        if (const std::optional<QString> fault = rules.exclude.add(arguments.bytes(pattern)))
            return "--exclude: " + fault->toLocal8Bit();
    }
    for (const QString &file : parser.values(QStringLiteral("exclude-from"))) {
        if (const std::optional<QString> fault = rules.exclude.addFromFile(arguments.bytes(file)))
            return "--exclude-from: " + fault->toLocal8Bit();
    }
    return std::nullopt;
}

// --diff OLD NEW, in either build: nothing else is asked for with it.
CommandLine parseDiff(const QCommandLineParser &parser, const PlaceholderArguments &arguments, ProgramBuild build)
{
    // The first of these found set decides the refusal message.
    for (const char *other : {"snapshot", "export", "import", "types", "compare"}) {
        // Options only the window knows are not asked of the parser without it.
        const bool known = build == ProgramBuild::WithWindow || QByteArray(other) != "compare";
        if (known && parser.isSet(QString::fromLatin1(other)))
            return refused(build, "--diff OLD NEW goes without --" + QByteArray(other), true);
    }
    // OLD is --diff's own value, so NEW must be the only positional argument.
    const QStringList sides = parser.positionalArguments();
    if (sides.size() != 1)
        return refused(build, "--diff OLD NEW compares two trees: OLD after --diff, then NEW", true);
    CommandLine commandLine;
    commandLine.action = CommandLine::Action::Diff;
    // The default number of lines when --largest is not given.
    commandLine.largest = 50;
    QByteArray fault;
    if (parser.isSet(QStringLiteral("largest"))) {
        const std::optional<size_t> largest = largestCount(parser, arguments, fault);
        if (!largest)
            return refused(build, fault, false);
        commandLine.largest = *largest;
    }
    // OLD is checked before NEW. fault is shared by both checks but only read after a check fails,
    // so an earlier fault never leaks into a later message.
    const std::optional<CommandLine::Side> before = diffSide(arguments.bytes(parser.value(QStringLiteral("diff"))), fault);
    if (!before)
        return refused(build, fault, false);
    const std::optional<CommandLine::Side> after = diffSide(arguments.bytes(sides.first()), fault);
    if (!after)
        return refused(build, fault, false);
    // Each side alone may be "-", but not both.
    if (before->argument == "-" && after->argument == "-")
        return refused(build, "--diff: standard input can be read once; \"-\" is one side at most", false);
    commandLine.diffBefore = *before;
    commandLine.diffAfter = *after;
    // Rules are read only after both sides have been accepted, so a bad side is reported before a
    // bad pattern.
    if (const std::optional<QByteArray> rulesFault = readRules(parser, arguments, commandLine.rules))
        return refused(build, *rulesFault, false);
    // Both sides count alike: an export was counted where it was made.
    if ((!before->isFolder || !after->isFolder) && !commandLine.rules.countsAsDefault())
        return refused(build, "--diff with an export counts both sides as the export was counted; of the counting rules only --disk-usage applies", false);
    return commandLine;
}

} // namespace

// Builds a fresh parser so the help text lists exactly the options this build accepts.
QByteArray helpText(ProgramBuild build)
{
    QCommandLineParser parser;
    describeOptions(parser, build);
    return parser.helpText().toLocal8Bit();
}

// The checks run in a fixed order: parse errors, help, version, diff, the number of folders, the
// build's limits, the actions, import, compare, rules, and last the folder itself. The first one
// that fails decides the message.
CommandLine parseCommandLine(int argc, char *argv[], ProgramBuild build)
{
    QCommandLineParser parser;
    describeOptions(parser, build);
    const PlaceholderArguments arguments(argc, argv);
    // Unknown options, and options missing their value, fail here with Qt's own error text.
    if (!parser.parse(arguments.arguments()))
        return refused(build, parser.errorText().toLocal8Bit(), true);

    CommandLine commandLine;
    if (parser.isSet(QStringLiteral("help"))) {
        commandLine.action = CommandLine::Action::PrintHelp;
        return commandLine;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        commandLine.action = CommandLine::Action::PrintVersion;
        commandLine.text = programName + ' ' + ZK_VERSION + '\n';
        return commandLine;
    }

    const QStringList folders = parser.positionalArguments();
    // Checked before the folder count, because with --diff the one positional argument is NEW.
    if (parser.isSet(QStringLiteral("diff")))
        return parseDiff(parser, arguments, build);
    if (folders.size() > 1)
        return refused(build, "one FOLDER at most, not " + QByteArray::number(folders.size()), true);
    const bool listsFiles = parser.isSet(QStringLiteral("largest")) || parser.isSet(QStringLiteral("types"));
    // This build needs --export or a listing, never takes --snapshot, and takes --import only with
    // a listing. For example "--import x.json" alone is refused.
    if (build == ProgramBuild::CommandLineOnly
        && (!(parser.isSet(QStringLiteral("export")) || listsFiles) || parser.isSet(QStringLiteral("snapshot"))
            || (parser.isSet(QStringLiteral("import")) && !listsFiles)))
        return refused(build,
                       "this build has no window; --export FILE FOLDER writes FOLDER's tree to FILE, --largest N and --types "
                       "list its files, --diff OLD NEW tells what changed",
                       true);
    // Without --snapshot or --export the action stays at its default, which later checks compare
    // against ShowWindow.
    if (parser.isSet(QStringLiteral("snapshot"))) {
        if (folders.isEmpty())
            return refused(build, "--snapshot FILE.png needs a FOLDER", true);
        commandLine.action = CommandLine::Action::WriteSnapshot;
        commandLine.snapshotFile = QFile::decodeName(arguments.bytes(parser.value(QStringLiteral("snapshot"))));
    }
    if (parser.isSet(QStringLiteral("export"))) {
        if (folders.isEmpty() || commandLine.action == CommandLine::Action::WriteSnapshot)
            return refused(build, "--export FILE needs a FOLDER, and no --snapshot", true);
        commandLine.action = CommandLine::Action::Export;
        commandLine.exportFile = arguments.bytes(parser.value(QStringLiteral("export")));
    }
    // A listing excludes both --snapshot and --export, and takes exactly one of --largest and
    // --types.
    if (listsFiles) {
        if (parser.isSet(QStringLiteral("largest")) && parser.isSet(QStringLiteral("types")))
            return refused(build, "--largest N and --types are asked for one at a time", true);
        // An action other than ShowWindow at this point means --snapshot or --export was given.
        if (commandLine.action != CommandLine::Action::ShowWindow)
            return refused(build, "--largest N and --types go without --export and --snapshot", true);
        if (folders.isEmpty() && !parser.isSet(QStringLiteral("import")))
            return refused(build, "--largest N and --types need a FOLDER, or --import FILE", true);
        commandLine.action = CommandLine::Action::ListFiles;
        commandLine.types = parser.isSet(QStringLiteral("types"));
        if (!commandLine.types) {
            QByteArray fault;
            const std::optional<size_t> largest = largestCount(parser, arguments, fault);
            if (!largest)
                return refused(build, fault, false);
            commandLine.largest = *largest;
        }
    }
    // Records whether -platform appeared at all, whatever its value.
    commandLine.platformChosen = parser.optionNames().contains(QStringLiteral("platform"));
    // An import replaces FOLDER, so giving both is refused, as is --import with --snapshot.
    if (parser.isSet(QStringLiteral("import"))) {
        if (!folders.isEmpty() || commandLine.action == CommandLine::Action::WriteSnapshot)
            return refused(build, "--import FILE takes the place of FOLDER", true);
        commandLine.importFile = arguments.bytes(parser.value(QStringLiteral("import")));
    }
    if (build == ProgramBuild::WithWindow && parser.isSet(QStringLiteral("compare"))) {
        if (commandLine.action != CommandLine::Action::ShowWindow || (folders.isEmpty() && !commandLine.importFile))
            return refused(build, "--compare OLD opens the window on FOLDER, or --import FILE, beside OLD", true);
        commandLine.compareFile = arguments.bytes(parser.value(QStringLiteral("compare")));
        // Both values here are raw argument bytes, so "-" compares exactly.
        if (*commandLine.compareFile == "-" && commandLine.importFile == QByteArray("-"))
            return refused(build, "standard input can be read once: --compare - goes without --import -", false);
    }
    // The rules are read after every combination check, so a conflicting combination is reported
    // before a bad pattern or file.
    if (const std::optional<QByteArray> fault = readRules(parser, arguments, commandLine.rules))
        return refused(build, *fault, false);
    // An export was counted where it was made; only its figure can be chosen here.
    if ((commandLine.importFile || commandLine.compareFile) && !commandLine.rules.countsAsDefault())
        return refused(build,
                       commandLine.importFile ? "--import FILE shows the export as it was counted; of the counting rules only --disk-usage applies"
                                              : "--compare OLD counts FOLDER as the export was counted; of the counting rules only --disk-usage applies",
                       false);
    // Resolved last, so the folder is looked up on disk only once everything else has been
    // accepted.
    if (!folders.isEmpty()) {
        const QByteArray argument = arguments.bytes(folders.first());
        const FolderArgument named = folderOfArgument(argument);
        if (!named.folder) {
            if (named.path.isEmpty())
                return refused(build, "not a local folder: " + argument, false);
            // strerror of the saved errno from stat or realpath, shown in parentheses after the
            // path.
            const QByteArray reason = named.systemError ? QByteArray(" (") + std::strerror(named.systemError) + ')' : QByteArray();
            return refused(build, "not a folder: " + named.path + reason, false);
        }
        commandLine.folder = named.folder;
    }
    return commandLine;
}

FolderArgument folderOfArgument(const QByteArray &argument)
{
    FolderArgument named;
    // A file:// URL, as file managers pass a folder, names the path its percent-encoding
    // spells byte for byte; a URL of another machine names none.
    if (argument.toLower().startsWith("file:/")) {
        const QUrl url = QUrl::fromEncoded(argument);
        // Returns with an empty path, which callers report as not local.
        if (!url.isValid() || !(url.host().isEmpty() || url.host() == QLatin1String("localhost")))
            return named;
        named.path = localPathOf(url);
    } else {
        named.path = argument;
    }
    struct stat status;
    // stat follows symbolic links, so a link to a folder counts as a folder.
    if (::stat(named.path.constData(), &status) != 0) {
        named.systemError = errno;
        return named;
    }
    // Not a directory: the path is set, systemError stays 0 and folder stays empty, which diffSide
    // takes as an export file.
    if (!S_ISDIR(status.st_mode))
        return named;
    // realpath resolves symbolic links and "..", and allocates its result with malloc, which is
    // why the result is released with std::free just after copying.
    char *resolved = ::realpath(named.path.constData(), nullptr);
    if (!resolved) {
        named.systemError = errno;
        return named;
    }
    QByteArray folder(resolved);
    std::free(resolved);
    // Ends the path in the separator, as folder keys are written elsewhere in the program. The
    // root "/" already ends in it and is left as it is.
    if (!folder.endsWith(folderSeparator))
        folder += folderSeparator;
    named.folder = folder;
    return named;
}
