/*
 * Serves a loopback HTTP or HTTPS site for exercising a client: the top page issues a one-use form
 * token, a posted search needs that token and optionally a session cookie issued earlier, and
 * detail pages look up numbers in the corpus. HandleRequest counts each site request, applies due
 * queued behaviour changes, may drop, delay, fail or split it, renders the page, sets cookies and
 * logs it. The control path reads the state and queues changes. mutex_ guards counter, behaviour,
 * queue, tokens, sessions and random_; stopMutex_ lets Stop end every pause early.
 */
#include "site-sim/site_simulator.h"

#include <httplib.h>
#include <signal.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <map>
#include <nlohmann/json.hpp>

#include "site-sim/page_renderer.h"
#include "site-sim/tracing_server.h"

namespace velmora::site_sim {

namespace {

using Json = nlohmann::ordered_json;
using FormFields = std::map<std::string, std::string, std::less<>>;

// Tokens and sessions are forgotten oldest first, so memory stays bounded however many pages a
// client loads.
constexpr std::size_t kRememberedTokens = 10000;
constexpr std::size_t kRememberedSessions = 10000;
// Passed to set_payload_max_length in Start, so httplib refuses larger bodies before a handler
// sees them.
constexpr std::size_t kMaxBodyBytes = 1024 * 1024;
constexpr std::string_view kSearchPath = "/kensaku-kekka.html";
constexpr std::string_view kDetailPath = "/henkorireki-johoto.html";
constexpr std::string_view kControlPath = "/__control";
constexpr std::string_view kHtml = "text/html; charset=UTF-8";

// Byte-wise ASCII case folding; the unsigned cast keeps bytes above 0x7F out of undefined tolower
// calls.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// Only spaces and tabs are trimmed; a text of nothing but blanks becomes empty.
std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

/** Form-urlencoded fields; the first of repeated names wins. */
FormFields ParseForm(std::string_view text) {
    FormFields fields;
    while (!text.empty()) {
        // Each pair runs to the next '&'; "a=1&&b" skips the empty pair and gives b an empty
        // value, and decode_url's true argument turns '+' into a space.
        const std::size_t end = text.find('&');
        const std::string_view pair = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (pair.empty()) continue;
        const std::size_t equals = pair.find('=');
        const std::string name =
            httplib::detail::decode_url(std::string(pair.substr(0, equals)), true);
        const std::string value =
            equals == std::string_view::npos
                ? std::string()
                : httplib::detail::decode_url(std::string(pair.substr(equals + 1)), true);
        fields.emplace(name, value);
    }
    return fields;
}

// Everything after the first '?', or empty when there is none, so "/x?a=1?b" yields "a=1?b".
std::string_view QueryOf(std::string_view target) {
    const std::size_t question = target.find('?');
    return question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
}

std::string FieldOr(const FormFields& fields, std::string_view name) {
    const auto found = fields.find(name);
    return found == fields.end() ? std::string() : found->second;
}

// A text test only: any 127.x IPv4 address, "::1" and IPv4-mapped 127 addresses pass; other
// spellings of loopback do not.
bool IsLoopback(std::string_view address) {
    return address.substr(0, 4) == "127." || address == "::1" ||
           address.substr(0, 11) == "::ffff:127.";
}

// 16 to 64 hex digits in either case; a server cookie of this form is echoed back instead of
// replaced.
bool IsHexToken(std::string_view text) {
    return text.size() >= 16 && text.size() <= 64 &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// The traced raw head keeps headers in the order and case sent; httplib's own map sorts by name
// and holds REMOTE_ADDR and similar entries, which are filtered out here.
HeaderList HeadersInOrder(const httplib::Request& request, const RequestTrace* trace) {
    if (trace != nullptr && !trace->rawHead.empty()) return ParseRawHeaders(trace->rawHead);
    HeaderList headers;
    for (const auto& [name, value] : request.headers) {
        if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" &&
            name != "LOCAL_PORT") {
            headers.emplace_back(name, value);
        }
    }
    return headers;
}

// Every Cookie header is split on ';', each piece trimmed and split at its first '=': "a=1; b"
// gives (a,"1") and (b,"").
HeaderList CookiePairs(const HeaderList& headers) {
    HeaderList cookies;
    for (const auto& [name, value] : headers) {
        if (!EqualsNoCase(name, "Cookie")) continue;
        std::string_view rest = value;
        while (!rest.empty()) {
            const std::size_t end = rest.find(';');
            const std::string_view pair = Trim(rest.substr(0, end));
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
            if (pair.empty()) continue;
            const std::size_t equals = pair.find('=');
            cookies.emplace_back(std::string(pair.substr(0, equals)),
                                 equals == std::string_view::npos
                                     ? std::string()
                                     : std::string(pair.substr(equals + 1)));
        }
    }
    return cookies;
}

/**
 * Every value that follows "NAME=" in the Cookie headers, also when the client wraps the page's
 * cookie text in a cookie of its own ("MyCookie=JSESSIONID=...").
 */
std::vector<std::string> CarriedCookieValues(const HeaderList& headers, std::string_view cookie) {
    std::vector<std::string> values;
    const std::string key = std::string(cookie) + "=";
    for (const auto& [name, value] : headers) {
        if (!EqualsNoCase(name, "Cookie")) continue;
        for (std::size_t at = value.find(key); at != std::string::npos;
             at = value.find(key, at + 1)) {
            const char before = at == 0 ? ';' : value[at - 1];
            if (before != ';' && before != ' ' && before != '=') continue;
            const std::size_t start = at + key.size();
            const std::size_t end = value.find(';', start);
            values.emplace_back(Trim(std::string_view(value).substr(
                start, end == std::string::npos ? std::string::npos : end - start)));
        }
    }
    return values;
}

// Uses the same keys SetBehaviourValue accepts, so a control client can post back any value it
// reads.
Json BehaviourJson(const SiteBehaviour& behaviour) {
    Json json;
    json["delay_ms"] = behaviour.delayMs;
    json["status"] = behaviour.status;
    json["drop"] = behaviour.drop;
    json["no_markers"] = behaviour.shape.noMarkers;
    json["huge"] = behaviour.shape.huge;
    json["bad_utf8"] = behaviour.shape.badUtf8;
    json["fail_after"] = behaviour.failAfter;
    json["layout"] = std::string(ResultLayoutName(behaviour.shape.layout));
    json["eol"] = std::string(LineEndingName(behaviour.shape.lineEnding));
    json["session_check"] = behaviour.sessionCheck;
    json["readable_cookie"] = behaviour.readableCookie;
    json["retry_after"] = behaviour.retryAfterSeconds;
    json["no_token"] = behaviour.shape.noToken;
    json["cut_body"] = behaviour.cutBody;
    json["stall_ms"] = behaviour.stallMs;
    json["amp_flood"] = behaviour.shape.ampFlood;
    json["control_chars"] = behaviour.shape.controlChars;
    json["pad_bytes"] = behaviour.shape.padBytes;
    return json;
}

// Every page, even one with invalid UTF-8, is labelled UTF-8 HTML.
void SetPage(httplib::Response& response, int status, std::string page) {
    response.status = status;
    response.set_content(std::move(page), std::string(kHtml));
}

}  // namespace

// options_.behaviour is kept unchanged so a control reset can return to it.
SiteSimulator::SiteSimulator(SimulatorOptions options)
    : options_(std::move(options)),
      behaviour_(options_.behaviour),
      random_(std::random_device{}()) {}

SiteSimulator::~SiteSimulator() { Stop(); }

std::string SiteSimulator::Start() {
    // A second Start is refused while a server object exists.
    if (server_ != nullptr) return "already started";
    // A TLS write to a client that has gone would otherwise end the whole process.
    struct sigaction current {};
    // Only the default SIGPIPE disposition is replaced; a handler installed by the host program
    // stays.
    if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        ::signal(SIGPIPE, SIG_IGN);
    }
    // The log is opened before anything listens, so a bad log path fails Start without a server.
    if (!options_.logPath.empty()) {
        if (std::string error = log_.Open(options_.logPath); !error.empty()) return error;
    }
    if (UsesTls()) {
        auto tls =
            std::make_unique<TracingSslServer>(options_.certPath.c_str(), options_.keyPath.c_str());
        // An unusable certificate or key leaves server_ empty, so a later Start can try again.
        if (!tls->is_valid()) {
            return "cannot use certificate " + options_.certPath.string() + " with key " +
                   options_.keyPath.string();
        }
        server_ = std::move(tls);
    } else {
        server_ = std::make_unique<TracingServer>();
    }
    // One handler takes every GET and POST path; routing happens in HandleRequest and ServePage.
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        HandleRequest(request, response);
    };
    server_->Get(".*", handler);
    server_->Post(".*", handler);
    server_->set_payload_max_length(kMaxBodyBytes);

    constexpr const char* kLoopback = "127.0.0.1";
    // Port 0 lets the system pick a free port; bind_to_port's bool becomes the requested port or
    // -1.
    if (options_.port == 0) {
        port_ = server_->bind_to_any_port(kLoopback);
    } else {
        port_ = server_->bind_to_port(kLoopback, options_.port) ? options_.port : -1;
    }
    if (port_ <= 0) {
        server_.reset();
        return "cannot listen on 127.0.0.1:" + std::to_string(options_.port);
    }
    // The flag lets the wait loop end as soon as listen returns early, instead of waiting out the
    // full five seconds.
    auto listenEnded = std::make_shared<std::atomic<bool>>(false);
    thread_ = std::thread([this, listenEnded] {
        server_->listen_after_bind();
        *listenEnded = true;
    });
    // httplib ignores a stop that comes before its accept loop runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls every millisecond for up to five seconds until the accept loop reports it is running.
    while (!server_->is_running() && !*listenEnded && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Stop and join before reset, so the thread never outlives server_.
    if (!server_->is_running()) {
        server_->stop();
        thread_.join();
        server_.reset();
        return "the server did not start";
    }
    return {};
}

