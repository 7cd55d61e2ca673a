#pragma once

#include "output/output_state.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vormelle {

// Running the show live: moving through the slides, the output state and Live Lock. What the OSC remote, the
// console's live keys and the companion's "run" ask of the show; the show controller implements it, so they depend
// on this header rather than on the whole controller.
class LiveControl {
public:
    virtual ~LiveControl() = default;

    // Live navigation: next and previous step over the cue slides hidden from the upcoming list; first, last and
    // goto never skip. Each makes the slide current, sends it and bumps; nothing on an empty show.
    virtual void next_subtitle() = 0;
    virtual void previous_subtitle() = 0;
    virtual void goto_first() = 0;
    virtual void goto_last() = 0;
    // An index outside the show is bounded into it.
    virtual void goto_index(long long idx) = 0;
    virtual std::size_t current_index() const = 0;
    virtual std::size_t slide_count() const = 0;

    // Output state; none of these is refused by Live Lock. Resuming sends the current slide again.
    virtual void pause_output() = 0;
    virtual void resume_output() = 0;
    virtual void blackout_output() = 0;
    virtual void panic_black() = 0;
    virtual OutputState output_state() const = 0;

    // Live Lock: switching it is never refused; nothing when it already has that value.
    virtual bool is_live_locked() const = 0;
    virtual void set_live_lock(bool enabled) = 0;
    // Every refusal so far, counted, with the last one as the log wrote it ("<action name> blocked: <message>"), so
    // the console can show each refusal once in its status line. Any thread.
    struct Refusal {
        std::uint64_t count = 0;
        std::string text;
    };
    virtual Refusal last_refusal() const = 0;
};

} // namespace vormelle
