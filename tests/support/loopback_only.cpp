// Linked into every test program: whatever a test forgets to point at a local server goes to a
// closed loopback port through the proxy variables, never to the real site. Children inherit it.
#include <cstdlib>
#include <initializer_list>

namespace {

const bool kLoopbackOnly = [] {
    for (const char* name :
         {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) {
        setenv(name, "http://127.0.0.1:9", 1);
    }
    for (const char* name : {"no_proxy", "NO_PROXY"}) setenv(name, "127.0.0.1,localhost", 1);
    return true;
}();

}  // namespace
