#include "ui/console_style.h"
#include "ui/vormelle_ui.h"

#include "show/show_settings.h"
#include "show/slide_editing.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTextEdit>
#include <QVBoxLayout>

#include <array>

namespace vormelle::ui {

namespace {
    QLabel* make_label(const QString& text, const char* style, bool wrap = false)
    {
        auto* label = new QLabel(text);
        set_named_style(label, style);
        label->setWordWrap(wrap);
        return label;
    }

    QFrame* make_frame(const char* style)
    {
        auto* frame = new QFrame;
        set_named_style(frame, style);
        return frame;
    }

    QSplitter* make_splitter(Qt::Orientation orientation, const char* name)
    {
        auto* splitter = new QSplitter(orientation);
        splitter->setObjectName(name);
        splitter->setHandleWidth(8);
        splitter->setOpaqueResize(true);
        splitter->setChildrenCollapsible(false);
        return splitter;
    }

    constexpr int sidebar_minimum = 205;
    constexpr int center_minimum = 620;
    constexpr int center_initial = 1120;
} // namespace

void VormelleUI::build_layout()
{
    m_main_pane = make_splitter(Qt::Horizontal, "main_pane");
    m_main_pane->addWidget(build_sidebar());
    m_main_pane->addWidget(build_center());
    m_main_pane->setStretchFactor(1, 1);
    m_main_pane->setSizes({ m_metrics.sidebar_width, center_initial });
    setCentralWidget(m_main_pane);
    fix_header_button_widths();
}

void VormelleUI::fix_header_button_widths()
{
    // Each header button is as wide as its widest label (LIVE LOCK reads "UNLOCK LIVE" under the lock), measured
    // with the window's style sheet, so no label change moves a button or cuts its text.
    const std::pair<const char*, std::vector<QString>> buttons[] = {
        { "live.toggle_live_lock", { "LIVE LOCK", "UNLOCK LIVE" } },
        { "live.prev_slide", { "Prev" } },
        { "live.next_slide", { "Next" } },
        { "live.pause", { "Pause" } },
        { "live.resume", { "Resume" } },
        { "live.panic_black", { "PANIC BLACK" } },
    };
    for (const auto& [name, labels] : buttons) {
        QPushButton* button = m_buttons.at(name);
        button->ensurePolished();
        const QString shown = button->text();
        int width = 0;
        for (const QString& label : labels) {
            button->setText(label);
            width = std::max(width, button->sizeHint().width());
        }
        button->setText(shown);
        button->setFixedWidth(width);
    }
}

QPushButton* VormelleUI::make_button(
    const QString& text, const char* style, const char* log_name, std::function<void()> action)
{
    auto* button = new QPushButton(text);
    set_named_style(button, style);
    button->setObjectName(log_name);
    connect(button, &QPushButton::clicked, this, callback(log_name, std::move(action), text));
    m_buttons[log_name] = button;
    return button;
}

QPlainTextEdit* VormelleUI::make_text_box(int lines)
{
    auto* box = new QPlainTextEdit;
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The controller's undo is the only undo: Ctrl+Z must reach it, not the box.
    box->setUndoRedoEnabled(false);
    box->setTabChangesFocus(true);
    box->setMinimumHeight(box->fontMetrics().lineSpacing() * lines / 2 + 24);
    return box;
}

QVBoxLayout* VormelleUI::make_panel(QWidget* parent, QVBoxLayout* into, const QString& title, const QString& meta)
{
    auto* card = make_frame("Card.TFrame");
    auto* card_layout = new QVBoxLayout(card);
    card_layout->setContentsMargins(1, 1, 1, 1);
    card_layout->setSpacing(0);

    auto* header = make_frame("CardHeader.TFrame");
    auto* header_layout = new QHBoxLayout(header);
    header_layout->setContentsMargins(10, 6, 10, 6);
    header_layout->addWidget(make_label(title, "CardTitle.TLabel"));
    header_layout->addStretch(1);
    if (!meta.isEmpty())
        header_layout->addWidget(make_label(meta, "CardMeta.TLabel"));
    card_layout->addWidget(header);

    auto* body = make_frame("CardBody.TFrame");
    auto* body_layout = new QVBoxLayout(body);
    body_layout->setContentsMargins(10, 10, 10, 10);
    card_layout->addWidget(body, 1);
    if (into)
        into->addWidget(card, 1);
    else if (parent && parent->layout())
        parent->layout()->addWidget(card);
    return body_layout;
}

QVBoxLayout* VormelleUI::sidebar_section(QVBoxLayout* into, const QString& title)
{
    auto* section = make_frame("SidebarCard.TFrame");
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(4);
    layout->addWidget(make_label(title, "CardTitle.TLabel"));
    layout->addSpacing(6);
    into->addWidget(section);
    return layout;
}

void VormelleUI::fit_sidebar()
{
    auto* scroll = qobject_cast<QScrollArea*>(m_main_pane->widget(0));
    if (!scroll || !scroll->widget())
        return;
    // Wide fonts can make the sidebar's buttons need more than its usual width: it then opens wide enough for them.
    const int needed = scroll->widget()->minimumSizeHint().width() + scroll->frameWidth() * 2;
    QList<int> sizes = m_main_pane->sizes();
    if (sizes.size() < 2 || sizes[0] >= needed)
        return;
    sizes[1] = std::max(sizes[1] - (needed - sizes[0]), 0);
    sizes[0] = needed;
    m_main_pane->setSizes(sizes);
}

QScrollArea* VormelleUI::build_sidebar()
{
    auto* sidebar = make_frame("Panel.TFrame");
    auto* layout = new QVBoxLayout(sidebar);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);

