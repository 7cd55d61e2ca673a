// The console's commands that start machine translation: the volume question, then the controller's job. The
// target languages are the controller's own (the setup center's choosers set them there). The console never waits
// for a job; each written slide shows at the next tick, which watches the state version.
#include "ui/vormelle_ui.h"

#include "core/app/log_modules.h"
#include "show/translation_control.h"
#include "ui/console_dialogs.h"
#include "ui/console_text.h"
#include "ui/qt_text.h"

namespace vormelle::ui {

bool VormelleUI::confirm_translation_volume(std::string_view label, long long characters)
{
    if (characters < translation_volume_threshold)
        return true;
    return m_dialogs->ask_yes_no(this, "Translation volume", qt(translation_volume_question(label, characters)));
}

void VormelleUI::translate_missing()
{
    if (!confirm_translation_volume("translation 1 refresh",
            translation_control().translation_jobs().estimate(TranslationJobKind::missing_primary)))
        return;
    translation_control().start_translation_job(TranslationJobKind::missing_primary);
    refresh_all();
}

void VormelleUI::translate_missing_secondary()
{
    if (!confirm_translation_volume("translation 2 refresh",
            translation_control().translation_jobs().estimate(TranslationJobKind::missing_secondary)))
        return;
    translation_control().start_translation_job(TranslationJobKind::missing_secondary);
    refresh_all();
}

void VormelleUI::cancel_translation_job()
{
    if (!translation_control().translation_jobs().active()) {
        set_live_message("No translation is running", MessageTone::muted);
        return;
    }
    console_log()->info("UI callback fired: {}", "translation.cancel");
    translation_control().translation_jobs().cancel();
    refresh_all();
    set_live_message("Translation cancelled", MessageTone::muted);
}

std::string VormelleUI::translation_job_line() const
{
    if (!translation_control().translation_jobs().active())
        return {};
    const auto progress = translation_control().translation_jobs().progress();
    return translation_job_text(progress.done, progress.total, translation_control().translation_jobs().cancelled());
}

} // namespace vormelle::ui
