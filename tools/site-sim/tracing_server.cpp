/*
 * Replaces httplib's per-connection loop for plain and TLS servers with one that reads through a
 * buffered stream, copying each request's head bytes into a per-connection trace as httplib
 * consumes them. process_and_close_socket prepares the socket, wraps it in a TracingStream (after
 * a TLS handshake for the SSL server) and hands it to ServeConnection, which loops over kept-alive
 * requests, resets the trace before each one and calls httplib's process_request. While a
 * connection is served, CurrentRequestTrace on that thread returns its trace, so a handler can
 * read rawHead through ParseRawHeaders or set drop. Once drop is set, writes fail, the loop ends
 * and the socket is closed without shutdown or TLS close.
 */
#include "site-sim/tracing_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>

namespace velmora::site_sim {

namespace {

// Enough for any honest request head; the body is kept by httplib itself.
constexpr std::size_t kRawHeadCap = 64 * 1024;
// Keep-alive waits poll in slices of this length, so a stopped server, seen as an INVALID_SOCKET
// listening socket, is noticed within about 100 ms.
constexpr int kStopPollMs = 100;

// Set by ServeConnection for a whole connection and cleared after it, so a handler running on the
// same thread finds the trace of its own connection.
thread_local RequestTrace* currentTrace = nullptr;

// The seconds and microseconds pair becomes milliseconds, e.g. 5 s and 250000 µs give 5250 ms.
// Hangup or error also counts as ready, so the following read or write reports it instead of
// waiting out the timeout.
bool WaitFor(socket_t sock, short events, time_t seconds, time_t microseconds) {
    pollfd descriptor{sock, events, 0};
    const int timeoutMs = static_cast<int>(seconds * 1000 + microseconds / 1000);
    int ready = 0;
    do {
        ready = ::poll(&descriptor, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (descriptor.revents & (events | POLLHUP | POLLERR)) != 0;
}

// For families other than IPv4 and IPv6, port is left unchanged and ip becomes empty because text
// starts zeroed.
void AddressOf(const sockaddr_storage& address, std::string& ip, int& port) {
    std::array<char, INET6_ADDRSTRLEN> text{};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        ::inet_ntop(AF_INET, &v4.sin_addr, text.data(), text.size());
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, text.data(), text.size());
        port = ntohs(v6.sin6_port);
    }
    ip = text.data();
}

/** A plain or TLS socket that remembers the request head it has handed out. */
class TracingStream : public httplib::Stream {
  public:
    // The stream keeps a reference to trace, so the caller's trace must outlive it.
    TracingStream(socket_t sock, SSL* ssl, time_t readSeconds, time_t readMicroseconds,
                  time_t writeSeconds, time_t writeMicroseconds, RequestTrace& trace)
        : sock_(sock),
          ssl_(ssl),
          readSeconds_(readSeconds),
          readMicroseconds_(readMicroseconds),
          writeSeconds_(writeSeconds),
          writeMicroseconds_(writeMicroseconds),
          trace_(trace) {}

    // Bytes already pulled into buffer_, or decrypted by OpenSSL but not handed out, are invisible
    // to poll on the socket, so they must be checked first.
    bool HasBufferedBytes() const {
        return begin_ < end_ || (ssl_ != nullptr && SSL_pending(ssl_) > 0);
    }

    // Clears the trace, including drop, before each request on the connection and re-arms head
    // recording.
    void StartRequest() {
        trace_ = RequestTrace{};
        headComplete_ = false;
    }

    bool is_readable() const override {
        return HasBufferedBytes() || WaitFor(sock_, POLLIN, readSeconds_, readMicroseconds_);
    }

    bool is_writable() const override {
        return WaitFor(sock_, POLLOUT, writeSeconds_, writeMicroseconds_);
    }

