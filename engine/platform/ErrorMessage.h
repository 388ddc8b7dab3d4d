#pragma once

#include "TransferError.h"

#include <QString>

#include <type_traits>

#include <variant>

namespace kestu {

// The user-facing message of any of the engine's error alternatives.
template <typename... Errors>
QString messageOf(const std::variant<Errors...> &error)
{
    return std::visit([](const auto &e) { return e.message(); }, error);
}

// The technical detail behind a message, for the log: the transfer library's own
// words for a failed transfer; empty for the rest.
template <typename... Errors>
QString detailOf(const std::variant<Errors...> &error)
{
    return std::visit(
        [](const auto &e) -> QString {
            if constexpr (std::is_same_v<std::decay_t<decltype(e)>, TransferError>)
                return e.detail();
            else
                return {};
        },
        error);
}

// Whether an error alternative is the given type.
template <typename T, typename... Errors>
bool holds(const std::variant<Errors...> &error)
{
    return std::holds_alternative<T>(error);
}

} // namespace kestu
