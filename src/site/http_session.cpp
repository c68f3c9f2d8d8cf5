/*
 * Fetches the site's pages with libcurl, writes each body to a file and sorts how the request
 * ended into an HttpOutcome. Every request gets a fresh easy handle, but all of them join one
 * share handle that holds the cookies, so a cookie set by one answer goes out with the next and
 * can be read back after WarmUp. Perform does the common work: it drops any old file, sets the
 * limits, protocols, stop callback and body writer, runs the transfer, and deletes the file unless
 * the page was answered.
 */
#include "site/http_session.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/ip_address.h"
#include "platform/system_files.h"
#include "site/site_constants.h"

namespace velmora::site {
namespace {

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// Gives an empty string when the part is absent or cannot be read; curl's text is copied, then
// freed with curl_free.
std::string UrlPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr) return {};
    std::string result(text);
    curl_free(text);
    return result;
}

// Null when curl cannot parse the address or its scheme is neither http nor https, so an ftp
// address, for example, has no host for HostOf.
UrlHandle ParseUrl(const std::string& address) {
    UrlHandle url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) {
        return nullptr;
    }
    const std::string scheme = UrlPart(url.get(), CURLUPART_SCHEME);
    if (scheme != "http" && scheme != "https") return nullptr;
    return url;
}

// The body goes straight to the file, every byte of it, up to the page limit.
struct BodyFile {
    const std::filesystem::path* path;
    std::size_t maxBytes;
    std::FILE* file = nullptr;
    std::size_t written = 0;
    bool writeFailed = false;
    bool tooLarge = false;

    // The file is created when the first bytes arrive. After a failed open it is never tried
    // again, because writeFailed stays set.
    bool Open() {
        if (file == nullptr && !writeFailed) {
            file = OpenStream(*path, "wb");
            writeFailed = file == nullptr;
        }
        return file != nullptr;
    }
    // A failing fclose counts as a write failure, since the last bytes may not have reached the
    // file.
    bool Close() {
        if (file != nullptr && std::fclose(file) != 0) writeFailed = true;
        file = nullptr;
        return !writeFailed;
    }
};

// Returning less than was given makes curl give the transfer up.
std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* body = static_cast<BodyFile*>(user);
    const std::size_t bytes = size * count;
    // The limit is checked before writing, so the file never grows past maxBytes. Perform then
    // deletes it, because TooLarge is not Answered.
    if (body->written + bytes > body->maxBytes) {
        body->tooLarge = true;
        return 0;
    }
    if (!body->Open() || std::fwrite(data, 1, bytes, body->file) != bytes) {
        body->writeFailed = true;
        return 0;
    }
    body->written += bytes;
    return bytes;
}

// A non-zero return aborts the transfer with CURLE_ABORTED_BY_CALLBACK, which Perform reports as
// Stopped.
int CheckStop(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::stop_token*>(user)->stop_requested() ? 1 : 0;
}

void InitialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

struct HttpSession::Request {
    EasyHandle easy;
    HeaderList headers;
    std::string url;
};

std::string HostOf(const std::string& url) {
    const UrlHandle parsed = ParseUrl(url);
    return parsed ? UrlPart(parsed.get(), CURLUPART_HOST) : std::string();
}

// Example: host "a.b.c.d" has a second dot, so it gives "b.c.d". A base that cannot be parsed
// gives an empty host and so an empty domain, which HostInDomain never matches.
std::string SiteDomainOf(const std::string& siteBase) {
    const std::string host = HostOf(siteBase);
    if (IsIpAddress(host)) return host;
    const std::size_t firstDot = host.find('.');
    if (firstDot == std::string::npos || host.find('.', firstDot + 1) == std::string::npos) {
        return host;
    }
    return host.substr(firstDot + 1);
}

bool HostInDomain(std::string_view host, std::string_view domain) {
    if (domain.empty() || host.size() < domain.size()) return false;
    const auto lower = [](std::string_view text) {
        std::string result(text);
        for (char& c : result) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return result;
    };
    const std::string h = lower(host);
    const std::string d = lower(domain);
    return h == d || (h.size() > d.size() && h.ends_with(d) && h[h.size() - d.size() - 1] == '.');
}