// stopping_ is set under stopMutex_ before the notify, so a sleeper cannot miss it; it is never
// cleared, so after Stop every later pause returns at once. A second call is harmless.
void SiteSimulator::Stop() {
    {
        std::lock_guard lock(stopMutex_);
        stopping_ = true;
    }
    stopSignal_.notify_all();
    if (server_ != nullptr) server_->stop();
    if (thread_.joinable()) thread_.join();
}

long SiteSimulator::RequestCount() const {
    std::lock_guard lock(mutex_);
    return requestCount_;
}

// wait_for with a predicate returns the predicate's value: true means Stop came, so this returns
// false then and true after a full pause.
bool SiteSimulator::SleepUnlessStopping(int milliseconds) {
    std::unique_lock lock(stopMutex_);
    return !stopSignal_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                 [this] { return stopping_; });
}

void SiteSimulator::HandleRequest(const httplib::Request& request, httplib::Response& response) {
    // Control requests are not counted, logged or affected by any behaviour setting.
    if (request.path == kControlPath) {
        HandleControl(request, response);
        return;
    }
    // May be null; every use below checks for that.
    RequestTrace* trace = CurrentRequestTrace();
    LoggedRequest entry;
    entry.clientAddress = request.remote_addr;
    entry.clientPort = request.remote_port;
    entry.method = request.method;
    entry.target = request.target;
    entry.version = request.version;
    entry.headers = HeadersInOrder(request, trace);
    entry.cookies = CookiePairs(entry.headers);
    entry.body = request.body;

    // The first carried value the server issued wins; "unknown" means a session cookie was sent
    // but none of its values is remembered.
    const std::vector<std::string> carried = CarriedCookieValues(entry.headers, kSessionCookie);
    std::string knownSession;
    for (const std::string& session : carried) {
        if (IsKnownSession(session)) {
            knownSession = session;
            break;
        }
    }
    entry.session = !knownSession.empty() ? "known" : carried.empty() ? "none" : "unknown";

    SiteBehaviour behaviour;
    {
        // Counting and applying due changes under one lock makes each change start exactly at its
        // request number. With changes queued from 5 and 7, request 8 applies both in order and
        // keeps the one from 7; the copy taken here is unaffected by later control posts.
        std::lock_guard lock(mutex_);
        entry.sequence = ++requestCount_;
        while (!pending_.empty() && pending_.front().fromRequest <= requestCount_) {
            behaviour_ = pending_.front().behaviour;
            pending_.erase(pending_.begin());
        }
        behaviour = behaviour_;
    }

    // Sets the trace's drop flag and logs status 0 with the given outcome; the response is left
    // empty.
    auto drop = [&](std::string_view outcome) {
        if (trace != nullptr) trace->drop = true;
        entry.status = 0;
        entry.outcome = outcome;
        log_.Write(entry);
    };
    // With failAfter 3, requests 1 to 3 are served and 4 onward dropped; failAfter 0 drops every
    // request.
    if (behaviour.failAfter >= 0 && entry.sequence > behaviour.failAfter) {
        drop("dropped-fail-after");
        return;
    }
    // The delay runs before the drop check; a Stop during it drops the request instead of
    // answering.
    if (behaviour.delayMs > 0 && !SleepUnlessStopping(behaviour.delayMs)) {
        drop("dropped-stopping");
        return;
    }
    if (behaviour.drop) {
        drop("dropped");
        return;
    }

    std::string outcome;
    std::string overrideError;
    // Page-shape keys in the query change only this request's copy; other keys are ignored. The
    // first bad value stops the loop, and its error page uses the shape with the earlier overrides
    // applied.
    for (const auto& [key, value] : ParseForm(QueryOf(request.target))) {
        if (IsPageShapeKey(key)) overrideError = SetBehaviourValue(behaviour, key, value);
        if (!overrideError.empty()) break;
    }
    if (!overrideError.empty()) {
        SetPage(response, 400, RenderMessagePage("エラー", overrideError, behaviour.shape));
        outcome = "bad-override";
    } else if (behaviour.status != 0) {
        SetPage(response, behaviour.status,
                RenderMessagePage("エラー（" + std::to_string(behaviour.status) + "）",
                                  "ただいまページを表示できません。しばらく時間をおいてから再度"
                                  "アクセスしてください。",
                                  behaviour.shape));
        outcome = "status";
        if (behaviour.retryAfterSeconds > 0 &&
            (behaviour.status == 429 || behaviour.status == 503)) {
            response.set_header("Retry-After", std::to_string(behaviour.retryAfterSeconds));
        }
    } else {
        outcome = ServePage(request, behaviour, knownSession, response);
    }
    // The first server cookie the client carried is offered back; SetCookies replaces it unless it
    // looks like a hex token.
    const std::vector<std::string> serverCookies =
        CarriedCookieValues(entry.headers, kServerCookie);
    SetCookies(request, behaviour, knownSession,
               serverCookies.empty() ? std::string() : serverCookies.front(), response);
    // These headers go on every answer, errors included.
    response.set_header("Cache-Control", "no-cache, no-store");
    response.set_header("X-Frame-Options", "SAMEORIGIN");
    // A HEAD answer has no body to cut or pause.
    if ((behaviour.cutBody || behaviour.stallMs > 0) && request.method != "HEAD") {
        // The outcome is overwritten, so the log records "cut" or "stalled" rather than the page
        // served; cut wins when both are set.
        SendBodyInTwoHalves(behaviour, response);
        outcome = behaviour.cutBody ? "cut" : "stalled";
    }

    // The logged status is the one announced, even when the body is later cut short.
    entry.status = response.status;
    entry.outcome = outcome;
    log_.Write(entry);
}

