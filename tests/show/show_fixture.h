#pragma once

#include "show/show_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vormelle::testing {

// A colour of the look as files store it, for comparing settings as JSON values.
inline nlohmann::json colour_list(Rgb colour) { return nlohmann::json::array({ colour.r, colour.g, colour.b }); }

// Counts what the controller hands to its output hook.
class RecordingOutput final : public ShowOutput {
public:
    void send_current(ShowController& controller) override
    {
        ++sends;
        sent_indexes.push_back(controller.current_index());
        if (fail)
            throw std::runtime_error("projection pipe is gone");
    }
    void live_lock_changed(ShowController&, bool locked) override { lock_changes.push_back(locked); }

    int sends = 0;
    std::vector<std::size_t> sent_indexes;
    std::vector<bool> lock_changes;
    bool fail = false;
};

// Whether the show's state version moved since the last look. The console repaints when it moves; how many times
// one operation bumps it is no part of the contract.
class StateVersionWatch {
public:
    explicit StateVersionWatch(const ShowController& show)
        : m_show(show)
        , m_seen(show.get_state_version())
    {
    }
    bool changed()
    {
        const auto now = m_show.get_state_version();
        const bool moved = now != m_seen;
        m_seen = now;
        return moved;
    }

private:
    const ShowController& m_show;
    std::uint64_t m_seen;
};

// A controller with a recording output and helpers to lay out a show.
class ShowFixture : public ::testing::Test {
protected:
    ShowFixture() { show.set_output(output); }

    // Installs the slides as a freshly opened show: no history, saved, nothing sent yet.
    void load(const std::vector<std::string>& texts, long long index = 0)
    {
        show.restore_state(snapshot_of_texts(texts, index));
        show.clear_history();
        show.clear_unsaved();
        output->sends = 0;
        output->sent_indexes.clear();
    }

    // Makes `index` current the way a restore does, keeping history and the unsaved flag as they were.
    void select(long long index)
    {
        const bool unsaved = show.is_unsaved();
        ShowSnapshot snapshot = show.make_history_snapshot();
        snapshot.index = index;
        show.restore_state(snapshot);
        if (!unsaved)
            show.clear_unsaved();
        output->sends = 0;
        output->sent_indexes.clear();
    }

    // Every per-slide value, as the map form of a snapshot, without touching the history.
    nlohmann::ordered_json show_state()
    {
        nlohmann::ordered_json state = snapshot_to_json(show.make_history_snapshot());
        state["settings_font_size"] = show.settings().look.font.effective_size;
        return state;
    }

    std::vector<std::string> texts() const { return column(&SlideRecord::text); }
    std::vector<std::string> translations(TranslationSlot slot = TranslationSlot::primary) const
    {
        return column(slot == TranslationSlot::secondary ? &SlideRecord::translation_2 : &SlideRecord::translation_1);
    }
    std::vector<std::string> slide_ids() const { return column(&SlideRecord::id); }
    std::vector<std::string> comments() const { return column(&SlideRecord::comment); }

    // Writes one translation of every slide in order (a shorter list leaves the rest alone), as a translation job
    // would: straight into the show, without undo or Live Lock.
    void set_translations(const std::vector<std::string>& values, TranslationSlot slot = TranslationSlot::primary)
    {
        for (std::size_t index = 0; index < values.size(); ++index)
            show.show().set_translation(static_cast<long long>(index), slot, values[index]);
    }

    template <typename Field> std::vector<Field> column(Field SlideRecord::*field) const
    {
        std::vector<Field> values;
        show.show().records().for_each(
            [&values, field](std::size_t, const SlideRecord& slide) { values.push_back(slide.*field); });
        return values;
    }

    std::shared_ptr<RecordingOutput> output = std::make_shared<RecordingOutput>();
    ShowController show;
};

} // namespace vormelle::testing
