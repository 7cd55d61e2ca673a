/*
 * Checks that the lock-file guard gives out one holder at a time, frees the lock once that holder
 * is destroyed, and still returns a guard when the lock file cannot be created.
 */
#include "core/app/single_instance.h"

#include "support/scratch_dir.h"

#include <gtest/gtest.h>

namespace vormelle {
namespace {
    using testing::ScratchDir;

    TEST(SingleInstanceGuard, RefusesASecondHolderUntilTheFirstIsGone)
    {
        ScratchDir root;
        const auto lock_file = root / "vormelle.lock";
        auto first = SingleInstanceGuard::acquire(lock_file);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(SingleInstanceGuard::acquire(lock_file), nullptr);
        first.reset();
        EXPECT_NE(SingleInstanceGuard::acquire(lock_file), nullptr);
    }

    TEST(SingleInstanceGuard, AnUnusableLockFileNeverBlocksTheStart)
    {
        ScratchDir root;
        // A regular file stands where a folder would have to be, so the lock path under it can
        // never be created.
        const auto blocker = root.write("blocker", "x");
        EXPECT_NE(SingleInstanceGuard::acquire(blocker / "vormelle.lock"), nullptr);
    }

} // namespace
} // namespace vormelle
