/*
 * Groups files by type. typeOf reads the kind and the case-folded extension from a name, keyOf
 * turns that into a key, and add or merge sum sizes and counts under that key. take sorts the
 * groups into a fixed order.
 */
#include "inventory/type_breakdown.h"

#include <QString>
#include <QUtf8StringView>

#include <algorithm>

namespace {

// An extension without regard to letter case: case-folded as text when it is UTF-8,
// else its ASCII letters lowered, byte for byte.
QByteArray caseFolded(QByteArrayView extension)
{
    const bool ascii = std::all_of(extension.begin(), extension.end(), [](char byte) { return (byte & 0x80) == 0; });
    if (ascii || !QUtf8StringView(extension).isValidUtf8())
        return extension.toByteArray().toLower();
    return QString::fromUtf8(extension).toCaseFolded().toUtf8();
}

} // namespace

FileType TypeBreakdown::typeOf(QByteArrayView name)
{
    FileType type;
    if (name.startsWith('.')) {
        type.kind = FileType::Kind::DotName;
        return type;
    }
    // "a.tar.GZ" gives the extension "gz", since only what follows the last dot counts.
    const qsizetype dot = name.lastIndexOf('.');
    // "archive." has no extension: nothing follows its dot.
    if (dot <= 0 || dot == name.size() - 1)
        return type;
    type.kind = FileType::Kind::Extension;
    type.extension = caseFolded(name.sliced(dot + 1));
    return type;
}

QByteArray TypeBreakdown::keyOf(const FileType &type)
{
    switch (type.kind) {
    case FileType::Kind::NoExtension:
        return QByteArrayLiteral("n");
    case FileType::Kind::DotName:
        return QByteArrayLiteral("d");
    case FileType::Kind::Extension:
        break;
    }
    // The leading letter keeps the kinds apart: a file named "x.n" keys as "en", not as "n" like a
    // file with no extension.
    return 'e' + type.extension;
}

void TypeBreakdown::add(QByteArrayView name, ByteCount size)
{
    FileType type = typeOf(name);
    FileType &group = m_types[keyOf(type)];
    // A group met for the first time holds no files yet, so it takes its type, with its extension,
    // from this file.
    if (group.files == 0)
        group = std::move(type);
    group.size += size;
    ++group.files;
}

void TypeBreakdown::merge(const TypeBreakdown &other)
{
    for (const FileType &type : other.m_types) {
        FileType &group = m_types[keyOf(type)];
        if (group.files == 0) {
            group = type;
            continue;
        }
        group.size += type.size;
        group.files += type.files;
    }
}

std::vector<FileType> TypeBreakdown::take() const
{
    std::vector<FileType> types(m_types.cbegin(), m_types.cend());
    std::sort(types.begin(), types.end(), [](const FileType &a, const FileType &b) {
        if (a.size != b.size)
            return a.size > b.size;
        // Equal sizes fall back to the enum's order: extensions, then no extension, then dot
        // names.
        if (a.kind != b.kind)
            return a.kind < b.kind;
        return a.extension < b.extension;
    });
    return types;
}