// siteBase_ is declared before siteDomain_, so it is already set, with its final slash, when
// SiteDomainOf reads it. The share handle carries only cookie data between easy handles.
HttpSession::HttpSession(std::string siteBase, HttpOptions options)
    : siteBase_(siteBase.ends_with('/') ? std::move(siteBase) : std::move(siteBase) + '/'),
      siteDomain_(SiteDomainOf(siteBase_)),
      options_(std::move(options)) {
    InitialiseCurlOnce();
    CURLSH* share = curl_share_init();
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    share_ = share;
}

HttpSession::~HttpSession() { curl_share_cleanup(static_cast<CURLSH*>(share_)); }

HttpReply HttpSession::Perform(Request& request, const std::filesystem::path& filePath,
                               const std::string& cookie, const std::stop_token& stop,
                               std::string* finalUrl) {
    // Nothing of an earlier request may be read as this one's answer.
    std::error_code ignored;
    // The file is removed before the handle check, so even a request that could not be built
    // leaves no file. Errors are ignored because a missing file is the usual case.
    std::filesystem::remove(filePath, ignored);
    // When curl could not make a handle, the reply is the default one: NoAnswer with status 0.
    if (!request.easy) return {};

    CURL* easy = request.easy.get();
    const bool secureSite = siteBase_.starts_with("https:");
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_SHARE, static_cast<CURLSH*>(share_));
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");  // switches the cookie engine on
    if (!cookie.empty()) {
        // This cookie is set on this request's handle only, beside any cookies the shared store
        // sends.
        const std::string sessionCookie = std::string(kSessionCookieName) + "=" + cookie;
        curl_easy_setopt(easy, CURLOPT_COOKIE, sessionCookie.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_USERAGENT, std::string(kUserAgent).c_str());
    // For an https site, the first request and every redirect must stay on https; an http site may
    // move to https.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, secureSite ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, secureSite ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT,
                     static_cast<long>(options_.connectTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(options_.transferTimeout.count()));
    // A rate below one byte per second for stallTimeout seconds ends the transfer; this is how a
    // stall is caught.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME,
                     static_cast<long>(options_.stallTimeout.count()));
    if (!options_.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, options_.caFile.c_str());
    // curl calls the progress callback only when NOPROGRESS is off, and that callback is how a
    // stop request reaches a running transfer.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, CheckStop);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &stop);

    BodyFile body{&filePath, options_.maxPageBytes};
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);

    const CURLcode result = curl_easy_perform(easy);
    HttpReply reply;
    // The status is read whatever the result, because a transfer that broke after the headers
    // still has one; it separates Broken from NoAnswer below.
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_off_t retryAfter = 0;
    if (curl_easy_getinfo(easy, CURLINFO_RETRY_AFTER, &retryAfter) == CURLE_OK && retryAfter > 0) {
        reply.retryAfter = std::chrono::seconds(retryAfter);
    }
    if (finalUrl != nullptr) {
        char* effective = nullptr;
        curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
        *finalUrl = effective != nullptr ? effective : "";
    }
    // An empty body still counts as the page the site sent.
    if (result == CURLE_OK) body.Open();
    body.Close();

    if (result == CURLE_OK && !body.writeFailed) {
        // An error page is no answer to read: a scan would take it for "not found".
        reply.outcome = reply.status >= 400 ? HttpOutcome::ErrorStatus : HttpOutcome::Answered;
    } else if (body.writeFailed) {
        // Write failures and the size limit are tested before the stop and generic cases, because
        // both also end the transfer with a curl error.
        reply.outcome = HttpOutcome::WriteFailed;
    } else if (body.tooLarge) {
        reply.outcome = HttpOutcome::TooLarge;
    } else if (result == CURLE_ABORTED_BY_CALLBACK) {
        reply.outcome = HttpOutcome::Stopped;
    } else {
        // A status means the server did answer before the break, for example 200 with a body cut
        // short; no status means it never answered.
        reply.outcome = reply.status > 0 ? HttpOutcome::Broken : HttpOutcome::NoAnswer;
    }
    // Error pages are deleted too, so a file is left only for Answered.
    if (reply.outcome != HttpOutcome::Answered) std::filesystem::remove(filePath, ignored);
    return reply;
}

HttpReply HttpSession::HttpGetToFile(const std::string& url, const std::filesystem::path& filePath,
                                     const std::string& cookie, const std::stop_token& stop) {
    Request request{EasyHandle(curl_easy_init()), nullptr, url};
    if (request.easy) curl_easy_setopt(request.easy.get(), CURLOPT_HTTPGET, 1L);
    return Perform(request, filePath, cookie, stop, nullptr);
}

