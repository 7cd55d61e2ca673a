/*
 * Checks that TerminationSignals makes a caught SIGTERM or SIGINT readable on its descriptor and
 * hands it out once through take(), and that destroying it puts back the SIGTERM handler that was
 * there before.
 */
#include "core/app/termination_signals.h"

#include <gtest/gtest.h>

#include <poll.h>

namespace vormelle {
namespace {

    TEST(TerminationSignals, CaughtSignalsWaitOnTheDescriptorUntilTaken)
    {
        struct sigaction before { };
        // The handler in place before construction is saved so it can be compared after the scope
        // ends.
        ASSERT_EQ(::sigaction(SIGTERM, nullptr, &before), 0);
        {
            TerminationSignals termination;
            EXPECT_FALSE(termination.take()) << "nothing caught yet";
            for (const int number : { SIGTERM, SIGINT }) {
                ASSERT_EQ(::raise(number), 0);
                pollfd waiting { termination.descriptor(), POLLIN, 0 };
                // poll returning 1 within a second means the raised signal made the descriptor
                // readable.
                EXPECT_EQ(::poll(&waiting, 1, 1000), 1) << TerminationSignals::name(number);
                EXPECT_EQ(termination.take(), number);
                // A second take() comes back empty, so each caught signal is handed out only once.
                EXPECT_FALSE(termination.take());
            }
        }
        struct sigaction after { };
        ASSERT_EQ(::sigaction(SIGTERM, nullptr, &after), 0);
        EXPECT_EQ(after.sa_handler, before.sa_handler) << "the previous handler is back";
        EXPECT_STREQ(TerminationSignals::name(SIGTERM), "SIGTERM");
        EXPECT_STREQ(TerminationSignals::name(SIGINT), "SIGINT");
    }

} // namespace
} // namespace vormelle
