#pragma once

#include <QString>

#include <variant>

namespace kestu {

// The user-facing message of any of the engine's error alternatives.
template <typename... Errors>
QString messageOf(const std::variant<Errors...> &error)
{
    return std::visit([](const auto &e) { return e.message(); }, error);
}

// Whether an error alternative is the given type.
template <typename T, typename... Errors>
bool holds(const std::variant<Errors...> &error)
{
    return std::holds_alternative<T>(error);
}

} // namespace kestu
