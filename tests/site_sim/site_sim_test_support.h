#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/form_body.h"
#include "support/test_files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::site_sim::test {

using TempFolder = velmora::test::TempDir;
using velmora::test::FormEncoded;
using velmora::test::SearchBody;

/**
 * A plain TCP connection to a loopback port, read in steps, for answers no HTTP client library
 * hands over as they arrive (a body cut short, a pause half-way).
 */
class RawConnection {
  public:
    explicit RawConnection(int port) : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ =
            ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~RawConnection() { ::close(socket_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Send(std::string_view bytes) {
        return connected_ && ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
                                 static_cast<ssize_t>(bytes.size());
    }

    /**
     * Reads until `done(received)` holds; false when the peer closed or nothing came for
     * `idleMs` before that.
     */
    bool ReadUntil(const std::function<bool(const std::string&)>& done, int idleMs = 5000) {
        while (!done(received_)) {
            if (!ReadSome(idleMs)) return false;
        }
        return true;
    }

    /** Reads until the peer closes; false when nothing came for `idleMs` before that. */
    bool ReadToClose(int idleMs = 5000) {
        while (!closed_) {
            if (!ReadSome(idleMs) && !closed_) return false;
        }
        return true;
    }

    const std::string& Received() const { return received_; }

  private:
    bool ReadSome(int idleMs) {
        if (!connected_ || closed_) return false;
        pollfd descriptor{socket_, POLLIN, 0};
        if (::poll(&descriptor, 1, idleMs) <= 0) return false;
        char buffer[65536];
        const ssize_t count = ::recv(socket_, buffer, sizeof(buffer), 0);
        if (count <= 0) {
            closed_ = true;
            return false;
        }
        received_.append(buffer, static_cast<std::size_t>(count));
        return true;
    }

    int socket_;
    bool connected_ = false;
    bool closed_ = false;
    std::string received_;
};

/**
 * Sends bytes exactly as given and reads until the server closes; for requests no HTTP client
 * library would form (HTTP/1.0, fixed header order). Empty on connection failure.
 */
inline std::string SendRaw(int port, std::string_view request) {
    RawConnection connection(port);
    if (!connection.Send(request)) return {};
    connection.ReadToClose();
    return connection.Received();
}

/** An answer as received: head (status line and headers) and whatever body bytes came. */
struct RawAnswer {
    std::string head;
    std::string body;
    bool complete = false;  // the head has ended

    /** A header's value (name compared without case), empty when absent. */
    std::string Header(std::string_view name) const {
        std::string_view rest = head;
        while (!rest.empty()) {
            const std::size_t end = rest.find("\r\n");
            const std::string_view line = rest.substr(0, end);
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 2);
            const std::size_t colon = line.find(':');
            if (colon != name.size()) continue;
            if (!std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
                    return std::tolower(static_cast<unsigned char>(a)) ==
                           std::tolower(static_cast<unsigned char>(b));
                })) {
                continue;
            }
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
            return std::string(value);
        }
        return {};
    }

    /** The announced Content-Length, or npos when there is none. */
    std::size_t ContentLength() const {
        const std::string text = Header("Content-Length");
        return text.empty() ? std::string::npos : std::stoul(text);
    }
};

inline RawAnswer SplitAnswer(const std::string& bytes) {
    const std::size_t end = bytes.find("\r\n\r\n");
    if (end == std::string::npos) return {bytes, {}, false};
    return {bytes.substr(0, end + 2), bytes.substr(end + 4), true};
}

inline std::vector<nlohmann::json> ReadJsonLines(const std::filesystem::path& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

/** Runs the certificate script into `folder`; false when openssl is missing. */
inline bool MakeTestCertificate(const std::filesystem::path& folder) {
    if (std::system("command -v openssl >/dev/null 2>&1") != 0) return false;
    const std::string command = "bash '" + std::string(VELMORA_SITE_SIM_CERT_SCRIPT) + "' '" +
                                folder.string() + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << command;
    return status == 0;
}

}  // namespace velmora::site_sim::test