HttpReply HttpSession::HttpPostToFile(const std::string& body,
                                      const std::filesystem::path& filePath, std::string_view path,
                                      const std::string& cookie, const std::stop_token& stop) {
    // The form goes to the site's own host and port, whatever path the base address has.
    Request request;
    const UrlHandle target = ParseUrl(siteBase_);
    if (target) {
        curl_url_set(target.get(), CURLUPART_PATH, std::string(path).c_str(), 0);
        curl_url_set(target.get(), CURLUPART_QUERY, nullptr, 0);
        curl_url_set(target.get(), CURLUPART_FRAGMENT, nullptr, 0);
        request.url = UrlPart(target.get(), CURLUPART_URL);
        request.easy.reset(curl_easy_init());
    }
    if (request.easy) {
        curl_slist* headers = nullptr;
        for (const std::string_view line : kPostHeaders) {
            headers = curl_slist_append(headers, std::string(line).c_str());
        }
        request.headers.reset(headers);
        CURL* easy = request.easy.get();
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
        curl_easy_setopt(easy, CURLOPT_REFERER, siteBase_.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        // With the size given, the body is sent as it is, NUL bytes included. curl reads the
        // caller's buffer in place, which `body` outlives because Perform returns before this call
        // does.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
    }
    return Perform(request, filePath, cookie, stop, nullptr);
}

HttpSession::WarmUpResult HttpSession::WarmUp(const std::filesystem::path& filePath,
                                              const std::stop_token& stop) {
    const std::string url =
        siteBase_ + std::string(kDetailPath) + std::string(kWarmUpCorporateNumber);
    Request request{EasyHandle(curl_easy_init()), nullptr, url};
    std::string finalUrl;
    WarmUpResult result;
    result.reply = Perform(request, filePath, {}, stop, &finalUrl);
    std::error_code ignored;
    // The warm-up page's body is not used; only the cookies its answer set matter, so the file is
    // always removed.
    std::filesystem::remove(filePath, ignored);
    // Only a page that ended up on the site itself may set the session cookie.
    if (result.reply.outcome == HttpOutcome::Answered &&
        HostInDomain(HostOf(finalUrl), siteDomain_)) {
        // When a redirect chain ends on another domain, there is no cookie text, though any
        // cookies set along the way stay in the shared store.
        result.cookieText = ScriptReadableCookies();
    }
    return result;
}

std::string HttpSession::ScriptReadableCookies() const {
    // A fresh handle joined to the share reads the cookies that every earlier request stored.
    EasyHandle easy(curl_easy_init());
    if (!easy) return {};
    curl_easy_setopt(easy.get(), CURLOPT_SHARE, static_cast<CURLSH*>(share_));
    curl_slist* cookies = nullptr;
    curl_easy_getinfo(easy.get(), CURLINFO_COOKIELIST, &cookies);
    const HeaderList owned(cookies);
    std::string text;
    // Each entry is a Netscape cookie-file line: domain, tailmatch, path, secure, expiry, name,
    // value.
    for (const curl_slist* entry = cookies; entry != nullptr; entry = entry->next) {
        std::string_view line(entry->data);
        // curl marks HttpOnly cookies with this prefix; a page script cannot read them, so they
        // are left out.
        if (line.starts_with("#HttpOnly_")) continue;
        std::vector<std::string_view> fields;
        for (std::size_t start = 0;;) {
            const std::size_t tab = line.find('\t', start);
            // When no tab is left, npos minus start still takes the rest of the line as the last
            // field.
            fields.push_back(line.substr(start, tab - start));
            if (tab == std::string_view::npos) break;
            start = tab + 1;
        }
        // Lines with fewer than seven fields are skipped. Fields 5 and 6 are the name and value,
        // so a line ending in the tab-separated fields "id" and "42" adds "id=42".
        if (fields.size() < 7) continue;
        std::string_view domain = fields[0];
        if (domain.starts_with('.')) domain.remove_prefix(1);
        // Cookies of other domains in the shared store are left out of the site's text.
        if (!HostInDomain(domain, siteDomain_)) continue;
        if (!text.empty()) text += "; ";
        text += std::string(fields[5]) + "=" + std::string(fields[6]);
    }
    return text;
}

}  // namespace velmora::site
