/*
 * Implements MessagePipe over a non-blocking stream socket: a writer thread handles output, and
 * the caller's own calls do the reading. send and send_all encode frames and push them onto
 * m_send_queue under m_send_mutex; writer_loop pops and merges them, writes with the lock
 * released, and then signals m_send_changed, which flush and the destructor wait on. Input is read
 * only inside message_waiting, receive and receive_for, where read_available drains the socket
 * into the FrameDecoder until it would block or the stream ends. m_broken marks a failed write or
 * a close, and m_end_of_stream a peer that stopped sending; either makes later sends report
 * closed.
 */
#include "ipc/message_pipe.h"

#include "core/app/log_modules.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace vormelle::ipc {

namespace {

    // Merging stops before a write would pass 1 MiB, but a single frame larger than that is still
    // written whole.
    constexpr std::size_t kCoalesceLimit = 1024 * 1024;

    // Returns the events that are ready, 0 on time-out, and POLLERR for any poll failure other
    // than an interrupt; an interrupt restarts the wait with the full timeout.
    int poll_fd(int fd, short events, int timeout_ms)
    {
        pollfd entry { fd, events, 0 };
        for (;;) {
            const int ready = ::poll(&entry, 1, timeout_ms);
            if (ready >= 0)
                return ready > 0 ? entry.revents : 0;
            if (errno != EINTR)
                return POLLERR;
        }
    }

} // namespace

std::string to_string(SendStatus status)
{
    switch (status) {
    case SendStatus::queued:
        return "queued";
    case SendStatus::closed:
        return "closed";
    case SendStatus::too_large:
        return "too_large";
    }
    // Reached only for a value outside the enumerators.
    return "closed";
}

std::string to_string(ReceiveStatus status)
{
    switch (status) {
    case ReceiveStatus::message:
        return "message";
    case ReceiveStatus::empty:
        return "empty";
    case ReceiveStatus::closed:
        return "closed";
    }
    return "closed";
}

std::pair<int, int> make_socket_pair()
{
    std::array<int, 2> fds {};
    // SOCK_CLOEXEC keeps both ends out of spawned programs unless a descriptor is made inheritable
    // on purpose.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds.data()) != 0)
        throw std::system_error(errno, std::generic_category(), "socketpair");
    return { fds[0], fds[1] };
}

std::pair<std::unique_ptr<MessagePipe>, std::unique_ptr<MessagePipe>> make_message_pipe_pair()
{
    const auto [first, second] = make_socket_pair();
    return { std::make_unique<MessagePipe>(first), std::make_unique<MessagePipe>(second) };
}

MessagePipe::MessagePipe(int socket_fd)
    : m_fd(socket_fd)
{
    const int flags = ::fcntl(m_fd, F_GETFL);
    // The writer relies on EAGAIN to fall back to poll, so a blocking socket would hold the writer
    // inside send while it has the data unlocked but senders waiting on flush.
    if (flags < 0 || ::fcntl(m_fd, F_SETFL, flags | O_NONBLOCK) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe socket");
    // The thread starts last, so a throw above leaves no thread to join.
    m_writer = std::thread([this] { writer_loop(); });
}

MessagePipe::~MessagePipe()
{
    // Queued frames first get up to a second to leave; setting m_stopping then wakes the writer,
    // which exits at its next wait, or within 100 ms when a write is blocked.
    flush(std::chrono::seconds(1));
    {
        std::lock_guard lock(m_send_mutex);
        m_stopping = true;
    }
    m_send_changed.notify_all();
    m_writer.join();
    ::close(m_fd);
}

SendStatus MessagePipe::send(const Message& message)
{
    // Encoding happens before locking, so the lock is held only for the push.
    std::optional<std::string> frame = encode_frame(message);
    if (!frame)
        return SendStatus::too_large;
    {
        std::lock_guard lock(m_send_mutex);
        if (m_broken || m_end_of_stream)
            return SendStatus::closed;
        m_send_queue.push_back(std::move(*frame));
    }
    m_send_changed.notify_all();
    return SendStatus::queued;
}

SendStatus MessagePipe::send_all(const std::vector<Message>& messages)
{
    std::string frames;
    for (const Message& message : messages) {
        std::optional<std::string> frame = encode_frame(message);
        // A too-large message returns before the lock, so nothing of the batch is queued.
        if (!frame)
            return SendStatus::too_large;
        frames += *frame;
    }
    {
        std::lock_guard lock(m_send_mutex);
        if (m_broken || m_end_of_stream)
            return SendStatus::closed;
        // The batch is a single queue entry, so no other thread's frame can land between its
        // messages.
        m_send_queue.push_back(std::move(frames));
    }
    m_send_changed.notify_all();
    return SendStatus::queued;
}

bool MessagePipe::flush(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_send_mutex);
    // m_writing covers frames already popped but still being written, so an empty queue alone does
    // not count as done; a broken pipe ends the wait with false.
    return m_send_changed.wait_for(lock, timeout, [this] { return m_broken || (m_send_queue.empty() && !m_writing); })
        && !m_broken;
}