    // Refills buffer_ only when it is empty, up to 4096 bytes at a time, and hands out at most
    // size bytes. A peer close gives 0 and an error or timeout gives -1. Every byte handed out
    // goes through Record, so rawHead holds exactly what httplib consumed, in order.
    ssize_t read(char* ptr, size_t size) override {
        if (begin_ == end_) {
            if (!is_readable()) return -1;
            ssize_t received = 0;
            if (ssl_ != nullptr) {
                received = SSL_read(ssl_, buffer_.data(), static_cast<int>(buffer_.size()));
            } else {
                do {
                    received = ::recv(sock_, buffer_.data(), buffer_.size(), 0);
                } while (received < 0 && errno == EINTR);
            }
            if (received <= 0) return received < 0 ? -1 : 0;
            begin_ = 0;
            end_ = static_cast<std::size_t>(received);
        }
        const std::size_t count = std::min(size, end_ - begin_);
        std::memcpy(ptr, buffer_.data() + begin_, count);
        begin_ += count;
        Record(ptr, count);
        return static_cast<ssize_t>(count);
    }

    // After a handler sets drop, every write fails, so no response byte reaches the peer. A
    // zero-length write returns 0 without waiting.
    ssize_t write(const char* ptr, size_t size) override {
        if (trace_.drop || size == 0) return trace_.drop ? -1 : 0;
        if (!is_writable()) return -1;
        if (ssl_ != nullptr) {
            const int written = SSL_write(ssl_, ptr, static_cast<int>(size));
            return written > 0 ? written : -1;
        }
        ssize_t sent = 0;
        do {
            // MSG_NOSIGNAL makes a write to a closed peer return an error instead of raising
            // SIGPIPE.
            sent = ::send(sock_, ptr, size, MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
        return sent;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof(address);
        if (::getpeername(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            AddressOf(address, ip, port);
        }
    }

    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof(address);
        if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            AddressOf(address, ip, port);
        }
    }

    socket_t socket() const override { return sock_; }

  private:
    // Appends one byte at a time until the head ends in a blank line ("\n\n" or "\r\n\r\n") or
    // reaches kRawHeadCap. Checking after each byte keeps body bytes from the same chunk out. For
    // example, "GET / HTTP/1.1\r\nHost: a\r\n\r\nxyz" completes at the last '\n', and "xyz" is not
    // kept.
    void Record(const char* bytes, std::size_t count) {
        if (headComplete_) return;
        std::string& head = trace_.rawHead;
        for (std::size_t i = 0; i < count && head.size() < kRawHeadCap; ++i) {
            head += bytes[i];
            if (head.size() >= 2 && head.back() == '\n' &&
                (head[head.size() - 2] == '\n' ||
                 (head.size() >= 4 && head.compare(head.size() - 4, 4, "\r\n\r\n") == 0))) {
                headComplete_ = true;
                return;
            }
        }
    }

    socket_t sock_;
    SSL* ssl_;
    time_t readSeconds_;
    time_t readMicroseconds_;
    time_t writeSeconds_;
    time_t writeMicroseconds_;
    RequestTrace& trace_;
    // Unread bytes are buffer_[begin_, end_).
    std::array<char, 4096> buffer_{};
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool headComplete_ = false;
};

/** Waits for the next request on a kept-alive connection, giving up when the server stops. */
bool WaitForNextRequest(const TracingStream& stream, const std::atomic<socket_t>& serverSocket,
                        time_t keepAliveSeconds) {
    // Buffered bytes mean a pipelined request has already arrived, so no wait is needed. Otherwise
    // the wait runs in 100 ms slices until the deadline, e.g. up to 50 slices for 5 s.
    if (stream.HasBufferedBytes()) return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(keepAliveSeconds);
    while (serverSocket != INVALID_SOCKET) {
        if (WaitFor(stream.socket(), POLLIN, 0, kStopPollMs * 1000)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
    }
    return false;
}

/** Serves requests on one connection until it closes, is dropped or the server stops. */
bool ServeConnection(TracingStream& stream, RequestTrace& trace,
                     const std::atomic<socket_t>& serverSocket, std::size_t keepAliveMaxCount,
                     time_t keepAliveSeconds,
                     const std::function<bool(bool, bool&)>& processRequest) {
    bool result = false;
    currentTrace = &trace;
    // left counts down, and processRequest is told to close after the answer when left reaches 1.
    // A keepAliveMaxCount of 0 serves nothing and returns false.
    for (std::size_t left = keepAliveMaxCount; left > 0; --left) {
        if (!WaitForNextRequest(stream, serverSocket, keepAliveSeconds)) break;
        stream.StartRequest();
        bool connectionClosed = false;
        result = processRequest(left == 1, connectionClosed);
        // Ends after a failed request, when httplib reports the connection closed, or when a
        // handler asked to drop it.
        if (!result || connectionClosed || trace.drop) break;
    }
    currentTrace = nullptr;
    return result;
}

// Clears O_NONBLOCK so reads and writes block, bounded by the timeouts below. Only whole seconds
// are applied here; the microsecond parts affect only the poll waits.
void PrepareSocket(socket_t sock, time_t readSeconds, time_t writeSeconds) {
    const int flags = ::fcntl(sock, F_GETFL);
    if (flags >= 0) ::fcntl(sock, F_SETFL, flags & ~O_NONBLOCK);
    // Bounds the blocking TLS calls, which do their own reads.
    timeval readTimeout{readSeconds, 0};
    timeval writeTimeout{writeSeconds, 0};
    ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &readTimeout, sizeof(readTimeout));
    ::setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &writeTimeout, sizeof(writeTimeout));
}

// A dropped connection skips shutdown and is only closed.
void CloseSocket(socket_t sock, bool dropped) {
    if (!dropped) ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
}

}  // namespace

RequestTrace* CurrentRequestTrace() { return currentTrace; }

// Skips the request line, stops at the first empty line, skips lines without a colon, and trims
// spaces and tabs around the value but not the name. For example, "Accept:  text/html \r" gives
// ("Accept", "text/html"). Repeated names stay as separate entries, and a capped head without a
// blank line yields the headers it holds.
HeaderList ParseRawHeaders(std::string_view rawHead) {
    HeaderList headers;
    bool requestLine = true;
    while (!rawHead.empty()) {
        const std::size_t end = rawHead.find('\n');
        std::string_view line = rawHead.substr(0, end);
        // With no newline left, the remainder is taken as the last line.
        rawHead.remove_prefix(end == std::string_view::npos ? rawHead.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (requestLine) {
            requestLine = false;
            continue;
        }
        if (line.empty()) break;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view value = line.substr(colon + 1);
        const std::size_t first = value.find_first_not_of(" \t");
        value = first == std::string_view::npos ? std::string_view() : value.substr(first);
        const std::size_t last = value.find_last_not_of(" \t");
        value = value.substr(0, last == std::string_view::npos ? 0 : last + 1);
        headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    }
    return headers;
}

bool TracingServer::process_and_close_socket(socket_t sock) {
    PrepareSocket(sock, read_timeout_sec_, write_timeout_sec_);
    // The trace lives in this frame so it outlives the stream and the whole keep-alive loop.
    RequestTrace trace;
    TracingStream stream(sock, nullptr, read_timeout_sec_, read_timeout_usec_, write_timeout_sec_,
                         write_timeout_usec_, trace);
    const bool result = ServeConnection(
        stream, trace, svr_sock_, keep_alive_max_count_, keep_alive_timeout_sec_,
        [&](bool closeConnection, bool& connectionClosed) {
            return process_request(stream, closeConnection, connectionClosed, nullptr);
        });
    CloseSocket(sock, trace.drop);
    return result;
}

bool TracingSslServer::process_and_close_socket(socket_t sock) {
    PrepareSocket(sock, read_timeout_sec_, write_timeout_sec_);
    RequestTrace trace;
    bool result = false;
    SSL* ssl = SSL_new(ssl_context());
    // If the handshake fails, nothing is served, result stays false, and the socket is shut down
    // normally because drop is still false.
    if (ssl != nullptr && SSL_set_fd(ssl, sock) == 1 && SSL_accept(ssl) == 1) {
        TracingStream stream(sock, ssl, read_timeout_sec_, read_timeout_usec_, write_timeout_sec_,
                             write_timeout_usec_, trace);
        result = ServeConnection(
            stream, trace, svr_sock_, keep_alive_max_count_, keep_alive_timeout_sec_,
            [&](bool closeConnection, bool& connectionClosed) {
                // Attaches the TLS session to each request so handlers can inspect it.
                return process_request(stream, closeConnection, connectionClosed,
                                       [ssl](httplib::Request& request) { request.ssl = ssl; });
            });
        // A dropped connection gets no TLS close notice, so the peer sees an abrupt close.
        if (!trace.drop) SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    CloseSocket(sock, trace.drop);
    return result;
}

}  // namespace velmora::site_sim
