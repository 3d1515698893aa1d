#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// A sum of byte counts that does not wrap. The lengths of one folder's files can add up
// past 2^64 (five sparse files of 4 EiB on tmpfs), and a tree's again; 128 bits hold
// more than any file system can.
__extension__ using ByteCount = unsigned __int128;

// A byte count as decimal digits, every one exact.
inline QByteArray byteCountText(ByteCount count)
{
    char digits[40];
    char *at = digits + sizeof digits;
    do {
        *--at = char('0' + int(count % 10));
        count /= 10;
    } while (count != 0);
    return QByteArray(at, qsizetype(digits + sizeof digits - at));
}

// The byte count decimal digits spell; nothing for anything else, or for more than
// 128 bits hold.
inline std::optional<ByteCount> byteCountFromText(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 39)
        return std::nullopt;
    ByteCount count = 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        const ByteCount next = count * 10 + ByteCount(digit - '0');
        if (next / 10 != count)
            return std::nullopt;
        count = next;
    }
    return count;
}
