#include "engine/folder_chain.h"

#include <QFile>

#include <cerrno>
#include <utility>

namespace {

// Levels held open at most: a deeper folder is opened by its path.
constexpr size_t MaxLevels = 128;

} // namespace

TFolderChain::TFolderChain(QString root) : m_root(std::move(root)) { }

const TOpenFolder* TFolderChain::open(const QString& folder)
{
    if (!folder.startsWith(m_root) || !folder.endsWith(QLatin1Char('/')))
        return nullptr;
    while (!m_levels.empty() && !folder.startsWith(m_levels.back().path))
        m_levels.pop_back();
    if (m_levels.empty()) {
        TOpenFolder root = TOpenFolder::openPath(m_root);
        if (!root.isOpen()) {
            m_failed = std::move(root);
            return &m_failed;
        }
        m_levels.push_back(Level{m_root, std::move(root)});
    }
    while (m_levels.back().path.size() < folder.size()) {
        if (m_levels.size() >= MaxLevels)
            return nullptr;
        const QString& above = m_levels.back().path;
        const qsizetype end = folder.indexOf(QLatin1Char('/'), above.size());
        const QString name = folder.mid(above.size(), end - above.size());
        TOpenFolder next = TOpenFolder::openIn(m_levels.back().folder, QFile::encodeName(name).constData());
        if (!next.isOpen()) {
            // A link or a file where a folder was listed: read by its path,
            // as it always was.
            if (next.error() == ELOOP || next.error() == ENOTDIR)
                return nullptr;
            m_failed = std::move(next);
            return &m_failed;
        }
        m_levels.push_back(Level{folder.left(end + 1), std::move(next)});
    }
    return &m_levels.back().folder;
}
