/*
 * Runs --diff: reads the earlier side, then the later, each by scanning a folder or reading an
 * export, ranks the folders whose chosen figure changed, and writes one tab-separated line per
 * change to standard output. A side that fails stops the run with status 1 after its reason goes
 * to standard error, so the later side is not read when the earlier one fails.
 */
#include "compare/diff_command.h"

#include "compare/folder_comparison.h"
#include "platform/folder_path.h"

#include <cstdio>

namespace {

void say(const QByteArray &message)
{
    std::fprintf(stderr, "zorvik-kavrona: %s\n", message.constData());
}

// A side read, or told why not.
std::optional<ComparedTree> readSide(const DiffCommand::Side &side, const ScanRules &rules)
{
    // Messages name standard input in words rather than as "-".
    const QByteArray shown = side.argument == "-" ? QByteArray("standard input") : side.argument;
    ComparedTreeOutcome outcome = side.isFolder ? scanComparedTree(side.argument, rules) : readComparedTree(side.argument);
    if (outcome.tree) {
        // Disk usage was asked for but this export gives none, so the side is refused with a hint
        // to compare lengths instead.
        if (rules.diskUsage && !outcome.tree->diskUsageGiven) {
            say(shown + ": the export gives no disk usage (dsize) to compare; compare the lengths, without --disk-usage");
            return std::nullopt;
        }
        return std::move(outcome.tree);
    }
    // The reasons are tried in turn: a file that would not open, then a format fault, then memory,
    // then none known.
    if (!outcome.fileError.isEmpty())
        say("cannot read " + shown + ": " + outcome.fileError.toLocal8Bit());
    else if (outcome.formatError)
        say(outcome.formatError->commandLineMessage(QString::fromLocal8Bit(shown)).toLocal8Bit());
    else if (outcome.outOfMemory)
        say(shown + ": not enough memory to read it");
    else
        say("cannot read " + shown);
    return std::nullopt;
}

// A folder absent on one side shows "-" in that side's size column.
QByteArray sizeText(const std::optional<ByteCount> &size)
{
    return size ? byteCountText(*size) : QByteArray("-");
}

} // namespace

int runDiffCommand(const DiffCommand &command)
{
    const std::optional<ComparedTree> before = readSide(command.before, command.rules);
    if (!before)
        return 1;
    const std::optional<ComparedTree> after = readSide(command.after, command.rules);
    if (!after)
        return 1;
    const Figure figure = command.rules.diskUsage ? Figure::DiskUsage : Figure::Length;
    const FolderChanges changes = largestChanges(*before, *after, figure, command.largest);
    // Written as one block of bytes: names are not text to be converted.
    QByteArray out;
    for (const FolderChange &change : changes.largest) {
        // An amount of 0 gets no sign. A new empty folder, none to 0, prints "0", while 100 to 40
        // prints "-60".
        const QByteArray sign = change.amount() == 0 ? QByteArray() : QByteArray(change.grew() ? "+" : "-");
        out += sign + byteCountText(change.amount()) + '\t' + sizeText(change.before) + '\t' + sizeText(change.after) + '\t'
            + withoutClosingSeparator(after->rootPath + change.path) + '\n';
    }
    // A short write or a failed flush gives status 1, so output that did not all arrive is not
    // reported as success.
    if (std::fwrite(out.constData(), 1, size_t(out.size()), stdout) != size_t(out.size()) || std::fflush(stdout) != 0) {
        say("cannot write standard output");
        return 1;
    }
    return 0;
}