    auto* brand = new QVBoxLayout;
    brand->setSpacing(0);
    brand->addWidget(make_label("Vormelle", "Brand.TLabel"));
    brand->addWidget(make_label("vormelle live control", "PanelMuted.TLabel"));
    brand->addSpacing(12);
    layout->addLayout(brand);

    auto* project = sidebar_section(layout, "Project");
    m_project_name_sidebar = make_label("No project", "SidebarStrong.TLabel", true);
    m_slide_counter = make_label("Slide 0 / 0", "SidebarMuted.TLabel", true);
    m_translation_summary = make_label("", "SidebarMuted.TLabel", true);
    project->addWidget(m_project_name_sidebar);
    project->addWidget(m_slide_counter);
    project->addWidget(m_translation_summary);

    auto* quick = sidebar_section(layout, "Quick projection");
    m_mode_line = make_label("", "Sidebar.TLabel", true);
    m_font_size_line = make_label("", "SidebarMuted.TLabel", true);
    quick->addWidget(m_mode_line);
    quick->addWidget(m_font_size_line);
    auto* quick_grid = new QGridLayout;
    quick_grid->setSpacing(4);
    quick_grid->addWidget(make_button("A-", "TButton", "quick.font_down", [this] { adjust_font(-2); }), 0, 0);
    quick_grid->addWidget(make_button("A+", "TButton", "quick.font_up", [this] { adjust_font(2); }), 0, 1);
    quick_grid->addWidget(
        make_button("Slide -", "TButton", "quick.slide_size_down", [this] { adjust_current_slide_font(-1); }), 1, 0);
    quick_grid->addWidget(
        make_button("Slide +", "TButton", "quick.slide_size_up", [this] { adjust_current_slide_font(1); }), 1, 1);
    quick->addLayout(quick_grid);
    m_show_frame = new QCheckBox("Show frame");
    set_named_style(m_show_frame, "Panel.TCheckbutton");
    m_show_frame->setChecked(show_settings().show_frame);
    connect(
        m_show_frame, &QCheckBox::clicked, this, callback("quick.show_frame", [this] { apply_projection_flags(); }));
    quick->addWidget(m_show_frame);
    m_frame_fit_line = make_label("Frame fit OK", "SidebarMuted.TLabel", true);
    quick->addWidget(m_frame_fit_line);
    quick->addWidget(make_button("Open Setup Center", "Accent.TButton", "quick.open_setup_center", [this] {
        if (m_hooks.open_setup_center)
            m_hooks.open_setup_center("project");
        else
            open_setup_center("project");
    }));

