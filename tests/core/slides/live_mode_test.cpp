/*
 * Checks the Live Lock permission model. An unlocked state allows every action kind, while a
 * locked state refuses each kind with its own message. Only require() records a refusal in the
 * state. Also covers string conversion of action kinds and window modes, and which action names
 * are visible or enabled in each window mode.
 */
#include "core/slides/live_mode.h"

#include <gtest/gtest.h>

namespace vormelle {
namespace {

    // One row per action kind, with the exact refusal text expected while locked.
    struct RefusalCase {
        LiveAction action;
        std::string message;
    };

    class LiveModeRefusal : public ::testing::TestWithParam<RefusalCase> { };

    TEST_P(LiveModeRefusal, LockedStateRefusesWithTheKindsMessage)
    {
        LiveModeState state;
        // A default-constructed state is unlocked, so every kind is allowed with no message.
        EXPECT_TRUE(state.can(GetParam().action).allowed);
        EXPECT_EQ(state.can(GetParam().action).message, "");
        state.locked = true;
        const PermissionResult checked = state.can(GetParam().action);
        EXPECT_FALSE(checked.allowed);
        EXPECT_EQ(checked.message, GetParam().message);
        EXPECT_EQ(state.last_message, "") << "can() records nothing";

        // Unlike can(), require() stores the caller's label and the refusal message in the state.
        const PermissionResult required = state.require("Some action", GetParam().action);
        EXPECT_FALSE(required.allowed);
        EXPECT_EQ(state.last_blocked_action, "Some action");
        EXPECT_EQ(state.last_message, GetParam().message);
    }

    // The five action kinds, each paired with its own message.
    INSTANTIATE_TEST_SUITE_P(Kinds, LiveModeRefusal,
        ::testing::Values(RefusalCase { LiveAction::edit_project, "Live Lock is active: project editing is blocked." },
            RefusalCase { LiveAction::modify_slide, "Live Lock is active: slide modifications are blocked." },
            RefusalCase { LiveAction::output_settings, "Live Lock is active: projection settings are locked." },
            RefusalCase { LiveAction::destructive, "Live Lock is active: destructive actions are blocked." },
            RefusalCase { LiveAction::translation, "Live Lock is active: automatic translation is blocked." }));

    TEST(LiveMode, UnknownKindHasTheGenericMessage)
    {
        // The lookup takes a string, and any unrecognised kind gets the generic sentence.
        EXPECT_EQ(live_lock_message("rewrite_history"), "Live Lock is active.");
        EXPECT_EQ(live_lock_message("destructive"), "Live Lock is active: destructive actions are blocked.");
    }

    TEST(LiveMode, RequireWhenUnlockedRecordsNothing)
    {
        LiveModeState state;
        // An allowed request leaves both record fields empty.
        EXPECT_TRUE(state.require("Delete slide", LiveAction::destructive).allowed);
        EXPECT_EQ(state.last_blocked_action, "");
        EXPECT_EQ(state.last_message, "");
    }

    TEST(LiveMode, StringValuesRoundTrip)
    {
        for (const auto action : { LiveAction::edit_project, LiveAction::modify_slide, LiveAction::output_settings,
                 LiveAction::destructive, LiveAction::translation })
            EXPECT_EQ(live_action_from_string(to_string(action)), action);
        // Conversion is case-sensitive, and an unknown action string gives no value. An unknown
        // window mode instead falls back to preparation.
        EXPECT_FALSE(live_action_from_string("MODIFY_SLIDE"));
        EXPECT_EQ(live_window_mode_from_string("live_lock"), LiveWindowMode::live_lock);
        EXPECT_EQ(live_window_mode_from_string("live"), LiveWindowMode::live);
        EXPECT_EQ(live_window_mode_from_string("bogus"), LiveWindowMode::preparation);
    }

    TEST(LiveMode, VisibleAndEnabledActionsPerWindowMode)
    {
        const auto preparation = get_visible_live_actions(LiveWindowMode::preparation);
        // Preparation shows the union of the three groups. The size equal to the sum of the group
        // sizes (10 + 14 + 11 = 35) shows the groups do not overlap.
        EXPECT_EQ(preparation.size(),
            live_critical_actions().size() + dangerous_actions().size() + secondary_actions().size());
        EXPECT_TRUE(preparation.contains("merge"));
        EXPECT_TRUE(preparation.contains("search_replace"));
        EXPECT_EQ(get_visible_live_actions(LiveWindowMode::live), preparation);

        // Under Live Lock only the critical actions plus three settings entries remain, and in
        // that mode enabled equals visible.
        const auto locked = get_visible_live_actions(LiveWindowMode::live_lock);
        std::set<std::string> expected = live_critical_actions();
        expected.insert({ "diagnostics", "osc_settings", "setup_center" });
        EXPECT_EQ(locked, expected);
        EXPECT_FALSE(locked.contains("delete_slide"));
        EXPECT_FALSE(locked.contains("pin"));
        EXPECT_EQ(get_enabled_live_actions(LiveWindowMode::live_lock), locked);
        EXPECT_EQ(live_critical_actions().size(), 10U);
        EXPECT_EQ(dangerous_actions().size(), 14U);
        EXPECT_EQ(secondary_actions().size(), 11U);
    }

} // namespace
} // namespace vormelle
