/*
 * Reads and writes the operator's project files: a JSON project and three text forms (grouped
 * ORIG/TRANS blocks, a flat pair form with language headers and two sections, and plain
 * paragraphs). Loading runs load_project, read_file_bytes and parse_project_text, which checks
 * UTF-8, normalizes line breaks and picks a parser by extension, by a leading "{" or by markers
 * near the start; each parser returns a LoadedProject with slide texts in lists and everything
 * else in its cache. Saving runs save_project, an optional backup, format_json_project or
 * format_grouped_text, an atomic write and an optional translator export. The cache is the shared
 * state: parse_json_project records root fields and unknown root keys under
 * "_project_file_metadata", and format_json_project reads them back, so a round trip keeps them.
 */
#include "core/project/project_io.h"

#include "core/app/atomic_file.h"
#include "core/app/log_modules.h"
#include "core/app/version.h"
#include "core/project/ordered_json_reader.h"
#include "core/project/project_error.h"
#include "core/project/project_state.h"
#include "core/slides/slide_model.h"
#include "core/text/text.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <system_error>

namespace vormelle {

namespace fs = std::filesystem;
using project_values::member;
using project_values::text_list;
using project_values::to_text;

namespace {

    // Root keys the JSON project writes itself; every other root key of an opened file is carried back.
    constexpr std::array<std::string_view, 12> known_root_keys { "app", "cache", "state", "schema", "show_id",
        "saved_at", "originals", "project_id", "translations", "current_index", "projection_mode",
        "created_with_version" };

    // Per-slide lists a JSON file's "state" object may hold; parse_json_project copies each into
    // the cache only where the cache lacks it.
    constexpr std::array<const char*, 7> per_slide_cache_keys { "slide_ids", "secondary_translations",
        "translation_status_1", "translation_status_2", "comments", "slide_font_size_offsets", "pins" };

    // The extension includes its dot and is lowered, so "SHOW.SPROJ" matches ".sproj" in
    // is_json_path.
    std::string lower_extension(const fs::path& path) { return text::to_lower(path.extension().string()); }

    // Only the end is trimmed, so indentation at the start of a slide's first line survives
    // formatting.
    std::string trim_trailing(std::string_view value) { return text::trim_right(value); }

    // Line breaks and blanks (spaces and tabs) off both ends, as the text readers strip their pieces.
    std::string_view strip_breaks_and_blanks(std::string_view value)
    {
        constexpr std::string_view stripped = " \t\r\n";
        const auto first = value.find_first_not_of(stripped);
        // An all-blank value returns an empty view here; the substr below would otherwise be given
        // npos arithmetic.
        if (first == std::string_view::npos)
            return {};
        const auto last = value.find_last_not_of(stripped);
        // `last` is inclusive, hence the +1: for "  ab\n", first is 2 and last is 3, giving "ab".
        return value.substr(first, last - first + 1);
    }

    // Always returns at least one piece; empty input gives one empty piece, and adjacent
    // separators give empty pieces: "a\n\nb" split at "\n" is "a", "", "b".
    std::vector<std::string> split_at(std::string_view value, std::string_view separator)
    {
        std::vector<std::string> pieces;
        std::size_t start = 0;
        while (true) {
            const auto found = value.find(separator, start);
            if (found == std::string_view::npos) {
                pieces.emplace_back(value.substr(start));
                return pieces;
            }
            pieces.emplace_back(value.substr(start, found - start));
            start = found + separator.size();
        }
    }

    std::string join(const std::vector<std::string>& pieces, std::string_view separator)
    {
        // The reserve counts one separator per piece, one more than join appends, so the appends
        // below never reallocate.
        std::size_t size = 0;
        for (const auto& piece : pieces)
            size += piece.size() + separator.size();
        std::string joined;
        joined.reserve(size);
        for (std::size_t index = 0; index < pieces.size(); ++index) {
            if (index > 0)
                joined += separator;
            joined += pieces[index];
        }
        return joined;
    }

    // Null becomes an empty string, so callers can test presence and emptiness together with
    // .empty().
    std::string non_empty_text(const nlohmann::ordered_json& value)
    {
        return value.is_null() ? std::string() : to_text(value);
    }

