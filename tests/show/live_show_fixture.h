#pragma once

#include "../output/pipe_peer.h"
#include "core/app/dispatcher.h"
#include "show/show_controller.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vormelle::testing {

// A controller initialised on a real socket pair, as the console runs it: the peer end stands for the projection
// process; listener actions wait in a manual dispatcher until the test drains it, as they would wait for the
// console's loop. Settings go to a scratch application folder.
class LiveShowFixture : public ::testing::Test {
protected:
    LiveShowFixture() = default;

    // Installs the slides, initialises on the pipe and drops the start-up burst.
    void start(const std::vector<std::string>& texts, long long index = 0)
    {
        show.restore_state(snapshot_of_texts(texts, index));
        show.clear_history();
        show.clear_unsaved();
        show.initialize(pipes.control);
        startup = pipes.drain();
    }

    std::vector<nlohmann::ordered_json> sent() { return pipes.drain(); }

    ScratchAppDir app_dir;
    PipePair pipes;
    std::shared_ptr<ManualDispatcher> dispatcher = std::make_shared<ManualDispatcher>();
    ShowController show { dispatcher };
    std::vector<nlohmann::ordered_json> startup;
};

// The bare-string text message of a burst (the projected text), or nothing.
inline std::optional<std::string> projected_text_in(const std::vector<nlohmann::ordered_json>& messages)
{
    std::optional<std::string> text;
    for (const auto& message : messages)
        if (message.is_string() && message != "SHOW_FRAME" && message != "HIDE_FRAME")
            text = message.get<std::string>();
    return text;
}

} // namespace vormelle::testing