    auto* actions = sidebar_section(layout, "Slide actions");
    actions->addWidget(make_button("Save slide", "Accent.TButton", "slide.save", [this] { commit_current_texts(); }));
    auto* action_grid = new QGridLayout;
    action_grid->setSpacing(4);
    action_grid->addWidget(make_button("Split", "TButton", "slide.split", [this] { split_at_cursor(); }), 0, 0);
    action_grid->addWidget(make_button("Merge next", "TButton", "slide.merge_next",
                               [this] {
                                   slide_editing().merge_with_next();
                                   refresh_all();
                               }),
        0, 1);
    action_grid->addWidget(make_button("Add slide", "TButton", "slide.add",
                               [this] {
                                   slide_editing().add_empty_slide();
                                   refresh_all();
                               }),
        1, 0);
    action_grid->addWidget(make_button("Undo", "TButton", "slide.undo",
                               [this] {
                                   slide_editing().undo();
                                   refresh_all();
                               }),
        1, 1);
    action_grid->addWidget(make_button("Redo", "TButton", "slide.redo",
                               [this] {
                                   slide_editing().redo();
                                   refresh_all();
                               }),
        2, 0);
    action_grid->addWidget(
        make_button("Delete current", "Danger.TButton", "slide.delete_current", [this] { delete_slide(); }), 2, 1);
    actions->addLayout(action_grid);

    auto* system = sidebar_section(layout, "System");
    m_backend_line = make_label("Backend: window", "SidebarMuted.TLabel", true);
    m_audience_line = make_label("Audience: OFF", "SidebarMuted.TLabel", true);
    system->addWidget(m_backend_line);
    system->addWidget(m_audience_line);
    system->addWidget(make_button("Audience setup", "TButton", "system.audience_setup", [this] {
        if (m_hooks.open_setup_center)
            m_hooks.open_setup_center("audience_mode");
        else
            open_setup_center("audience_mode");
    }));
    layout->addStretch(1);

    // A short screen must still reach every sidebar button.
    auto* scroll = new QScrollArea;
    scroll->setWidget(sidebar);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumWidth(sidebar_minimum);
    return scroll;
}

QWidget* VormelleUI::build_header()
{
    auto* header = make_frame("TFrame");
    header->setObjectName("header");
    auto* rows = new QVBoxLayout(header);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);

    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    m_project_name_header = make_label("No project", "Muted.TLabel");
    m_slide_title = make_label("Slide 0 / 0", "Title.TLabel");
    // A long project name is cut, never widening the header into its buttons.
    m_project_name_header->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_slide_title->setMinimumWidth(m_slide_title->fontMetrics().horizontalAdvance("Slide 00000 / 00000"));
    names->addWidget(m_project_name_header);
    names->addWidget(m_slide_title);
    layout->addLayout(names, 1);

    auto* live = new QHBoxLayout;
    live->setSpacing(2);
    m_live_lock_label = make_label("EDIT MODE", "Ok.TLabel");
    m_output_label = make_label("Output LIVE", "Muted.TLabel");
    live->addWidget(m_live_lock_label);
    live->addSpacing(8);
    live->addWidget(m_output_label);
    live->addSpacing(8);
    // The buttons are packed against the right edge at their full size: whatever the labels to their left and the
    // messages below say, a click lands where it landed before.
    const std::array<QPushButton*, 6> buttons {
        make_button("LIVE LOCK", "Lock.TButton", "live.toggle_live_lock", [this] { toggle_live_lock(); }),
        make_button("Prev", "TButton", "live.prev_slide", [this] { prev_slide(); }),
        make_button("Next", "LiveNext.TButton", "live.next_slide", [this] { next_slide(); }),
        make_button("Pause", "TButton", "live.pause", [this] { pause_output(); }),
        make_button("Resume", "TButton", "live.resume", [this] { resume_output(); }),
        make_button("PANIC BLACK", "Danger.TButton", "live.panic_black", [this] { blackout_now(); }),
    };
    for (QPushButton* button : buttons) {
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        live->addWidget(button);
    }
    layout->addLayout(live);
    rows->addLayout(layout);

    // Status and refusal messages have a line of their own under the buttons; a long one is cut at the window's
    // edge (its whole text in the tooltip) and never takes width from anything.
    m_flag_label = make_label("", "Muted.TLabel");
    m_flag_label->setObjectName("flag_label");
    m_flag_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_flag_label->setMinimumHeight(m_flag_label->fontMetrics().height());
    rows->addWidget(m_flag_label);
    return header;
}

