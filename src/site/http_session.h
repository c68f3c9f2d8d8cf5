#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

namespace velmora::site {

struct HttpOptions {
    /** An extra CA bundle (a test site's own CA); certificate checks are never turned off. */
    std::string caFile;
    std::chrono::seconds connectTimeout{15};
    /** A transfer that sends nothing for this long is given up. */
    std::chrono::seconds stallTimeout{30};
    std::chrono::seconds transferTimeout{120};
    /** A page beyond this many bytes is refused: it is no page of the site. */
    std::size_t maxPageBytes = std::size_t{16} << 20;
};

enum class HttpOutcome {
    Answered,     // a page with a status below 400; its body is in the file
    ErrorStatus,  // the server answered with a status of 400 or more; no file
    Broken,       // the transfer broke off, was cut short or stalled; no file
    NoAnswer,     // no answer at all (refused, timed out, name unknown); no file
    TooLarge,     // the page went beyond `maxPageBytes`; no file
    WriteFailed,  // the file could not be written; no file
    Stopped,      // the run's stop request cut it short; no file
};

/** How one request ended. */
struct HttpReply {
    HttpOutcome outcome = HttpOutcome::NoAnswer;
    /** The final status code; 0 when no answer arrived. */
    long status = 0;
    /** What the answer's Retry-After asked for; 0 when it had none. */
    std::chrono::seconds retryAfter{0};
};

/**
 * Requests to the site, sharing one cookie store for the program's life: cookies the site sets
 * are sent back on later requests, as a browser would. Proxies come from the usual environment
 * variables. One request at a time.
 */
class HttpSession {
  public:
    /** `siteBase` is the site's root address; a missing final "/" is added. */
    HttpSession(std::string siteBase, HttpOptions options);
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    const std::string& SiteBase() const { return siteBase_; }

    /** GET of `url`, body into `filePath`; `cookie` goes along as "MyCookie". */
    HttpReply HttpGetToFile(const std::string& url, const std::filesystem::path& filePath,
                            const std::string& cookie, const std::stop_token& stop);

    /** Form POST of `body`, unchanged, to `path` on the site's host, HTTP/1.0. */
    HttpReply HttpPostToFile(const std::string& body, const std::filesystem::path& filePath,
                             std::string_view path, const std::string& cookie,
                             const std::stop_token& stop);

    struct WarmUpResult {
        HttpReply reply;
        /** Cookies of the site a page script could read, "name=value; name=value". */
        std::string cookieText;
    };
    /** GET of the warm-up page, then the session cookie text from the cookie store. */
    WarmUpResult WarmUp(const std::filesystem::path& filePath, const std::stop_token& stop);

  private:
    struct Request;
    HttpReply Perform(Request& request, const std::filesystem::path& filePath,
                      const std::string& cookie, const std::stop_token& stop,
                      std::string* finalUrl);
    std::string ScriptReadableCookies() const;

    std::string siteBase_;
    std::string siteDomain_;
    HttpOptions options_;
    void* share_;  // CURLSH, kept out of the header
};

/** The host of an address, or empty when it is not an absolute http(s) address. */
std::string HostOf(const std::string& url);

/**
 * The site's domain: its host without the first label ("www.example.go.jp" gives
 * "example.go.jp"); an address or a host of two labels or fewer stands for itself.
 */
std::string SiteDomainOf(const std::string& siteBase);

/** True when `host` is `domain` or lies under it. */
bool HostInDomain(std::string_view host, std::string_view domain);

}  // namespace velmora::site
