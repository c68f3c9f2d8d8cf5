#pragma once

// inet_pton and the address structures, where POSIX keeps them.
#include <arpa/inet.h>