    // What the platform's text reading gives: a UTF-8 byte-order mark dropped, CR LF and lone CR as LF. The bytes
    // themselves when that changes nothing (a project of megabytes is not copied for nothing), else a copy made in
    // `storage`.
    std::string_view text_as_read(std::string_view bytes, std::string& storage)
    {
        if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
            bytes.remove_prefix(3);
        // Without any CR nothing changes but the byte-order mark, which is a prefix trim of the
        // same view.
        if (bytes.find('\r') == std::string_view::npos)
            return bytes;
        // The returned view points into `storage`, so the caller must keep that string alive as
        // long as it uses the view, as parse_project_text does with `normalized`.
        storage = text::normalize_newlines(bytes);
        return storage;
    }

    std::string read_file_bytes(const fs::path& path)
    {
        std::ifstream stream(path, std::ios::binary);
        if (!stream)
            throw ProjectError("Cannot read project file: " + path.string());
        // Read straight into a string sized from the file: a stream buffer's growing copies cost as much as
        // reading a large project twice.
        std::string bytes;
        std::error_code size_error;
        // When the size cannot be read the reserve is skipped and reading still works, only with
        // regrowth.
        if (const auto size = fs::file_size(path, size_error); !size_error)
            bytes.reserve(static_cast<std::size_t>(size));
        std::array<char, 64 * 1024> chunk {};
        // The final short read sets the stream's failure bits, but gcount still reports the bytes
        // it got, so the append comes before the loop test ends reading.
        while (stream) {
            stream.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            bytes.append(chunk.data(), static_cast<std::size_t>(stream.gcount()));
        }
        // bad() separates a real read error from the end of file that normally ends the loop.
        if (stream.bad())
            throw ProjectError("Cannot read project file: " + path.string());
        return bytes;
    }

    // Only grows, adding empty strings; a longer list is never cut.
    void pad_to(std::vector<std::string>& list, std::size_t count)
    {
        if (list.size() < count)
            list.resize(count);
    }

    // The settings group of a cache, created when missing; null when the cache holds something else there.
    nlohmann::ordered_json* settings_group(nlohmann::ordered_json& cache)
    {
        auto found = cache.find("settings");
        // A missing group is inserted as an empty object and the pointer refers to the member
        // inside the cache.
        if (found == cache.end())
            return &(cache["settings"] = nlohmann::ordered_json::object());
        // A "settings" member that is not an object is left alone and callers skip it.
        return found->is_object() ? &*found : nullptr;
    }

    void fill_settings_projection_mode(nlohmann::ordered_json& cache, const nlohmann::ordered_json& mode)
    {
        // Fills only an absent key, so a projection mode the settings group already holds wins
        // over the root or state value.
        if (auto* settings = settings_group(cache); settings && !settings->contains("projection_mode"))
            (*settings)["projection_mode"] = mode;
    }

    // A language code as it may appear in a file name: letters, digits, "-" and "_"; anything else (a path
    // separator from a crafted project, say) becomes "_", so the export always lands beside the project.
    std::string file_name_code(std::string_view code)
    {
        std::string safe(code);
        // Explicit ASCII ranges keep the result independent of locale; each byte of a non-ASCII
        // character becomes "_", so "pt/BR" gives "pt_BR" and ".." gives "__".
        for (char& character : safe) {
            const bool allowed = (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z')
                || (character >= '0' && character <= '9') || character == '-' || character == '_';
            if (!allowed)
                character = '_';
        }
        return safe;
    }

    std::string language_code(const nlohmann::ordered_json& cache, const char* key, const char* fallback)
    {
        // Trimmed before the test, so a blank or missing code yields the fallback: original_lang "
        // en " gives "en", an absent one "src".
        const std::string code = text::trim(non_empty_text(member(cache, key)));
        return code.empty() ? fallback : code;
    }

    void write_translator_export(const fs::path& main_filepath, const std::vector<std::string>& originals,
        const std::vector<std::string>& translations, const nlohmann::ordered_json& cache)
    {
        // Runs after the project itself is written; a failure here is only logged and leaves the
        // saved project in place.
        try {
            const fs::path target = get_translator_export_path(main_filepath, cache);
            write_file_atomically(target,
                project_format::format_flat_pair_text(originals, translations,
                    language_code(cache, "original_lang", "src"), language_code(cache, "selected_lang", "trg")));
        } catch (const std::exception& error) {
            save_log()->error("Translator TXT export failed: {}", error.what());
        }
    }

    bool looks_like_json_object(std::string_view text)
    {
        // Only a hint: callers still parse the text and fall back to the text rules when that
        // fails.
        const auto first = text.find_first_not_of(" \t\r\n");
        return first != std::string_view::npos && text[first] == '{';
    }

} // namespace

namespace project_format {

