#include "platform/ip_address.h"

// The operating system's own header, from the platform folder CMake puts on the include path.
#include "address_functions.h"

namespace velmora::site {

bool IsIpAddress(const std::string& host) {
    unsigned char buffer[sizeof(in6_addr)];
    std::string bare = host;
    if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']') {
        bare = bare.substr(1, bare.size() - 2);
    }
    return inet_pton(AF_INET, bare.c_str(), buffer) == 1 ||
           inet_pton(AF_INET6, bare.c_str(), buffer) == 1;
}

}  // namespace velmora::site
