#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::fuzz {

/** The input as the bytes the core reads. */
inline std::string_view AsText(const uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/** A broken invariant must stop the run so that libFuzzer keeps the input that caused it. */
inline void Require(bool holds, const char* invariant) {
    if (holds) return;
    std::fprintf(stderr, "fuzz invariant broken: %s\n", invariant);
    std::abort();
}

/**
 * One file per fuzzing process, rewritten with every input, for the parsers that read a path.
 * Removed when the process ends normally; a crash leaves it behind.
 */
class ScratchFile {
  public:
    ScratchFile() {
        // In memory where the system offers it: on a disk, rewriting the file for every input costs
        // a flush each time and runs some thirty times slower.
        const std::filesystem::path folder = std::filesystem::is_directory("/dev/shm")
                                                 ? std::filesystem::path("/dev/shm")
                                                 : std::filesystem::temp_directory_path();
        std::string pattern = (folder / "velmora_fuzz_XXXXXX").string();
        descriptor_ = mkstemp(pattern.data());
        Require(descriptor_ >= 0, "a scratch file can be made");
        path_ = pattern;
    }
    ~ScratchFile() {
        close(descriptor_);
        unlink(path_.c_str());
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    void Write(const uint8_t* data, std::size_t size) {
        Require(ftruncate(descriptor_, 0) == 0, "the scratch file can be emptied");
        std::size_t written = 0;
        while (written < size) {
            const ssize_t step =
                pwrite(descriptor_, data + written, size - written, static_cast<off_t>(written));
            Require(step > 0, "the input can be written to the scratch file");
            written += static_cast<std::size_t>(step);
        }
    }

  private:
    int descriptor_ = -1;
    std::filesystem::path path_;
};

}  // namespace velmora::fuzz