void SiteSimulator::SendBodyInTwoHalves(const SiteBehaviour& behaviour,
                                        httplib::Response& response) {
    // The page moves into a shared_ptr because the provider runs after this method returns and may
    // be copied.
    auto page = std::make_shared<const std::string>(std::move(response.body));
    response.body.clear();
    const std::string contentType = response.get_header_value("Content-Type");
    // set_content_provider adds its own Content-Type rather than replacing the one there.
    response.headers.erase("Content-Type");
    // A 10-byte page gives half 5: the first call writes bytes 0 to 4, the next call at offset 5
    // pauses or stops before bytes 5 to 9.
    const std::size_t half = page->size() / 2;
    const bool cut = behaviour.cutBody;
    const int stallMs = behaviour.stallMs;
    // The full length is announced; httplib sends the headers before it first asks for content.
    response.set_content_provider(
        page->size(), contentType,
        [this, page, half, cut, stallMs](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            // httplib passes the count already sent as offset, so each branch writes from there to
            // its own end.
            if (offset < half) return sink.write(page->data() + offset, half - offset);
            // A stop ends the pause early and, like a cut, leaves the body short.
            if (stallMs > 0 && !SleepUnlessStopping(stallMs)) return false;
            // Returning false after the full length was announced leaves the client with a short
            // body.
            if (cut) return false;
            return sink.write(page->data() + offset, page->size() - offset);
        });
}

