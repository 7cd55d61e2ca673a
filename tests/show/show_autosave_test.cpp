/*
 * Tests the autosave of a show: when an autosave is written, how run_autosave_cadence paces its
 * checks, what a background write holds, how it is ordered against other writes of the same file,
 * and when recovery is offered and what it loads. Each test loads slides into the fixture's show,
 * edits them, starts an autosave, waits for it with wait_for_autosave and reads the file back with
 * load_project. Times passed to run_autosave_cadence are plain seconds chosen by the test, so
 * every timing rule is checked without sleeping.
 */
#include "core/app/app_paths.h"
#include "core/app/atomic_file.h"
#include "core/project/project_io.h"
#include "show/autosave_recovery.h"
#include "show_fixture.h"
#include "support/log_capture.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vormelle::testing {
namespace {

    namespace fs = std::filesystem;

    class ShowAutosave : public ShowFixture {
    protected:
        // The members app and dir are built before this constructor body runs, so ensure_app_dirs
        // creates its folders after the scratch folders exist.
        ShowAutosave() { ensure_app_dirs(); }

        ScratchAppDir app;
        ScratchDir dir;
    };

    TEST_F(ShowAutosave, WritesNothingForASavedOrEmptyShow)
    {
        // An empty show and a show just loaded with nothing changed both count as having nothing
        // to autosave.
        EXPECT_FALSE(show.autosave_project());
        load({ "a" });
        EXPECT_FALSE(show.autosave_project());
        EXPECT_FALSE(fs::exists(autosave_path()));
    }

    TEST_F(ShowAutosave, KeepsTheShowUnsavedAndAttachedToItsProject)
    {
        load({ "a", "b" });
        // Saving first gives the show a project path and a last_saved_at time, which the autosave
        // must leave untouched.
        const fs::path project = show.save_project(dir / "play.sproj");
        const auto saved_at = show.project_identity().last_saved_at;
        show.update_slide("changed");
        const auto written = show.autosave_project();
        ASSERT_TRUE(written);
        EXPECT_EQ(*written, autosave_path());
        EXPECT_TRUE(show.is_unsaved());
        EXPECT_EQ(show.project_identity().current_project_path, project);
        EXPECT_EQ(show.project_identity().last_saved_at, saved_at);
        EXPECT_TRUE(show.project_identity().last_autosave_at);
        // An autosave makes no backups folder beside the autosave file.
        EXPECT_FALSE(fs::exists(autosave_path().parent_path() / "backups"));
        const LoadedProject loaded = load_project(*written);
        EXPECT_EQ(loaded.originals[0], "changed");
        // The autosave records the project it came from in its cache, which is what recovery later
        // uses to attach to that project.
        EXPECT_EQ(loaded.cache["source_project_path"], project.string());
    }

    TEST_F(ShowAutosave, CadenceChecksEveryTwoSecondsAndWaitsAnInterval)
    {
        load({ "a" });
        nlohmann::ordered_json settings = { { "autosave_enabled", true }, { "autosave_interval_sec", 5 } };
        // Times from here on are seconds after this start value.
        const double start = 1000;
        EXPECT_FALSE(show.run_autosave_cadence(settings, start)) << "saved show";
        show.update_slide("edit");
        // The first check after the first edit writes at once, without waiting for any interval.
        EXPECT_TRUE(show.run_autosave_cadence(settings, start + 0.25)) << "first check after the first edit";
        // The interval is at least 15 s even when the settings ask for 5.
        EXPECT_FALSE(show.run_autosave_cadence(settings, start + 10));
        EXPECT_FALSE(show.run_autosave_cadence(settings, start + 11)) << "within 2 s of the previous check";
        // 1015.5 is 15.25 s after the write at 1000.25: past the floor and more than 2 s after the
        // check at 1011.
        EXPECT_TRUE(show.run_autosave_cadence(settings, start + 15.5));
        settings["autosave_interval_sec"] = 0;
        // An interval of 0 does not mean every check: at 1060, 44.5 s after the last write,
        // nothing is due.
        EXPECT_FALSE(show.run_autosave_cadence(settings, start + 60));
        // At 1076, 60.5 s after the write at 1015.5, the write is due with the interval still at
        // 0.
        EXPECT_TRUE(show.run_autosave_cadence(settings, start + 76));
        settings["autosave_enabled"] = false;
        // With autosave disabled nothing is written, even while the show is unsaved and long
        // overdue.
        EXPECT_FALSE(show.run_autosave_cadence(settings, start + 1000));
    }

