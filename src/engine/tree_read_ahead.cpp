#include "engine/tree_read_ahead.h"

#include "engine/folder_chain.h"
#include "engine/path_routines.h"

#include <algorithm>

namespace {

size_t walkEntries(const TReadAheadUnit& unit)
{
    return unit.walk ? unit.walk->entries.size() : 0;
}
size_t partnerEntries(const TReadAheadUnit& unit)
{
    return unit.partner ? size_t(unit.partner->names.size()) : 0;
}

} // namespace

TTreeReadAhead::TTreeReadAhead(const QString& root, Reader reader, PartnerReader partnerReader, Limits limits)
    : m_reader(std::move(reader)), m_partnerReader(std::move(partnerReader)), m_limits(limits)
{
    // The root is on the reading's way before the reading starts.
    m_pending.insert(root);
    m_thread = std::thread([this, root] { run(root); });
    if (m_partnerReader)
        m_partnerThread = std::thread([this] { runPartners(); });
}

TTreeReadAhead::~TTreeReadAhead()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_readerWake.notify_all();
    m_partnerWake.notify_all();
    m_walkWake.notify_all();
    m_thread.join();
    if (m_partnerThread.joinable())
        m_partnerThread.join();
}

size_t TTreeReadAhead::batchUnits() const
{
    return std::min<size_t>(BatchUnits, std::max<size_t>(1, m_limits.units));
}

bool TTreeReadAhead::full() const
{
    const size_t units = m_ready.size() + m_partnerDue.size();
    return units >= m_limits.units || (units > 0 && m_entries >= m_limits.entries);
}

void TTreeReadAhead::run(QString root)
{
    // Depth first in listing order: a folder's subfolders go on the stack
    // last-first, so the first is read next.
    std::vector<QString> stack{std::move(root)};
    std::vector<QString> subfolders;
    while (!stack.empty()) {
        auto unit = std::make_unique<Unit>();
        {
            std::unique_lock lock(m_mutex);
            if (!m_stop && full()) {
                // Whoever waits for a batch to fill gets what there is.
                if (m_partnerReader && m_partnerWaits)
                    m_partnerWake.notify_one();
                if (!m_partnerReader && m_walkWaits)
                    m_walkWake.notify_one();
            }
            while (!m_stop && full()) {
                m_readerWaits = true;
                m_readerWake.wait(lock);
            }
            m_readerWaits = false;
            if (m_stop)
                break;
            unit->folder = std::move(stack.back());
            stack.pop_back();
            m_pending.remove(unit->folder);
            m_reading = unit->folder;
        }
        subfolders.clear();
        bool failed = false;
        try {
            m_reader(unit->folder, *unit, subfolders);
        } catch (...) {
            // Out of memory: the walk reads the rest itself.
            failed = true;
        }
        bool wakePartner = false;
        bool wakeWalk = false;
        {
            std::lock_guard lock(m_mutex);
            m_reading.clear();
            if (failed)
                break;
            for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it) {
                m_pending.insert(*it);
                stack.push_back(std::move(*it));
            }
            m_entries += walkEntries(*unit) + partnerEntries(*unit);
            (m_partnerReader ? m_partnerDue : m_ready).push_back(std::move(unit));
            // The next stage is woken for a few folders at a time, not for
            // each: on two cores every wake-up is a switch of threads. The
            // last folder, and a reading that is about to wait, wake it
            // whatever there is.
            const bool batch = stack.empty() || full();
            wakePartner = m_partnerReader && m_partnerWaits && (batch || m_partnerDue.size() >= batchUnits());
            wakeWalk = !m_partnerReader && m_walkWaits && (batch || m_ready.size() >= batchUnits());
        }
        if (wakePartner)
            m_partnerWake.notify_one();
        if (wakeWalk)
            m_walkWake.notify_one();
    }
    {
        std::lock_guard lock(m_mutex);
        m_pending.clear();
        m_walkDone = true;
    }
    m_partnerWake.notify_all();
    m_walkWake.notify_all();
}