std::string SiteSimulator::ServePage(const httplib::Request& request,
                                     const SiteBehaviour& behaviour,
                                     const std::string& knownSession, httplib::Response& response) {
    const PageShape& shape = behaviour.shape;
    // HEAD takes the same routes as GET.
    const bool isGet = request.method == "GET" || request.method == "HEAD";
    if (request.method == "POST" && request.path == kSearchPath) {
        // Search posts are checked first; any other POST falls through to the 404 page.
        return ServeSearch(request, behaviour, !knownSession.empty(), response);
    }
    if (isGet && (request.path == "/" || request.path == "/index.html")) {
        // With no_token no token is issued, so a search posted from that page fails at
        // ConsumeToken unless it carries an older token.
        SetPage(response, 200, RenderTopPage(shape.noToken ? std::string() : NewToken(), shape));
        return "top";
    }
    if (isGet && request.path == kDetailPath) {
        // The detail number comes from the query even on HEAD; a missing one, an empty one and an
        // unknown one all answer 200.
        const std::string number = FieldOr(ParseForm(QueryOf(request.target)), "selHouzinNo");
        if (number.empty()) {
            SetPage(response, 200,
                    RenderMessagePage("エラー", "法人番号を指定してください。", shape));
            return "detail-no-number";
        }
        if (const Corporation* corporation = options_.corpus.FindByNumber(number)) {
            SetPage(response, 200, RenderDetailPage(*corporation, shape));
            return "detail";
        }
        SetPage(response, 200, RenderNotFoundPage(number, shape));
        return "detail-unknown";
    }
    if (isGet && request.path == kSearchPath) {
        SetPage(
            response, 200,
            RenderMessagePage(
                "エラー", "不正な画面遷移です。トップページから操作をやり直してください。", shape));
        return "search-not-posted";
    }
    // Every other path and method combination ends here with 404.
    SetPage(response, 404,
            RenderMessagePage("ページが見つかりません", "お探しのページは見つかりませんでした。",
                              shape));
    return "no-page";
}

