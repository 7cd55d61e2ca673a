#pragma once

#include "../output/pipe_peer.h"
#include "core/app/dispatcher.h"
#include "ipc/window_display.h"
#include "show/show_controller.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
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

// The text a burst leaves the projection window showing, as the window takes it (ipc/window_display), or nothing
// when no message of the burst set the text.
inline std::optional<std::string> projected_text_in(const std::vector<nlohmann::ordered_json>& messages)
{
    std::optional<std::string> text;
    projection::DisplayState state = projection::initial_display_state({ 1920, 1080 }, "Arial", 40);
    for (const auto& message : messages) {
        const auto read = ipc::read_window_message(message);
        EXPECT_TRUE(read.has_value()) << "the console writes window messages only: " << message.dump();
        if (!read)
            continue;
        ipc::apply_window_message(state, *read, { 1920, 1080 });
        const bool sets_text = std::holds_alternative<ipc::ShowSlide>(read->body)
            || std::holds_alternative<ipc::SetText>(read->body)
            || (std::holds_alternative<ipc::SetOutputState>(read->body) && state.dark);
        if (sets_text)
            text = state.text;
    }
    return text;
}

} // namespace vormelle::testing
