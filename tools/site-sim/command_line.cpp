/*
 * Turns the site simulator's arguments into a CommandLine and runs it. Parsing walks the arguments
 * once and accepts both --name value and --name=value. Switches and value options listed in two
 * tables set behaviour values through SetBehaviourValue, while port, lifetime and file names go
 * into their own fields, and the first error ends parsing with a message. The main function blocks
 * the stop signals and reads them through a signalfd, loads the corpus, starts the simulator and
 * prints its port. It then waits until a signal, the lifetime's end or, when asked, the end of
 * stdin stops it.
 */
#include "site-sim/command_line.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <string_view>

namespace velmora::site_sim {

namespace {

// Switches that set a behaviour value, by the value they set.
const std::map<std::string_view, std::pair<std::string_view, std::string_view>> kFlagSettings = {
    {"--drop", {"drop", "1"}},
    {"--no-markers", {"no_markers", "1"}},
    {"--huge", {"huge", "1"}},
    {"--bad-utf8", {"bad_utf8", "1"}},
    {"--no-session-check", {"session_check", "0"}},
    {"--no-readable-cookie", {"readable_cookie", "0"}},
    {"--no-token", {"no_token", "1"}},
    {"--cut-body", {"cut_body", "1"}},
    {"--control-chars", {"control_chars", "1"}},
};

// Options whose value goes straight to a behaviour value.
const std::map<std::string_view, std::string_view> kValueSettings = {
    {"--delay-ms", "delay_ms"},
    {"--status", "status"},
    {"--fail-after", "fail_after"},
    {"--layout", "layout"},
    {"--eol", "eol"},
    {"--retry-after", "retry_after"},
    {"--stall-ms", "stall_ms"},
    {"--amp-flood", "amp_flood"},
    {"--pad-bytes", "pad_bytes"},
};

// Accepts only a whole decimal number from low to high; empty text, trailing characters and
// out-of-range values return false and leave number unchanged. For example "80x" fails because
// from_chars stops before the x, and "-1" parses but is below a low of 0.
bool ParseInt(std::string_view text, int low, int high, int& number) {
    int parsed = 0;
    auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (text.empty() || error != std::errc() || rest != text.data() + text.size() || parsed < low ||
        parsed > high) {
        return false;
    }
    number = parsed;
    return true;
}

/** Waits for SIGINT, SIGTERM, the lifetime's end or, when asked, the end of stdin. */
void WaitUntilStopped(int signalDescriptor, int lifetimeSeconds, bool exitOnStdinEof) {
    using Clock = std::chrono::steady_clock;
    // With a lifetime of 0 the deadline is never consulted, so the wait ends only on a signal or
    // the end of stdin.
    const auto deadline = Clock::now() + std::chrono::seconds(lifetimeSeconds);
    bool watchStdin = exitOnStdinEof;
    while (true) {
        // Each poll waits at most one second, or only the time left when that is less; 350 ms left
        // gives a 350 ms timeout, and the next turn returns.
        int timeoutMs = 1000;
        if (lifetimeSeconds > 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return;
            timeoutMs = static_cast<int>(std::min<long long>(left.count(), 1000));
        }
        pollfd descriptors[2] = {{signalDescriptor, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        // The stdin entry comes second, so a count of 1 leaves it out once stdin is no longer
        // watched.
        const int ready = ::poll(descriptors, watchStdin ? 2 : 1, timeoutMs);
        // An interrupted poll and a timeout both go round again; any other poll error ends the
        // wait.
        if (ready < 0 && errno != EINTR) return;
        if (ready <= 0) continue;
        // A readable signal descriptor means SIGINT or SIGTERM has arrived; the wait ends without
        // reading it.
        if (descriptors[0].revents != 0) return;
        if (watchStdin && descriptors[1].revents != 0) {
            char discard[512];
            // Input is read and thrown away only to find the end of stdin: a read of 0 bytes is
            // the end, and a hard read error stops the watch on stdin instead of ending the wait.
            const ssize_t count = ::read(STDIN_FILENO, discard, sizeof(discard));
            if (count == 0) return;
            if (count < 0 && errno != EINTR && errno != EAGAIN) watchStdin = false;
        }
    }
}

}  // namespace

CommandLineResult ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> inlineValue;
        // Only arguments that start with "--" are split, at the first '=': --port=8080 gives the
        // name --port and the value 8080, while a single-dash argument stays whole.
        if (const std::size_t equals = name.find('=');
            name.rfind("--", 0) == 0 && equals != std::string::npos) {
            inlineValue = name.substr(equals + 1);
            name.resize(equals);
        }
        // Takes the inline value when there is one; otherwise it consumes the next argument by
        // advancing i, whatever that argument looks like, so --log --drop sets the log path to
        // "--drop".
        auto value = [&]() -> std::optional<std::string> {
            if (inlineValue) return inlineValue;
            if (i + 1 < arguments.size()) return arguments[++i];
            return std::nullopt;
        };

        // Help and the stdin switch never consume the next argument.
        if (name == "--help" || name == "-h") {
            line.showHelp = true;
            continue;
        }
        if (name == "--exit-on-stdin-eof") {
            line.exitOnStdinEof = true;
            continue;
        }
        if (const auto flag = kFlagSettings.find(name); flag != kFlagSettings.end()) {
            // Switches refuse an inline value, so --drop=1 is an error rather than being read as
            // the switch.
            if (inlineValue) return {std::nullopt, name + " takes no value"};
            SetBehaviourValue(line.options.behaviour, flag->second.first, flag->second.second);
            continue;
        }
        // Any name outside both tables and these six options is unknown and ends parsing.
        const bool takesValue = kValueSettings.count(name) != 0 || name == "--port" ||
                                name == "--corpus" || name == "--log" || name == "--cert" ||
                                name == "--key" || name == "--lifetime";
        if (!takesValue) return {std::nullopt, "unknown option " + name};
        const std::optional<std::string> text = value();
        if (!text) return {std::nullopt, name + " needs a value"};

        if (const auto setting = kValueSettings.find(name); setting != kValueSettings.end()) {
            const std::string error =
                SetBehaviourValue(line.options.behaviour, setting->second, *text);
            // SetBehaviourValue returns an empty string on success; any other text means the value
            // was refused, and the message names the value and the option.
            if (!error.empty())
                return {std::nullopt, "invalid value \"" + *text + "\" for " + name};
        } else if (name == "--port") {
            // Port 0 is allowed; the usage text describes it as picking a free port.
            if (!ParseInt(*text, 0, 65535, line.options.port)) {
                return {std::nullopt, "--port needs a number from 0 to 65535"};
            }
        } else if (name == "--lifetime") {
            // The lifetime is capped at one week, 604800 seconds, and 0 means no limit.
            if (!ParseInt(*text, 0, 7 * 24 * 3600, line.lifetimeSeconds)) {
                return {std::nullopt, "--lifetime needs a number of seconds (0: no limit)"};
            }
        } else if (text->empty()) {
            return {std::nullopt, name + " needs a file name"};
        } else if (name == "--corpus") {
            line.corpusPath = *text;
        } else if (name == "--log") {
            line.options.logPath = *text;
        } else if (name == "--cert") {
            line.options.certPath = *text;
        } else {
            line.options.keyPath = *text;
        }
    }
    // Help skips the checks below, so --help works without --corpus; a repeated option keeps its
    // last value.
    if (line.showHelp) return {line, {}};
    if (line.corpusPath.empty()) return {std::nullopt, "--corpus is required"};
    // A certificate without its key, or a key without its certificate, is refused; both left empty
    // is accepted.
    if (line.options.certPath.empty() != line.options.keyPath.empty()) {
        return {std::nullopt, "--cert and --key go together"};
    }
    return {line, {}};
}

std::string UsageText() {
    // A raw string, so the text and its line breaks print exactly as laid out.
    return R"(Usage: velmora-site-sim --corpus FILE [options]

Serves a stand-in for the corporate number site on 127.0.0.1 and prints "port=N" first.

  --corpus FILE          corporations: our UTF-8 CSV (first line "法人番号,…") or an agency
                         download file, plain or zipped (required)
  --port N               port to listen on; 0 (default) picks a free one
  --log FILE             JSON lines, one per request
  --cert FILE --key FILE serve HTTPS with this certificate and key
  --lifetime SECONDS     stop after this long (default 600; 0: no limit)
  --exit-on-stdin-eof    stop when stdin reaches its end
  --layout rows|name-block   result rows (default) or name blocks
  --eol crlf|lf          line ending of the pages (default crlf)
  --no-session-check     accept searches without a session cookie handed out before
  --no-readable-cookie   set only the HttpOnly cookie
Faults:
  --delay-ms N           answer N ms late
  --status CODE          answer every page with this status and an error page
  --drop                 close every connection without an answer
  --no-markers           pages without the markers the client scans for
  --huge                 pages of at least 5 MiB
  --bad-utf8             invalid UTF-8 in the pages, also in name and address cells
  --fail-after N         drop every request after the first N
  --retry-after SECONDS  429 and 503 answers carry Retry-After: SECONDS (0: none)
  --no-token             the top page's form line without the token
  --cut-body             close the connection halfway through every page
  --stall-ms N           pause N ms halfway through every page
  --amp-flood BYTES      BYTES characters '&' after every name, on its line
  --control-chars        control characters in name and address values
  --pad-bytes N          pages of at least N bytes (up to 64 MiB)
Changing settings while running: POST /__control (see README.md).
)";
}