    // Besides the interval, the autosave follows the edits a few seconds behind: an edit made just after an
    // autosave is on disk once the operator pauses, not a whole interval later.
    TEST_F(ShowAutosave, AnEditIsWrittenAFewSecondsAfterItOnTheRealStore)
    {
        load({ "un", "deux" });
        // An interval of 600 s keeps the interval rule out of this test, so every write below
        // comes from the edit-following rule.
        const nlohmann::ordered_json settings = { { "autosave_enabled", true }, { "autosave_interval_sec", 600 } };
        const double start = 1000;
        show.update_slide("first edit");
        ASSERT_TRUE(show.run_autosave_cadence(settings, start)) << "the first autosave of the run";
        show.wait_for_autosave();

        show.update_slide("second edit");
        double now = start + 5;
        // The check at 1005 is the first to see the second edit; the 3 s quiet period is counted
        // from it.
        EXPECT_FALSE(show.run_autosave_cadence(settings, now)) << "just edited: the operator may go on";
        EXPECT_FALSE(show.run_autosave_cadence(settings, now + 2.9));
        // 3 s after the check that saw the edit, with no further edit, the write is due.
        EXPECT_TRUE(show.run_autosave_cadence(settings, now + 3)) << "3 s without an edit";
        show.wait_for_autosave();
        EXPECT_EQ(load_project(autosave_path()).originals[0], "second edit");
        // The show is still unsaved, but nothing changed since the write at 1008 and the 600 s
        // interval is far off.
        EXPECT_FALSE(show.run_autosave_cadence(settings, now + 6)) << "nothing new since";

        // Edits that never pause are written 15 s after the first of them at the latest.
        now = start + 100;
        // Left at 0 if no check in the loop writes, so the assertion below also catches a loop
        // that never wrote.
        double last_write = 0;
        for (int second = 0; second <= 30; ++second) {
            show.update_slide("typing " + std::to_string(second));
            if (show.run_autosave_cadence(settings, now + second)) {
                last_write = now + second;
                break;
            }
        }
        // The edits start being seen at 1100; the latest text gets written at 1115, 15 s after the
        // first unpaused edit.
        EXPECT_EQ(last_write, now + 15);
        show.wait_for_autosave();
        EXPECT_EQ(load_project(autosave_path()).originals[0], "typing 15");
    }

    TEST_F(ShowAutosave, FailureIsLoggedAndRetriedAtTheNextDueCheck)
    {
        load({ "a" });
        show.update_slide("edit");
        // The autosave file is a link into a folder that does not exist: the write cannot even begin.
        const fs::path blocked = autosave_path();
        fs::create_symlink(dir / "gone" / "autosave.sproj", blocked);
        LogCapture logs;
        // An empty settings object still runs the autosave, as the true result below shows.
        const nlohmann::ordered_json settings = nlohmann::ordered_json::object();
        EXPECT_TRUE(show.run_autosave_cadence(settings, 100));
        show.wait_for_autosave();
        EXPECT_TRUE(logs.contains("Autosave failed"));
        // The failed write creates no missing parent folder through the link.
        EXPECT_FALSE(fs::exists(dir / "gone"));
        // Removing the link lets the next write go to a real file again.
        fs::remove(blocked);
        EXPECT_FALSE(show.run_autosave_cadence(settings, 101)) << "checks stay 2 s apart";
        EXPECT_TRUE(show.run_autosave_cadence(settings, 102)) << "the failed write does not count as one";
        show.wait_for_autosave();
        EXPECT_EQ(load_project(autosave_path()).originals[0], "edit");
    }

    TEST_F(ShowAutosave, BackgroundWriteHoldsTheShowAsItWasWhenTheTickRan)
    {
        load({ "a", "b" });
        show.update_slide("at the tick");
        // The background write takes its copy of the show when this tick runs, so the edits below
        // must not reach the file.
        ASSERT_TRUE(show.run_autosave_cadence(nlohmann::ordered_json::object(), 100));
        show.update_slide("after the tick");
        show.set_comment(0, "note");
        show.wait_for_autosave();
        const LoadedProject loaded = load_project(autosave_path());
        EXPECT_EQ(loaded.originals, (std::vector<std::string> { "at the tick", "b" }));
        // The comment set after the tick is missing from the file, which holds an empty comment
        // for both slides.
        EXPECT_EQ(loaded.cache["comments"], nlohmann::ordered_json::array({ "", "" }));
        // An autosave never marks the show saved, since it does not write the project.
        EXPECT_TRUE(show.is_unsaved());
    }

