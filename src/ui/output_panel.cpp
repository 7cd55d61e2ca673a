/*
 * Builds and refreshes the sidebar's projection and system cards. The build methods create the
 * widgets and wire the buttons to the actions handed in. refresh() rereads the controller's
 * settings and projection state into those widgets, and apply_live_lock() greys out the controls
 * that change the look. Both build methods must run before refresh(), apply_live_lock() or the
 * show-frame accessors, because those use the widget pointers the build methods set.
 */
#include "ui/output_panel.h"

#include "core/app/log_modules.h"
#include "show/show_controller.h"
#include "ui/console_style.h"
#include "ui/console_text.h"
#include "ui/qt_text.h"
#include "ui/tick_snapshot.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <utility>

namespace vormelle::ui {

OutputPanel::OutputPanel(const ShowController& controller, Actions actions)
    : m_controller(controller)
    , m_actions(std::move(actions))
{
}

void OutputPanel::build_projection_section(QVBoxLayout* sidebar, const ButtonMaker& make_button)
{
    auto* quick = sidebar_section(sidebar, "Quick projection");
    m_mode_line = make_label("", "Sidebar.TLabel", true);
    m_font_size_line = make_label("", "SidebarMuted.TLabel", true);
    quick->addWidget(m_mode_line);
    quick->addWidget(m_font_size_line);
    auto* quick_grid = new QGridLayout;
    quick_grid->setSpacing(4);
    // The four size buttons are kept so that apply_live_lock can disable them together.
    m_size_buttons = {
        make_button("A-", "TButton", "quick.font_down", m_actions.font_down),
        make_button("A+", "TButton", "quick.font_up", m_actions.font_up),
        make_button("Slide -", "TButton", "quick.slide_size_down", m_actions.slide_size_down),
        make_button("Slide +", "TButton", "quick.slide_size_up", m_actions.slide_size_up),
    };
    for (int index = 0; index < 4; ++index)
        quick_grid->addWidget(m_size_buttons[static_cast<std::size_t>(index)], index / 2, index % 2);
    quick->addLayout(quick_grid);
    m_show_frame = new QCheckBox("Show frame");
    set_named_style(m_show_frame, "Panel.TCheckbutton");
    m_show_frame->setChecked(m_controller.settings().look.show_frame);
    // clicked fires only on the operator's click, not on the setChecked calls in refresh(), so
    // showing the stored setting never calls the action again.
    QObject::connect(m_show_frame, &QCheckBox::clicked, m_show_frame, m_actions.show_frame_clicked);
    quick->addWidget(m_show_frame);
    // Reads "Frame fit OK" until the first refresh() looks at the projection warning.
    m_frame_fit_line = make_label("Frame fit OK", "SidebarMuted.TLabel", true);
    quick->addWidget(m_frame_fit_line);
    quick->addWidget(
        make_button("Open Setup Center", "Accent.TButton", "quick.open_setup_center", m_actions.open_setup_center));
}

void OutputPanel::build_system_section(QVBoxLayout* sidebar, const ButtonMaker& make_button)
{
    auto* system = sidebar_section(sidebar, "System");
    // Placeholder texts until refresh_backend_lines fills in the real status.
    m_backend_line = make_label("Backend: window", "SidebarMuted.TLabel", true);
    m_audience_line = make_label("Audience: OFF", "SidebarMuted.TLabel", true);
    system->addWidget(m_backend_line);
    system->addWidget(m_audience_line);
    system->addWidget(make_button("Audience setup", "TButton", "system.audience_setup", m_actions.open_audience_setup));
}

void OutputPanel::refresh()
{
    const ShowController& c = m_controller;
    const ShowSettings& settings = c.settings();
    m_show_frame->setChecked(settings.look.show_frame);
    m_mode_line->setText(qt(projection_mode_label(settings.projection_mode)));
    // The line gets the global size, the current slide's offset and the resulting effective size.
    m_font_size_line->setText(qt(font_size_line(
        settings.look.font.effective_size, c.get_slide_font_size_offset(), c.get_effective_font_size())));
    const ToneText fit = frame_fit_line(c.get_projection_warning());
    m_frame_fit_line->setText(qt(fit.text));
    // Only a danger tone turns the line to the danger style; every other tone stays muted.
    set_named_style(m_frame_fit_line, fit.tone == MessageTone::danger ? "SidebarDanger.TLabel" : "SidebarMuted.TLabel");
    refresh_backend_lines();
}

void OutputPanel::refresh_backend_lines()
{
    const ShowSettings& settings = m_controller.settings();
    // If a status call throws, both lines keep their previous text and the failure is only logged
    // at debug level, so refresh() still completes.
    try {
        const auto status = m_controller.get_output_backend_status();
        // A status without a "ready" key gets the danger style, the same as a backend that reports
        // not ready.
        m_backend_line->setText(qt(backend_line(status)));
        // A projection that went away must catch the operator's eye, not only flip a word.
        set_named_style(m_backend_line, status.value("ready", false) ? "SidebarMuted.TLabel" : "SidebarDanger.TLabel");
        // The phones are counted where they are served: the web server runs for the audience whichever backend
        // the projection uses.
        m_audience_line->setText(
            qt(audience_line(settings.audience_mode_enabled, audience_client_count(m_controller))));
    } catch (const std::exception& error) {
        console_log()->debug("Backend line not updated: {}", error.what());
    }
}

void OutputPanel::apply_live_lock(bool locked)
{
    // Locking disables only the four size buttons and the show-frame box; Open Setup Center and
    // Audience setup stay enabled.
    for (QPushButton* button : m_size_buttons)
        button->setEnabled(!locked);
    m_show_frame->setEnabled(!locked);
}

bool OutputPanel::show_frame_checked() const { return m_show_frame->isChecked(); }

// setChecked emits no clicked signal, so setting the box from code does not run the show-frame
// action.
void OutputPanel::set_show_frame_checked(bool checked) { m_show_frame->setChecked(checked); }

} // namespace vormelle::ui