void TTreeReadAhead::runPartners()
{
    for (;;) {
        std::unique_ptr<Unit> unit;
        {
            std::unique_lock lock(m_mutex);
            while (!m_stop && m_partnerDue.empty() && !m_walkDone) {
                m_partnerWaits = true;
                m_partnerWake.wait(lock);
            }
            m_partnerWaits = false;
            if (m_stop || m_partnerDue.empty())
                break;
            unit = std::move(m_partnerDue.front());
            m_partnerDue.pop_front();
            m_partnerReading = unit->folder;
        }
        try {
            m_partnerReader(unit->folder, *unit);
        } catch (...) {
            // The walk reads this partner itself.
            unit->partner.reset();
        }
        bool wakeWalk = false;
        {
            std::lock_guard lock(m_mutex);
            m_partnerReading.clear();
            m_entries += partnerEntries(*unit);
            m_ready.push_back(std::move(unit));
            // A batch for the walk, or all there is when this thread is about
            // to wait for the reading.
            wakeWalk = m_walkWaits && (m_ready.size() >= batchUnits() || m_partnerDue.empty());
        }
        if (wakeWalk)
            m_walkWake.notify_one();
    }
    {
        std::lock_guard lock(m_mutex);
        m_partnersDone = true;
    }
    m_walkWake.notify_all();
}

bool TTreeReadAhead::coming(const QString& folder) const
{
    if (m_pending.contains(folder) || m_reading == folder || m_partnerReading == folder)
        return true;
    return std::any_of(m_partnerDue.begin(), m_partnerDue.end(),
                       [&](const std::unique_ptr<Unit>& unit) { return unit->folder == folder; });
}

void TTreeReadAhead::dropReady(size_t count)
{
    for (size_t i = 0; i < count; ++i)
        m_entries -= walkEntries(*m_ready[i]) + partnerEntries(*m_ready[i]);
    m_ready.erase(m_ready.begin(), m_ready.begin() + std::ptrdiff_t(count));
}

std::unique_ptr<TReadAheadUnit> TTreeReadAhead::take(const QString& folder)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        const auto it = std::find_if(m_ready.begin(), m_ready.end(),
                                     [&](const std::unique_ptr<Unit>& unit) { return unit->folder == folder; });
        if (it != m_ready.end()) {
            dropReady(size_t(it - m_ready.begin()));
            std::unique_ptr<Unit> unit = std::move(m_ready.front());
            m_ready.pop_front();
            m_entries -= walkEntries(*unit) + partnerEntries(*unit);
            const bool wakeReader = m_readerWaits && !full();
            lock.unlock();
            if (wakeReader)
                m_readerWake.notify_one();
            if (!unit->fresh())
                return nullptr;
            return unit;
        }
        // Only a folder still to be read is worth waiting for; the walk
        // reads any other itself (it went where the reading did not, or
        // where the reading passed already).
        if (m_stop || !coming(folder))
            return nullptr;
        // Whatever was read so far comes before it in the walk's order: the
        // walk left those folders out.
        if (!m_ready.empty()) {
            dropReady(m_ready.size());
            if (m_readerWaits)
                m_readerWake.notify_one();
        }
        m_walkWaits = true;
        m_walkWake.wait(lock);
        m_walkWaits = false;
    }
}

TTreeReadAhead::PartnerReader PartnerListingReader(const QString& chainRoot, const QString& walkBase,
                                                   const QString& partnerBase, bool wantTimes,
                                                   const TReadTiming& timing)
{
    auto chain = std::make_shared<TFolderChain>(chainRoot);
    return [=](const QString& folder, TReadAheadUnit& unit) {
        auto listing = std::make_shared<FolderListing>();
        const QString partnerFolder = partnerBase + RelativePath(folder, walkBase);
        listing->timing = timing;
        listing->read(partnerFolder, wantTimes, true, chain->open(partnerFolder));
        unit.partner = std::move(listing);
    };
}
