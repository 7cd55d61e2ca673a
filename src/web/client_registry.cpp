/*
 * Tracks recently seen client keys in a hash map so the owner can count them. mark and unpin stamp
 * a key's last-seen time, and pin exempts a key from expiry. Expired keys are swept by count and,
 * at most once a second, by mark.
 */
#include "web/client_registry.h"

#include <iterator>

namespace vormelle::web {

ClientRegistry::ClientRegistry(std::chrono::seconds window)
    : m_window(window)
{
}

void ClientRegistry::mark(const std::string& key, Clock::time_point now)
{
    auto& entry = m_entries[key];
    entry.seen = now;
    // Without this, a flood of one-request connections would grow the map until someone asks for the count.
    if (now - m_last_drop >= std::chrono::seconds(1))
        drop_expired(now);
}

void ClientRegistry::pin(const std::string& key) { m_entries[key].pinned = true; }

void ClientRegistry::unpin(const std::string& key, Clock::time_point now)
{
    auto& entry = m_entries[key];
    entry.pinned = false;
    entry.seen = now;
}

void ClientRegistry::remove(const std::string& key) { m_entries.erase(key); }

void ClientRegistry::clear() { m_entries.clear(); }

int ClientRegistry::count(Clock::time_point now)
{
    drop_expired(now);
    return static_cast<int>(m_entries.size());
}

void ClientRegistry::drop_expired(Clock::time_point now)
{
    m_last_drop = now;
    for (auto entry = m_entries.begin(); entry != m_entries.end();) {
        // Strictly older than the window: with a 30 s window, a key seen exactly 30 s ago still
        // counts.
        if (!entry->second.pinned && now - entry->second.seen > m_window)
            entry = m_entries.erase(entry);
        else
            entry = std::next(entry);
    }
}

} // namespace vormelle::web
