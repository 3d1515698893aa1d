/*
 * Turns byte counts, changes in size and scan marks into the text beside a folder, and gives a
 * folder path's last name.
 */
#include "populater/size_text.h"

#include "platform/folder_path.h"
#include "platform/locale_formats.h"
#include "platform/number_text.h"
#include "scan/size_record.h"

#include <QStringList>

#include <cmath>

QString FormatSize(double size)
{
    if (size < 1024)
        return numberText(size) + QStringLiteral(" バイト");
    // The MB figure divides the kilobytes again: 1048576 bytes are 1024 KB, which is not below
    // 1000, so the text is "1.0 MB".
    const double kilobytes = size / 1024;
    if (kilobytes < 1000)
        return formatGroupedOneDecimal(kilobytes) + QStringLiteral(" KB");
    return formatGroupedOneDecimal(kilobytes / 1024) + QStringLiteral(" MB");
}

QString signedSizeText(double change)
{
    // No change gives empty text, so nothing is shown beside an unchanged size.
    if (change == 0)
        return {};
    // The sign is written apart from the amount: -2048 gives "-" and "2.0 KB".
    return (change > 0 ? QStringLiteral("+") : QStringLiteral("-")) + FormatSize(std::abs(change));
}

QByteArray GetFolderName(const QByteArray &folderPath)
{
    return folderNameOf(folderPath);
}

QString MarkText(quint8 marks)
{
    // Words follow in a fixed order and join with nothing between them, as each carries its own
    // brackets.
    QStringList words;
    if (marks & unreadableMark)
        words << QStringLiteral("［読み取り不可］");
    if (marks & hiddenNamesMark)
        words << QStringLiteral("［隠し項目は除外］");
    if (marks & leftOutByPatternMark)
        words << QStringLiteral("［パターンで除外］");
    if (marks & otherFileSystemMark)
        words << QStringLiteral("［別のファイルシステム］");
    return words.join(QString());
}
