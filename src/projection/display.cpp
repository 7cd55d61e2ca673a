/*
 * Reads the bounds of each display through SDL and turns any failure into a logged fallback list.
 * The video subsystem is started only for the call, and only when it was not already running.
 */
#include "projection/display.h"

#include "core/app/logging.h"

#include <stdexcept>
#include <string>

#include <SDL.h>

namespace vormelle {

namespace {

    std::vector<MonitorInfo> enumerate_displays()
    {
        // Remembered so that the subsystem is shut down only if this call started it.
        const bool started_here = SDL_WasInit(SDL_INIT_VIDEO) == 0;
        if (started_here && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            throw std::runtime_error(std::string("SDL video unavailable: ") + SDL_GetError());
        std::vector<MonitorInfo> monitors;
        const int count = SDL_GetNumVideoDisplays();
        for (int index = 0; index < count; ++index) {
            SDL_Rect bounds {};
            // A display whose bounds cannot be read is left out of the list.
            if (SDL_GetDisplayBounds(index, &bounds) == 0)
                monitors.push_back(MonitorInfo { bounds.x, bounds.y, bounds.w, bounds.h });
        }
        // The error text is read before the subsystem is shut down, so later SDL calls cannot
        // replace it.
        const std::string error = count < 0 ? SDL_GetError() : "";
        if (started_here)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (count < 0)
            throw std::runtime_error("display enumeration failed: " + error);
        return monitors;
    }

} // namespace

std::vector<MonitorInfo> get_available_monitors()
{
    std::vector<MonitorInfo> monitors;
    try {
        monitors = enumerate_displays();
    } catch (const std::exception& error) {
        // The operator sees a short error line, and the cause goes to the debug log.
        module_log<"startup">()->error("Could not detect monitors; using fallback projection size");
        module_log<"startup">()->debug("Display enumeration error: {}", error.what());
    }
    if (monitors.empty())
        monitors.push_back(FallbackMonitor);
    return monitors;
}

} // namespace vormelle
