// The console's live-lock toggle with its preflight question, "Preflight now", and the preflight report window's
// go-to, auto-fit and lock-anyway.
#include "ui/qt_text.h"
#include "ui/vormelle_ui.h"

#include "core/app/log_modules.h"
#include "show/live_control.h"
#include "show/preflight_control.h"
#include "ui/preflight_report_window.h"
#include "ui/preflight_text.h"

namespace vormelle::ui {

// Locking has three paths: lock without a check, check and lock on a clean result, or show the
// report with a lock offer.
void VormelleUI::toggle_live_lock()
{
    // Unlocking happens only here, after the operator confirms it; remote control cannot unlock.
    if (live_control().is_live_locked()) {
        if (m_dialogs->ask_yes_no(this, "Exit Live Lock", "Leave Live Lock and return to edit mode?")) {
            live_control().set_live_lock(false);
            refresh_all();
        }
        return;
    }
    // Offered only on the way into Live Lock, before the preflight question is asked.
    offer_to_hide_frame_outline();
    const Answer answer = m_dialogs->ask_yes_no_cancel(this, "Preflight before Live Lock",
        "Do you want to check all slides for overflow before locking the show?\n\n"
        "Yes = check slides\nNo = skip check and lock anyway\nCancel = stay in edit mode");
    if (answer == Answer::cancel)
        return;
    if (answer == Answer::no) {
        live_control().set_live_lock(true);
        refresh_all();
        return;
    }
    const preflight::PreflightReport report = preflight_control().run_preflight_check();
    // A clean report is shown, then the show is locked at once with no further question.
    if (report.ok()) {
        m_dialogs->information(this, "Preflight", qt(preflight_ok_text(report)));
        live_control().set_live_lock(true);
        refresh_all();
        return;
    }
    // Issues open the report with LockOffer::offered; the lock itself then comes from lock-anyway
    // or from a later auto-fit that clears every issue.
    show_preflight_report(report, LockOffer::offered);
}

// The same check as before locking, but it never locks: a clean result only informs, and issues
// open the report with LockOffer::none.
void VormelleUI::run_preflight_now()
{
    const preflight::PreflightReport report = preflight_control().run_preflight_check();
    if (report.ok()) {
        m_dialogs->information(this, "Preflight", qt(preflight_ok_text(report)));
        refresh_all();
        return;
    }
    show_preflight_report(report, LockOffer::none);
}

void VormelleUI::show_preflight_report(const preflight::PreflightReport& report, LockOffer offer)
{
    // An auto-fit that leaves issues opens a fresh window for them once the old one has closed, so windows never
    // nest however many rounds the operator makes.
    std::optional<preflight::PreflightReport> next = report;
    while (next) {
        const preflight::PreflightReport shown = std::move(*next);
        next.reset();
        // Set only by a successful auto-fit; when it stays empty after the window closes, the loop
        // ends.
        std::optional<preflight::PreflightReport> after_fit;

        // The actions capture this pointer, shown and after_fit by reference, so they are valid
        // only while this round's window runs; the pointer is filled in once the window exists.
        PreflightReportWindow* window = nullptr;
        PreflightReportWindow::Actions actions;
        actions.go_to = [this](int slide_index) {
            try {
                live_control().goto_index(slide_index);
            } catch (const std::exception& error) {
                console_log()->error("Could not go to preflight issue slide: {}", error.what());
            }
            refresh_all();
        };
        actions.double_click_only_selects = [this] { return live_control().is_live_locked(); };
        actions.auto_fit = [this, &shown, &after_fit, &window] {
            // A refusal is noticed by the refusal counter changing across the call, not by the
            // list of changes.
            const auto refusals_before = live_control().last_refusal().count;
            const auto changes = preflight_control().auto_fit_preflight_issues(shown.issues);
            if (live_control().last_refusal().count != refusals_before) {
                // Refused, not "nothing needed changes": the report stays open with its issues, and the operator
                // is told why nothing was fitted.
                m_dialogs->warning(window, "Auto-fit",
                    "Auto-fit was refused: Live Lock is on, and auto-fit changes font sizes.\n\nUnlock, auto-fit, "
                    "then lock again.");
                return;
            }
            // Takes the report that auto-fit left behind, or the shown report when there is none.
            after_fit = preflight_control().preflight().last_report().value_or(shown);
            m_dialogs->information(window, "Auto-fit", qt(autofit_summary_text(changes)));
            // Closing the window returns control to the loop below, which then handles after_fit.
            window->accept();
        };
        actions.lock_anyway = [this, &window] {
            if (!m_dialogs->ask_yes_no(
                    window, "Lock anyway", "Some slides may clip or hide text. Enable Live Lock anyway?"))
                return;
            live_control().set_live_lock(true);
            window->accept();
            refresh_all();
        };
        PreflightReportWindow report_window(this, shown, offer, std::move(actions));
        window = &report_window;
        m_dialogs->run_modal(report_window);

        // Closed without an auto-fit: next is already empty, so continue ends the loop.
        if (!after_fit)
            continue;
        if (after_fit->ok()) {
            // Locking after a full fix is offered only on the lock path; "Preflight now" never
            // offers it.
            if (offer == LockOffer::offered
                && m_dialogs->ask_yes_no(this, "Live Lock", "Auto-fit solved all warnings. Enable Live Lock now?"))
                live_control().set_live_lock(true);
        } else {
            next = std::move(after_fit);
        }
        refresh_all();
    }
}

} // namespace vormelle::ui
