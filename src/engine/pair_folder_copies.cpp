#include "engine/pair_folder_copies.h"

#include "engine/dir_reader.h"
#include "engine/move_checks.h"
#include "engine/path_routines.h"
#include "engine/selection_rules.h"
#include "platform/system_error.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Copies handed over and not yet reported, at most.
constexpr size_t MaxPendingCopies = 32;

} // namespace

TPairFolderCopies::TPairFolderCopies(TPairCopyJob job, const QString& walkFolder, const QString& partnerFolder,
                                     const TPairWalkOptions& options, quint8& diskState, int index,
                                     const QString& targetDir, bool filesShown)
    : m_job(job), m_walkFolder(walkFolder), m_partnerFolder(partnerFolder), m_options(options), m_diskState(diskState),
      m_index(index), m_targetDir(targetDir), m_filesShown(filesShown)
{
}

TPairFolderCopies::~TPairFolderCopies()
{
    if (!m_pending.empty())
        dropPending();
    finishMoves();
}

QString TPairFolderCopies::fileLine(const QString& name) const
{
    return QStringLiteral("   [") + m_options.label + QStringLiteral("ｺﾋﾟｰ] ") + name
           + (m_options.arrowF ? QStringLiteral(" -> ") + m_partnerFolder : QStringLiteral(" <- ") + m_walkFolder);
}

bool TPairFolderCopies::handOver(Step&& step, const TCopyHints& hints)
{
    TCopyWorkers& workers = m_job.workers();
    step.copy = std::make_shared<TCopyWorkers::Copy>();
    step.copy->source = QFile::encodeName(m_walkFolder + step.name);
    step.copy->destination = QFile::encodeName(m_partnerFolder + step.name);
    step.copy->hints = hints;
    workers.submit(step.copy);
    m_pending.push_back(std::move(step));
    // Results are taken as they come in; a bounded number waits.
    while (!m_pending.empty() && (m_pending.size() > MaxPendingCopies || workers.done(*m_pending.front().copy))) {
        if (!finishPending())
            return false;
    }
    return true;
}

bool TPairFolderCopies::copyHere(Step& step, const TCopyHints& hints)
{
    if (!settle())
        return false;
    if (m_filesShown)
        m_job.report(fileLine(step.name), LineKind::Files, false);
    const bool ok =
        CopyFileOver(QFile::encodeName(m_walkFolder + step.name), QFile::encodeName(m_partnerFolder + step.name), hints,
                     m_options.deleteSourceF ? &step.written : nullptr);
    const int error = ok ? 0 : LastSystemError();
    return finishStep(step, true, ok, error, ok || SourceStillReadable(QFile::encodeName(m_walkFolder + step.name)),
                      false);
}

bool TPairFolderCopies::leave(const Step& step)
{
    if (!settle())
        return false;
    return finishStep(step, false, false, 0, true, false);
}

// The rest of one file's step once its copy (if any) is done: its lines,
// counts and item, a full destination, and moving.
bool TPairFolderCopies::finishStep(const Step& step, bool copied, bool ok, int error, bool sourceReadable,
                                   bool lineFirst)
{
    const QString& name = step.name;
    bool copyFailed = false;
    bool partnerHolds = step.partnerHolds;
    if (copied) {
        if (lineFirst && m_filesShown)
            m_job.report(fileLine(name), LineKind::Files, false);
        // Given up at the stop command: the partner keeps what it had.
        if (!ok && error == ECANCELED && m_job.stopRequested()) {
            if (m_filesShown)
                m_job.reportEnd(StoppedCopyEnd(), LineKind::Files, false);
            return false;
        }
        if (ok) {
            if (m_filesShown)
                m_job.reportEnd(QStringLiteral(" <OK>"), LineKind::Files, false);
            m_job.countCopied();
            partnerHolds = true;
            if (m_options.itemListMode == 1 || m_options.itemListMode == 2) {
                const QString place = m_options.itemListMode == 1 ? m_walkFolder : m_partnerFolder;
                if (PathPrefixEqual(place, m_targetDir, true))
                    m_job.addItem(m_index, TItemRec{name, qint64(step.st.st_size), StatMtimeNs(step.st)},
                                  RelativePath(place, m_targetDir));
            }
        } else {
            copyFailed = true;
            partnerHolds = false;
            if (m_filesShown)
                m_job.reportEnd(QStringLiteral(" <NG>"), LineKind::Files, false);
            m_job.countError();
            m_diskState |= quint8(sourceReadable ? ClassifyWriteErrorCode(error) : 1);
            if (m_diskState >= 2) {
                m_job.report(QStringLiteral("Error:ｺﾋﾟｰ先の容量がいっぱいか、書込できません(001) ") + m_walkFolder
                                 + name,
                             LineKind::Errors, true);
                return false;
            }
            m_job.report(QStringLiteral("Error:") + m_walkFolder + name + QStringLiteral(" が") + QStringLiteral("\r\n")
                             + m_partnerFolder + QStringLiteral(" に書込できません(002)"),
                         LineKind::Errors, true);
        }
    }
    // Moving: the source goes only when the partner now holds a copy of it
    // (written just now, or found with the same contents). Its deletion
    // waits until the folder is done: a later name of the folder may still
    // land on the same copy.
    if (m_options.deleteSourceF && !copyFailed && !step.partnerNewer && partnerHolds && !IsDataFileName(name))
        m_moves.push_back(Move{name, step.st, !copied, step.written});
    return true;
}

