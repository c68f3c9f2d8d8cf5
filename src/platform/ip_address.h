#pragma once

#include <string>

namespace velmora::site {

/** Whether `host` (as a URL writes it: IPv6 in brackets) is an IPv4 or IPv6 address. */
bool IsIpAddress(const std::string& host);

}  // namespace velmora::site
