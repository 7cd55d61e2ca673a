/*
 * Builds the console's main area: a horizontal splitter with a scrolling sidebar on the left and a
 * centre column on the right. The centre column holds the header bar above a vertical splitter,
 * which pairs the current slide's text boxes with the read-only upcoming-slides view. Every button
 * is made by make_button, which routes its click through callback under its log name and records
 * it in m_buttons. button_maker hands that same routine to ConsoleHeader and OutputPanel, so their
 * buttons are logged and tracked alike. build_layout must run before anything touches m_header,
 * m_output or the text boxes, since only the build methods create them; fit_sidebar may widen the
 * sidebar later.
 */
#include "ui/console_style.h"
#include "ui/vormelle_ui.h"

#include "show/slide_editing.h"
#include "ui/console_header.h"
#include "ui/output_panel.h"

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

namespace vormelle::ui {

namespace {
    // Handles are 8 px wide, and panes redraw while being dragged; since children cannot collapse,
    // no pane can be dragged down to zero width and lost.
    QSplitter* make_splitter(Qt::Orientation orientation, const char* name)
    {
        auto* splitter = new QSplitter(orientation);
        splitter->setObjectName(name);
        splitter->setHandleWidth(8);
        splitter->setOpaqueResize(true);
        splitter->setChildrenCollapsible(false);
        return splitter;
    }

    // Pixel widths: the sidebar's scroll area never gets narrower than sidebar_minimum, and the
    // centre never narrower than center_minimum; center_initial is only the centre's starting
    // share in setSizes.
    constexpr int sidebar_minimum = 205;
    constexpr int center_minimum = 620;
    constexpr int center_initial = 1120;
} // namespace

void VormelleUI::build_layout()
{
    m_main_pane = make_splitter(Qt::Horizontal, "main_pane");
    m_main_pane->addWidget(build_sidebar());
    m_main_pane->addWidget(build_center());
    // Stretch goes to index 1, the centre, so a wider window grows the text panes while the
    // sidebar keeps its width.
    m_main_pane->setStretchFactor(1, 1);
    m_main_pane->setSizes({ m_metrics.sidebar_width, center_initial });
    setCentralWidget(m_main_pane);
    // This must come after build_center, which is where m_header is created; called earlier,
    // m_header would still be null.
    m_header->fix_button_widths();
}

// The button's object name is its log name, and m_buttons is keyed by it; a second button with the
// same log name replaces the first in the map, though the first stays on screen and still works.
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

ButtonMaker VormelleUI::button_maker()
{
    return [this](const QString& text, const char* style, const char* log_name, std::function<void()> action) {
        return make_button(text, style, log_name, std::move(action));
    };
}

// Undo is switched off so that Ctrl+Z reaches the console's own undo, and Tab moves the focus on
// instead of inserting a tab character.
QPlainTextEdit* VormelleUI::make_text_box(int lines)
{
    auto* box = new QPlainTextEdit;
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The controller's undo is the only undo: Ctrl+Z must reach it, not the box.
    box->setUndoRedoEnabled(false);
    box->setTabChangesFocus(true);
    // The minimum height is half the requested lines plus 24 px; with a 20 px line spacing, 4
    // lines give 20*4/2+24 = 64 px.
    box->setMinimumHeight(box->fontMetrics().lineSpacing() * lines / 2 + 24);
    return box;
}

// Returns the body layout for the caller to fill. The card goes into `into` with stretch 1 if
// given, otherwise into parent's layout; with neither, it stays unplaced.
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
    // An empty meta string means no meta label is added; the title is then followed only by the
    // stretch.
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

// Only ever widens the sidebar, taking the difference from the centre. For example, with sizes
// {205, 1120} and a needed width of 260, the centre becomes 1120-55 = 1065 and the sidebar becomes
// 260.
void VormelleUI::fit_sidebar()
{
    auto* scroll = qobject_cast<QScrollArea*>(m_main_pane->widget(0));
    // Index 0 is the QScrollArea made by build_sidebar; if it is missing or empty, there is
    // nothing to measure.
    if (!scroll || !scroll->widget())
        return;
    // Wide fonts can make the sidebar's buttons need more than its usual width: it then opens wide enough for them.
    const int needed = scroll->widget()->minimumSizeHint().width() + scroll->frameWidth() * 2;
    QList<int> sizes = m_main_pane->sizes();
    if (sizes.size() < 2 || sizes[0] >= needed)
        return;
    // The centre is clamped at 0, so a sidebar that needs more than both panes together cannot
    // produce a negative size.
    sizes[1] = std::max(sizes[1] - (needed - sizes[0]), 0);
    sizes[0] = needed;
    m_main_pane->setSizes(sizes);
}

// Sections are stacked in order: brand, project, projection (from OutputPanel), slide actions,
// then system (from OutputPanel). m_output must exist before its two build calls below.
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

