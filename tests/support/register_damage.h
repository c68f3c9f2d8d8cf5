#pragma once

#include <filesystem>
#include <string>

#include "support/file_bytes.h"

// Damage done to a register's file on purpose, byte by byte as a failing disk would: for the tests
// that check a damaged register is found out rather than read. No test framework here.
namespace velmora::test {

/**
 * Makes every table leaf page after the first `kept` ones (in file order, past the first page)
 * unreadable: its page type becomes one SQLite does not know, so reading a row of it fails with
 * SQLITE_CORRUPT. The rows of a full file fill the table's pages in listing order. Returns how many
 * pages it damaged.
 */
inline std::size_t DamageTableLeafPages(const std::filesystem::path& file, std::size_t kept) {
    std::string bytes = ReadBytes(file);
    const std::size_t size =
        (static_cast<unsigned char>(bytes.at(16)) << 8) | static_cast<unsigned char>(bytes.at(17));
    const std::size_t pageSize = size == 1 ? 65536 : size;
    constexpr char kTableLeaf = 0x0d;
    std::size_t leaves = 0;
    std::size_t damaged = 0;
    for (std::size_t page = pageSize; page + pageSize <= bytes.size(); page += pageSize) {
        if (bytes[page] != kTableLeaf || leaves++ < kept) continue;
        bytes[page] = 0x07;
        ++damaged;
    }
    WriteBytes(file, bytes);
    return damaged;
}

}  // namespace velmora::test
