/*
 * Walks a folder's path down from the root one "/" at a time, skipping levels already in m_chain.
 */
#include "engine/job_thread.h"

#include <QFile>

#include <sys/stat.h>

bool TLinkChain::linkBelow(const QString& root, const QString& folder)
{
    if (root.isEmpty() || !folder.startsWith(root))
        return false;
    if (m_root != root) {
        m_root = root;
        m_chain.clear();
    }
    qsizetype at = root.size();
    size_t level = 0;
    while (at < folder.size()) {
        const qsizetype end = folder.indexOf(QLatin1Char('/'), at);
        if (end < 0)
            break;
        const QStringView prefix = QStringView(folder).left(end + 1);
        if (level < m_chain.size() && m_chain[level] == prefix) {
            ++level;
            at = end + 1;
            continue;
        }
        // With "/r/a/" and "/r/a/b/" kept, "/r/c/" differs at level 0, so both go.
        m_chain.resize(level);
        struct stat st { };
        // The path goes without its final "/", which would make lstat follow the link. Missing
        // folders are not kept, so they are looked at again.
        if (::lstat(QFile::encodeName(folder.left(end)).constData(), &st) != 0)
            return false;
        if (S_ISLNK(st.st_mode))
            return true;
        m_chain.push_back(prefix.toString());
        ++level;
        at = end + 1;
    }
    return false;
}