int RunSiteSimulatorMain(const std::vector<std::string>& arguments) {
    const CommandLineResult parsed = ParseCommandLine(arguments);
    if (!parsed.commandLine) {
        std::cerr << "velmora-site-sim: " << parsed.error << "\n(--help lists the options)\n";
        // Argument errors exit with 2, start-up failures with 1, and a normal stop or --help with
        // 0.
        return 2;
    }
    CommandLine line = *parsed.commandLine;
    if (line.showHelp) {
        std::cout << UsageText();
        return 0;
    }

    // Blocked before any thread starts, so that every thread leaves them to the descriptor.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // The descriptor becomes readable when a blocked SIGINT or SIGTERM arrives, and close-on-exec
    // keeps it from any program this one starts.
    const int signalDescriptor = ::signalfd(-1, &stopSignals, SFD_CLOEXEC);
    if (signalDescriptor < 0) {
        std::cerr << "velmora-site-sim: cannot watch for signals\n";
        return 1;
    }

    CorpusLoadResult corpus = LoadCorpus(line.corpusPath);
    if (!corpus.corpus) {
        std::cerr << "velmora-site-sim: " << corpus.error << "\n";
        ::close(signalDescriptor);
        return 1;
    }
    // Counted here because the corpus is moved into the options below.
    const std::size_t corporationCount = corpus.corpus->Corporations().size();
    std::string source;
    if (corpus.fromDownloadFile) {
        source = " from download data";
        if (corpus.badNumberRows > 0) {
            source += " (" + std::to_string(corpus.badNumberRows) +
                      " rows with a bad corporate number skipped)";
        }
    }
    line.options.corpus = std::move(*corpus.corpus);

    SiteSimulator simulator(line.options);
    if (const std::string error = simulator.Start(); !error.empty()) {
        std::cerr << "velmora-site-sim: " << error << "\n";
        ::close(signalDescriptor);
        return 1;
    }
    // The port line goes to stdout and is flushed at once, so a process reading a pipe gets it
    // without waiting for the buffer to fill; the summary goes to stderr.
    std::printf("port=%d\n", simulator.Port());
    std::fflush(stdout);
    std::cerr << "velmora-site-sim: " << corporationCount << " corporations" << source << " at "
              << (simulator.UsesTls() ? "https" : "http") << "://127.0.0.1:" << simulator.Port()
              << "/\n";

    // The simulator is stopped only after the wait returns, and then the signal descriptor is
    // closed.
    WaitUntilStopped(signalDescriptor, line.lifetimeSeconds, line.exitOnStdinEof);
    simulator.Stop();
    ::close(signalDescriptor);
    return 0;
}

}  // namespace velmora::site_sim