    bool is_json_path(const fs::path& path)
    {
        // Case-insensitive, through lower_extension.
        const std::string extension = lower_extension(path);
        return extension == ".json" || extension == ".sproj";
    }

    fs::path normalize_path(const fs::path& path, bool want_json)
    {
        std::error_code error;
        // An error from the check counts as not a directory, so a path that does not exist yet
        // falls through to the extension rules.
        if (fs::is_directory(path, error))
            return path / std::string(kDefaultProjectFileName);
        // An extension already present is kept even if it disagrees with want_json: "show" becomes
        // "show.sproj" or "show.sur.txt", while "show.txt" stays as it is.
        if (!path.has_extension()) {
            fs::path extended = path;
            extended += want_json ? ".sproj" : ".sur.txt";
            return extended;
        }
        return path;
    }

    std::string utc_timestamp()
    {
        const std::time_t now = std::time(nullptr);
        std::tm utc {};
        // gmtime_r is the POSIX re-entrant form, so concurrent saves do not share a static tm.
        gmtime_r(&now, &utc);
        std::array<char, 32> buffer {};
        // The ISO 8601 form is 20 characters and fits the 32-byte buffer; a zero return would give
        // an empty string.
        const std::size_t written = std::strftime(buffer.data(), buffer.size(), "%Y-%m-%dT%H:%M:%SZ", &utc);
        return std::string(buffer.data(), written);
    }

    std::string format_json_project(const std::vector<std::string>& originals,
        const std::vector<std::string>& translations, const nlohmann::ordered_json& cache, const std::string& saved_at)
    {
        const nlohmann::ordered_json& metadata = member(cache, "_project_file_metadata");
        nlohmann::ordered_json root = nlohmann::ordered_json::object();
        // Unknown root keys carried from the opened file are placed first, so they keep their
        // place ahead of the written fields, and the filter keeps a stored key from shadowing a
        // field written below.
        if (const auto& unknown = member(metadata, "unknown_root"); unknown.is_object()) {
            for (const auto& [key, value] : unknown.items()) {
                if (std::find(known_root_keys.begin(), known_root_keys.end(), key) == known_root_keys.end())
                    root[key] = value;
            }
        }
        root["schema"] = kProjectFormatVersion;
        root["app"] = kApplicationName;
        // The version that first created the project survives every later save; only a project
        // without one gets the running kVersion.
        const std::string first_version = non_empty_text(member(metadata, "created_with_version"));
        root["created_with_version"] = first_version.empty() ? std::string(kVersion) : first_version;
        root["saved_at"] = saved_at;
        // Identifier precedence is the cache, then the opened file's metadata, then a fresh
        // new_slide_id, so an identifier once written stays stable.
        std::string project_id = non_empty_text(member(cache, "project_id"));
        if (project_id.empty())
            project_id = non_empty_text(member(metadata, "project_id"));
        if (project_id.empty())
            project_id = new_slide_id();
        std::string show_id = non_empty_text(member(cache, "show_id"));
        if (show_id.empty())
            show_id = non_empty_text(member(metadata, "show_id"));
        // A show without its own identifier shares the project's.
        if (show_id.empty())
            show_id = project_id;
        root["project_id"] = project_id;
        root["show_id"] = show_id;
        const nlohmann::ordered_json& index = member(cache, "current_index");
        // A missing or non-integer index is written as 0.
        root["current_index"] = project_values::to_integer(index).value_or(0);
        // Mode precedence is the cache's root value, then its settings group, then "original".
        std::string mode = non_empty_text(member(cache, "projection_mode"));
        if (mode.empty())
            mode = non_empty_text(member(member(cache, "settings"), "projection_mode"));
        if (mode.empty())
            mode = "original";
        root["projection_mode"] = mode;
        root["originals"] = originals;
        root["translations"] = translations;
        // A state object the opened file carried is written back as it was; otherwise one is built
        // from the lists and cache.
        if (const auto& state = member(cache, "project_state"); state.is_object()) {
            root["state"] = state;
        } else {
            // A null or missing list becomes an empty array, so the built state always has these
            // keys; any other value is copied as it is.
            const auto list_or_empty = [&cache](const char* key) {
                const auto& value = member(cache, key);
                return value.is_null() ? nlohmann::ordered_json::array() : value;
            };
            nlohmann::ordered_json built = nlohmann::ordered_json::object();
            built["subtitles"] = originals;
            built["slide_ids"] = list_or_empty("slide_ids");
            built["translations"] = translations;
            for (const char* key : { "secondary_translations", "translation_status_1", "translation_status_2",
                     "comments", "slide_font_size_offsets" })
                built[key] = list_or_empty(key);
            built["index"] = project_values::to_integer(index).value_or(0);
            built["pins"] = list_or_empty("pins");
            built["projection_mode"] = mode;
            built["metadata"] = nlohmann::ordered_json::object();
            root["state"] = std::move(built);
        }
        // Everything in the cache but the load-time metadata is stored; a cache that is not an
        // object stores as {}.
        nlohmann::ordered_json stored_cache = nlohmann::ordered_json::object();
        if (cache.is_object()) {
            for (const auto& [key, value] : cache.items()) {
                if (key != "_project_file_metadata")
                    stored_cache[key] = value;
            }
        }
        root["cache"] = std::move(stored_cache);
        // Invalid UTF-8 that slipped into a text is written as U+FFFD rather than failing the save.
        return root.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    }

