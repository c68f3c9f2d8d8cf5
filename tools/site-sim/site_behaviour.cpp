/*
 * Parses textual key/value settings into a SiteBehaviour, checking each value against its own
 * range. SetBehaviourValue works on a copy and assigns it back only when the key is known and the
 * value valid, so a failed call leaves the caller's behaviour untouched. IsPageShapeKey names the
 * subset of keys that touch PageShape, and the two name functions give the text forms "layout" and
 * "eol" accept.
 */
#include "site-sim/site_behaviour.h"

#include <charconv>
#include <limits>

namespace velmora::site_sim {

namespace {

// Only these exact lowercase spellings count: "True" or an empty value returns false and leaves
// flag as it was.
bool ParseFlag(std::string_view value, bool& flag) {
    if (value == "1" || value == "true" || value == "on" || value == "yes") {
        flag = true;
        return true;
    }
    if (value == "0" || value == "false" || value == "off" || value == "no") {
        flag = false;
        return true;
    }
    return false;
}

// from_chars must consume the whole text, so "12ms" fails on rest != end, "+5" and " 5" fail to
// parse, an out-of-range number sets an error, and "-5" with low 0 fails the range check.
bool ParseLong(std::string_view value, long low, long high, long& number) {
    long parsed = 0;
    const char* end = value.data() + value.size();
    auto [rest, error] = std::from_chars(value.data(), end, parsed);
    if (value.empty() || error != std::errc() || rest != end || parsed < low || parsed > high) {
        return false;
    }
    number = parsed;
    return true;
}

std::string Invalid(std::string_view key, std::string_view value) {
    return "invalid value \"" + std::string(value) + "\" for " + std::string(key);
}

}  // namespace

std::string SetBehaviourValue(SiteBehaviour& behaviour, std::string_view key,
                              std::string_view value) {
    SiteBehaviour changed = behaviour;
    bool valid = true;
    long number = 0;
    if (key == "delay_ms") {
        // Long enough to outlast any client timeout, short enough to stop in time.
        valid = ParseLong(value, 0, 600'000, number);
        changed.delayMs = static_cast<int>(number);
    } else if (key == "status") {
        // Zero means normal pages; 1 to 199 are refused, so "100" fails while "0" and "503" pass.
        valid = ParseLong(value, 0, 599, number) && (number == 0 || number >= 200);
        changed.status = static_cast<int>(number);
    } else if (key == "retry_after") {
        valid = ParseLong(value, 0, 86'400, number);
        changed.retryAfterSeconds = static_cast<int>(number);
    } else if (key == "stall_ms") {
        valid = ParseLong(value, 0, 600'000, number);
        changed.stallMs = static_cast<int>(number);
    } else if (key == "amp_flood") {
        // Both fill sizes are capped at kMaxFillBytes, so a request cannot ask for a page beyond
        // that bound.
        valid = ParseLong(value, 0, static_cast<long>(kMaxFillBytes), number);
        changed.shape.ampFlood = static_cast<std::size_t>(number);
    } else if (key == "pad_bytes") {
        valid = ParseLong(value, 0, static_cast<long>(kMaxFillBytes), number);
        changed.shape.padBytes = static_cast<std::size_t>(number);
    } else if (key == "fail_after") {
        // The lower bound -1 allows the "never" value; any non-negative count is accepted up to
        // the largest long.
        valid = ParseLong(value, -1, std::numeric_limits<long>::max(), number);
        changed.failAfter = number;
    } else if (key == "drop") {
        valid = ParseFlag(value, changed.drop);
    } else if (key == "no_markers") {
        valid = ParseFlag(value, changed.shape.noMarkers);
    } else if (key == "huge") {
        valid = ParseFlag(value, changed.shape.huge);
    } else if (key == "bad_utf8") {
        valid = ParseFlag(value, changed.shape.badUtf8);
    } else if (key == "no_token") {
        valid = ParseFlag(value, changed.shape.noToken);
    } else if (key == "control_chars") {
        valid = ParseFlag(value, changed.shape.controlChars);
    } else if (key == "cut_body") {
        valid = ParseFlag(value, changed.cutBody);
    } else if (key == "session_check") {
        valid = ParseFlag(value, changed.sessionCheck);
    } else if (key == "readable_cookie") {
        valid = ParseFlag(value, changed.readableCookie);
    } else if (key == "layout") {
        if (value == "rows") {
            changed.shape.layout = ResultLayout::rows;
        } else if (value == "name-block") {
            changed.shape.layout = ResultLayout::nameBlock;
        } else {
            valid = false;
        }
    } else if (key == "eol") {
        if (value == "crlf") {
            changed.shape.lineEnding = LineEnding::crlf;
        } else if (value == "lf") {
            changed.shape.lineEnding = LineEnding::lf;
        } else {
            valid = false;
        }
    } else {
        // An unknown key returns its own text before the value is looked at, so a misspelt key is
        // never reported as a bad value.
        return "unknown setting " + std::string(key);
    }
    // When parsing fails, number may still be 0 and already written into changed, but changed is
    // thrown away here.
    if (!valid) return Invalid(key, value);
    behaviour = changed;
    return {};
}

// This list must match the page-shape branches of SetBehaviourValue; query keys outside it are
// ignored by per-request overrides rather than rejected.
bool IsPageShapeKey(std::string_view key) {
    return key == "layout" || key == "eol" || key == "no_markers" || key == "huge" ||
           key == "bad_utf8" || key == "no_token" || key == "control_chars" || key == "amp_flood" ||
           key == "pad_bytes";
}

std::string_view ResultLayoutName(ResultLayout layout) {
    return layout == ResultLayout::rows ? "rows" : "name-block";
}

std::string_view LineEndingName(LineEnding lineEnding) {
    return lineEnding == LineEnding::crlf ? "crlf" : "lf";
}

}  // namespace velmora::site_sim
