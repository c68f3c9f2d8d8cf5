/*
 * Turns each logged request into one JSON object with a fixed key order and appends it as one line
 * to a file that RequestLog owns. FormatLogLine builds the object from a LoggedRequest plus the
 * current UTC time. Write formats the line before taking the mutex, then writes and flushes under
 * it, so lines from concurrent requests never interleave. Open must succeed before Write records
 * anything; until then Write does nothing.
 */
#include "site-sim/request_log.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace velmora::site_sim {

namespace {

using Json = nlohmann::ordered_json;

// Pairs become an array of two-element arrays rather than an object, so order and repeated names
// survive, e.g. two Cookie headers stay two entries.
Json Pairs(const HeaderList& pairs) {
    Json list = Json::array();
    for (const auto& [name, value] : pairs) list.push_back(Json::array({name, value}));
    return list;
}

// Two lowercase digits per byte, high nibble first: byte 0xA5 becomes "a5", so the hex text is
// always twice the byte count.
std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

// Whole seconds come from to_time_t and the milliseconds from the epoch count modulo 1000, giving
// text such as "T12:34:56.789Z" after the date; gmtime_r fills a local tm, so concurrent calls
// share no state.
std::string UtcNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S", &utc);
    char withMillis[40];
    std::snprintf(withMillis, sizeof(withMillis), "%s.%03dZ", text, static_cast<int>(millis));
    return withMillis;
}

}  // namespace

std::string FormatLogLine(const LoggedRequest& request) {
    Json line;
    line["seq"] = request.sequence;
    line["time"] = UtcNow();
    line["client"] = request.clientAddress;
    line["client_port"] = request.clientPort;
    line["method"] = request.method;
    line["path"] = request.target;
    line["version"] = request.version;
    line["headers"] = Pairs(request.headers);
    line["cookies"] = Pairs(request.cookies);
    line["session"] = request.session;
    line["body"] = request.body;
    line["status"] = request.status;
    line["outcome"] = request.outcome;
    // The default dump throws type_error when any string, not only the body, holds invalid UTF-8;
    // only the body gets an exact hex copy.
    try {
        return line.dump();
    } catch (const Json::type_error&) {
        // Bytes that are not UTF-8: readable text with replacement characters, exact bytes in hex.
        line["body_hex"] = Hex(request.body);
        // The replace handler swaps invalid bytes for U+FFFD; ensure_ascii stays false so valid
        // non-ASCII text is kept as is.
        return line.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

RequestLog::~RequestLog() {
    if (file_ != nullptr) std::fclose(file_);
}

// A second Open closes the earlier file first, and "wb" empties an existing file. On failure file_
// stays null, so IsOpen reports false and Write ignores requests.
std::string RequestLog::Open(const std::filesystem::path& path) {
    std::lock_guard lock(mutex_);
    if (file_ != nullptr) std::fclose(file_);
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) return "cannot write " + path.string() + ": " + std::strerror(errno);
    return {};
}

// Flushing after every line keeps the file complete up to the last request while the server is
// still running.
void RequestLog::Write(const LoggedRequest& request) {
    const std::string line = FormatLogLine(request) + "\n";
    std::lock_guard lock(mutex_);
    if (file_ == nullptr) return;
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fflush(file_);
}

}  // namespace velmora::site_sim
