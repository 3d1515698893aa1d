/*
 * Builds one line that tells how the sizes were counted. The figure and the three yes/no rules are
 * always named, either way. The one-file-system rule and the exclude patterns appear only when
 * they are set. The parts are joined with Japanese full stops after a heading.
 */
#include "ui/rules_text.h"

#include "platform/display_text.h"

#include <QStringList>

QString rulesText(const ScanRules &rules, Figure figure)
{
    QStringList parts;
    parts << (figure == Figure::DiskUsage ? QStringLiteral("表示: ディスク使用量（割り当てられたブロック）")
                                          : QStringLiteral("表示: ファイルの長さ"));
    parts << (rules.linksOnce ? QStringLiteral("ハードリンクは1回だけ数える") : QStringLiteral("ハードリンクは名前ごとに数える"));
    parts << (rules.dotNames ? QStringLiteral("「.」で始まる名前も数える") : QStringLiteral("「.」で始まる名前は数えない"));
    parts << (rules.folderSizes ? QStringLiteral("フォルダ自体の大きさも数える") : QStringLiteral("フォルダ自体の大きさは数えない"));
    if (rules.oneFileSystem)
        parts << QStringLiteral("ルートと同じファイルシステムのみ");
    if (!rules.exclude.empty()) {
        QStringList patterns;
        // Patterns are raw bytes and go through displayText, the same as names elsewhere.
        for (const QByteArray &pattern : rules.exclude.patterns())
            patterns << displayText(pattern);
        parts << QStringLiteral("除外パターン: ") + patterns.join(QStringLiteral("、"));
    }
    return QStringLiteral("集計の規則: ") + parts.join(QStringLiteral("。")) + QStringLiteral("。");
}