    LoadedProject parse_json_project(std::string_view text)
    {
        nlohmann::ordered_json root;
        try {
            // Exceptions from the reader are nlohmann exceptions; they are wrapped so the
            // library's message reaches the operator as a ProjectError.
            root = read_ordered_json(text);
        } catch (const nlohmann::json::exception& error) {
            throw ProjectError(std::string("Project file is not valid JSON: ") + error.what());
        }
        if (!root.is_object())
            throw ProjectError(std::string(kProjectRootNotObject));

        LoadedProject project;
        nlohmann::ordered_json& cache = project.cache;
        // Taken, not copied: the cache holds most of a large project, and "cache" is a known root key, so nothing
        // below reads it from the root again.
        if (const auto stored = root.find("cache"); stored != root.end() && stored->is_object())
            cache = std::move(*stored);

        const auto& state = member(root, "state");
        // A non-empty state object wins over the root lists; within it "subtitles" holds the
        // originals, and each list falls back to its root key when absent.
        if (state.is_object() && !state.empty()) {
            project.originals = text_list(state.contains("subtitles") ? state["subtitles"] : member(root, "originals"));
            project.translations
                = text_list(state.contains("translations") ? state["translations"] : member(root, "translations"));
            // Kept in the cache so format_json_project writes the same state object back on the
            // next save.
            if (!cache.contains("project_state"))
                cache["project_state"] = state;
            // Only fills gaps, so values the cache already holds win over the state's.
            for (const char* key : per_slide_cache_keys) {
                if (state.contains(key) && !cache.contains(key))
                    cache[key] = state[key];
            }
            // The index and mode from the state overwrite the cache's, and the root values below
            // overwrite both, so the order is root, then state, then cache.
            if (state.contains("index"))
                cache["current_index"] = state["index"];
            if (state.contains("projection_mode")) {
                cache["projection_mode"] = state["projection_mode"];
                fill_settings_projection_mode(cache, state["projection_mode"]);
            }
        } else {
            project.originals = text_list(member(root, "originals"));
            project.translations = text_list(member(root, "translations"));
        }

        nlohmann::ordered_json metadata = nlohmann::ordered_json::object();
        // Files without these root fields get fixed defaults, schema 1 among them.
        metadata["schema"] = root.contains("schema") ? root["schema"] : nlohmann::ordered_json(1);
        metadata["app"] = root.contains("app") ? root["app"] : nlohmann::ordered_json("Vozezerid");
        metadata["created_with_version"] = non_empty_text(member(root, "created_with_version"));
        metadata["saved_at"] = non_empty_text(member(root, "saved_at"));
        // Identifiers come from the root, else from the cache, and may both be empty.
        for (const char* key : { "project_id", "show_id" }) {
            std::string value = non_empty_text(member(root, key));
            if (value.empty())
                value = non_empty_text(member(cache, key));
            metadata[key] = value;
        }
        nlohmann::ordered_json unknown = nlohmann::ordered_json::object();
        // "cache" is a known key and was moved out above, so it is never gathered here.
        for (const auto& [key, value] : root.items()) {
            if (std::find(known_root_keys.begin(), known_root_keys.end(), key) == known_root_keys.end())
                unknown[key] = value;
        }
        metadata["unknown_root"] = std::move(unknown);
        cache["_project_file_metadata"] = std::move(metadata);

        // Only non-empty root identifiers replace the cache's, so a blank root value keeps the
        // cache's one.
        for (const char* key : { "project_id", "show_id" }) {
            if (const std::string value = non_empty_text(member(root, key)); !value.empty())
                cache[key] = value;
        }
        if (root.contains("current_index"))
            cache["current_index"] = root["current_index"];
        if (root.contains("projection_mode")) {
            cache["projection_mode"] = root["projection_mode"];
            fill_settings_projection_mode(cache, root["projection_mode"]);
        }

        std::vector<std::string> secondary = text_list(member(cache, "secondary_translations"));
        // Every list reaches the longest length: with 5 originals, 3 translations and 4 secondary
        // texts, all become 5 long.
        const std::size_t count = std::max({ project.originals.size(), project.translations.size(), secondary.size() });
        pad_to(project.originals, count);
        pad_to(project.translations, count);
        // The secondary list is rewritten only when it exists and is short; an absent one stays
        // absent rather than becoming a column of empty strings.
        if (!secondary.empty() && secondary.size() < count) {
            pad_to(secondary, count);
            cache["secondary_translations"] = secondary;
        }
        return project;
    }

