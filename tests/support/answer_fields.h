#pragma once

#include <optional>
#include <string>

#include "common/result.h"
#include "text/cp932_text.h"

namespace velmora::test {

/** A lookup's answer as two fields, so that tests compare and print it whole. */
struct AnswerFields {
    std::string value;
    std::optional<Failure> failure;

    bool operator==(const AnswerFields&) const = default;
};

/** `value` holds the answer's bytes. */
inline AnswerFields Fields(const Result<Cp932String>& answer) {
    if (!answer) return {{}, answer.error()};
    return {std::string(BytesOf(*answer)), std::nullopt};
}

}  // namespace velmora::test
