/*
 * Tests HttpSession against a local RawHttpServer that records every request it receives. Each
 * test writes responses into a fresh temporary directory. The tests pin down the exact shape of
 * GET and POST requests and how cookies carry across calls. They also check how each kind of
 * failure maps to an HttpOutcome, and that any outcome other than Answered leaves no response file
 * behind. The last tests cover stop requests, stall timeouts, proxy routing, the WarmUp cookie
 * harvest and the host and domain helpers.
 */
#include "site/http_session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "site/site_constants.h"
#include "support/raw_http_server.h"
#include "support/test_files.h"

namespace velmora::site {
namespace {

using test::RawHttpServer;
using test::TempDir;
using namespace std::chrono_literals;

// Keeps everything up to and including the blank line that ends the headers, so
// request.substr(headers.size()) is exactly the request body.
std::string HeaderBlockOf(const std::string& request) {
    return request.substr(0, request.find("\r\n\r\n") + 4);
}

class HttpSessionTest : public ::testing::Test {
  protected:
    // Every test writes its response here, so a file left over from an earlier call can be checked
    // for removal.
    std::filesystem::path Response() const { return dir_ / "tmp.dat"; }
    TempDir dir_;
};

TEST_F(HttpSessionTest, GetSendsUserAgentAndSessionCookieAndKeepsTheWholeBody) {
    // The body is 2500 bytes with a NUL at index 10 and three high bytes appended. The file must
    // match it byte for byte, so neither the NUL nor the non-ASCII bytes may end or alter the
    // copy.
    std::string body(2500, 'x');
    body[10] = '\0';  // a NUL inside the body must not cut it
    body += "\xE6\xA0\xAA";
    RawHttpServer server([&](const std::string&, std::size_t) { return RawHttpServer::Ok(body); });
    HttpSession http(server.Base(), {});
    // The path after the site base is sent as is. The cookie text is sent prefixed with
    // "MyCookie=", as the check below the request line shows.
    EXPECT_EQ(http.HttpGetToFile(server.Base() + "henkorireki-johoto.html?selHouzinNo=1",
                                 Response(), "JSESSIONID=abc; lang=ja", {})
                  .outcome,
              HttpOutcome::Answered);

    EXPECT_EQ(test::ReadBytes(Response()), body);
    const std::string request = server.Requests().at(0);
    EXPECT_TRUE(request.starts_with("GET /henkorireki-johoto.html?selHouzinNo=1 HTTP/1.1\r\n"))
        << request;
    EXPECT_NE(request.find("\r\nUser-Agent: " + std::string(kUserAgent) + "\r\n"),
              std::string::npos);
    EXPECT_NE(request.find("\r\nCookie: MyCookie=JSESSIONID=abc; lang=ja\r\n"), std::string::npos)
        << request;
}

TEST_F(HttpSessionTest, PostSendsTheFixedRequestAndTheBodyUnchanged) {
    RawHttpServer server(
        [](const std::string&, std::size_t) { return RawHttpServer::Ok("<html>result</html>"); });
    HttpSession http(server.Base(), {});
    const std::string body = "&token=a%2Fb&houzinNmTxtf=%E6%A0%AA+x&closing=0";
    // POST goes out as HTTP/1.0 to the path kSearchPath leads to, with Host, User-Agent and a
    // Referer equal to the site base.
    EXPECT_EQ(http.HttpPostToFile(body, Response(), kSearchPath, "", {}).outcome,
              HttpOutcome::Answered);
    EXPECT_EQ(test::ReadBytes(Response()), "<html>result</html>");

    const std::string request = server.Requests().at(0);
    const std::string headers = HeaderBlockOf(request);
    EXPECT_TRUE(headers.starts_with("POST /kensaku-kekka.html HTTP/1.0\r\n")) << headers;
    EXPECT_NE(headers.find("\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n"),
              std::string::npos);
    EXPECT_NE(headers.find("\r\nUser-Agent: " + std::string(kUserAgent) + "\r\n"),
              std::string::npos);
    EXPECT_NE(headers.find("\r\nReferer: " + server.Base() + "\r\n"), std::string::npos);
    // The six fixed lines, in their order and exactly once each.
    std::string fixedBlock;
    // The fixed header lines must appear as one contiguous block in kPostHeaders order. A stray
    // generic Accept line must not be added besides them.
    for (const auto line : kPostHeaders) fixedBlock += std::string(line) + "\r\n";
    EXPECT_NE(headers.find(fixedBlock), std::string::npos) << headers;
    EXPECT_EQ(headers.find("Accept: */*"), std::string::npos);
    EXPECT_NE(headers.find("\r\nContent-Length: " + std::to_string(body.size()) + "\r\n"),
              std::string::npos);
    // An empty cookie argument with nothing set by the server yields no Cookie header at all.
    EXPECT_EQ(headers.find("Cookie:"), std::string::npos);  // no session cookie yet, none set
    EXPECT_EQ(request.substr(headers.size()), body);
}

TEST_F(HttpSessionTest, CookiesTheSiteSetsAreSentBackOnLaterRequests) {
    // Only the first reply sets cookies, one of them HttpOnly. The later POST must send both back
    // alongside its own MyCookie value, so the session keeps the site's cookies across GET and
    // POST.
    RawHttpServer server([](const std::string&, std::size_t index) {
        return RawHttpServer::Ok("page", index == 0 ? "Set-Cookie: visit=1; Path=/\r\n"
                                                      "Set-Cookie: hidden=2; Path=/; HttpOnly\r\n"
                                                    : "");
    });
    HttpSession http(server.Base(), {});
    http.HttpGetToFile(server.Base(), Response(), "", {});
    http.HttpPostToFile("&a=1", Response(), kSearchPath, "s=1", {});
    const std::string second = server.Requests().at(1);
    EXPECT_NE(second.find("Cookie: "), std::string::npos) << second;
    EXPECT_NE(second.find("MyCookie=s=1"), std::string::npos) << second;
    EXPECT_NE(second.find("visit=1"), std::string::npos) << second;
    EXPECT_NE(second.find("hidden=2"), std::string::npos) << second;
}

// A stale file is written before each call. It must be gone afterwards, so a caller can never read
// the previous row's page as this one's.
TEST_F(HttpSessionTest, FailedRequestLeavesNoResponseToRead) {
    const struct {
        const char* name;
        RawHttpServer::Reply reply;
        HttpOutcome expected;
    } cases[] = {
        {"dropped", {"", true, 0ms}, HttpOutcome::NoAnswer},
        {"cut_off_body",
         {"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\nonly a part", false,
          0ms},
         HttpOutcome::Broken},
    };
    for (const auto& c : cases) {
        RawHttpServer server([&](const std::string&, std::size_t) { return c.reply; });
        HttpSession http(server.Base(), {});
        test::WriteBytes(Response(), "the previous row's page");
        EXPECT_EQ(http.HttpGetToFile(server.Base(), Response(), "", {}).outcome, c.expected)
            << c.name;
        EXPECT_FALSE(std::filesystem::exists(Response())) << c.name;
        test::WriteBytes(Response(), "the previous row's page");
        EXPECT_EQ(http.HttpPostToFile("&a=1", Response(), kSearchPath, "", {}).outcome, c.expected)
            << c.name;
        EXPECT_FALSE(std::filesystem::exists(Response())) << c.name;
    }

    // Nobody listening at all.
    int closedPort = 0;
    {
        // The server is a temporary destroyed at the end of this statement, so the port it had
        // bound is left with no listener.
        closedPort = RawHttpServer([](const std::string&, std::size_t) {
                         return RawHttpServer::Reply{};
                     }).Port();
    }
    HttpSession refused("http://127.0.0.1:" + std::to_string(closedPort) + "/", {});
    test::WriteBytes(Response(), "old");
    EXPECT_EQ(refused.HttpGetToFile(refused.SiteBase(), Response(), "", {}).outcome,
              HttpOutcome::NoAnswer);
    EXPECT_FALSE(std::filesystem::exists(Response()));
}

// Non-2xx statuses are reported with their status code and no file. Retry-After is parsed into
// seconds and is zero when absent. With maxPageBytes at 2048, a 3000-byte page is TooLarge while
// exactly 2048 bytes is still Answered, so the limit is inclusive.
TEST_F(HttpSessionTest, AnswersThatAreNoPageLeaveNoFile) {
    const std::string bigBody(3000, 'x');
    const struct {
        const char* name;
        RawHttpServer::Reply reply;
        HttpOutcome expected;
        long status;
        std::chrono::seconds retryAfter;
    } cases[] = {
        {"maintenance",
         {"HTTP/1.1 503 Service Unavailable\r\nRetry-After: 7\r\nContent-Length: 4\r\n"
          "Connection: close\r\n\r\nbusy",
          false, 0ms},
         HttpOutcome::ErrorStatus,
         503,
         7s},
        {"too many requests",
         {"HTTP/1.1 429 Too Many Requests\r\nContent-Length: 4\r\nConnection: close\r\n\r\nslow",
          false, 0ms},
         HttpOutcome::ErrorStatus,
         429,
         0s},
        {"forbidden",
         {"HTTP/1.1 403 Forbidden\r\nContent-Length: 2\r\nConnection: close\r\n\r\nno", false, 0ms},
         HttpOutcome::ErrorStatus,
         403,
         0s},
        {"page over the limit", RawHttpServer::Ok(bigBody), HttpOutcome::TooLarge, 200, 0s},
        {"page at the limit", RawHttpServer::Ok(bigBody.substr(0, 2048)), HttpOutcome::Answered,
         200, 0s},
    };
    for (const auto& c : cases) {
        RawHttpServer server([&](const std::string&, std::size_t) { return c.reply; });
        HttpOptions options;
        options.maxPageBytes = 2048;
        HttpSession http(server.Base(), options);
        test::WriteBytes(Response(), "the previous row's page");
        const HttpReply reply = http.HttpGetToFile(server.Base(), Response(), "", {});
        EXPECT_EQ(reply.outcome, c.expected) << c.name;
        EXPECT_EQ(reply.status, c.status) << c.name;
        EXPECT_EQ(reply.retryAfter, c.retryAfter) << c.name;
        // A response file may exist only when the outcome is Answered.
        EXPECT_EQ(std::filesystem::exists(Response()), c.expected == HttpOutcome::Answered)
            << c.name;
    }
}

// The target sits in a directory that does not exist. Both an ordinary body and an empty body must
// report WriteFailed, so an empty page is never mistaken for a written one.
TEST_F(HttpSessionTest, PageThatCannotBeWrittenIsAFailureNotAnEmptyPage) {
    for (const std::string body : {"<html>page</html>", ""}) {
        RawHttpServer server(
            [&](const std::string&, std::size_t) { return RawHttpServer::Ok(body); });
        HttpSession http(server.Base(), {});
        const auto unwritable = dir_ / "missing" / "tmp.dat";
        EXPECT_EQ(http.HttpGetToFile(server.Base(), unwritable, "", {}).outcome,
                  HttpOutcome::WriteFailed)
            << body;
        EXPECT_EQ(http.HttpPostToFile("&a=1", unwritable, kSearchPath, "", {}).outcome,
                  HttpOutcome::WriteFailed)
            << body;
    }
}

TEST_F(HttpSessionTest, BodyThatStallsAfterTheHeadersIsGivenUp) {
    // The headers and five body bytes arrive, then the server goes quiet for far longer than the
    // one-second stall timeout.
    RawHttpServer server([](const std::string&, std::size_t) {
        return RawHttpServer::Reply{
            "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nstart", false, 0ms,
            20s};
    });
    HttpOptions options;
    options.stallTimeout = 1s;
    HttpSession http(server.Base(), options);
    test::WriteBytes(Response(), "old");
    // Once the headers have arrived, a stall counts as Broken rather than NoAnswer, unlike the
    // silent server further down.
    EXPECT_EQ(http.HttpGetToFile(server.Base(), Response(), "", {}).outcome, HttpOutcome::Broken);
    EXPECT_FALSE(std::filesystem::exists(Response()));
}

TEST_F(HttpSessionTest, StopRequestAbortsAWaitingRequest) {
    RawHttpServer server([](const std::string&, std::size_t) {
        auto reply = RawHttpServer::Ok("late");
        reply.delay = 20s;
        return reply;
    });
    HttpSession http(server.Base(), {});
    std::stop_source stop;
    // The server holds its reply for 20 seconds. The stop is requested after 200 ms, so the
    // request must end on the stop token rather than on a timeout.
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(200ms);
        stop.request_stop();
    });
    EXPECT_EQ(http.HttpGetToFile(server.Base(), Response(), "", stop.get_token()).outcome,
              HttpOutcome::Stopped);
    stopper.join();
    EXPECT_FALSE(std::filesystem::exists(Response()));
}

