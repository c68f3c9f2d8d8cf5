// How long the window takes to appear: from starting the process to the first MapNotify of a
// window of that process on the X display named by DISPLAY, for velmora and for a plain Qt window
// showing one Japanese label, started alternately. Prints both medians and their ratio.
//
// The display is the caller's (e.g. `Xvfb :57 &` and DISPLAY=:57). velmora runs from a folder of
// its own with a copy of the reference database, so that no settings, register or list of the
// build's db/ folder weighs on its start. `--window PATH` measures another build of velmora, e.g.
// an earlier one, against the same plain window.
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kMapTimeout = std::chrono::seconds(30);

struct Display {
    xcb_connection_t* connection = nullptr;
    xcb_atom_t pidAtom = XCB_ATOM_NONE;
};

// The process that owns a window, as Qt and every toolkit declares it (_NET_WM_PID); -1 unknown.
pid_t OwnerOf(const Display& display, xcb_window_t window) {
    const auto cookie =
        xcb_get_property(display.connection, 0, window, display.pidAtom, XCB_ATOM_CARDINAL, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(display.connection, cookie, nullptr);
    pid_t pid = -1;
    if (reply != nullptr && xcb_get_property_value_length(reply) == 4) {
        pid = static_cast<pid_t>(*static_cast<const std::uint32_t*>(xcb_get_property_value(reply)));
    }
    std::free(reply);
    return pid;
}

// A window manager maps its frame, not the program's window: the frame's children tell.
bool BelongsTo(const Display& display, xcb_window_t window, pid_t pid) {
    if (OwnerOf(display, window) == pid) return true;
    const auto cookie = xcb_query_tree(display.connection, window);
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(display.connection, cookie, nullptr);
    if (tree == nullptr) return false;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    bool found = false;
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
        found = OwnerOf(display, children[i]) == pid;
    }
    std::free(tree);
    return found;
}

std::optional<Display> OpenDisplay() {
    Display display;
    int screenNumber = 0;
    display.connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(display.connection)) return std::nullopt;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(display.connection));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
    // Every window mapped on the root window is reported to us.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(display.connection, screens.data->root, XCB_CW_EVENT_MASK, &mask);
    const std::string_view name = "_NET_WM_PID";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(display.connection,
                              xcb_intern_atom(display.connection, 0,
                                              static_cast<std::uint16_t>(name.size()), name.data()),
                              nullptr);
    if (atom == nullptr) return std::nullopt;
    display.pidAtom = atom->atom;
    std::free(atom);
    xcb_flush(display.connection);
    return display;
}

// Starts `program`, waits for its first mapped window and ends it. Milliseconds from the start to
// the map, none when the program ended or timed out without a window.
std::optional<double> MillisecondsToMap(const Display& display, const std::string& program,
                                        char** environment) {
    std::vector<char> path(program.begin(), program.end());
    path.push_back('\0');
    char* argv[] = {path.data(), nullptr};
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environment) != 0) return {};
    std::optional<double> milliseconds;
    bool ended = false;
    while (!milliseconds && !ended && Clock::now() < start + kMapTimeout) {
        xcb_generic_event_t* event = xcb_poll_for_event(display.connection);
        if (event == nullptr) {
            if (xcb_connection_has_error(display.connection)) break;
            ended = waitpid(pid, nullptr, WNOHANG) == pid;
            pollfd ready{xcb_get_file_descriptor(display.connection), POLLIN, 0};
            poll(&ready, 1, 50);
            continue;
        }
        const Clock::time_point at = Clock::now();
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            if (BelongsTo(display, map->window, pid)) {
                milliseconds = std::chrono::duration<double, std::milli>(at - start).count();
            }
        }
        std::free(event);
    }
    if (!ended) {
        kill(pid, SIGTERM);  // only the child started here
        waitpid(pid, nullptr, 0);
    }
    return milliseconds;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The children's environment: ours, on X, with a lock folder of their own, so that a velmora
// already running on the desktop does not make the measured copy step aside.
std::vector<std::string> ChildEnvironment(const std::filesystem::path& runtimeFolder) {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string_view text = *variable;
        if (text.starts_with("QT_QPA_PLATFORM=") || text.starts_with("XDG_RUNTIME_DIR=")) continue;
        variables.emplace_back(text);
    }
    variables.push_back("QT_QPA_PLATFORM=xcb");
    variables.push_back("XDG_RUNTIME_DIR=" + runtimeFolder.string());
    return variables;
}

}  // namespace

int main(int argc, char** argv) {
    int pairs = 9;
    std::filesystem::path program = VELMORA_WINDOW;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--pairs" && i + 1 < argc) {
            pairs = std::max(1, std::atoi(argv[++i]));
        } else if (argument == "--window" && i + 1 < argc) {
            program = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: %s [--pairs N] [--window PATH]   (DISPLAY names the X display)\n",
                         argv[0]);
            return 2;
        }
    }
    if (!std::filesystem::is_regular_file(program)) {
        std::fprintf(stderr, "no program at %s\n", program.c_str());
        return 2;
    }
    const char* displayName = std::getenv("DISPLAY");
    if (displayName == nullptr || *displayName == '\0') {
        std::fprintf(stderr, "DISPLAY is not set: start an X display (e.g. Xvfb :57) first\n");
        return 2;
    }
    std::optional<Display> display = OpenDisplay();
    if (!display) {
        std::fprintf(stderr, "cannot open the X display %s\n", displayName);
        return 2;
    }

    // velmora runs in place: db/ beside the program is its data folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-startup-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "cannot make a temporary folder: %s\n", std::strerror(errno));
        return 1;
    }
    const std::filesystem::path folder = pattern;
    const std::filesystem::path window = folder / "velmora";
    std::filesystem::create_directory(folder / "db");
    std::filesystem::create_directory(folder / "run");
    std::filesystem::permissions(folder / "run", std::filesystem::perms::owner_all);
    std::filesystem::copy_file(program, window);
    std::filesystem::copy_file(VELMORA_REFERENCE_DB, folder / "db" / "vlm_data.db");

    std::vector<std::string> variables = ChildEnvironment(folder / "run");
    std::vector<char*> environment;
    for (std::string& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);

    std::printf("Start to first MapNotify on %s, %d pairs, ms (velmora: %s)\n", displayName, pairs,
                program.c_str());
    std::printf("%4s %10s %10s\n", "pair", "velmora", "plain");
    std::vector<double> velmoraTimes;
    std::vector<double> plainTimes;
    int status = 0;
    for (int pair = 1; pair <= pairs && status == 0; ++pair) {
        const auto velmora = MillisecondsToMap(*display, window.string(), environment.data());
        const auto plain = MillisecondsToMap(*display, VELMORA_PLAIN_WINDOW, environment.data());
        if (!velmora || !plain) {
            std::fprintf(stderr, "pair %d: %s showed no window\n", pair,
                         !velmora ? "velmora" : "the plain window");
            status = 1;
            break;
        }
        velmoraTimes.push_back(*velmora);
        plainTimes.push_back(*plain);
        std::printf("%4d %10.1f %10.1f\n", pair, *velmora, *plain);
        std::fflush(stdout);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    xcb_disconnect(display->connection);
    if (status != 0) return status;

    const double velmora = Median(velmoraTimes);
    const double plain = Median(plainTimes);
    std::printf("median: velmora %.1f ms, plain window %.1f ms, ratio %.2f\n", velmora, plain,
                velmora / plain);
    return 0;
}
