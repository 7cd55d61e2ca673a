/*
 * Two helpers for end-to-end tests that look at the real X screen. `wait_for_window` polls xdotool
 * until a window matches. `lit_pixels_of_projection` raises that window, captures the whole root
 * window and counts the bright pixels in a sampled grid. A test finds the window first, then
 * measures what it draws.
 */
#include "x_screen.h"

#include "support/shell_command.h"

// After the project's headers: Xlib defines None.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

namespace vormelle::testing {

using namespace std::chrono_literals;

std::string wait_for_window(const std::string& criteria)
{
    // Searched again and again rather than with --sync: a window closing during a search makes that search fail.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        // The criteria are pasted into a shell command as they are, so they must already be valid
        // xdotool arguments.
        const std::string found = command_output("xdotool search --onlyvisible " + criteria + " 2>/dev/null");
        if (!found.empty())
            return found.substr(0, found.find('\n'));
        std::this_thread::sleep_for(200ms);
    }
    return {};
}

long lit_pixels_of_projection(const std::string& window)
{
    xdotool("windowraise " + window);
    // The capture reads the root window, so any window lying over the projection would be counted
    // instead of it.
    std::this_thread::sleep_for(700ms);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return -1;
    const int screen = DefaultScreen(display);
    const int width = DisplayWidth(display, screen);
    const int height = DisplayHeight(display, screen);
    XImage* image = XGetImage(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
        static_cast<unsigned>(height), AllPlanes, ZPixmap);
    long lit = 0;
    // Stepping by 2 on both axes samples a quarter of the screen, 960x540 = 518400 points on a
    // 1920x1080 display. A failed capture skips the loop and gives 0, not -1.
    for (int y = 0; image != nullptr && y < height; y += 2)
        for (int x = 0; x < width; x += 2) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const unsigned long brightness = ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
            // A point counts when R+G+B exceeds 480, an average above 160 per channel, so dark and
            // mid-grey backgrounds stay uncounted.
            lit += brightness > 3 * 160 ? 1 : 0;
        }
    if (image != nullptr)
        XDestroyImage(image);
    XCloseDisplay(display);
    return lit;
}

} // namespace vormelle::testing