bool MessagePipe::peer_closed() const
{
    std::lock_guard lock(m_send_mutex);
    return m_broken || m_end_of_stream;
}

void MessagePipe::close()
{
    {
        std::lock_guard lock(m_send_mutex);
        // m_broken is set before the shutdown, so a send racing with close reports closed instead
        // of queueing.
        m_broken = true;
        m_send_queue.clear();
    }
    ::shutdown(m_fd, SHUT_RDWR);
    m_send_changed.notify_all();
}

void MessagePipe::writer_loop()
{
    std::unique_lock lock(m_send_mutex);
    for (;;) {
        // Once broken, the wait ignores the queue, so the writer sleeps until it is told to stop.
        m_send_changed.wait(lock, [this] { return m_stopping || (!m_send_queue.empty() && !m_broken); });
        if (m_stopping)
            return;
        // Everything queued leaves in one write, so a burst reaches the peer together.
        std::string frame = std::move(m_send_queue.front());
        m_send_queue.pop_front();
        // Example: three queued 400 KiB frames: the first two merge into 800 KiB, and the third
        // waits for the next write because 1.2 MiB would pass the limit.
        while (!m_send_queue.empty() && frame.size() + m_send_queue.front().size() <= kCoalesceLimit) {
            frame += m_send_queue.front();
            m_send_queue.pop_front();
        }
        m_writing = true;
        // The socket is written without the lock, so senders can keep queueing during a slow
        // write.
        lock.unlock();

        std::size_t written = 0;
        bool broken = false;
        while (written < frame.size()) {
            const ssize_t sent = ::send(m_fd, frame.data() + written, frame.size() - written, MSG_NOSIGNAL);
            if (sent > 0) {
                written += static_cast<std::size_t>(sent);
            } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // Wakes at least every 100 ms so a stopping pipe is not held up by a peer that never reads.
                const int events = poll_fd(m_fd, POLLOUT, 100);
                if (events & (POLLERR | POLLHUP | POLLNVAL)) {
                    broken = true;
                    break;
                }
                std::lock_guard stop_check(m_send_mutex);
                if (m_stopping)
                    break;
            } else if (!(sent < 0 && errno == EINTR)) {
                broken = true;
                break;
            }
        }

        lock.lock();
        m_writing = false;
        // Only the first failure clears the queue and logs; a close() meanwhile has already set
        // m_broken.
        if (broken && !m_broken) {
            m_broken = true;
            m_send_queue.clear();
            pipe_log()->debug("Pipe closed by the peer while sending");
        }
        m_send_changed.notify_all();
    }
}

void MessagePipe::read_available()
{
    if (m_end_of_stream)
        return;
    std::array<char, 65536> buffer {};
    for (;;) {
        // The 64 KiB buffer is read again and again until EAGAIN, so one call takes everything the
        // socket holds.
        const ssize_t count = ::recv(m_fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (count > 0) {
            m_decoder.feed(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // End of stream (0) or a reset connection: either way the peer is gone.
        if (m_decoder.in_partial_frame())
            pipe_log()->warn("Pipe closed in the middle of a message; the partial message was dropped");
        // m_end_of_stream is set under the send lock because send and peer_closed read it from
        // other threads.
        std::lock_guard lock(m_send_mutex);
        m_end_of_stream = true;
        return;
    }
}

bool MessagePipe::message_waiting()
{
    if (!m_decoder.has_message())
        read_available();
    // Also true at end of stream, so a caller polling this learns of the close.
    return m_decoder.has_message() || m_end_of_stream;
}

Received MessagePipe::receive()
{
    // The socket is read only when no decoded message is waiting, so decoded messages go out
    // first.
    if (!m_decoder.has_message())
        read_available();
    if (auto message = m_decoder.next())
        return { ReceiveStatus::message, std::move(*message) };
    // closed is reported only after every decoded message has been taken.
    return { m_end_of_stream ? ReceiveStatus::closed : ReceiveStatus::empty, Message() };
}

Received MessagePipe::receive_for(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        Received received = receive();
        if (received.status != ReceiveStatus::empty)
            return received;
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return received;
        // The extra millisecond makes up for what the cast may have cut off; the poll result is
        // ignored because the next receive checks again.
        poll_fd(m_fd, POLLIN, static_cast<int>(left.count()) + 1);
    }
}

} // namespace vormelle::ipc
