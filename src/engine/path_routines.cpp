/*
 * Plain text work on paths and names: cutting, joining, comparing and numbering them. Apart from
 * UniqueFileName, which asks the disk whether a name is taken, the functions look only at the
 * strings they are given. Folder and name are joined by simple concatenation, so the folder text
 * must already end in the separator, which AddBackslash supplies.
 */
#include "engine/path_routines.h"

#include <QFileInfo>

QString AsciiLower(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            c = QChar(char16_t(u + 32));
    }
    return out;
}

QString AddBackslash(const QString& path)
{
    // An empty path stays empty, since a separator added to it would turn it into the root.
    if (path.isEmpty() || path.endsWith(PathDelim))
        return path;
    return path + PathDelim;
}

QString RemoveBackslash(const QString& path)
{
    if (path.size() > 1 && path.endsWith(PathDelim))
        return path.left(path.size() - 1);
    return path;
}

QString CutToken(QString& text, const QString& delims)
{
    if (text.isEmpty())
        return QString();
    qsizetype at = -1;
    if (!delims.isEmpty()) {
        // With "|" as delimiter, "a||b" gives "a", then an empty token, then "b". An empty token
        // is therefore no sign of the end; an empty text is.
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (delims.contains(text.at(i))) {
                at = i;
                break;
            }
        }
    }
    if (at < 0) {
        QString all = text;
        text.clear();
        return all;
    }
    QString head = text.left(at);
    text.remove(0, at + 1);
    return head;
}

// The test is on characters, not on folders, so base must end in the separator: with "/work" the
// path "/workshop/a" would give "shop/a".
QString RelativePath(const QString& path, const QString& base)
{
    // Linux paths tell letter case apart: ".../Work/" is not ".../work/".
    if (!base.isEmpty() && path.startsWith(base))
        return path.mid(base.size());
    return path;
}

QString AbsolutePath(const QString& base, const QString& name)
{
    if (name.startsWith(PathDelim))
        return name;
    return base + name;
}

QString LastFolderName(const QString& path)
{
    // The root "/" is the drive: it has no folder name.
    if (path.size() <= 1)
        return QString();
    // The last character is dropped unseen, which relies on the closing separator: "/home/work/"
    // becomes "/home/work", and the part after its last "/" is "work".
    const QString trimmed = path.left(path.size() - 1);
    return trimmed.mid(trimmed.lastIndexOf(PathDelim) + 1);
}

bool PathPrefixEqual(const QString& a, const QString& b, bool shorterF)
{
    qsizetype n = a.size();
    if (shorterF)
        n = qMin(a.size(), b.size());
    if (n < 1 || a.size() < n || b.size() < n)
        return false;
    return QStringView(a).left(n) == QStringView(b).left(n);
}

bool IsValidFolderName(const QString& name)
{
    static const QString bad = QStringLiteral("\\/:*?\"<>|\t");
    for (QChar c : name) {
        if (bad.contains(c))
            return false;
    }
    return true;
}

namespace {

// The extension as the rest of the program sees it: from the last "." on.
qsizetype extensionStart(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name.size() : dot;
}

// "a.txt" gives "a_(001).txt", and that gives "a_(002).txt"; past 999 the number just grows wider.
QString nextCandidate(const QString& name)
{
    static const QString open = QStringLiteral("_(");
    const qsizetype extAt = extensionStart(name);
    const QString stem = name.left(extAt);
    const QString ext = name.mid(extAt);
    const qsizetype first = stem.indexOf(open);
    if (first < 0)
        return stem + QStringLiteral("_(001)") + ext;
    if (stem.endsWith(QLatin1Char(')')) && stem.size() - 1 >= first + 2) {
        const QString digits = stem.mid(first + 2, stem.size() - 1 - (first + 2));
        bool ok = false;
        // Text between the brackets that is not a number, as in "a_(old).txt", counts as 0, so the
        // next name is "a_(001).txt".
        qlonglong n = digits.toLongLong(&ok);
        if (!ok || digits.isEmpty())
            n = 0;
        return stem.left(first) + open + QStringLiteral("%1").arg(n + 1, 3, 10, QLatin1Char('0')) + QLatin1Char(')')
               + ext;
    }
    return stem.left(first) + QStringLiteral("_(001)") + ext;
}

} // namespace

QString UniqueFileName(const QString& folder, const QString& name)
{
    QString candidate = name;
    while (QFileInfo::exists(folder + candidate))
        candidate = nextCandidate(candidate);
    return candidate;
}

QString NormalizeFolderList(const QString& text)
{
    QString out = text;
    // One replace pass only halves a run: "||||" becomes "||", so the loop goes on until no pair
    // is left.
    while (out.contains(QStringLiteral("||")))
        out.replace(QStringLiteral("||"), QStringLiteral("|"));
    if (out.endsWith(QLatin1Char('|')))
        out.chop(1);
    if (out.startsWith(QLatin1Char('|')))
        out.remove(0, 1);
    return out;
}
