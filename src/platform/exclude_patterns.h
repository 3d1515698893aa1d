#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

// Shell patterns whose matches a scan leaves out, as du --exclude matches them: a
// pattern matches an entry when it matches the entry's whole path or any part of it
// that follows a "/", with "*", "?" and "[...]" free to match "/" too. A pattern of
// one name ("cache", "*.o") is the common case and is matched against the name alone,
// which gives the same answer without making the path.
class ExcludePatterns
{
public:
    bool empty() const { return m_patterns.empty(); }
    const std::vector<QByteArray> &patterns() const { return m_patterns; }

    // Adds a pattern; why not, when it is empty.
    std::optional<QString> add(const QByteArray &pattern);
    // Adds the patterns of a file, one a line, as du --exclude-from reads them: empty
    // lines are passed over. Why not, when the file cannot be read.
    std::optional<QString> addFromFile(const QByteArray &path);

    // Whether the entry `name` of the folder at folderPath (ending in the separator)
    // is left out.
    bool matches(QByteArrayView folderPath, QByteArrayView name) const;

private:
    struct Pattern {
        QByteArray text;
        // What of an entry the pattern needs to be matched against.
        enum class Against { Name, NameEnd, Path } against;
        QByteArray literal; // Name: the name; NameEnd: the name's end after the "*"
    };

    std::vector<QByteArray> m_patterns;
    std::vector<Pattern> m_compiled;
};
