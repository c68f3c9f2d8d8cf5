#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "site-sim/corpus.h"
#include "site-sim/request_log.h"
#include "site-sim/site_behaviour.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace velmora::site_sim {

/** Names of the cookies every page sets. */
inline constexpr std::string_view kSessionCookie = "JSESSIONID";  // readable by page scripts
inline constexpr std::string_view kServerCookie = "SERVERID";     // HttpOnly

struct SimulatorOptions {
    int port = 0;  // 0: any free port
    Corpus corpus;
    std::filesystem::path logPath;   // empty: no log
    std::filesystem::path certPath;  // with keyPath: serve HTTPS
    std::filesystem::path keyPath;
    SiteBehaviour behaviour;
};

/**
 * The stand-in site: serves the top page, the result list and the detail page on 127.0.0.1,
 * checks tokens and sessions, logs requests and misbehaves on request (see README.md).
 */
class SiteSimulator {
  public:
    explicit SiteSimulator(SimulatorOptions options);
    ~SiteSimulator();
    SiteSimulator(const SiteSimulator&) = delete;
    SiteSimulator& operator=(const SiteSimulator&) = delete;

    /** Binds 127.0.0.1 and serves on a thread of its own. Returns an error text, empty on success.
     */
    std::string Start();
    /** Stops serving and waits for answers in progress, cutting delays short. */
    void Stop();

    int Port() const { return port_; }
    bool UsesTls() const { return !options_.certPath.empty(); }
    /** Site requests received so far (control requests not counted). */
    long RequestCount() const;

  private:
    struct PendingChange {
        long fromRequest;
        SiteBehaviour behaviour;
    };

    void HandleRequest(const httplib::Request& request, httplib::Response& response);
    void HandleControl(const httplib::Request& request, httplib::Response& response);
    /** Serves one site request under `behaviour`; returns the outcome for the log. */
    std::string ServePage(const httplib::Request& request, const SiteBehaviour& behaviour,
                          const std::string& knownSession, httplib::Response& response);
    /**
     * Replaces the body with one sent in two halves under the full Content-Length: the second is
     * sent after `stallMs`, or never when the body is to be cut.
     */
    void SendBodyInTwoHalves(const SiteBehaviour& behaviour, httplib::Response& response);
    std::string ServeSearch(const httplib::Request& request, const SiteBehaviour& behaviour,
                            bool sessionKnown, httplib::Response& response);
    void SetCookies(const httplib::Request& request, const SiteBehaviour& behaviour,
                    const std::string& knownSession, const std::string& serverCookie,
                    httplib::Response& response);
    std::string NewToken();
    std::string NewSession();
    bool ConsumeToken(const std::string& token);
    bool IsKnownSession(const std::string& session);
    std::string ControlStateJson();
    /** Waits up to `milliseconds`; false when the simulator is stopping. */
    bool SleepUnlessStopping(int milliseconds);

    SimulatorOptions options_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    RequestLog log_;

    mutable std::mutex mutex_;  // guards everything below
    long requestCount_ = 0;
    SiteBehaviour behaviour_;
    std::vector<PendingChange> pending_;
    std::mt19937_64 random_;
    std::deque<std::string> tokenOrder_;
    std::unordered_set<std::string> tokens_;
    std::deque<std::string> sessionOrder_;
    std::unordered_set<std::string> sessions_;

    std::mutex stopMutex_;
    std::condition_variable stopSignal_;
    bool stopping_ = false;
};

}  // namespace velmora::site_sim