    TEST_F(ShowAutosave, AnImmediateAutosaveIsNeverOverwrittenByAnOlderBackgroundOne)
    {
        load({ "a" });
        show.update_slide("older");
        // This queues a background write of the older text; the immediate autosave below must end
        // up on disk last.
        ASSERT_TRUE(show.run_autosave_cadence(nlohmann::ordered_json::object(), 100));
        show.update_slide("newer");
        ASSERT_TRUE(show.autosave_project());
        show.wait_for_autosave();
        // The file holds the immediate write's text, so the queued background write did not land
        // after it.
        EXPECT_EQ(load_project(autosave_path()).originals[0], "newer");
    }

    TEST_F(ShowAutosave, RecoveryAttachesToAnExistingProjectOnly)
    {
        load({ "a", "b" });
        const fs::path project = show.save_project(dir / "play.sproj");
        show.update_slide("recovered");
        // The autosave is written with the project present on disk, so recovery can attach to it.
        show.autosave_project();

        ShowController recovered;
        recovered.load_autosave_recovery(autosave_path());
        EXPECT_EQ(recovered.subtitle(0), "recovered");
        EXPECT_TRUE(recovered.is_unsaved());
        // The recovered show is attached to the project but still unsaved, and it has no
        // last_saved_at because this controller never saved.
        EXPECT_EQ(recovered.project_identity().current_project_path, project);
        EXPECT_FALSE(recovered.project_identity().last_saved_at);

        fs::remove(project);
        ShowController orphan;
        orphan.load_autosave_recovery(autosave_path());
        // With the project file deleted, recovery leaves the show without a project path.
        EXPECT_FALSE(orphan.project_identity().current_project_path);
        EXPECT_TRUE(orphan.is_unsaved());
    }

    TEST_F(ShowAutosave, RecoveryIsOfferedByTheRules)
    {
        const fs::path autosave = autosave_path();
        nlohmann::ordered_json settings = nlohmann::ordered_json::object();
        // The first argument says whether the current show is empty: recovery is only offered into
        // an empty show.
        EXPECT_FALSE(should_offer_autosave_recovery(true, autosave, settings)) << "no file";
        dir.write("empty.sproj", "");
        // An autosave file with no content is never offered.
        EXPECT_FALSE(should_offer_autosave_recovery(true, dir / "empty.sproj", settings));
        load({ "a" });
        show.update_slide("b");
        show.autosave_project();
        EXPECT_TRUE(should_offer_autosave_recovery(true, autosave, settings));
        EXPECT_FALSE(should_offer_autosave_recovery(false, autosave, settings)) << "show not empty";
        // Storing the autosave's own modification time as ignored marks this exact autosave as
        // declined.
        settings["ignored_autosave_mtime"] = autosave_modification_time(autosave);
        EXPECT_FALSE(should_offer_autosave_recovery(true, autosave, settings)) << "declined";
        // Moving the file's time forward by 3 s makes it differ from the ignored time, so it
        // counts as a newer autosave and is offered again.
        fs::last_write_time(autosave, fs::last_write_time(autosave) + std::chrono::seconds(3));
        EXPECT_TRUE(should_offer_autosave_recovery(true, autosave, settings)) << "a newer autosave since";
        const fs::path newer_project = dir.write("newer.sproj", "{}");
        // The last project is made 5 s newer than the autosave, so the autosave holds nothing the
        // project lacks.
        fs::last_write_time(newer_project, fs::last_write_time(autosave) + std::chrono::seconds(5));
        settings["last_project"] = newer_project.string();
        EXPECT_FALSE(should_offer_autosave_recovery(true, autosave, settings)) << "project newer than autosave";
        settings["last_project"] = (dir / "deleted.sproj").string();
        // A last project that does not exist on disk does not block the offer.
        EXPECT_TRUE(should_offer_autosave_recovery(true, autosave, settings));
    }

} // namespace
} // namespace vormelle::testing

namespace vormelle::testing {
namespace {

    // Same setup as ShowAutosave, kept apart for the tests that race a direct save against a
    // background autosave.
    class SaveDuringAutosave : public ShowFixture {
    protected:
        SaveDuringAutosave() { ensure_app_dirs(); }

        ScratchAppDir app;
        ScratchDir dir;
    };

