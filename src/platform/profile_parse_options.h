#pragma once

namespace velmora {

// Far above any settings line; inih reads a longer one as several lines.
inline constexpr int kLongestProfileLine = 1 << 20;

/**
 * Makes inih read as the Windows profile functions do: an indented line is a key of its own,
 * "a ; b" is the value (no inline comments), a line without '=' is kept, lines up to
 * kLongestProfileLine. Call before any parse; safe to call again.
 */
void SetProfileParseOptions();

}  // namespace velmora
