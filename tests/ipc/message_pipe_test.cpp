/*
 * Tests MessagePipe ends, made in connected pairs by make_message_pipe_pair, and ChildProcess,
 * which starts a program that may inherit one descriptor. Messages go in through send or send_all,
 * which report queued, closed or too_large, and come out through receive, which does not wait, or
 * receive_for, which waits up to a timeout; flush waits for queued bytes to leave. Closing one end
 * shows at the other as ReceiveStatus::closed only after the messages already sent.
 */
#include "ipc/child_process.h"
#include "ipc/message_pipe.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

namespace vormelle::ipc {
namespace {

    using namespace std::chrono_literals;

    TEST(MessagePipe, CarriesValuesBothWays)
    {
        auto [left, right] = make_message_pipe_pair();
        EXPECT_FALSE(right->message_waiting());
        // With nothing sent, receive returns at once with status empty.
        EXPECT_EQ(right->receive().status, ReceiveStatus::empty);
        EXPECT_EQ(left->send(Message { { "type", "quit" } }), SendStatus::queued);
        EXPECT_EQ(left->send("QUIT"), SendStatus::queued);
        EXPECT_EQ(right->send("NEXT_SLIDE"), SendStatus::queued);
        const Received first = right->receive_for(2s);
        ASSERT_EQ(first.status, ReceiveStatus::message);
        EXPECT_EQ(first.message, (Message { { "type", "quit" } }));
        EXPECT_EQ(right->receive_for(2s).message, Message("QUIT"));
        // Each direction keeps its own order, and both directions carry messages at the same time.
        EXPECT_EQ(left->receive_for(2s).message, Message("NEXT_SLIDE"));
    }

