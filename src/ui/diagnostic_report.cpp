/*
 * Turns the console's gathered facts into the plain-text support report. language_diagnostic
 * condenses the translation state. diagnostic_safe_url masks the web server's access path in the
 * backend URL. diagnostic_report_text writes each fact as one line, reading the loosely typed
 * backend status through status_text so that a missing or odd value still yields text. No step
 * touches a window, so the output depends only on the inputs.
 */
#include "ui/diagnostic_report.h"

#include "core/text/text.h"
#include "show/show_settings.h"
#include "translation/language_registry.h"

#include <string_view>
#include <vector>

namespace vormelle::ui {

namespace {
    // Capitalised words, the form the report uses for every boolean, including booleans read from
    // the backend status.
    std::string flag(bool value) { return value ? "True" : "False"; }

    // A status value as text: strings as they are, anything else in its JSON form.
    std::string status_text(const nlohmann::json& status, const char* key, std::string fallback = {})
    {
        // A non-object status, a missing key and a JSON null all give the fallback, so each caller
        // chooses what an absent value reads as, e.g. "0" for connected clients.
        if (!status.is_object() || !status.contains(key) || status.at(key).is_null())
            return fallback;
        const nlohmann::json& value = status.at(key);
        if (value.is_string())
            return value.get<std::string>();
        if (value.is_boolean())
            return flag(value.get<bool>());
        // Numbers and nested values come out through dump(), so a client count of 3 reads "3" and
        // an object reads as compact JSON.
        return value.dump();
    }

    std::vector<std::string> split_on_slash(const std::string& url)
    {
        std::vector<std::string> parts;
        std::size_t start = 0;
        while (true) {
            const std::size_t slash = url.find('/', start);
            parts.push_back(url.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
            if (slash == std::string::npos)
                return parts;
            start = slash + 1;
        }
    }

    std::string value_or_dash(const std::string& value) { return value.empty() ? "-" : value; }
} // namespace

// Calls load_language_registry for the configured provider on each call; the monthly character
// count comes from the settings, not from the registry.
LanguageDiagnostic language_diagnostic(const ShowSettings& settings)
{
    const LanguageRegistry registry = load_language_registry(settings.translation_provider);
    LanguageDiagnostic diagnostic;
    diagnostic.provider = settings.translation_provider;
    diagnostic.available_language_count = registry.codes().size();
    diagnostic.source = registry.source;
    diagnostic.last_refresh = registry.last_refresh;
    // When the stored error is empty the registry's error is used, so the line is blank only when
    // both are empty.
    diagnostic.last_error = settings.translation_language_last_error.empty() ? registry.last_error
                                                                             : settings.translation_language_last_error;
    diagnostic.chars_sent_this_month = settings.translation_chars_sent_monthly;
    return diagnostic;
}

std::string diagnostic_safe_url(const nlohmann::json& backend_status)
{
    const std::string url = status_text(backend_status, "url");
    if (url.empty())
        return url;
    // value() with an object default keeps a missing "details" from throwing; a details that is
    // not an object is caught by the is_object check before token_path is read.
    const nlohmann::json details = backend_status.value("details", nlohmann::json::object());
    // Only a JSON true counts here; a string "true" leaves the URL unmasked.
    const bool token_path = details.is_object() && details.value("token_path", nlohmann::json(false)) == true;
    std::vector<std::string> parts = split_on_slash(url);
    if (!token_path || parts.size() < 5)
        return url;
    parts[parts.size() - 2] = "<token>";
    return text::join(parts, "/");
}

std::string diagnostic_report_text(const DiagnosticFacts& f)
{
    const nlohmann::json& status = f.backend_status;
    // The URL is masked before it goes into any line, so the unmasked access path never appears in
    // the report text.
    const std::string safe_url = diagnostic_safe_url(status);
    // The order of this list is the report's order; the backend lines fall back to "-", "False"
    // and "0" when the status lacks the key.
    std::vector<std::string> lines {
        "Vormelle version: " + f.version,
        "OS: " + f.os_description,
        "Platform: " + f.os_name,
        "Runtime: " + f.runtime,
        "Project: " + f.project,
        "Slides: " + std::to_string(f.slides),
        "Missing T1/T2: " + std::to_string(f.missing_translation_1) + "/" + std::to_string(f.missing_translation_2),
        std::string("Live Lock: ") + (f.live_locked ? "locked" : "edit mode"),
        "Output state: " + f.output_state,
        "Active backend: " + status_text(status, "backend_name", "-"),
        "Backend ready: " + status_text(status, "ready", "False"),
        "Backend URL: " + value_or_dash(safe_url),
        "Connected clients: " + status_text(status, "connected_clients", "0"),
        "Projection mode: " + f.projection_mode,
        "Projection screen: " + std::to_string(f.projection_screen),
        "Split profile: " + f.split_profile,
        "Split max chars per line: " + std::to_string(f.split_max_chars_per_line),
        "Split max lines: " + std::to_string(f.split_max_lines),
        "Split target chars: " + std::to_string(f.split_target_chars),
        "Split soft minimum: " + std::to_string(f.split_soft_min_chars),
        "Split preserve dialogue lines: " + flag(f.split_preserve_dialogue),
        "Split merge orphans: " + flag(f.split_merge_orphans),
        "Global font size: " + std::to_string(f.global_font_size),
        "Current effective font size: " + std::to_string(f.current_effective_font_size),
        "Slides with size offset: " + std::to_string(f.slides_with_size_offset),
        "Last preflight issues: "
            + (f.last_preflight_issues ? std::to_string(*f.last_preflight_issues) : std::string("not run")),
        "OSC input active: " + flag(f.osc_active),
        "OSC status: " + f.osc_status,
        "OSC last error: " + value_or_dash(f.osc_last_error),
        "OSC input port: " + f.osc_port,
        "Translation provider: " + f.language.provider,
        "Languages available: " + std::to_string(f.language.available_language_count),
        "Language source: " + f.language.source,
        "Language last refresh: " + f.language.last_refresh,
        "Language last error: " + f.language.last_error,
        "Translation chars this month: " + std::to_string(f.language.chars_sent_this_month),
        "Settings path: " + f.settings_path,
        "Autosave path: " + f.autosave_path,
        "Logs path: " + f.logs_path,
    };
    // The projection warning line is added only when there is a warning, always as the last line,
    // in the warning's compact JSON.
    if (f.projection_warning)
        lines.push_back("Current projection warning: " + f.projection_warning->dump());
    // Lines are joined with "\n", with no trailing newline.
    return text::join(lines, "\n");
}

} // namespace vormelle::ui
