#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>

namespace vormelle {
struct ShowSettings;
}

// The plain-text diagnostic report the operator pastes into a support message, built from facts the console
// gathers, so that its wording is tested without a window.
namespace vormelle::ui {

// The state of the translation languages: provider, how many languages its list holds and where the list came
// from, its last refresh and error, and the characters counted as sent this month.
struct LanguageDiagnostic {
    std::string provider;
    std::size_t available_language_count = 0;
    std::string source;
    std::string last_refresh;
    std::string last_error;
    long long chars_sent_this_month = 0;
};

// From the show's translation settings and the language registry of its provider as loaded now; the stored last
// error wins over the registry's.
LanguageDiagnostic language_diagnostic(const ShowSettings& settings);

// What the report says, one field per item.
struct DiagnosticFacts {
    std::string version;
    std::string os_description; // the system's name, release, build and machine
    std::string os_name;
    std::string runtime; // the toolkit and compiler the program runs on
    std::string project; // the project path, or "Unsaved project"
    std::size_t slides = 0;
    std::size_t missing_translation_1 = 0;
    std::size_t missing_translation_2 = 0;
    bool live_locked = false;
    std::string output_state;
    nlohmann::json backend_status = nlohmann::json::object();
    std::string projection_mode;
    int projection_screen = 0;
    std::string split_profile;
    int split_max_chars_per_line = 0;
    int split_max_lines = 0;
    int split_target_chars = 0;
    int split_soft_min_chars = 0;
    bool split_preserve_dialogue = false;
    bool split_merge_orphans = false;
    int global_font_size = 0;
    int current_effective_font_size = 0;
    std::size_t slides_with_size_offset = 0;
    std::optional<int> last_preflight_issues; // nothing when no preflight ran
    bool osc_active = false;
    std::string osc_status;
    std::string osc_last_error;
    std::string osc_port; // the port field as entered
    LanguageDiagnostic language;
    std::string settings_path;
    std::string autosave_path;
    std::string logs_path;
    std::optional<nlohmann::json> projection_warning;
};

// The backend status's URL with the web server's access path hidden: when the URL is not empty, the status's
// "details" has a true "token_path" and the URL has at least 5 "/"-separated parts, the second-to-last part
// becomes "<token>". Otherwise the URL as it is.
std::string diagnostic_safe_url(const nlohmann::json& backend_status);

// One "Label: value" item per line, in the report's fixed order; booleans read "True" or "False".
std::string diagnostic_report_text(const DiagnosticFacts& facts);

} // namespace vormelle::ui