TEST_F(HttpSessionTest, SilentServerIsGivenUpAfterTheStallTime) {
    RawHttpServer server([](const std::string&, std::size_t) {
        auto reply = RawHttpServer::Ok("late");
        reply.delay = 20s;
        return reply;
    });
    HttpOptions options;
    options.stallTimeout = 1s;
    HttpSession http(server.Base(), options);
    // Nothing at all arrives within the stall time, so the outcome is NoAnswer.
    EXPECT_EQ(http.HttpGetToFile(server.Base(), Response(), "", {}).outcome, HttpOutcome::NoAnswer);
}

TEST_F(HttpSessionTest, BothRequestsFollowTheProxySetting) {
    RawHttpServer proxy([](const std::string&, std::size_t) { return RawHttpServer::Ok("via"); });
    const std::string proxyAddress = "http://127.0.0.1:" + std::to_string(proxy.Port());
    // The test process points every proxy variable at a dead port; this test at its own proxy.
    setenv("http_proxy", proxyAddress.c_str(), 1);
    HttpSession http("http://velmora-site.invalid/", {});
    EXPECT_EQ(http.HttpGetToFile("http://velmora-site.invalid/page", Response(), "", {}).outcome,
              HttpOutcome::Answered);
    EXPECT_EQ(http.HttpPostToFile("&a=1", Response(), kSearchPath, "", {}).outcome,
              HttpOutcome::Answered);
    // The dead-port value is restored before the ASSERT, so a failing count cannot leave this
    // proxy set for later tests.
    setenv("http_proxy", "http://127.0.0.1:9", 1);
    const auto requests = proxy.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].starts_with("GET http://velmora-site.invalid/page HTTP/1.1\r\n"));
    EXPECT_TRUE(requests[1].starts_with(
        "POST http://velmora-site.invalid/kensaku-kekka.html HTTP/1.0\r\n"));
}

