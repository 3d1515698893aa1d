#pragma once

#include "scan/size_record.h"

#include <QByteArray>

#include <optional>
#include <utility>
#include <vector>

// What the folders of a tree on show were in an earlier tree it is compared with; each
// folder by its path in the tree on show.
class FolderBaseline
{
public:
    virtual ~FolderBaseline() = default;
    // Its record then; none for a folder that is new.
    virtual std::optional<SizeRecord> recordBefore(const QByteArray &folderPath) const = 0;
    // Its own files then, as counted; none when that is not known.
    virtual std::optional<FileSizes> ownFilesBefore(const QByteArray &folderPath) const = 0;
    // Its sub-folders then that are gone now: their names and records.
    virtual std::vector<std::pair<QByteArray, SizeRecord>> goneBelow(const QByteArray &folderPath) const = 0;
};

// The words a change is told in, beside a size.
namespace ChangeText {
inline const QString newMark = QStringLiteral("［新規］");
inline const QString goneMark = QStringLiteral("［削除］");
} // namespace ChangeText