    // The lists are taken by value so they can be padded without touching the caller's.
    std::string format_grouped_text(std::vector<std::string> originals, std::vector<std::string> translations,
        std::vector<std::string> secondary_translations)
    {
        const std::size_t count = std::max({ originals.size(), translations.size(), secondary_translations.size() });
        pad_to(originals, count);
        pad_to(translations, count);
        pad_to(secondary_translations, count);
        // TRANS2 sections are written in every block, or in none, depending on whether any
        // secondary text is non-blank, matching parse_grouped_text, which keeps secondary texts
        // only then.
        const bool with_secondary = std::any_of(secondary_translations.begin(), secondary_translations.end(),
            [](const std::string& value) { return !text::is_blank(value); });
        std::vector<std::string> blocks;
        blocks.reserve(count);
        for (std::size_t index = 0; index < count; ++index) {
            std::string block
                = "ORIG:\n" + trim_trailing(originals[index]) + "\nTRANS:\n" + trim_trailing(translations[index]);
            if (with_secondary)
                block += "\nTRANS2:\n" + trim_trailing(secondary_translations[index]);
            blocks.push_back(std::move(block));
        }
        // Empty input gives count 0 and an output of just "\n".
        return join(blocks, kGroupedSlideSeparator) + "\n";
    }

    LoadedProject parse_grouped_text(std::string_view text)
    {
        LoadedProject project;
        std::vector<std::string> secondary;
        // Both bounds are clamped to the line count, so a tag on the last line yields an empty
        // text rather than a range past the end.
        const auto tail_of = [](const std::vector<std::string>& lines, std::size_t from, std::size_t to) {
            std::vector<std::string> part(lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())),
                lines.begin() + static_cast<std::ptrdiff_t>(std::min(to, lines.size())));
            return trim_trailing(join(part, "\n"));
        };
        for (const std::string& raw_piece : split_at(text, kGroupedSlideSeparator)) {
            const std::string_view piece = strip_breaks_and_blanks(raw_piece);
            // Empty pieces, such as the one after a closing separator, add no slide.
            if (piece.empty())
                continue;
            const std::vector<std::string> lines = split_at(piece, "\n");
            const auto find_line = [&lines](std::string_view tag) {
                // Lines are compared whole, so a tag counts only when it stands alone on its line.
                const auto found = std::find(lines.begin(), lines.end(), tag);
                return found == lines.end() ? std::optional<std::size_t>()
                                            : std::optional<std::size_t>(found - lines.begin());
            };
            const auto original_at = find_line(kOriginalTag);
            // A piece without the ORIG tag becomes a slide whose original is the whole piece,
            // keeping the three lists in step.
            if (!original_at) {
                project.originals.emplace_back(piece);
                project.translations.emplace_back();
                secondary.emplace_back();
                continue;
            }
            auto translation_at = find_line(kTranslationTag);
            auto secondary_at = find_line(kSecondaryTranslationTag);
            // A TRANS or TRANS2 tag above the ORIG tag is ignored, and its lines belong to nobody.
            if (translation_at && *translation_at < *original_at)
                translation_at.reset();
            if (secondary_at && *secondary_at < *original_at)
                secondary_at.reset();
            // The original runs from the line after ORIG to the first later tag, or to the end.
            std::size_t original_end = lines.size();
            if (translation_at)
                original_end = std::min(original_end, *translation_at);
            if (secondary_at)
                original_end = std::min(original_end, *secondary_at);
            project.originals.push_back(tail_of(lines, *original_at + 1, original_end));
            if (translation_at) {
                // The translation stops at a TRANS2 tag only when that tag follows it; otherwise
                // it runs to the end.
                const std::size_t end = secondary_at && *secondary_at > *translation_at ? *secondary_at : lines.size();
                project.translations.push_back(tail_of(lines, *translation_at + 1, end));
            } else {
                project.translations.emplace_back();
            }
            secondary.push_back(secondary_at ? tail_of(lines, *secondary_at + 1, lines.size()) : std::string());
        }
        // Stored only when some secondary text is non-blank, so a file without TRANS2 sections
        // leaves the cache without the key.
        if (std::any_of(secondary.begin(), secondary.end(), [](const std::string& v) { return !text::is_blank(v); }))
            project.cache["secondary_translations"] = secondary;
        return project;
    }