// WarmUp fetches one fixed detail page and returns the cookies the site set as a "; "-joined text
// in the order they were set. The HttpOnly cookie is left out, and the fetched page file is
// removed afterwards.
TEST_F(HttpSessionTest, WarmUpKeepsOnlyCookiesAPageScriptCouldRead) {
    RawHttpServer server([](const std::string&, std::size_t) {
        return RawHttpServer::Ok("detail",
                                 "Set-Cookie: JSESSIONID=abc123; Path=/\r\n"
                                 "Set-Cookie: token=zz; Path=/; HttpOnly\r\n"
                                 "Set-Cookie: lang=ja; Path=/\r\n");
    });
    HttpSession http(server.Base(), {});
    const auto result = http.WarmUp(Response(), {});
    EXPECT_EQ(result.reply.outcome, HttpOutcome::Answered);
    EXPECT_EQ(result.cookieText, "JSESSIONID=abc123; lang=ja");
    EXPECT_FALSE(std::filesystem::exists(Response()));
    const std::string request = server.Requests().at(0);
    EXPECT_TRUE(request.starts_with("GET /henkorireki-johoto.html?selHouzinNo=7000012050002 "))
        << request;
}

TEST_F(HttpSessionTest, WarmUpEndingOffTheSiteTakesNoCookie) {
    RawHttpServer elsewhere([](const std::string&, std::size_t) {
        return RawHttpServer::Ok("other", "Set-Cookie: other=1; Path=/\r\n");
    });
    // The redirect target's host, localhost, is outside the site's domain 127.0.0.1. The warm-up
    // still reports Answered, but the cookie set there is not returned.
    RawHttpServer site([&](const std::string&, std::size_t) {
        // Redirected to "localhost", a host outside the site's address.
        return RawHttpServer::Reply{
            "HTTP/1.1 302 Found\r\nLocation: http://localhost:" + std::to_string(elsewhere.Port()) +
                "/\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
            false, 0ms};
    });
    HttpSession http(site.Base(), {});
    const auto result = http.WarmUp(Response(), {});
    EXPECT_EQ(result.reply.outcome, HttpOutcome::Answered);
    EXPECT_EQ(result.cookieText, "");
}

