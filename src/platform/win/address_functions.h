#pragma once

// inet_pton and the address structures, where Windows keeps them.
#include <winsock2.h>
#include <ws2tcpip.h>
