#pragma once

#include <chrono>
#include <string>
#include <unordered_map>

namespace vormelle::web {

// Who was seen lately, by client key. A pinned key (an open event stream) counts until it is unpinned. Not
// thread-safe: the owner's lock guards it.
class ClientRegistry {
public:
    using Clock = std::chrono::steady_clock;

    explicit ClientRegistry(std::chrono::seconds window);

    void mark(const std::string& key, Clock::time_point now = Clock::now());
    void pin(const std::string& key);
    // The key stays as seen now, then expires like any other.
    void unpin(const std::string& key, Clock::time_point now = Clock::now());
    void remove(const std::string& key);
    void clear();

    // Drops the keys not seen within the window and returns how many remain.
    int count(Clock::time_point now = Clock::now());

private:
    struct Entry {
        Clock::time_point seen;
        bool pinned = false;
    };

    void drop_expired(Clock::time_point now);

    std::chrono::seconds m_window;
    std::unordered_map<std::string, Entry> m_entries;
    Clock::time_point m_last_drop {};
};

} // namespace vormelle::web