// SiteDomainOf drops the host's first label and any port. An IP address or a single-label host is
// kept whole, and unparseable text gives "". HostInDomain matches case-insensitively, and only on
// the domain itself or a subdomain ending at a dot boundary. An empty host or domain never
// matches.
TEST(SiteDomain, IsTheHostWithoutItsFirstLabel) {
    EXPECT_EQ(SiteDomainOf("https://www.houjin-bangou.nta.go.jp/"), "houjin-bangou.nta.go.jp");
    EXPECT_EQ(SiteDomainOf("http://127.0.0.1:8080/"), "127.0.0.1");
    EXPECT_EQ(SiteDomainOf("http://localhost:8080/"), "localhost");
    EXPECT_EQ(SiteDomainOf("not a url"), "");
    EXPECT_TRUE(HostInDomain("www.houjin-bangou.nta.go.jp", "houjin-bangou.nta.go.jp"));
    EXPECT_TRUE(HostInDomain("WWW.Houjin-Bangou.nta.go.jp", "houjin-bangou.nta.go.jp"));
    EXPECT_FALSE(HostInDomain("evilhoujin-bangou.nta.go.jp", "houjin-bangou.nta.go.jp"));
    EXPECT_FALSE(HostInDomain("houjin-bangou.nta.go.jp.evil.example", "houjin-bangou.nta.go.jp"));
    EXPECT_FALSE(HostInDomain("", ""));
}

}  // namespace
}  // namespace velmora::site
