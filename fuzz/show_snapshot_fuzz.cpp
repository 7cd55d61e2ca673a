// Feeds arbitrary bytes as the map form of a show (as project files carry it), installs it in a controller and
// edits it: the lists must come out aligned and nothing may throw.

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
    show.split_current_slide(document.value("cursor", nlohmann::json()));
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
    if (show.slide_ids().size() != count || show.comments().size() != count
        || show.translation_store().translation_count() != count
        || show.translation_store().secondary_translation_count() != count
        || (count > 0 && show.current_index() >= count))
        std::abort();
    return 0;
}
