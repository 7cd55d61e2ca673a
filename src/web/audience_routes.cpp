/*
 * Builds what the audience web server sends: static files taken from one folder, HTML pages filled
 * from templates by placeholder substitution, and JSON bodies and server-sent events. The
 * templates are read from disk on every render, and any file that cannot be read raises
 * FileNotFoundError.
 */
#include "web/audience_routes.h"

#include "core/app/data_files.h"
#include "core/text/escaping.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace vormelle::audience {

namespace fs = std::filesystem;

namespace {

    // Binary mode passes the bytes through unchanged; the error names only the file name, not the
    // full path.
    std::string read_whole_file(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw FileNotFoundError("No such file: " + path.filename().string());
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }

    void replace_every(std::string& text, std::string_view placeholder, std::string_view value)
    {
        std::size_t position = 0;
        while ((position = text.find(placeholder, position)) != std::string::npos) {
            text.replace(position, placeholder.size(), value);
            // Searching resumes after the inserted value, so a value that itself contains the
            // placeholder is not replaced again.
            position += value.size();
        }
    }

    // Keeps what follows the last slash or backslash: "js/app.js" gives "app.js", "js/" gives "".
    std::string last_component(std::string_view name)
    {
        const auto cut = name.find_last_of("/\\");
        return std::string(cut == std::string_view::npos ? name : name.substr(cut + 1));
    }

} // namespace

fs::path templates_folder() { return data_file("web/templates"); }
fs::path static_folder() { return data_file("web/static"); }

StaticAsset static_asset(std::string_view name)
{
    // Only the last component is used, so a request naming folders still resolves directly inside
    // the static folder; empty names, dot names and names with a NUL are refused.
    const std::string file_name = last_component(name);
    if (file_name.empty() || file_name == "." || file_name == ".." || file_name.find('\0') != std::string::npos)
        throw FileNotFoundError("No such static file");
    const fs::path path = static_folder() / file_name;
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        throw FileNotFoundError("No such static file: " + file_name);
    // Every file not ending in .css is served as JavaScript.
    const bool css = path.extension() == ".css";
    return { read_whole_file(path), css ? "text/css; charset=utf-8" : "application/javascript; charset=utf-8" };
}

std::string render_index(std::string_view show_title, const std::vector<AudienceLanguage>& languages,
    bool audience_enabled, std::string_view warning)
{
    std::string page = read_whole_file(templates_folder() / "audience_index.html");
    replace_every(page, "{{TITLE}}", text::html_escape(show_title.empty() ? "Vormelle" : show_title));
    replace_every(page, "{{LANGUAGES_JSON}}", text::html_escape(json_response(to_json(languages)), text::Quotes::kept));
    replace_every(page, "{{AUDIENCE_ENABLED}}", audience_enabled ? "true" : "false");
    replace_every(page, "{{WARNING}}", text::html_escape(warning));
    return page;
}

std::string render_watch(std::string_view show_title, std::string_view language, std::string_view label)
{
    std::string page = read_whole_file(templates_folder() / "audience_watch.html");
    std::string_view shown_label = label;
    // Without a label the page shows the language, and without either it shows "Subtitle".
    if (shown_label.empty())
        shown_label = language.empty() ? std::string_view("Subtitle") : language;
    replace_every(page, "{{TITLE}}", text::html_escape(show_title.empty() ? "Vormelle" : show_title));
    replace_every(page, "{{LANG}}", text::html_escape(language));
    replace_every(page, "{{LABEL}}", text::html_escape(shown_label));
    return page;
}

// An indent of -1 gives compact one-line output, and invalid UTF-8 is replaced instead of
// throwing.
std::string json_response(const Json& payload) { return payload.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string json_response(const nlohmann::json& payload)
{
    return payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string sse_event(const Json& payload, std::string_view event_name)
{
    // The blank line ends the event; the one-line JSON keeps the payload on a single data line.
    std::string out = "event: ";
    out += event_name;
    out += "\ndata: ";
    out += json_response(payload);
    out += "\n\n";
    return out;
}

} // namespace vormelle::audience