    std::string format_flat_pair_text(std::vector<std::string> originals, std::vector<std::string> translations,
        std::string_view source_code, std::string_view target_code)
    {
        // Padding before trimming gives each missing partner an empty entry, so both sections hold
        // the same number of texts.
        const std::size_t count = std::max(originals.size(), translations.size());
        pad_to(originals, count);
        pad_to(translations, count);
        for (auto& value : originals)
            value = trim_trailing(value);
        for (auto& value : translations)
            value = trim_trailing(value);
        std::string out;
        out += kFlatPairHeader;
        out += "\n# ORIGINAL_LANG=";
        out += source_code;
        out += "\n# TARGET_LANG=";
        out += target_code;
        out += "\n\n";
        out += kOriginalSectionMark;
        out += " (" + std::string(source_code) + ") ===\n";
        // Texts are separated by a blank line, the unit section_texts splits on when reading.
        out += join(originals, "\n\n");
        out += "\n\n\n";
        out += kTranslationSectionMark;
        // The translation header is followed by a blank line; section_texts strips it on reading.
        out += " (" + std::string(target_code) + ") ===\n\n";
        out += join(translations, "\n\n");
        out += "\n";
        return out;
    }

    std::vector<std::string> section_texts(std::string_view section)
    {
        std::vector<std::string> texts;
        // An empty section yields no texts rather than one empty text; otherwise pieces between
        // blank lines are trimmed: "a\n\nb\n" gives "a" and "b".
        section = strip_breaks_and_blanks(section);
        if (section.empty())
            return texts;
        for (const auto& part : split_at(section, "\n\n"))
            texts.push_back(text::trim(part));
        return texts;
    }

    LoadedProject parse_flat_pair_text(std::string_view text)
    {
        LoadedProject project;
        // Header lines are looked for anywhere in the text; a repeated header keeps its last
        // value. The offsets 16 and 14 are the lengths of the two prefixes.
        for (const auto& line : split_at(text, "\n")) {
            if (text::starts_with(line, "# ORIGINAL_LANG="))
                project.cache["original_lang"] = text::trim(std::string_view(line).substr(16));
            else if (text::starts_with(line, "# TARGET_LANG="))
                project.cache["selected_lang"] = text::trim(std::string_view(line).substr(14));
        }
        const auto original_mark = text.find(kOriginalSectionMark);
        // Without the original section mark the text is read as plain paragraphs, each with an
        // empty translation.
        if (original_mark == std::string_view::npos) {
            project.originals = parse_plain_text(text).originals;
            project.translations.resize(project.originals.size());
            return project;
        }
        const auto line_end = text.find('\n', original_mark);
        // The original section starts on the line after its mark; a mark on the last line leaves
        // it empty.
        const std::size_t original_start = line_end == std::string_view::npos ? text.size() : line_end + 1;
        // The translation mark is searched only after the original section starts, and it closes
        // that section.
        const auto translation_mark = text.find(kTranslationSectionMark, original_start);
        const std::size_t original_end = translation_mark == std::string_view::npos ? text.size() : translation_mark;
        project.originals = section_texts(text.substr(original_start, original_end - original_start));
        if (translation_mark != std::string_view::npos) {
            const auto mark_end = text.find('\n', translation_mark);
            // A translation mark on the final line with no line break after it leaves the
            // translations empty before padding.
            if (mark_end != std::string_view::npos)
                project.translations = section_texts(text.substr(mark_end + 1));
        }
        const std::size_t count = std::max(project.originals.size(), project.translations.size());
        pad_to(project.originals, count);
        pad_to(project.translations, count);
        return project;
    }

