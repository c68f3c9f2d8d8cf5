#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::site_sim::test {

/** A fresh folder for one test, removed with its contents at the end. */
class TempFolder {
  public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "velmora-site-sim-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

/** The form encoding the client applies to the search name. */
inline std::string FormEncode(std::string_view utf8) {
    static constexpr std::string_view kKept = "!$'()*-._@";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char byte : utf8) {
        if (std::isalnum(byte) || kKept.find(static_cast<char>(byte)) != std::string_view::npos) {
            encoded += static_cast<char>(byte);
        } else if (byte == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

/** A search body built in the client's order: it starts with "&". */
inline std::string SearchBody(std::string_view token, std::string_view name,
                              std::string_view prefectureCode = {},
                              std::string_view municipalityCode = {}) {
    std::string body =
        "&jp.go.nta.houjin_bangou.framework.web.common.CNSFWTokenProcessor.request.token=";
    body += token;
    body +=
        "&houzinNmShTypeRbtn=2&_kanaCkbx=on&_noconvCkbx=on&_enCkbx=on&houzinAddrShTypeRbtn=1"
        "&houzinNoShSonotaZyoukenSts=0&_houzinKdCkbx=on&_houzinKdCkbx=on&_houzinKdCkbx=on"
        "&_houzinKdCkbx=on&_houzinKdCkbx=on&_houzinKdCkbx=on&_houzinKdCkbx=on&_houzinKdCkbx=on"
        "&_historyCkbx=on&_hideCkbx=on&closeCkbx=1&_closeCkbx=on&_chgYmdShTargetCkbx=on"
        "&chgYmdEyFromLst=000&chgYmdMFromLst=00&chgYmdDFromLst=00&chgYmdEyToLst=000"
        "&chgYmdMToLst=00&chgYmdDToLst=00&orderRbtn=1&houzinKdRbtn=0&_historyCkbx=on"
        "&orderRbtnEn=1&searchFlg=1&preSyousaiScreenId=KJSCR0101010";
    body += "&houzinNmTxtf=" + FormEncode(name);
    if (!prefectureCode.empty()) body += "&prefectureLst=" + std::string(prefectureCode);
    if (!municipalityCode.empty()) body += "&cityLst=" + std::string(municipalityCode);
    body += "&houzinNoShTyoumeSts=0";
    return body;
}

/**
 * Sends bytes exactly as given and reads until the server closes; for requests no HTTP client
 * library would form (HTTP/1.0, fixed header order). Empty on connection failure.
 */
inline std::string SendRaw(int port, std::string_view request) {
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string response;
    if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::send(sock, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        pollfd descriptor{sock, POLLIN, 0};
        while (::poll(&descriptor, 1, 5000) > 0) {
            const ssize_t count = ::recv(sock, buffer, sizeof(buffer), 0);
            if (count <= 0) break;
            response.append(buffer, static_cast<std::size_t>(count));
        }
    }
    ::close(sock);
    return response;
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
