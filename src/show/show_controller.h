#pragma once

#include "core/app/dispatcher.h"
#include "core/preflight/preflight.h"
#include "core/project/exporters.h"
#include "core/slides/live_mode.h"
#include "core/slides/show.h"
#include "core/slides/slide_model.h"
#include "output/live_output.h"
#include "output/projection_packet.h"
#include "show/live_control.h"
#include "show/preflight_control.h"
#include "show/project_cache_inputs.h"
#include "show/project_files.h"
#include "show/project_store.h"
#include "show/projection_style.h"
#include "show/show_output.h"
#include "show/show_preparation.h"
#include "show/show_settings.h"
#include "show/slide_editing.h"
#include "show/slide_search.h"
#include "show/translation_control.h"
#include "show/web_audience.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vormelle {

// Which text a slide preview shows.
enum class PreviewText { original, translation };

// Whether send_current() respects a held output (paused, blacked out) or sends anyway.
enum class SendMode { unless_held, force };

// What to do with a new projection frame besides keeping it.
struct FrameUpdate {
    bool send = true; // send it to the projection window
    bool persist = false; // keep it in the application settings
    bool mark_project = false; // a change of the project (else only of what is shown)
};

// What a slide projects: the slide's three texts, the text the projection draws and its role.
struct SlideProjection {
    std::string original;
    std::string translation_1;
    std::string translation_2;
    std::string text;
    std::string role = "normal"; // "normal" or "stage"
    bool is_black = false;
    bool is_comment = false;
};

// Cuts a text into slide texts with the show's split settings. Until the split engine is attached the whole text
// stays one slide.
using SlideSplitter = std::function<std::vector<std::string>(const std::string& text, const ShowSettings& settings)>;

