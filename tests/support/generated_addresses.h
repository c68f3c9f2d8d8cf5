#pragma once

// What the address generators of the tests and benchmarks share: the reference CSVs, a seeded
// die whose rolls are the same everywhere, and the pieces of a made-up street.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::test {

/** Rows of a reference CSV after its title line; they hold no quoted fields (their generator
 * refuses names that would need them). A file that cannot be read ends the program. */
inline std::vector<std::vector<std::string>> ReadPlainCsv(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(1);
    }
    std::vector<std::vector<std::string>> rows;
    std::string line;
    std::getline(in, line);  // titles
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<std::string> fields(1);
        for (const char c : line) {
            if (c == ',') {
                fields.emplace_back();
            } else {
                fields.back() += c;
            }
        }
        rows.push_back(std::move(fields));
    }
    return rows;
}

/** mt19937's output is fixed by the standard; the library's distributions are not. */
class Dice {
  public:
    explicit Dice(unsigned seed) : engine_(seed) {}
    std::size_t Below(std::size_t bound) { return engine_() % bound; }
    bool Percent(unsigned percent) { return Below(100) < percent; }
    template <typename T>
    const T& Pick(const std::vector<T>& items) {
        return items[Below(items.size())];
    }

  private:
    std::mt19937 engine_;
};

/** Digits and hyphens of `ascii` in their full-width forms, as many addresses are typed; UTF-8. */
inline std::string FullWidth(std::string_view ascii) {
    static const char* kDigits[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
    std::string text;
    for (const char c : ascii) {
        if (c >= '0' && c <= '9') {
            text += kDigits[c - '0'];
        } else if (c == '-') {
            text += "－";
        } else {
            text += c;
        }
    }
    return text;
}

/** Place names of streets; several hold 町 or 市 again, as real streets do. UTF-8. */
inline const std::vector<std::string>& StreetPlaces() {
    static const std::vector<std::string> kPlaces = {
        "中央", "本町", "栄",     "緑町", "旭町", "幸町", "大手町", "新田", "東町",   "西町",
        "南",   "北",   "桜木町", "寿",   "若葉", "市場", "元町",   "駅前", "松ケ丘", "港町"};
    return kPlaces;
}

}  // namespace velmora::test
