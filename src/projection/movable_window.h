#pragma once

#include "core/projection/window_geometry.h"

#include <chrono>
#include <filesystem>
#include <optional>

namespace vormelle::projection {

// "projection_window.json" in the application directory; empty when there is none.
std::filesystem::path window_geometry_path();

// The movable window's place and size, kept in a file of the projection process's own: read once when the window
// opens, written a moment after the operator stops moving or resizing it (a drag reports dozens of steps) and when
// the process ends. A file that cannot be read or written is logged and the window goes on; a kill loses at most the
// last moment's change.
class WindowGeometryMemory {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kSettleTime { 300 };

    // An empty path remembers nothing.
    explicit WindowGeometryMemory(std::filesystem::path file);
    WindowGeometryMemory(const WindowGeometryMemory&) = delete;
    WindowGeometryMemory& operator=(const WindowGeometryMemory&) = delete;
    // Writes a change still waiting.
    ~WindowGeometryMemory();

    // The geometry the file holds, or nothing (no file, or a damaged one).
    std::optional<WindowGeometry> remembered();

    // The window stands at `geometry` now (after a move or a resize).
    void changed(const WindowGeometry& geometry, Clock::time_point now = Clock::now());
    // True when a change has waited long enough to be written.
    bool save_due(Clock::time_point now = Clock::now()) const;
    // Writes the waiting change when it is due, or whatever its age with `force`.
    void save(Clock::time_point now = Clock::now(), bool force = false);

private:
    std::filesystem::path m_file;
    std::optional<WindowGeometry> m_written;
    std::optional<WindowGeometry> m_pending;
    Clock::time_point m_changed_at;
};

} // namespace vormelle::projection
