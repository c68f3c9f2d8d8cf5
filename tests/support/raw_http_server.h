#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmora::test {

/**
 * A loopback server that keeps every request's bytes exactly as they arrived and answers from a
 * script, so tests can check what goes over the wire and make the peer misbehave.
 */
class RawHttpServer {
  public:
    // What the script returns for one request; with dropWithoutAnswer set nothing is sent, so the
    // peer sees the connection close after the delay and hold.
    struct Reply {
        std::string bytes;  // the whole answer, status line included
        bool dropWithoutAnswer = false;
        std::chrono::milliseconds delay{0};
        /** How long the connection stays open, silent, after the answer's bytes. */
        std::chrono::milliseconds holdOpen{0};
    };
    using Script = std::function<Reply(const std::string& request, std::size_t index)>;

    // Port 0 lets the system choose a free port, which getsockname reads back into port_. The
    // thread starts last, once listener_ and port_ hold their values, because Serve reads
    // listener_.
    explicit RawHttpServer(Script script) : script_(std::move(script)) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 16);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    // The join can wait for the current connection: its delay and hold end within about 20 ms of
    // the flag, but a request still being read can keep it up to 2 s per silent poll.
    ~RawHttpServer() {
        stopping_ = true;
        thread_.join();
        close(listener_);
    }

    int Port() const { return port_; }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    // A copy taken under the lock, so a test can read it while the server thread appends.
    std::vector<std::string> Requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    // A 200 answer with an exact Content-Length and Connection: close; for body "hi" the length is
    // 2. Each line of extraHeaders must end in CRLF, because it goes straight before the
    // Connection line.
    static Reply Ok(const std::string& body, const std::string& extraHeaders = "") {
        return {"HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=UTF-8\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\n" + extraHeaders +
                    "Connection: close\r\n\r\n" + body,
                false, std::chrono::milliseconds(0)};
    }

  private:
    void Serve() {
        while (!stopping_) {
            pollfd waiting{listener_, POLLIN, 0};
            // The 50 ms poll lets the loop see stopping_ while no client connects.
            if (poll(&waiting, 1, 50) <= 0) continue;
            const int connection = accept(listener_, nullptr, nullptr);
            if (connection < 0) continue;
            const std::string request = ReadRequest(connection);
            std::size_t index = 0;
            {
                std::lock_guard lock(mutex_);
                // The index is taken under the same lock as the push, so it equals the request's
                // position in Requests(). The script runs outside the lock.
                index = requests_.size();
                requests_.push_back(request);
            }
            const Reply reply = script_(request, index);
            // A delay keeps the peer waiting without an answer, in small steps so the server
            // can still stop with its test.
            for (auto waited = std::chrono::milliseconds(0); waited < reply.delay && !stopping_;
                 waited += std::chrono::milliseconds(20)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            // A stop that comes during the delay skips the answer as well.
            if (!reply.dropWithoutAnswer && !stopping_) {
                send(connection, reply.bytes.data(), reply.bytes.size(), MSG_NOSIGNAL);
            }
            for (auto held = std::chrono::milliseconds(0); held < reply.holdOpen && !stopping_;
                 held += std::chrono::milliseconds(20)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            shutdown(connection, SHUT_RDWR);
            close(connection);
        }
    }

    // Reads until the headers and Content-Length body bytes are in, the peer closes, or 2 s pass
    // with nothing to read; whatever arrived is returned, even a partial request. Only the exact
    // spelling "Content-Length: " before the blank line counts, and without it the body is taken
    // as empty. Example: a blank line at offset 100 with Content-Length: 5 makes bodyStart 104,
    // and reading stops at 109 bytes.
    static std::string ReadRequest(int connection) {
        std::string data;
        char buffer[4096];
        std::size_t bodyStart = std::string::npos;
        std::size_t contentLength = 0;
        for (;;) {
            pollfd readable{connection, POLLIN, 0};
            if (poll(&readable, 1, 2000) <= 0) break;
            const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            data.append(buffer, static_cast<std::size_t>(got));
            if (bodyStart == std::string::npos) {
                const std::size_t end = data.find("\r\n\r\n");
                if (end == std::string::npos) continue;
                bodyStart = end + 4;
                const std::size_t field = data.find("Content-Length: ");
                if (field != std::string::npos && field < end) {
                    // Offset 16 skips the field name; stoul reads the digits and stops at the CR.
                    contentLength = std::stoul(data.substr(field + 16));
                }
            }
            // This check also runs for the chunk that completed the headers, so a body that
            // arrived with them ends the loop without another poll.
            if (data.size() >= bodyStart + contentLength) break;
        }
        return data;
    }

    Script script_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

}  // namespace velmora::test