// Takes the oldest copy's result.
bool TPairFolderCopies::finishPending()
{
    Step step = std::move(m_pending.front());
    m_pending.pop_front();
    m_job.running().wait(*step.copy);
    const TCopyWorkers::Copy& c = *step.copy;
    if (finishStep(step, true, c.ok, c.error, c.sourceReadable, true))
        return true;
    dropPending();
    return false;
}

bool TPairFolderCopies::settle()
{
    while (!m_pending.empty()) {
        if (!finishPending())
            return false;
    }
    return true;
}

// Once the walk of this folder ends early (a full destination), copies not
// yet started are taken back; one already made is reported as made, one
// that failed as well is left unsaid (the full destination is).
void TPairFolderCopies::dropPending()
{
    while (!m_pending.empty()) {
        Step step = std::move(m_pending.front());
        m_pending.pop_front();
        if (m_job.running().withdraw(*step.copy) || !step.copy->ok)
            continue;
        finishStep(step, true, true, 0, true, true);
    }
}

bool TPairFolderCopies::finishListing()
{
    if (!m_job.stopRequested())
        return settle();
    while (!m_pending.empty()) {
        Step step = std::move(m_pending.front());
        m_pending.pop_front();
        if (m_job.running().withdraw(*step.copy))
            continue;
        const TCopyWorkers::Copy& c = *step.copy;
        if (!finishStep(step, true, c.ok, c.error, c.sourceReadable, true)) {
            dropPending();
            return false;
        }
    }
    return true;
}

// The sources of the folder's moved files go once the copies are on the
// medium and each copy is still the file this run wrote (or the one found
// equal), and each source is as it was seen.
void TPairFolderCopies::finishMoves()
{
    if (m_moves.empty())
        return;
    const bool flushed = FlushFolder(QFile::encodeName(m_partnerFolder));
    for (const Move& move : m_moves) {
        const QString source = m_walkFolder + move.name;
        const QByteArray nativeSource = QFile::encodeName(source);
        const QByteArray nativeCopy = QFile::encodeName(m_partnerFolder + move.name);
        if (!flushed) {
            m_job.report(QStringLiteral("Error:") + source + QStringLiteral(" を削除できませんでした"),
                         LineKind::Errors, true);
            m_job.countError();
            continue;
        }
        // A copy found in place is trusted for neither its time nor its size
        // (a file rewritten within the time the partner's file system can
        // tell apart, a look-alike put there by someone else): it must be
        // the user's own and hold the same contents.
        const bool copyHolds = move.foundInPlace ? CopyHoldsSource(nativeSource, nativeCopy, move.seen)
                                                 : CopyIsOwnWrite(nativeCopy, move.written);
        if (!copyHolds || !SourceUnchanged(nativeSource, move.seen)) {
            m_job.report(QStringLiteral("Error:") + source
                             + QStringLiteral(" はｺﾋﾟｰ先のﾌｧｲﾙと一致しないため削除しませんでした"),
                         LineKind::Errors, true);
            m_job.countError();
        } else if (m_job.deleteFile(source, qint64(move.seen.st_size))) {
            m_job.countDeleted();
        } else {
            m_job.report(QStringLiteral("Error:") + source + QStringLiteral(" を削除できませんでした"),
                         LineKind::Errors, true);
            m_job.countError();
        }
    }
    m_moves.clear();
}
