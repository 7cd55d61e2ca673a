#include "ui/tick_snapshot.h"

#include "output/web_backend.h"
#include "show/show_controller.h"
#include "ui/console_text.h"

#include <cmath>
#include <mutex>
#include <nlohmann/json.hpp>

namespace vormelle::ui {

namespace {
    // A snapshot's lists share chunks with the controller's until it writes (a write clones the chunk first), so an
    // element at the same address is the same unchanged element: only elements in rewritten chunks are compared.
    template <typename T> bool same_elements(const SharedList<T>& left, const SharedList<T>& right)
    {
        if (left.size() != right.size())
            return false;
        bool same = true;
        left.for_each([&](std::size_t index, const T& element) {
            if (!same)
                return;
            const T& other = right[index];
            same = &other == &element || other == element;
        });
        return same;
    }

    long long milli(double value) { return std::llround(value * 1000.0); }
} // namespace

bool operator==(const TickSnapshot& a, const TickSnapshot& b)
{
    // Cheap fields first: an idle show is told apart by them before any list is walked.
    return a.state_version == b.state_version && a.current_index == b.current_index && a.slide_count == b.slide_count
        && a.output_state == b.output_state && a.live_locked == b.live_locked && a.unsaved == b.unsaved
        && a.language_gap == b.language_gap && a.font_scale_x_milli == b.font_scale_x_milli
        && a.font_scale_y_milli == b.font_scale_y_milli && a.projection_mode == b.projection_mode
        && a.secondary_language == b.secondary_language && a.projection_warning == b.projection_warning
        && a.backend_status == b.backend_status && same_elements(a.slides, b.slides);
}

TickSnapshot take_tick_snapshot(const ShowController& controller)
{
    TickSnapshot snapshot;
    snapshot.state_version = controller.get_state_version();
    {
        const std::lock_guard lock(controller.show().lock());
        snapshot.current_index = controller.current_index();
        snapshot.slide_count = controller.slide_count();
        snapshot.slides = controller.show().records();
    }
    const ShowSettings& settings = controller.settings();
    snapshot.projection_mode = settings.projection_mode;
    snapshot.secondary_language = settings.secondary_language;
    snapshot.language_gap = settings.look.layout.language_gap_px;
    snapshot.font_scale_x_milli = milli(settings.look.font.scale_x);
    snapshot.font_scale_y_milli = milli(settings.look.font.scale_y);
    snapshot.output_state = controller.output_state();
    snapshot.live_locked = controller.is_live_locked();
    snapshot.unsaved = controller.is_unsaved();
    if (const auto warning = controller.get_projection_warning())
        snapshot.projection_warning = warning->dump();
    // What the sidebar shows of it, not the packet time stamps that change with every send.
    const auto status = controller.get_output_backend_status();
    snapshot.backend_status = backend_line(status) + "\n" + status.value("last_error", std::string()) + "\n"
        + std::to_string(audience_client_count(controller));
    return snapshot;
}

long long audience_client_count(const ShowController& controller) { return controller.audience_client_count(); }

} // namespace vormelle::ui