// The show controller: the operations the console and the companion tool use, over the components that hold the
// state (the slides with their undo history in Show, the projection pipe and backends in LiveOutput) plus the
// project's identity and settings and Live Lock. It decides whether Live Lock allows an operation, has the
// components carry it out and tells the outputs what changed; no component calls back into it.
//
// Threads. Operations run on the console thread. A translation worker reads slide texts and writes translations
// and statuses through show() while holding show().lock(); every operation that changes the slides holds that lock
// too, so a worker never sees a slide half-changed. Other threads (pipe listener, OSC receiver) hand their actions
// to the console thread through dispatcher(). The state version and the unsaved flag may be read and raised from
// any thread.
//
// Failures. No operation throws on bad input: an empty show, an index outside it, an unknown status or a cursor
// that is not a number is handled as each operation documents, usually by doing nothing. Operations guarded by
// Live Lock do nothing when it refuses (see require()).
//
// Names follow the show's vocabulary.
class ShowController final : public LiveControl,
                             public WebAudience,
                             public TranslationControl,
                             public PreflightControl,
                             public ProjectFiles,
                             public ShowPreparation,
                             public ProjectionStyle,
                             public SlideEditing,
                             public SlideSearch {
public:
    static constexpr std::size_t history_limit = Show::history_limit;

    explicit ShowController(std::shared_ptr<Dispatcher> dispatcher = std::make_shared<InlineDispatcher>());
    ShowController(const ShowController&) = delete;
    ShowController& operator=(const ShowController&) = delete;
    ~ShowController();

    // ----- Wiring ---------------------------------------------------------------------------------------------
    Dispatcher& dispatcher() { return *m_dispatcher; }
    // The output hook; null detaches it.
    void set_output(std::shared_ptr<ShowOutput> output);
    void set_slide_splitter(SlideSplitter splitter);
    // Sends the current slide through the output hook (nothing without one). While the output is paused or blacked
    // out nothing is sent unless forced.
    void send_current(SendMode mode = SendMode::unless_held);
    // send_current(), logging instead of passing on any failure: an edit must never fail because output did.
    void safe_send_current();

    // ----- Reading the show (any thread) ------------------------------------------------------------------------
    // The slides themselves; changing them through it bypasses Live Lock, undo and the outputs (translation jobs
    // and tests do, under its lock).
    Show& show() { return m_show; }
    const Show& show() const { return m_show; }
    std::size_t slide_count() const override { return m_show.size(); }
    bool empty() const { return m_show.empty(); }
    // 0 for an empty show, else within the show.
    std::size_t current_index() const override { return m_show.current_index(); }
    // The slide's original text; "" outside the show.
    std::string subtitle(long long idx) const { return m_show.text(idx); }
    std::string get_translation(long long idx) const { return m_show.translation(idx, TranslationSlot::primary); }
    std::string get_secondary_translation(long long idx) const
    {
        return m_show.translation(idx, TranslationSlot::secondary);
    }

    const ShowSettings& settings() const { return m_settings; }
    // Applies `change`, then clamps every setting to its range and restores the settings' invariants; bumps the
    // version and, for a project change, marks the show unsaved. Not gated: callers ask require() first.
    void update_settings(const std::function<void(ShowSettings&)>& change, SettingsChange kind);

    ProjectIdentity& project_identity() { return m_store.identity(); }
    const ProjectIdentity& project_identity() const { return m_store.identity(); }
    std::set<std::string>& protected_terms() { return m_protected_terms; }
    const std::set<std::string>& protected_terms() const { return m_protected_terms; }

    // ----- Change tracking --------------------------------------------------------------------------------------
    void bump_state() { m_show.bump(); }
    std::uint64_t get_state_version() const { return m_show.version(); }
    void mark_unsaved() { m_show.mark_unsaved(); }
    void clear_unsaved() { m_show.clear_unsaved(); }
    bool is_unsaved() const { return m_show.is_unsaved(); }

    // ----- Pins (never refused by Live Lock; bump without marking unsaved) --------------------------------------
    // Returns whether the slide is now pinned; false (and nothing changes) outside the show.
    bool toggle_pin(std::optional<long long> idx = std::nullopt);
    bool is_pinned(std::optional<long long> idx = std::nullopt) const;
    // Ascending.
    std::vector<int> get_pins() const { return m_show.pins(); }

    // ----- Comments, ids, project identity ----------------------------------------------------------------------
    std::string get_comment(long long idx) const;
    // Stores the trimmed text ("Edit slide comment"). Not part of undo.
    void set_comment(long long idx, std::string_view text);
    std::string get_slide_id(std::optional<long long> idx = std::nullopt) const;
    // A new project id when it is empty; the show id defaults to the project id.
    void ensure_project_identity() { m_store.ensure_identity(); }

    // ----- Translation statuses ---------------------------------------------------------------------------------
    // The status value; "empty" outside the show.
    std::string get_translation_status(long long idx, TranslationSlot slot = TranslationSlot::primary) const;
    // A value that is not one of the five statuses stores "empty". Not gated: callers ask require() first.
    void set_translation_status(
        long long idx, std::string_view status, TranslationSlot slot = TranslationSlot::primary);
    void set_translation_status(
        long long idx, TranslationStatus status, TranslationSlot slot = TranslationSlot::primary);
    void validate_current_translation(TranslationSlot slot = TranslationSlot::primary) override;
    void lock_current_translation(TranslationSlot slot = TranslationSlot::primary) override;
    void unlock_current_translation(TranslationSlot slot = TranslationSlot::primary) override;

    // ----- Per-slide font size ----------------------------------------------------------------------------------
    int get_slide_font_size_offset(std::optional<long long> idx = std::nullopt) const;
    // The global font size plus the slide's offset, within 8 to 300.
    int get_effective_font_size(std::optional<long long> idx = std::nullopt) const;
    void adjust_current_slide_font_offset(long long delta) override;
    void reset_current_slide_font_offset() override;
    void reset_all_slide_font_offsets() override;

    // ----- Projection warning -----------------------------------------------------------------------------------
    // Keeps a copy of a map whose "visible" entry is true; anything else clears it. Bumps only on a change.
    void set_projection_warning(const nlohmann::json& warning);
    std::optional<nlohmann::json> get_projection_warning() const;

    // ----- Slide information for the console, packets and preflight ---------------------------------------------
    // "BLACK", "COMMENT", "PIN", then "T1"/"MISS1" and "T2"/"MISS2" for slides that need translation, and
    // "REVIEW1"/"REVIEW2" for a translation kept from before a revision of the script.
    std::vector<std::string> get_slide_flags(std::optional<long long> idx = std::nullopt) const;
    // Among slides that need translation: how many have a blank translation 1, and a blank translation 2.
    std::pair<std::size_t, std::size_t> missing_translation_counts() const;
    // "translation_1" and "translation_2", each mapping all five status values to a count.
    std::map<std::string, std::map<std::string, std::size_t>> translation_status_counts();
    // "T1 missing …, machine …, validated …, locked … | T2 …": the missing counts are missing_translation_counts(),
    // the others the statuses.
    std::string translation_status_summary();
    // One line: the text with line breaks as blanks, cut to `limit` characters with "…"; "[BLACK] BLACKOUT" for a
    // black slide; "" outside the show; "-" for an empty translation.
    std::string slide_preview(long long idx, PreviewText text = PreviewText::original, std::size_t limit = 90) const;

    // ----- Live Lock ----------------------------------------------------------------------------------------------
    bool is_live_locked() const override { return m_live_mode.locked; }
    void set_live_lock(bool enabled) override;
    // The message of the last refusal; empty before the first.
    std::string get_live_lock_message() const { return m_live_mode.last_message; }
    const LiveModeState& live_mode() const { return m_live_mode; }
    Refusal last_refusal() const override;
    // The gate of every guarded operation: false when Live Lock refuses, after logging
    // "<action name> blocked: <message>" as a warning and bumping the version.
    bool require(std::string_view action_name, LiveAction action);
    bool require_edit_mode(std::string_view action_name) { return require(action_name, LiveAction::modify_slide); }
    // For greying out controls; they record nothing.
    bool can_edit_project() const { return m_live_mode.can(LiveAction::edit_project).allowed; }
    bool can_modify_slide() const { return m_live_mode.can(LiveAction::modify_slide).allowed; }
    bool can_change_output_settings() const { return m_live_mode.can(LiveAction::output_settings).allowed; }
    bool can_run_destructive_action() const { return m_live_mode.can(LiveAction::destructive).allowed; }

    // ----- Editing (SlideEditing; each one undo step, each gated) ----------------------------------------------
    void undo() override;
    void redo() override;
    void update_slide(std::string_view new_text) override;
    void update_translation_entry(std::string_view new_text) override;
    void update_secondary_translation_entry(std::string_view new_text) override;
    void update_current_texts(std::string_view new_text, std::string_view new_translation_1 = {},
        std::string_view new_translation_2 = {}) override;
    void clear_all_translations() override;
    void clear_secondary_translations() override;
    void split_current_slide(const nlohmann::json& cursor_position) override;
    void merge_with_next() override;
    void delete_current_slide() override;
    void insert_slide_after(std::string_view text = {}) override;
    void add_empty_slide() override;
    void insert_black_slide_after() override;
    void make_current_black() override;

    // ----- Undo history -----------------------------------------------------------------------------------------
    // Pushes a snapshot of the show as it stands and marks it unsaved: the first step of every edit.
    void save_state();
    void clear_history();
    bool can_undo() const override { return m_show.history().can_undo(); }
    bool can_redo() const override { return m_show.history().can_redo(); }
    const HistoryStack& history() const { return m_show.history(); }
    ShowSnapshot make_history_snapshot() const { return m_show.snapshot(m_settings.projection_mode); }
    // Replaces the show's slides, index and (when known) projection mode by the snapshot's; sends, marks unsaved.
    // Also the way a loaded project or an import installs a whole show.
    void restore_state(const ShowSnapshot& snapshot);
    // The character offset of a cursor position in `text`, within 0 and the text's length.
    static std::size_t entry_index_to_char_pos(const nlohmann::json& position, std::string_view text);

    // ----- Import, re-split and new project (ShowPreparation, show_import.cpp) ---------------------------------
    SplitSettings get_split_settings() const override;
    nlohmann::ordered_json get_split_settings_dict() const override;
    SplitSettings apply_split_settings(const std::optional<SplitSettings>& settings = std::nullopt,
        SettingsChange kind = SettingsChange::project) override;
    SplitSettings apply_split_settings(
        const nlohmann::json& settings, SettingsChange kind = SettingsChange::project) override;
    void import_and_extract(const std::filesystem::path& path, int max_length = 40, bool auto_translate = false,
        std::string_view language = "fr") override;
    std::vector<std::string> preview_resplit(
        const std::optional<SplitSettings>& settings = std::nullopt) const override;
    std::vector<std::string> preview_resplit(const nlohmann::json& settings) const override;
    void apply_settings(std::optional<long long> new_max_length = std::nullopt,
        const std::optional<SplitSettings>& settings = std::nullopt) override;
    void apply_settings(std::optional<long long> new_max_length, const nlohmann::json& settings) override;
    void new_project() override;

    // Replaces what an import asked to translate starts (tests record with it). Without one, the import starts
    // the automatic translation job when a translation client factory is attached, and otherwise logs that it
    // cannot and keeps the imported show.
    using AutoTranslationStarter = std::function<void(ShowController&)>;
    void set_auto_translation_starter(AutoTranslationStarter starter);
    // ===== Machine translation (TranslationControl; the jobs are TranslationJobs') ===========================
    TranslationJobs& translation_jobs() override { return m_translation; }
    const TranslationJobs& translation_jobs() const override { return m_translation; }
    void start_translation_job(TranslationJobKind kind) override;
    // "Change automatic translation setting" (translation): stores the switch, marks the show unsaved.
    void set_auto_translate_enabled(bool enabled);
    // "Change translation 1 language" / "Change translation 2 language" (projection settings): a "Name - code"
    // choice or a bare code; a code the provider's registry does not know is logged and the old one kept.
    void set_selected_language(std::string_view choice);
    void set_secondary_language(std::string_view choice);
    // "Name - code" of every language of the current provider, in the registry's order.
    std::vector<std::string> get_language_choices() const;
    static std::string language_code_from_display(std::string_view choice);
    std::vector<std::string> get_translation_provider_names() const;
    // Reads the provider's list again (the given name, else the current provider, else "local_fallback"), keeps
    // the provider, its codes, source and last error, bumps, and returns the codes.
    std::vector<std::string> refresh_translation_languages(std::string_view provider = {});
    // {"translation_provider", "available_language_count", "language_source", "language_last_refresh",
    // "language_last_error", "chars_sent_this_month"}.
    nlohmann::ordered_json get_translation_language_diagnostic() const;

    // ===== Live output ===================================================================================
    // Projection packet, the projection pipe, output state, projection style, frame, backends, live navigation and
    // the pipe listener. Every message the controller sends on the pipe holds the pipe lock; a slide's burst (packet,
    // font size, role, text) holds it as a whole so bursts from different threads never interleave.

    // Start: attaches the live output to the pipe (may be null: no projection window), so that every later change
    // of what is projected reaches it; starts the "SlideControlListener" thread with the actions the projection
    // window may ask for; sends the style burst and the current slide. Call once, on the console thread.
    void initialize(std::shared_ptr<ipc::MessagePipe> pipe);
    // A new projection process replaced one that ended: the listener moves to its pipe, and it gets the style, then
    // the current slide, or in a held state the held text and the state (a blackout stays black), and Live Lock.
    // Console thread.
    void reattach_projection(std::shared_ptr<ipc::MessagePipe> pipe);
    // The projection window will not come back (its restarts stopped): the window backend says why.
    void projection_unavailable(const std::string& reason);
    OutputManager& output_manager() { return m_live.manager(); }
    const OutputManager& output_manager() const { return m_live.manager(); }
    // Asks the projection process to quit (the console closing); nothing without one.
    void quit_projection_window();
    // Whether a projection process that ended should be started again: not once "Stop output backend" ended the
    // window on purpose.
    bool projection_window_wanted() const;

    // The projection font (family, effective size of the current slide, scales) to the window.
    void send_projection_font();
    // The whole style, in the order the projection applies it.
    void send_projection_style();
    // The packet of the current slide to the output manager (the window always among its targets), whatever the
    // output state and the selected backend: what send_current() does once the live output is attached.
    void project_current();
    // The text and role last sent to the projection window (what it shows, or held while paused).
    std::string projected_text() const { return m_live.projected_text(); }
    std::string projected_role() const { return m_live.projected_role(); }

    // The slide content rule: black slides project nothing, cue slides their stage form when their switch is on,
    // other slides the texts of the projection mode. Empty texts outside the show.
    SlideProjection projection_content(std::optional<long long> idx = std::nullopt) const;
    std::string projection_text_for_index(std::optional<long long> idx = std::nullopt) const;
    // The packet of a slide (the current one by default) with the controller's diagnostics; its wire form.
    ProjectionPacket projection_packet(std::optional<long long> idx = std::nullopt);
    nlohmann::ordered_json projection_packet_for_index(std::optional<long long> idx = std::nullopt);
    std::string compose_projection_text(
        std::string_view original, std::string_view translated = {}, std::string_view secondary = {}) const;
    nlohmann::ordered_json get_audience_available_languages() const;

    // Output state (LiveControl).
    void pause_output() override;
    void resume_output() override;
    void blackout_output() override;
    void panic_black() override;
    OutputState output_state() const override { return m_live.state(); }
    std::string get_output_state() const { return std::string(to_string(output_state())); }
    bool is_blackout_active() const;

    // Projection style (ProjectionStyle, show_style.cpp).
    void set_prompter_style(std::string_view font_name = kDefaultFontFamily, int font_size = kDefaultFontSize,
        std::string_view fg = "#FFFFFF", std::string_view bg = "#000000") override;
    void set_text_fx(int outline = 3, int shadow = 3, std::optional<int> margin = std::nullopt) override;
    void set_stage_projection_options(bool show_stage, bool show_sound) override;
    void set_stage_text_style(std::string_view fg = "#BED2DC", std::string_view bg = "#000000",
        double font_scale = 0.72, bool italic = true) override;
    void set_line_spacing(int value) override;
    void set_font_scale(double scale_x, double scale_y) override;
    void set_max_lines(int value) override;
    void set_language_gap(int value) override;
    void adjust_language_gap(int delta) override;
    void adjust_font(int delta) override;
    void toggle_projection_frame(bool show) override;
    void set_projection_mode(std::string_view mode) override;
    ProjectionComponents get_projection_components() const override;
    void set_projection_components(bool original, bool primary, bool secondary) override;
    void set_upcoming_options(int count = 18, bool show_stage = true, bool show_sound = true, bool show_comments = true,
        bool show_black = true, bool skip_hidden_comments = true) override;
    void set_upcoming_style(int font_size = 11, int stage_font_size = 10, int line_spacing = 3,
        std::string_view text_fg = "#E2EAF0", std::string_view bg = "#0F1418", std::string_view stage_fg = "#96BED7",
        std::string_view sound_fg = "#DCBA60", std::string_view black_fg = "#FF7878",
        std::string_view index_fg = "#919EA8") override;
    void set_ui_text_colors(std::string_view fg = "#E9EEF2", std::string_view original_bg = "#0F1418",
        std::string_view translation_bg = "#0E181C", std::string_view secondary_bg = "#12121F") override;

    // The frame rectangle: four numbers (numeric text accepted, fractions cut), width at least 100 and height at
    // least 50; anything else is dropped. Keeping it in the settings or the project is refused by Live Lock.
    std::optional<FrameRect> get_projection_frame_rect() const { return m_settings.look.frame_rect; }
    void set_projection_frame_rect(const nlohmann::json& rect, FrameUpdate update = {});
    static std::optional<FrameRect> frame_rect_from_json(const nlohmann::json& rect);

    // Backends.
    bool select_output_backend(std::string_view name);
    bool start_window_backend();
    void stop_output_backend();
    nlohmann::ordered_json get_output_backend_status() const;
    std::string get_projection_url() const;

    // Live navigation (LiveControl, show_navigation.cpp).
    void next_subtitle() override;
    void previous_subtitle() override;
    void goto_first() override;
    void goto_last() override;
    void goto_index(long long idx) override;
    bool is_skipped_in_live_navigation(std::string_view text) const;
    std::optional<std::size_t> find_live_navigation_index(std::size_t start, int step) const;

    // The "SlideControlListener" thread posts the projection window's keys, frame drags and fit warnings through
    // dispatcher(). It ends on {"CMD": "QUIT"}, the end of the pipe or stop_listener(), which waits for it (at most
    // about 0.1 s) and is safe to call more than once.
    void stop_listener() { m_live.stop_listener(); }
    bool listener_running() const { return m_live.listener_running(); }

    // ----- Projects: cache, open, save, autosave, exports (show_project.cpp, show_autosave.cpp, show_exports.cpp)
    // The project cache: identity, languages, per-slide lists, the "project_state" map, the "settings" group and
    // the translator's cache, keys in their stored order. Gives a new show its project id first.
    nlohmann::ordered_json get_project_cache();
    // A copy of the cache's "settings" group.
    nlohmann::ordered_json get_runtime_settings();
    // Overlays the current show's settings group with `settings` (a non-empty map; anything else is ignored) and
    // applies the whole cache.
    void apply_runtime_settings(const nlohmann::json& settings);
    // Installs a cache over the show (its slide texts and translation 1 stay): identity, languages, protected
    // terms, per-slide lists, settings, translation 2; then aligns and sends the projection style.
    void apply_cache(const nlohmann::ordered_json& cache);
    // Opening, saving, autosave, exports (ProjectFiles).
    nlohmann::ordered_json load_project(const std::filesystem::path& path) override;
    nlohmann::ordered_json load_autosave_recovery(const std::filesystem::path& path) override;
    std::filesystem::path save_project(
        const std::optional<std::filesystem::path>& path = std::nullopt, bool force_json = true) override;
    std::optional<std::filesystem::path> autosave_project(
        const std::optional<std::filesystem::path>& path = std::nullopt) override;
    std::optional<std::filesystem::path> run_autosave_cadence(
        const nlohmann::ordered_json& settings, double now) override;
    void wait_for_autosave() override { m_store.wait_for_autosave(); }
    std::filesystem::path export_project_csv(const std::filesystem::path& path) override;
    std::filesystem::path export_project_emergency_txt(const std::filesystem::path& path) override;
    std::filesystem::path export_project_html(const std::filesystem::path& path) override;
    std::size_t import_corrections_csv(const std::filesystem::path& path) override;

    // ===== Text-fit preflight and auto-fit (PreflightControl, show_preflight.cpp) =============================
    preflight::PreflightReport run_preflight_check() override;
    std::vector<preflight::AutoFitChange> auto_fit_preflight_issues(
        const std::vector<preflight::PreflightIssue>& issues = {}, int min_effective_size = 14,
        int max_steps_per_slide = 80) override;
    const PreflightRunner& preflight() const override { return m_preflight; }

    // ===== Search and replace (SlideSearch, show_search.cpp) ===================================================
    void set_slide_text(long long slide_idx, std::string_view new_text, bool in_translation = false) override;
    void replace_span(long long slide_idx, long long start, long long end, std::string_view replacement,
        bool in_translation = false, bool clean_spaces = true) override;
    void replace_all_in_slide(long long slide_idx, std::string_view token, std::string_view replacement,
        bool in_translation = false, const search::SearchOptions& options = {}, bool clean_spaces = true) override;
    search::BatchReplaceSummary replace_occurrences_batch(const std::vector<search::Occurrence>& occurrences,
        std::string_view replacement, const search::SearchOptions& options = {}, bool clean_spaces = true) override;
    search::FoundEdit replace_found_span(
        const search::Occurrence& found, std::string_view replacement, bool clean_spaces = true) override;
    search::FoundEdit replace_all_in_found_slide(const search::Occurrence& found, std::string_view replacement,
        const search::SearchOptions& options = {}, bool clean_spaces = true) override;
    search::FoundEdit set_found_slide_text(const search::Occurrence& found, std::string_view new_text) override;

    // ===== Web server and Audience Mode (WebAudience, show_web.cpp) ===========================================
    void set_web_server_settings(std::string_view host = "127.0.0.1", std::optional<int> port = 8080, bool lan = false,
        std::string_view public_base_url = {}) override;
    nlohmann::ordered_json get_web_server_settings() const override;
    bool start_web_backend(
        const WebServerChange& change = {}, WebBackendPlacement placement = WebBackendPlacement::selected) override;
    bool start_audience_web_server() override;
    void stop_web_server() override;
    std::string web_server_error() const override;
    void set_audience_mode_settings(const AudienceModeChange& change) override;
    nlohmann::ordered_json get_audience_mode_settings() const override;
    nlohmann::ordered_json get_audience_channels() const override;
    nlohmann::ordered_json get_audience_status() const override;
    long long audience_client_count() const override;
    nlohmann::ordered_json get_web_audience_links(UrlScope scope = UrlScope::external) const override;
    std::string get_web_audience_url(std::string_view channel = {}, UrlScope scope = UrlScope::external) const override;
    std::string web_projection_url(UrlScope scope) const override;
    std::filesystem::path write_web_audience_qr(
        const std::filesystem::path& path, std::string_view channel = {}) override;

private:
    using Guard = Show::Guard;

    std::optional<std::size_t> search_target(long long slide_idx) const;
    std::string search_field_text(std::size_t slide, bool in_translation) const;
    void store_search_field(std::size_t slide, bool in_translation, std::string text);
    // store_search_field without the re-send and bump, for a caller holding the slide lock.
    void write_search_field(std::size_t slide, bool in_translation, std::string text);
    // Whether the field of `found` still holds the text it was found in; the caller holds the slide lock.
    bool found_field_unchanged(const search::Occurrence& found) const;

    preflight::FitLayout preflight_layout() const;
    // The show as the text-fit check reads it; auto-fit lowers offsets straight in the show.
    FitSlides fit_slides();
    PreflightRunner m_preflight;
    Guard lock_slides() const { return Guard(m_show.lock()); }

    void set_current_translation_status(TranslationSlot slot, TranslationStatus non_blank_status);
    void set_current_slide_offset(int offset);
    void update_translation(TranslationSlot slot, std::string_view new_text);
    void clear_translations(TranslationSlot only_slot, bool both);

    std::shared_ptr<Dispatcher> m_dispatcher;
    std::shared_ptr<ShowOutput> m_output;
    SlideSplitter m_splitter;

    Show m_show;

    ShowSettings m_settings;
    ProjectStore m_store;
    std::set<std::string> m_protected_terms;
    std::optional<nlohmann::json> m_projection_warning;
    mutable std::mutex m_warning_lock;

    LiveModeState m_live_mode;
    mutable std::mutex m_refusal_mutex;
    Refusal m_last_refusal; // under m_refusal_mutex

    // ----- Projects (private) -----------------------------------------------------------------------------------
    std::vector<ExportRow> project_export_rows();
    // The one place an opened or re-applied project sends its projection style to the outputs.
    void send_opened_project_style();
    nlohmann::ordered_json project_cache_for(const std::string& source_project_path);
    ProjectCacheInputs capture_project_cache_inputs(const std::string& source_project_path);
    ProjectCacheInputs capture_autosave();

    // ----- Import, re-split and new project (show_import.cpp) ---------------------------------------------------
    SplitSettings split_settings_from(const std::optional<SplitSettings>& settings) const;
    SplitSettings split_settings_from(const nlohmann::json& settings) const;
    void resplit_with(const SplitSettings& chosen, std::optional<long long> new_max_length);
    // A new identity for a show that replaces the old one; session results that describe the old show go too.
    void reset_show_identity();
    void start_auto_translation_job();
    // After a job: counts its characters and re-sends a slide whose shown translation it filled. Console thread.
    void finish_translation_job(const TranslationJobEnd& end);

    AutoTranslationStarter m_auto_translation_starter;
    // Writes into m_show from its worker: declared after it, and stopped first by the destructor.
    TranslationJobs m_translation { m_show, *m_dispatcher };

    // ===== Live output state ====================================================================================
    // The Live Lock gate of the style setters.
    bool require_output_settings(std::string_view action_name)
    {
        return require(action_name, LiveAction::output_settings);
    }
    void change_style(const std::function<void(ShowSettings&)>& change);
    void make_current(std::size_t index);

    // What the controller tells of every change of what is projected, once initialize() has attached it.
    LiveOutput m_live;
    bool m_live_attached = false;
    void start_projection_listener();
};

} // namespace vormelle