std::string SiteSimulator::ServeSearch(const httplib::Request& request,
                                       const SiteBehaviour& behaviour, bool sessionKnown,
                                       httplib::Response& response) {
    const PageShape& shape = behaviour.shape;
    // The checks run in this order: session, content type, token, name. A token is consumed only
    // after the first two pass, so a rejected session leaves it usable, but an empty name uses it
    // up.
    if (behaviour.sessionCheck && !sessionKnown) {
        SetPage(response, 200,
                RenderMessagePage("エラー",
                                  "セッションの有効期限が切れました。トップページから操作をやり直し"
                                  "てください。",
                                  shape));
        return "no-session";
    }
    // As a servlet container would: a body of another type holds no form fields.
    if (!StartsWithNoCase(request.get_header_value("Content-Type"),
                          "application/x-www-form-urlencoded")) {
        SetPage(
            response, 200,
            RenderMessagePage(
                "エラー", "不正な画面遷移です。トップページから操作をやり直してください。", shape));
        return "no-form";
    }
    const FormFields fields = ParseForm(request.body);
    if (!ConsumeToken(FieldOr(fields, kTokenField))) {
        SetPage(
            response, 200,
            RenderMessagePage(
                "エラー", "不正な画面遷移です。トップページから操作をやり直してください。", shape));
        return "bad-token";
    }
    // The three form fields fill the query in the struct's member order.
    const SearchQuery query{FieldOr(fields, "houzinNmTxtf"), FieldOr(fields, "prefectureLst"),
                            FieldOr(fields, "cityLst")};
    if (query.name.empty()) {
        SetPage(response, 200,
                RenderMessagePage("エラー", "商号又は名称を入力してください。", shape));
        return "no-name";
    }
    // The outcome text carries the hit count, e.g. "results:3".
    const std::vector<const Corporation*> hits = options_.corpus.Search(query);
    SetPage(response, 200, RenderResultPage(query, hits, shape));
    return "results:" + std::to_string(hits.size());
}

