#pragma once

#include <cassert>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace kestu {

// A value or an error, in the manner of std::expected (which C++20 lacks).
// Engine operations that can fail return one; they never throw.
template <typename T, typename E>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : m_state(std::in_place_index<1>, std::move(error)) {}
    // One alternative of a variant error type (a CatalogError for a
    // std::variant<CatalogError, FileError>), so that it can be returned as it is.
    template <typename G>
        requires(!std::is_same_v<std::remove_cvref_t<G>, E> && !std::is_constructible_v<T, G>
                 && std::is_constructible_v<E, G>)
    Result(G &&error) : m_state(std::in_place_index<1>, E(std::forward<G>(error))) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T &value() const & { assert(ok()); return std::get<0>(m_state); }
    T &value() & { assert(ok()); return std::get<0>(m_state); }
    T &&value() && { assert(ok()); return std::get<0>(std::move(m_state)); }
    const E &error() const { assert(!ok()); return std::get<1>(m_state); }

    const T &operator*() const & { return value(); }
    T &operator*() & { return value(); }
    const T *operator->() const { return &value(); }
    T *operator->() { return &value(); }

private:
    std::variant<T, E> m_state;
};

// Success without a value, or an error.
template <typename E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    Result(E error) : m_error(std::move(error)) {}
    template <typename G>
        requires(!std::is_same_v<std::remove_cvref_t<G>, E> && std::is_constructible_v<E, G>)
    Result(G &&error) : m_error(E(std::forward<G>(error))) {}

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    const E &error() const { assert(!ok()); return *m_error; }

private:
    std::optional<E> m_error;
};

} // namespace kestu
