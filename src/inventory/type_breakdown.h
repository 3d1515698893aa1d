#pragma once

#include "inventory/inventory.h"

#include <QByteArrayView>
#include <QHash>

// Files added up by type, in memory that grows with the number of types alone.
class TypeBreakdown
{
public:
    void add(QByteArrayView name, ByteCount size);
    void merge(const TypeBreakdown &other);
    // Largest first; equal sizes by kind, then extension.
    std::vector<FileType> take() const;

    // The type of a file by its name.
    static FileType typeOf(QByteArrayView name);

private:
    static QByteArray keyOf(const FileType &type);

    QHash<QByteArray, FileType> m_types;
};