QWidget* VormelleUI::build_center()
{
    auto* center = make_frame("TFrame");
    auto* layout = new QVBoxLayout(center);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addWidget(build_header());

    m_center_pane = make_splitter(Qt::Vertical, "center_pane");

    auto* top = make_frame("TFrame");
    auto* top_layout = new QVBoxLayout(top);
    top_layout->setContentsMargins(0, 0, 0, 0);
    auto* current = make_panel(top, top_layout, "Current slide", "Original and translations");
    m_text_pane = make_splitter(Qt::Horizontal, "text_pane");

    auto* original = make_frame("CardBody.TFrame");
    auto* original_layout = new QVBoxLayout(original);
    original_layout->setContentsMargins(0, 0, 0, 0);
    original_layout->addWidget(make_label("Original", "PanelMuted.TLabel"));
    m_src_current = make_text_box(4);
    m_src_current->setObjectName("src_current");
    original_layout->addWidget(m_src_current, 1);
    original->setMinimumWidth(240);

    auto* translations = make_frame("CardBody.TFrame");
    auto* translations_layout = new QVBoxLayout(translations);
    translations_layout->setContentsMargins(0, 0, 0, 0);
    m_translation_1_caption = make_label("Translation 1", "PanelMuted.TLabel");
    m_tr_current = make_text_box(3);
    m_tr_current->setObjectName("tr_current");
    m_translation_2_caption = make_label("Translation 2", "PanelMuted.TLabel");
    m_alt_tr_current = make_text_box(3);
    m_alt_tr_current->setObjectName("alt_tr_current");
    translations_layout->addWidget(m_translation_1_caption);
    translations_layout->addWidget(m_tr_current, 1);
    translations_layout->addWidget(m_translation_2_caption);
    translations_layout->addWidget(m_alt_tr_current, 1);
    translations->setMinimumWidth(260);

    m_text_pane->addWidget(original);
    m_text_pane->addWidget(translations);
    m_text_pane->setSizes({ 380, 380 });
    current->addWidget(m_text_pane, 1);
    top->setMinimumHeight(250);

    auto* bottom = make_frame("TFrame");
    auto* bottom_layout = new QVBoxLayout(bottom);
    bottom_layout->setContentsMargins(0, 0, 0, 0);
    auto* upcoming = make_panel(bottom, bottom_layout, "Upcoming slides", "Original text only");
    m_next_context = new QTextEdit;
    m_next_context->setObjectName("next_context");
    m_next_context->setReadOnly(true);
    m_next_context->setUndoRedoEnabled(false);
    // Like any read-only box: clicking it must not take the keys away from the live shortcuts.
    m_next_context->setFocusPolicy(Qt::NoFocus);
    upcoming->addWidget(m_next_context, 1);
    bottom->setMinimumHeight(220);

    m_center_pane->addWidget(top);
    m_center_pane->addWidget(bottom);
    m_center_pane->setSizes({ 380, 360 });
    layout->addWidget(m_center_pane, 1);
    center->setMinimumWidth(center_minimum);
    return center;
}

} // namespace vormelle::ui
