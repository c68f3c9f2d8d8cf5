#pragma once

#include <optional>
#include <string>

#include "common/result.h"

namespace velmora::test {

/** A lookup's answer as two fields, so that tests compare and print it whole. */
struct AnswerFields {
    std::string value;
    std::optional<Failure> failure;

    bool operator==(const AnswerFields&) const = default;
};

inline AnswerFields Fields(const Result<std::string>& answer) {
    if (!answer) return {{}, answer.error()};
    return {*answer, std::nullopt};
}

}  // namespace velmora::test
