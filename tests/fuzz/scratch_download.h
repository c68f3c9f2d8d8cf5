#pragma once

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include "fuzz_support.h"

namespace velmora::fuzz {

/**
 * An input as a download file: the bytes after the first as a plain file or, when the first byte
 * is odd, as the one entry of a zip (a real zip among the seeds fuzzes the container either way).
 */
class ScratchDownload {
  public:
    explicit ScratchDownload(std::string entryName)
        : entryName_(std::move(entryName)), zipped_(plain_.Path().string() + ".zip") {}

    /** Writes the input's file and tells where it is. */
    const std::filesystem::path& Take(const uint8_t* data, std::size_t size) {
        const bool asZip = size > 0 && (data[0] & 1) != 0;
        const uint8_t* body = size > 0 ? data + 1 : data;
        const std::size_t bodySize = size > 0 ? size - 1 : 0;
        if (!asZip) {
            plain_.Write(body, bodySize);
            return plain_.Path();
        }
        int error = 0;
        zip_t* archive = zip_open(zipped_.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        Require(archive != nullptr, "a scratch zip can be made");
        zip_source_t* source = zip_source_buffer(archive, body, bodySize, 0);
        Require(source != nullptr, "the input becomes a zip entry");
        Require(zip_file_add(archive, entryName_.c_str(), source, ZIP_FL_OVERWRITE) >= 0,
                "the entry is added");
        Require(zip_close(archive) == 0, "the scratch zip is written");
        return zipped_;
    }

  private:
    std::string entryName_;
    ScratchFile plain_;
    std::filesystem::path zipped_;
};

}  // namespace velmora::fuzz
