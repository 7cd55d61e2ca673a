#pragma once

#include "ipc/frame_codec.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vormelle::ipc {

enum class SendStatus { queued, closed, too_large };
std::string to_string(SendStatus status);

enum class ReceiveStatus { message, empty, closed };
std::string to_string(ReceiveStatus status);

struct Received {
    ReceiveStatus status = ReceiveStatus::empty;
    Message message;
};

// One end of a duplex message pipe over a SOCK_STREAM socket: one JSON value per message, framed by frame_codec.
//
// Sending never blocks the caller: frames go to a queue that a writer thread empties, so two ends that both send
// bursts before reading cannot deadlock. `send` may be called from several threads. Receiving is non-blocking
// (or waits with a time-out) and belongs to one reader thread.
//
// The end of the pipe is reported, never thrown: `closed` from receive once the peer has gone and every complete
// message has been read; `closed` from send once a write failed with a broken pipe or the peer has gone.
class MessagePipe {
public:
    // Takes ownership of a connected stream socket and makes it non-blocking.
    explicit MessagePipe(int socket_fd);
    MessagePipe(const MessagePipe&) = delete;
    MessagePipe& operator=(const MessagePipe&) = delete;
    // Gives queued frames up to one second to leave, then closes the socket.
    ~MessagePipe();

    int fd() const { return m_fd; }

    SendStatus send(const Message& message);
    // Queues the messages together, so they leave in one write and the peer reads them as one burst (the messages
    // that belong to one slide are drawn once). Nothing is queued when one of them is too large.
    SendStatus send_all(const std::vector<Message>& messages);
    // Waits until every queued frame was written (true) or the time-out passed or the pipe broke (false).
    bool flush(std::chrono::milliseconds timeout);

    // True when a complete message can be received now, or the pipe has closed. Never blocks.
    bool message_waiting();
    Received receive();
    // Waits at most `timeout` for a message or the end of the pipe.
    Received receive_for(std::chrono::milliseconds timeout);

    bool peer_closed() const;

    // Ends the connection in both directions while keeping the descriptor (so no other thread can meet a reused
    // number): queued frames are dropped, the peer reads the end of the stream, later sends report `closed` and a
    // reader of this end sees `closed`. Safe to call more than once and from any thread.
    void close();

private:
    void read_available();
    void writer_loop();

    int m_fd = -1;
    FrameDecoder m_decoder;
    bool m_end_of_stream = false;

    mutable std::mutex m_send_mutex;
    std::condition_variable m_send_changed;
    std::deque<std::string> m_send_queue;
    bool m_writing = false;
    bool m_broken = false;
    bool m_stopping = false;
    std::thread m_writer;
};

// Two connected ends, each closed on exec.
std::pair<std::unique_ptr<MessagePipe>, std::unique_ptr<MessagePipe>> make_message_pipe_pair();

// A connected pair of close-on-exec stream sockets; throws std::system_error when the system refuses.
std::pair<int, int> make_socket_pair();

} // namespace vormelle::ipc