void SiteSimulator::SetCookies(const httplib::Request& request, const SiteBehaviour& behaviour,
                               const std::string& knownSession, const std::string& serverCookie,
                               httplib::Response& response) {
    // Secure is added only when the request came over TLS.
    const std::string secure = request.ssl != nullptr ? "; Secure" : "";
    if (behaviour.readableCookie) {
        // When the readable cookie is on, every answer, even an error page, reissues the known
        // session or creates a new one.
        const std::string session = knownSession.empty() ? NewSession() : knownSession;
        response.set_header("Set-Cookie",
                            std::string(kSessionCookie) + "=" + session + "; Path=/" + secure);
    }
    // A carried server cookie of 16 to 64 hex digits is echoed back; anything else is replaced by
    // 32 lowercase hex digits from two draws, each printed as 16 zero-padded digits.
    std::string server = serverCookie;
    if (!IsHexToken(server)) {
        // random_ is shared with token and session creation, so draws happen under mutex_.
        std::lock_guard lock(mutex_);
        server.clear();
        for (int i = 0; i < 2; ++i) {
            char part[17];
            std::snprintf(part, sizeof(part), "%016llx",
                          static_cast<unsigned long long>(random_()));
            server += part;
        }
    }
    // httplib's set_header adds rather than replaces, so both Set-Cookie lines are sent.
    response.set_header("Set-Cookie",
                        std::string(kServerCookie) + "=" + server + "; Path=/; HttpOnly" + secure);
}

// Tokens are lowercase hex and sessions uppercase, both 32 digits from two draws.
std::string SiteSimulator::NewToken() {
    std::lock_guard lock(mutex_);
    char text[33];
    std::snprintf(text, sizeof(text), "%016llx%016llx", static_cast<unsigned long long>(random_()),
                  static_cast<unsigned long long>(random_()));
    // A consumed token leaves tokens_ but stays in tokenOrder_, so it still counts toward the
    // limit until its turn; erasing it then does nothing.
    if (tokenOrder_.size() >= kRememberedTokens) {
        tokens_.erase(tokenOrder_.front());
        tokenOrder_.pop_front();
    }
    tokenOrder_.emplace_back(text);
    tokens_.emplace(text);
    return text;
}

