#pragma once

#include "core/app/logging.h"

namespace vormelle {

// The loggers the modules share, by the name each writes into the log file. Declared once here rather than in
// each file, so files of one module log under one name and can be compiled together in one unity batch.
inline constexpr auto console_log = module_log<"operator_console">;
inline constexpr auto osc_log = module_log<"control.osc_in">;
inline constexpr auto output_manager_log = module_log<"output.manager">;
inline constexpr auto pipe_log = module_log<"ipc.pipe">;
inline constexpr auto preflight_log = module_log<"preflight">;
inline constexpr auto projection_log = module_log<"projection_process">;
inline constexpr auto rendering_log = module_log<"projection.rendering">;
inline constexpr auto root_log = module_log<"root">;
inline constexpr auto save_log = module_log<"save">;
inline constexpr auto search_log = module_log<"search_window">;
inline constexpr auto settings_log = module_log<"core.settings">;
inline constexpr auto show_log = module_log<"show_control">;
inline constexpr auto translation_log = module_log<"translation">;
inline constexpr auto web_log = module_log<"output.web_backend">;
inline constexpr auto window_backend_log = module_log<"output.window_backend">;

} // namespace vormelle
