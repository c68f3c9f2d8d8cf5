#pragma once

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

#include "site-sim/tracing_server.h"

namespace velmora::site_sim {

/** One request as the log keeps it. */
struct LoggedRequest {
    long sequence = 0;  // 1 for the first site request; control requests are not counted
    std::string clientAddress;
    int clientPort = 0;
    std::string method;
    std::string target;  // path with query, as sent
    std::string version;
    HeaderList headers;   // all of them, in the order received
    HeaderList cookies;   // pairs from the Cookie headers
    std::string session;  // "known", "unknown" or "none": the session cookie it carried
    std::string body;
    int status = 0;  // 0 when the connection was dropped
    std::string outcome;
};

/** A JSON-lines file, one object per request, flushed after each line. */
class RequestLog {
  public:
    RequestLog() = default;
    ~RequestLog();
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    /** Creates or empties the file. Returns an error text, empty on success. */
    std::string Open(const std::filesystem::path& path);
    bool IsOpen() const { return file_ != nullptr; }
    void Write(const LoggedRequest& request);

  private:
    std::mutex mutex_;
    std::FILE* file_ = nullptr;
};

/** The log line for a request, without the line break. */
std::string FormatLogLine(const LoggedRequest& request);

}  // namespace velmora::site_sim