    LoadedProject parse_plain_text(std::string_view text)
    {
        LoadedProject project;
        std::string paragraph;
        // Lines of one paragraph are joined with "\n" and the result trimmed; a paragraph that
        // trims to nothing adds no slide.
        const auto close_paragraph = [&] {
            std::string trimmed = text::trim(paragraph);
            if (!trimmed.empty())
                project.originals.push_back(std::move(trimmed));
            paragraph.clear();
        };
        for (const auto& line : split_at(text, "\n")) {
            // Whitespace-only lines close a paragraph too, not only empty ones.
            if (text::is_blank(line)) {
                close_paragraph();
                continue;
            }
            if (!paragraph.empty())
                paragraph.push_back('\n');
            paragraph += line;
        }
        close_paragraph();
        // Translations are left empty; parse_flat_pair_text resizes them when it falls back to
        // this reader.
        return project;
    }

} // namespace project_format

namespace {

    // The format of a file's text, JSON already ruled out: the flat pair headers or both section marks, or both
    // grouped tags, in the first 512 characters; else plain text.
    ProjectTextFormat text_format_of(std::string_view text)
    {
        const std::string head = text::slice(text, 0, 512);
        const auto has = [&](std::string_view part) { return head.find(part) != std::string::npos; };
        // The flat pair form is tested first, so a head holding both flat pair marks and grouped
        // tags reads as flat pair.
        if (has(kFlatPairHeader) || has(kFlatPairOlderHeader)
            || (has(kOriginalSectionMark) && has(kTranslationSectionMark)))
            return ProjectTextFormat::flat_pair;
        if (has(kOriginalTag) && has(kTranslationTag))
            return ProjectTextFormat::grouped;
        return ProjectTextFormat::plain;
    }

} // namespace

LoadedProject parse_project_text(const fs::path& filepath, std::string_view raw)
{
    // Checked on the raw bytes, before any normalizing, and reported with the path.
    if (!text::is_valid_utf8(raw))
        throw ProjectError("Project file is not valid UTF-8: " + filepath.string());
    std::string normalized;
    const std::string_view text = text_as_read(raw, normalized);
    // A JSON extension commits to the JSON reader: its errors propagate and no text rule is tried.
    if (project_format::is_json_path(filepath))
        return project_format::parse_json_project(text);
    // A project saved as JSON under another name opens as the project it is.
    if (looks_like_json_object(text)) {
        try {
            return project_format::parse_json_project(text);
        } catch (const ProjectError&) {
            // Not JSON after all: read it by the text rules below.
        }
    }
    const ProjectTextFormat format = text_format_of(text);
    if (format == ProjectTextFormat::flat_pair)
        return project_format::parse_flat_pair_text(text);
    if (format == ProjectTextFormat::grouped)
        return project_format::parse_grouped_text(text);
    return project_format::parse_plain_text(text);
}

// Mirrors parse_project_text's choice without throwing: invalid UTF-8 reports plain, and a text
// that looks like JSON is fully parsed to confirm it.
ProjectTextFormat project_text_format(const fs::path& filepath, std::string_view raw)
{
    if (!text::is_valid_utf8(raw))
        return ProjectTextFormat::plain;
    std::string normalized;
    const std::string_view text = text_as_read(raw, normalized);
    if (project_format::is_json_path(filepath))
        return ProjectTextFormat::json;
    if (looks_like_json_object(text)) {
        try {
            project_format::parse_json_project(text);
            return ProjectTextFormat::json;
        } catch (const ProjectError&) {
            // Not JSON after all: the text rules decide.
        }
    }
    return text_format_of(text);
}

LoadedProject load_project(const fs::path& filepath)
{
    std::error_code error;
    // An error from the check counts as not found.
    if (!fs::exists(filepath, error))
        throw ProjectError("Project file not found: " + filepath.string());
    if (fs::is_directory(filepath, error))
        throw ProjectError("Cannot read project file: " + filepath.string() + " is a folder");
    const std::string bytes = read_file_bytes(filepath);
    // Failures get the path appended unless the message already names it: "Project file is not
    // valid JSON: ..." becomes "... (path)"; the root-not-object message is rethrown as it is.
    try {
        return parse_project_text(filepath, bytes);
    } catch (const ProjectError& failure) {
        const std::string message = failure.what();
        if (message == kProjectRootNotObject)
            throw;
        throw ProjectError(
            message.find(filepath.string()) == std::string::npos ? message + " (" + filepath.string() + ")" : message);
    }
}

