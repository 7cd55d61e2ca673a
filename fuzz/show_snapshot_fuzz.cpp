// Feeds arbitrary bytes as the map form of a show (as project files carry it), installs it in a controller and
// edits it: nothing may throw, the current index stays inside the show, and the edited show survives its own map
// form unchanged.

#include "core/slides/history.h"
#include "show/show_controller.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const nlohmann::json document = nlohmann::json::parse(data, data + size, nullptr, false);
    if (document.is_discarded())
        return 0;
    vormelle::ShowController show;
    show.restore_state(vormelle::snapshot_from_json(document));
    show.split_current_slide(document.is_object() ? document.value("cursor", nlohmann::json()) : nlohmann::json());
    show.merge_with_next();
    show.insert_black_slide_after();
    show.toggle_pin();
    show.delete_current_slide();
    show.undo();
    show.redo();
    static_cast<void>(show.translation_status_summary());
    static_cast<void>(show.get_slide_flags());
    static_cast<void>(show.slide_preview(static_cast<long long>(show.current_index())));
    const std::size_t count = show.slide_count();
    if (count > 0 && show.current_index() >= count)
        std::abort();
    const vormelle::ShowSnapshot edited = show.make_history_snapshot();
    if (!(vormelle::snapshot_from_json(vormelle::snapshot_to_json(edited)).slides == edited.slides))
        std::abort();
    return 0;
}
