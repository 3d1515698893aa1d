#include "platform/exclude_patterns.h"

#include <QFile>

#include <fnmatch.h>

namespace {

// Compared a byte at a time: the ends are a few bytes long, and this runs for every
// entry of a scan, where a call to compare them costs more than the comparing.
bool endsWith(QByteArrayView name, const QByteArray &end)
{
    const qsizetype length = end.size();
    if (name.size() < length)
        return false;
    const char *tail = name.data() + (name.size() - length);
    for (qsizetype i = length - 1; i >= 0; --i) {
        if (tail[i] != end[i])
            return false;
    }
    return true;
}

bool hasWildcard(QByteArrayView text)
{
    for (const char character : text) {
        if (character == '*' || character == '?' || character == '[' || character == '\\')
            return true;
    }
    return false;
}

} // namespace

std::optional<QString> ExcludePatterns::add(const QByteArray &pattern)
{
    if (pattern.isEmpty())
        return QStringLiteral("an empty pattern would leave out nothing, or everything");
    Pattern compiled{pattern, Pattern::Against::Path, {}};
    // A name with no wildcard matches a part after a "/" only when that part is the name
    // itself; "*" and a name with no wildcard matches a path only when the name ends so,
    // as the name's end holds no "/". Anything else is matched as du matches it.
    if (!pattern.contains('/')) {
        if (!hasWildcard(pattern))
            compiled = {pattern, Pattern::Against::Name, pattern};
        else if (pattern.startsWith('*') && !hasWildcard(QByteArrayView(pattern).sliced(1)))
            compiled = {pattern, Pattern::Against::NameEnd, pattern.mid(1)};
    }
    m_patterns.push_back(pattern);
    m_compiled.push_back(std::move(compiled));
    return std::nullopt;
}

std::optional<QString> ExcludePatterns::addFromFile(const QByteArray &path)
{
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1: %2").arg(QFile::decodeName(path), file.errorString());
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("cannot read %1: %2").arg(QFile::decodeName(path), file.errorString());
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            add(line);
    }
    return std::nullopt;
}

bool ExcludePatterns::matches(QByteArrayView folderPath, QByteArrayView name) const
{
    QByteArray path; // made once, for the first pattern that needs it
    for (const Pattern &pattern : m_compiled) {
        switch (pattern.against) {
        case Pattern::Against::Name:
            if (name.size() == pattern.literal.size() && endsWith(name, pattern.literal))
                return true;
            break;
        case Pattern::Against::NameEnd:
            if (endsWith(name, pattern.literal))
                return true;
            break;
        case Pattern::Against::Path: {
            if (path.isEmpty()) {
                path.reserve(folderPath.size() + name.size() + 1);
                path.append(folderPath);
                path.append(name);
            }
            if (::fnmatch(pattern.text.constData(), path.constData(), 0) == 0)
                return true;
            for (qsizetype slash = path.indexOf('/'); slash >= 0; slash = path.indexOf('/', slash + 1)) {
                if (::fnmatch(pattern.text.constData(), path.constData() + slash + 1, 0) == 0)
                    return true;
            }
            break;
        }
        }
    }
    return false;
}