    // The background autosave is held before its write: another write of the same file holds the file's turn,
    // blocked on a named pipe until the test reads it, and the autosave queues behind it.
    TEST_F(SaveDuringAutosave, ADirectSaveWaitsForTheBackgroundWriteAndEndsNewer)
    {
        load({ "un", "deux" });
        show.update_slide("modifié");
        const fs::path held = dir / "held.fifo";
        // The named pipe stands in as the file the holding write flushes through, so its progress
        // is controlled by how the test reads the pipe.
        ASSERT_EQ(::mkfifo(held.c_str(), 0600), 0);
        // Opened for reading first, so the holder's open goes through and it blocks in its write once the pipe is
        // full, with the file's turn in hand.
        const int pipe = ::open(held.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // Without a reader already open, opening the pipe for writing would block before the
        // holder ever took the file's turn.
        ASSERT_GE(pipe, 0);
        std::future<void> holder = std::async(std::launch::async, [&held] {
            try {
                // 1 MiB is well beyond what a pipe buffers, so this write blocks until the test
                // drains the pipe.
                write_file_atomically(autosave_path(), std::string(1 << 20, 'h'), held);
            } catch (const std::exception&) {
                // A named pipe cannot be flushed to disk: this write ends in an error once it was read.
            }
        });
        std::string received;
        char buffer[65536];
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Reading one byte proves the holder has started writing; the 20 s deadline keeps a stuck
        // holder from hanging the test.
        while (received.empty() && std::chrono::steady_clock::now() < deadline) {
            pollfd ready { pipe, POLLIN, 0 };
            if (::poll(&ready, 1, 100) > 0) {
                const ssize_t count = ::read(pipe, buffer, 1);
                if (count > 0)
                    received.append(buffer, static_cast<std::size_t>(count));
            }
        }
        ASSERT_FALSE(received.empty()) << "the holding write started";

        const nlohmann::ordered_json settings = { { "autosave_enabled", true } };
        // This background autosave must queue behind the holder, which still has the file's turn.
        ASSERT_TRUE(show.run_autosave_cadence(settings, 1000));
        std::future<fs::path> saving
            = std::async(std::launch::async, [this] { return show.save_project(dir / "play.sproj"); });
        // A save that finished within 500 ms would have gone ahead while the autosave was still
        // queued.
        const bool saved_during_write = saving.wait_for(std::chrono::milliseconds(500)) == std::future_status::ready;

        // Let the holder through; the autosave writes after it, then the save.
        const int flags = ::fcntl(pipe, F_GETFL);
        ::fcntl(pipe, F_SETFL, flags & ~O_NONBLOCK);
        // With the pipe now blocking, this loop reads until the holder closes its end, which
        // returns 0 and ends the loop.
        for (ssize_t count; (count = ::read(pipe, buffer, sizeof buffer)) > 0;)
            received.append(buffer, static_cast<std::size_t>(count));
        ::close(pipe);
        // The holder must finish before the autosave can write and the save can then go ahead.
        holder.get();
        const fs::path project = saving.get();
        EXPECT_FALSE(saved_during_write) << "the save waited for the autosave";
        // Every byte of the holder's write came through the pipe, so the holder ran to the end
        // before the others.
        EXPECT_EQ(received.size(), std::size_t { 1 } << 20);
        // The autosave wrote after the holder, so the holder's content was replaced by the show.
        EXPECT_EQ(load_project(autosave_path()).originals[0], "modifié") << "the autosave wrote the show";
        EXPECT_FALSE(show.is_unsaved());
        // An ignored mtime of 0 switches off the declined rule, so only the project-newer rule
        // decides, and it rejects the autosave.
        EXPECT_FALSE(should_offer_autosave_recovery(true, autosave_path(),
            nlohmann::ordered_json { { "last_project", project.string() }, { "ignored_autosave_mtime", 0 } }));
    }

    // An autosave that completes right before a save is older than the project: no recovery is offered for it.
    TEST_F(SaveDuringAutosave, AnAutosaveFinishedBeforeTheSaveIsNeverOfferedOverIt)
    {
        load({ "un", "deux" });
        show.update_slide("modifié");
        const nlohmann::ordered_json settings = { { "autosave_enabled", true } };
        ASSERT_TRUE(show.run_autosave_cadence(settings, 1000));
        const fs::path project = show.save_project(dir / "play.sproj");
        // The autosave exists on disk after save_project returns, so it finished before the save.
        ASSERT_TRUE(fs::exists(autosave_path())) << "the save let the autosave finish first";
        EXPECT_FALSE(should_offer_autosave_recovery(true, autosave_path(),
            nlohmann::ordered_json { { "last_project", project.string() }, { "ignored_autosave_mtime", 0 } }));
    }

} // namespace
} // namespace vormelle::testing
