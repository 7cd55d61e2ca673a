#pragma once

#include "core/slides/slide_record.h"
#include "output/output_state.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vormelle {
class ShowController;
}

namespace vormelle::ui {

// What the console compares every tick to decide whether to repaint: everything it shows that another thread can
// change. The slides share storage with the show's, so taking a snapshot copies chunk pointers, not texts.
struct TickSnapshot {
    std::uint64_t state_version = 0;
    std::size_t current_index = 0;
    std::size_t slide_count = 0;
    // Texts, translations, pins, font offsets and the rest of every slide.
    SlideRecords slides;
    std::string projection_mode;
    std::string secondary_language;
    int language_gap = 0;
    long long font_scale_x_milli = 0; // rounded to 3 decimals
    long long font_scale_y_milli = 0;
    OutputState output_state = OutputState::normal;
    bool live_locked = false;
    bool unsaved = false;
    std::string projection_warning;
    // The backend line, last error and audience phones: a backend that stopped or failed, or a phone that came or
    // went, shows in the sidebar within a tick.
    std::string backend_status;
};

bool operator==(const TickSnapshot& left, const TickSnapshot& right);

// The phones connected to the audience server, whichever backend the projection uses (0 when it is not running).
long long audience_client_count(const ShowController& controller);

// Reads the controller as it stands; the slides are copied under the show's lock so that a worker's write is seen
// whole or not at all.
TickSnapshot take_tick_snapshot(const ShowController& controller);

} // namespace vormelle::ui