fs::path get_translator_export_path(const fs::path& main_filepath, const nlohmann::ordered_json& cache)
{
    // The codes pass through file_name_code, so the export name never carries a separator from the
    // project.
    const std::string source = file_name_code(language_code(cache, "original_lang", "src"));
    const std::string target = file_name_code(language_code(cache, "selected_lang", "trg"));
    fs::path stem = main_filepath;
    // Only the last extension is replaced: "/shows/easter.sproj" with codes "en" and "de" gives
    // "/shows/easter__en_de_export.txt", while "show.sur.txt" gives
    // "show.sur__src_trg_export.txt".
    stem.replace_extension();
    stem += "__" + source + "_" + target + "_export.txt";
    return stem;
}

std::string backup_file_name(const fs::path& path, const std::tm& local_time)
{
    std::array<char, 32> stamp {};
    const std::size_t written = std::strftime(stamp.data(), stamp.size(), "%Y%m%d_%H%M%S", &local_time);
    // The name is the stem, "_", a local stamp of the form YYYYmmdd_HHMMSS and the original
    // extension, or ".bak" when there is none.
    const std::string extension = path.has_extension() ? path.extension().string() : std::string(".bak");
    return path.stem().string() + "_" + std::string(stamp.data(), written) + extension;
}

std::optional<fs::path> backup_existing_file(const fs::path& path)
{
    try {
        std::error_code error;
        // Only an existing regular file is backed up; the first save of a new project returns
        // nullopt silently.
        if (!fs::is_regular_file(path, error))
            return std::nullopt;
        const std::time_t now = std::time(nullptr);
        std::tm local {};
        localtime_r(&now, &local);
        // Backups gather in a "backups" folder beside the project file.
        const fs::path folder = path.parent_path() / "backups";
        fs::create_directories(folder);
        const fs::path backup = folder / backup_file_name(path, local);
        // Copied under a temporary name and renamed, so a backup is never half a file either.
        const fs::path partial = unique_temporary_path(backup);
        try {
            fs::copy_file(path, partial, fs::copy_options::overwrite_existing);
            // The copy takes the original's permissions and modification time, so it mirrors the
            // file as it was.
            fs::permissions(partial, fs::status(path).permissions());
            fs::last_write_time(partial, fs::last_write_time(path));
            fs::rename(partial, backup);
        } catch (...) {
            std::error_code ignored;
            fs::remove(partial, ignored);
            throw;
        }
        save_log()->info("Project backup created: {}", backup.string());
        return backup;
    } catch (const std::exception& error) {
        save_log()->error("Could not create project backup for {}: {}", path.string(), error.what());
        return std::nullopt;
    }
}

fs::path save_project(const fs::path& filepath, const std::vector<std::string>& originals,
    const std::optional<std::vector<std::string>>& translations, const nlohmann::ordered_json& cache,
    const ProjectSaveOptions& options)
{
    // force_json, when set, overrides the extension's choice of format.
    const bool as_json = options.force_json.value_or(project_format::is_json_path(filepath));
    // Normalized after the format is chosen, so an added extension matches what is written.
    const fs::path target = project_format::normalize_path(filepath, as_json);
    try {
        if (target.has_parent_path())
            fs::create_directories(target.parent_path());
        if (options.create_backup)
            backup_existing_file(target);
        // Without translations, each original gets an empty one.
        std::vector<std::string> first = translations.value_or(std::vector<std::string>(originals.size()));
        if (as_json) {
            write_file_atomically(
                target, project_format::format_json_project(originals, first, cache, project_format::utc_timestamp()));
        } else {
            const auto& secondary = member(cache, "secondary_translations");
            write_file_atomically(target,
                project_format::format_grouped_text(
                    originals, first, secondary.is_array() ? text_list(secondary) : std::vector<std::string>()));
        }
        // The export follows the main write and logs its own failures, so it never fails a save.
        if (options.export_translator)
            write_translator_export(target, originals, first, cache);
    } catch (const std::exception& error) {
        save_log()->error("Save failed: {} (path='{}')", error.what(), target.string());
        throw ProjectError("Could not save " + target.string() + ": " + error.what());
    }
    save_log()->info("Project saved: {}", target.string());
    return target;
}

} // namespace vormelle
