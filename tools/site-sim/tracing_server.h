#pragma once

#include <httplib.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::site_sim {

/** What the connection layer knows of the request being handled on this thread. */
struct RequestTrace {
    std::string rawHead;  // request line and header lines as received (capped)
    bool drop = false;    // set by a handler: close the connection without answering
};

/** The trace of the request the calling thread is handling, or null outside a request. */
RequestTrace* CurrentRequestTrace();

using HeaderList = std::vector<std::pair<std::string, std::string>>;

/** The header lines of a raw request head, in the order they were received. */
HeaderList ParseRawHeaders(std::string_view rawHead);

/**
 * httplib's server with its own connection loop. httplib sorts a request's headers by name; the
 * loop passes the bytes through a stream that keeps the request head, so a handler can see the
 * headers in the order they arrived, and it lets a handler drop a connection without an answer.
 */
class TracingServer : public httplib::Server {
  private:
    bool process_and_close_socket(socket_t sock) override;
};

/** The same over TLS. */
class TracingSslServer : public httplib::SSLServer {
  public:
    using httplib::SSLServer::SSLServer;

  private:
    bool process_and_close_socket(socket_t sock) override;
};

}  // namespace velmora::site_sim