    // The global font steps by 2 px, and the current slide's offset steps by 1. Of these actions,
    // only show_frame_clicked is wrapped in callback, so it alone is logged under its own name.
    m_output = std::make_unique<OutputPanel>(controller(),
        OutputPanel::Actions {
            .font_down = [this] { adjust_font(-2); },
            .font_up = [this] { adjust_font(2); },
            .slide_size_down = [this] { adjust_current_slide_font(-1); },
            .slide_size_up = [this] { adjust_current_slide_font(1); },
            .show_frame_clicked = callback("quick.show_frame", [this] { apply_projection_flags(); }),
            .open_setup_center = [this] { open_setup_center_at("project"); },
            .open_audience_setup = [this] { open_setup_center_at("audience_mode"); },
        });
    m_output->build_projection_section(layout, button_maker());

    auto* actions = sidebar_section(layout, "Slide actions");
    // Merge, add, undo and redo each call refresh_all afterwards, so the boxes and counters show
    // the edited slide list.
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

    m_output->build_system_section(layout, button_maker());
    // The final stretch keeps the sections packed at the top when the sidebar is taller than its
    // content.
    layout->addStretch(1);

    // A short screen must still reach every sidebar button.
    auto* scroll = new QScrollArea;
    scroll->setWidget(sidebar);
    // Resizable, so the sidebar follows the scroll area's width; it scrolls horizontally only when
    // its minimum width is not met.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumWidth(sidebar_minimum);
    return scroll;
}

// m_header exists only once this has run, and build_layout relies on that for fix_button_widths.
QWidget* VormelleUI::build_center()
{
    auto* center = make_frame("TFrame");
    auto* layout = new QVBoxLayout(center);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    m_header = std::make_unique<ConsoleHeader>(button_maker(),
        ConsoleHeader::Actions {
            .toggle_live_lock = [this] { toggle_live_lock(); },
            .prev_slide = [this] { prev_slide(); },
            .next_slide = [this] { next_slide(); },
            .pause = [this] { pause_output(); },
            .resume = [this] { resume_output(); },
            .panic_black = [this] { blackout_now(); },
        });
    layout->addWidget(m_header->widget());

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
    // The object names set on the three text boxes tell them apart, for example in logs or style
    // rules.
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
    // The original and the translations start at equal widths; their own minimum widths (240 and
    // 260) bound later dragging.
    m_text_pane->setSizes({ 380, 380 });
    current->addWidget(m_text_pane, 1);
    top->setMinimumHeight(250);

    auto* bottom = make_frame("TFrame");
    auto* bottom_layout = new QVBoxLayout(bottom);
    bottom_layout->setContentsMargins(0, 0, 0, 0);
    auto* upcoming = make_panel(bottom, bottom_layout, "Upcoming slides", "Original text only");
    // Double-clicks on this box's viewport are caught by the console's event filter, which goes to
    // the upcoming slide under the pointer.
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