    TEST(MessagePipe, WaitingMessageIsSeenWithoutBlocking)
    {
        auto [left, right] = make_message_pipe_pair();
        left->send(Message(1));
        // Arrival is not immediate even after a flush, so the test polls for up to two seconds.
        ASSERT_TRUE(left->flush(2s));
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        while (!right->message_waiting() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        EXPECT_TRUE(right->message_waiting());
        EXPECT_EQ(right->receive().message, Message(1));
    }

    TEST(MessagePipe, ReceiveForTimesOutWhenNothingArrives)
    {
        auto [left, right] = make_message_pipe_pair();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(right->receive_for(50ms).status, ReceiveStatus::empty);
        // When nothing comes, the wait lasts at least the full timeout.
        EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
    }

    TEST(MessagePipe, EndOfStreamComesAfterTheLastMessages)
    {
        auto [left, right] = make_message_pipe_pair();
        left->send("one");
        left->send("two");
        // Destroying the end closes it; the two messages sent before must still come out first.
        left.reset();
        EXPECT_EQ(right->receive_for(2s).message, Message("one"));
        EXPECT_EQ(right->receive_for(2s).message, Message("two"));
        EXPECT_EQ(right->receive_for(2s).status, ReceiveStatus::closed);
        // Once closed, message_waiting stays true, so a caller polling it still wakes to see the
        // closure.
        EXPECT_TRUE(right->message_waiting());
        EXPECT_TRUE(right->peer_closed());
        EXPECT_EQ(right->send("late"), SendStatus::closed);
    }

    TEST(MessagePipe, SendingToAGonePeerReportsClosed)
    {
        auto [left, right] = make_message_pipe_pair();
        right.reset();
        left->send("first");
        // The first send is not checked, since it may be queued before the loss is found; the
        // flush fails because the bytes cannot leave.
        EXPECT_FALSE(left->flush(2s));
        EXPECT_EQ(left->send("second"), SendStatus::closed);
        EXPECT_TRUE(left->peer_closed());
    }

    TEST(MessagePipe, BothSidesBurstingAtOnceDoNotDeadlock)
    {
        auto [left, right] = make_message_pipe_pair();
        // Far more than the socket buffers hold, sent by both ends before either reads.
        constexpr int kMessages = 200;
        const Message payload(std::string(64 * 1024, 'p'));
        // Both ends send 200 messages of 64 KiB each before either reads; if send waited for the
        // peer to read, the two threads would block each other and join would never return.
        std::thread other([&, end = right.get()] {
            for (int i = 0; i < kMessages; ++i)
                EXPECT_EQ(end->send(Message { { "n", i }, { "p", payload } }), SendStatus::queued);
        });
        for (int i = 0; i < kMessages; ++i)
            EXPECT_EQ(left->send(Message { { "n", i }, { "p", payload } }), SendStatus::queued);
        other.join();
        for (auto* end : { left.get(), right.get() }) {
            for (int i = 0; i < kMessages; ++i) {
                // Each end must then read all 200 messages in the order they were sent.
                const Received received = end->receive_for(10s);
                ASSERT_EQ(received.status, ReceiveStatus::message);
                EXPECT_EQ(received.message["n"], i);
            }
        }
    }

    TEST(MessagePipe, ABurstArrivesWholeAndInOrder)
    {
        auto [left, right] = make_message_pipe_pair();
        ASSERT_EQ(left->send_all({ Message { { "FONT_SIZE", 52 } }, Message { { "TEXT_ROLE", "stage" } }, "text" }),
            SendStatus::queued);
        ASSERT_TRUE(left->flush(2s));
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        while (!right->message_waiting() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        // One read brings the whole burst: every message is waiting at once.
        EXPECT_EQ(right->receive().message, (Message { { "FONT_SIZE", 52 } }));
        EXPECT_EQ(right->receive().message, (Message { { "TEXT_ROLE", "stage" } }));
        EXPECT_EQ(right->receive().message, Message("text"));
        // A burst holding one message over the limit reports too_large.
        EXPECT_EQ(left->send_all({ "ok", Message(std::string(kMaxFrameSize + 1, 'x')) }), SendStatus::too_large);
    }

    TEST(MessagePipe, OversizedMessageIsRefusedAtTheSender)
    {
        auto [left, right] = make_message_pipe_pair();
        EXPECT_EQ(left->send(Message(std::string(kMaxFrameSize + 10, 'x'))), SendStatus::too_large);
        // The pipe stays usable after a refused message.
        left->send("small");
        EXPECT_EQ(right->receive_for(2s).message, Message("small"));
    }

    TEST(ChildProcess, ChildInheritsItsEndOfThePipe)
    {
        // The child writes one frame holding the JSON text "hi!" on the descriptor it was given.
        ChildWithPipe child
            = start_child_with_pipe("/bin/bash", { "-c", R"(printf '\000\000\000\005"hi!"' >&"$2"; exit 3)", "sh" });
        const Received received = child.pipe->receive_for(5s);
        ASSERT_EQ(received.status, ReceiveStatus::message);
        EXPECT_EQ(received.message, Message("hi!"));
        // The child exits after writing, so the pipe then reports closed, and wait_for gives its
        // exit status 3.
        EXPECT_EQ(child.pipe->receive_for(5s).status, ReceiveStatus::closed);
        EXPECT_EQ(child.process->wait_for(5s), 3);
        EXPECT_FALSE(child.process->running());
    }

    TEST(ChildProcess, OnlyThePipeEndIsInherited)
    {
        // Only kept is passed to the child; the shell exits 0 only if kept is open in it and other
        // is not, checked through /proc/self/fd.
        const auto [kept, other] = make_socket_pair();
        auto child = ChildProcess::start("/bin/sh",
            { "-c",
                "[ -e /proc/self/fd/" + std::to_string(kept) + " ] && ! [ -e /proc/self/fd/" + std::to_string(other)
                    + " ]" },
            kept);
        EXPECT_EQ(child->wait_for(5s), 0);
        ::close(kept);
        ::close(other);
    }

    TEST(ChildProcess, TerminateStopsARunningChild)
    {
        auto child = ChildProcess::start("/bin/sleep", { "30" });
        EXPECT_TRUE(child->running());
        // wait_for gives no status while the child still runs.
        EXPECT_FALSE(child->wait_for(20ms));
        // A child ended by a signal reports 128 plus the signal number, here 15 for SIGTERM.
        EXPECT_EQ(child->terminate(2s), 128 + 15);
        // A program that cannot be started throws std::system_error.
        EXPECT_THROW(ChildProcess::start("/nonexistent/program", {}), std::system_error);
    }

} // namespace
} // namespace vormelle::ipc
