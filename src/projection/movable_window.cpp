/*
 * Remembers the movable window's place in a file. remembered() reads and parses it once, changed()
 * marks a new geometry as pending with the time it arrived, and save() writes that geometry with
 * an atomic file write once it has waited kSettleTime, or at once when forced, as the destructor
 * does. m_written mirrors what the file holds, so a repeated place or a return to the saved place
 * causes no write. A missing path or a failed write is logged rather than thrown.
 */
#include "projection/movable_window.h"

#include "core/app/app_paths.h"
#include "core/app/atomic_file.h"
#include "core/app/log_modules.h"

#include <exception>
#include <fstream>
#include <sstream>

namespace vormelle::projection {

std::filesystem::path window_geometry_path()
{
    try {
        return active_app_paths().base_dir / kWindowGeometryFileName;
    } catch (const std::exception& error) {
        projection_log()->warn(
            "No application directory: the movable window's place is not remembered ({})", error.what());
        return {};
    }
}

WindowGeometryMemory::WindowGeometryMemory(std::filesystem::path file)
    : m_file(std::move(file))
{
}

WindowGeometryMemory::~WindowGeometryMemory() { save(Clock::now(), true); }

std::optional<WindowGeometry> WindowGeometryMemory::remembered()
{
    if (m_file.empty())
        return std::nullopt;
    std::ifstream in(m_file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    const auto geometry = parse_window_geometry(text.str());
    if (!geometry)
        projection_log()->warn("Unreadable movable window place in {}; placing the window afresh", m_file.string());
    // A window that opens where the file says needs no writing.
    m_written = geometry;
    return geometry;
}

void WindowGeometryMemory::changed(const WindowGeometry& geometry, Clock::time_point now)
{
    // With a change pending, only the pending value is compared: a move away and back to the
    // written place still replaces it, and save() then skips the write.
    if (m_pending ? *m_pending == geometry : m_written == geometry)
        return;
    m_pending = geometry;
    m_changed_at = now;
}

bool WindowGeometryMemory::save_due(Clock::time_point now) const
{
    return m_pending && now - m_changed_at >= kSettleTime;
}

void WindowGeometryMemory::save(Clock::time_point now, bool force)
{
    if (!m_pending || (!force && !save_due(now)))
        return;
    const WindowGeometry geometry = *m_pending;
    // Cleared before writing, so a failed write is not retried until the next change.
    m_pending.reset();
    if (m_file.empty() || m_written == geometry)
        return;
    try {
        write_file_atomically(m_file, window_geometry_json(geometry));
        m_written = geometry;
        projection_log()->info(
            "Movable window place remembered: {}x{} at {},{}", geometry.width, geometry.height, geometry.x, geometry.y);
    } catch (const std::exception& error) {
        projection_log()->warn("Could not remember the movable window's place: {}", error.what());
    }
}

} // namespace vormelle::projection
