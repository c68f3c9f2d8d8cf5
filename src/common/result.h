#pragma once

#include <utility>
#include <variant>

#include "common/failure.h"

namespace velmora {

/**
 * A value, or the failure that kept it from being made: how every layer of the core returns what
 * can fail. Shaped as C++23's std::expected<T, E>, which the compilers we build with do not all
 * have yet; code written against this reads the same with that. `E` is a `Failure` everywhere
 * but at the system's edge, where the platform returns the system's error number for its caller
 * to name (`SystemError`).
 */
template <typename T, typename E = Failure>
class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(E failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    bool has_value() const noexcept { return state_.index() == 0; }
    explicit operator bool() const noexcept { return has_value(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    template <typename U>
    T value_or(U&& fallback) const& {
        return has_value() ? value() : static_cast<T>(std::forward<U>(fallback));
    }

    E& error() & { return std::get<1>(state_); }
    const E& error() const& { return std::get<1>(state_); }
    E&& error() && { return std::get<1>(std::move(state_)); }

    bool operator==(const Result&) const = default;

  private:
    std::variant<T, E> state_;
};

/** Done, or the failure that stopped it. */
template <typename E>
class [[nodiscard]] Result<void, E> {
  public:
    Result() = default;
    Result(E failure) : failure_(std::move(failure)), failed_(true) {}

    bool has_value() const noexcept { return !failed_; }
    explicit operator bool() const noexcept { return has_value(); }

    E& error() & { return failure_; }
    const E& error() const& { return failure_; }
    E&& error() && { return std::move(failure_); }

    bool operator==(const Result&) const = default;

  private:
    E failure_{};
    bool failed_ = false;
};

/** Done: a Result<void> with no failure. */
inline Result<void> Done() { return {}; }

}  // namespace velmora
