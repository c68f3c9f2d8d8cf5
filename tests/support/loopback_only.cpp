// Linked into every test program: whatever a test forgets to point at a local server goes to a
// closed loopback port through the proxy variables, never to the real site. Children inherit it.
#include <cstdlib>
#include <initializer_list>

namespace {

void SetVariable(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value);
#else
    setenv(name, value, 1);
#endif
}

const bool kLoopbackOnly = [] {
    for (const char* name :
         {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) {
        SetVariable(name, "http://127.0.0.1:9");
    }
    for (const char* name : {"no_proxy", "NO_PROXY"}) SetVariable(name, "127.0.0.1,localhost");
    return true;
}();

}  // namespace