std::string SiteSimulator::NewSession() {
    std::lock_guard lock(mutex_);
    char text[33];
    std::snprintf(text, sizeof(text), "%016llX%016llX", static_cast<unsigned long long>(random_()),
                  static_cast<unsigned long long>(random_()));
    if (sessionOrder_.size() >= kRememberedSessions) {
        sessions_.erase(sessionOrder_.front());
        sessionOrder_.pop_front();
    }
    sessionOrder_.emplace_back(text);
    sessions_.emplace(text);
    return text;
}

bool SiteSimulator::ConsumeToken(const std::string& token) {
    std::lock_guard lock(mutex_);
    // One search per token, as the site's token processor allows.
    return tokens_.erase(token) == 1;
}

bool SiteSimulator::IsKnownSession(const std::string& session) {
    std::lock_guard lock(mutex_);
    return sessions_.count(session) == 1;
}

void SiteSimulator::HandleControl(const httplib::Request& request, httplib::Response& response) {
    // The control path rejects any client that is not loopback, before reading anything.
    if (!IsLoopback(request.remote_addr)) {
        response.status = 403;
        response.set_content(R"({"error":"loopback only"})", "application/json");
        return;
    }
    if (request.method == "POST") {
        // std::map::merge leaves body pairs whose name is already present, so a query value wins
        // over the same name in the body.
        FormFields fields = ParseForm(QueryOf(request.target));
        if (StartsWithNoCase(request.get_header_value("Content-Type"),
                             "application/x-www-form-urlencoded")) {
            fields.merge(ParseForm(request.body));
        }
        std::string error;
        {
            std::lock_guard lock(mutex_);
            // A reset restores the starting behaviour and empties the queue before the settings of
            // this post are applied.
            if (FieldOr(fields, "reset") == "1") {
                behaviour_ = options_.behaviour;
                pending_.clear();
            }
            // By default changes start with the next request; from_request cannot go earlier, so
            // with 10 requests counted "from_request=5" still means 11.
            long fromRequest = requestCount_ + 1;
            if (const auto found = fields.find("from_request"); found != fields.end()) {
                const std::string& text = found->second;
                long parsed = 0;
                auto [rest, problem] =
                    std::from_chars(text.data(), text.data() + text.size(), parsed);
                if (text.empty() || problem != std::errc() || rest != text.data() + text.size() ||
                    parsed < 1) {
                    error = "invalid value \"" + text + "\" for from_request";
                }
                fromRequest = std::max(fromRequest, parsed);
            }
            // Changes take effect in the order they were given.
            if (!pending_.empty()) fromRequest = std::max(fromRequest, pending_.back().fromRequest);
            SiteBehaviour changed = pending_.empty() ? behaviour_ : pending_.back().behaviour;
            bool anySetting = false;
            // Fields come in the map's name order, so the first invalid name alphabetically is the
            // one reported.
            for (const auto& [key, value] : fields) {
                if (!error.empty()) break;
                if (key == "reset" || key == "from_request") continue;
                error = SetBehaviourValue(changed, key, value);
                anySetting = true;
            }
            // A post with a setting queues it even when it should start at once; it takes effect
            // when the next request arrives. A post with no setting queues nothing.
            if (error.empty() && anySetting) pending_.push_back({fromRequest, changed});
        }
        if (!error.empty()) {
            response.status = 400;
            response.set_content(Json{{"error", error}}.dump(), "application/json");
            return;
        }
    }
    // GET and successful POST both answer with the whole state.
    response.set_content(ControlStateJson(), "application/json");
}

std::string SiteSimulator::ControlStateJson() {
    // The counter, current settings and queue are read under one lock, so they describe the same
    // moment.
    std::lock_guard lock(mutex_);
    Json state;
    state["requests"] = requestCount_;
    state["tls"] = UsesTls();
    state["settings"] = BehaviourJson(behaviour_);
    Json pending = Json::array();
    for (const PendingChange& change : pending_) {
        pending.push_back(Json{{"from_request", change.fromRequest},
                               {"settings", BehaviourJson(change.behaviour)}});
    }
    state["pending"] = pending;
    return state.dump();
}

}  // namespace velmora::site_sim
