#pragma once

#include <QHash>
#include <QList>

#include <optional>

namespace kestu {

// Field-by-field hashing for the catalog's value types, with absent optionals
// hashing apart from present ones.
inline size_t hashField(size_t seed, const auto &value)
{
    return QtPrivate::QHashCombine()(seed, value);
}

template <typename T>
size_t hashField(size_t seed, const std::optional<T> &value)
{
    seed = QtPrivate::QHashCombine()(seed, value.has_value());
    return value ? hashField(seed, *value) : seed;
}

template <typename T>
size_t hashField(size_t seed, const QList<T> &values)
{
    seed = QtPrivate::QHashCombine()(seed, values.size());
    for (const T &value : values)
        seed = hashField(seed, value);
    return seed;
}

template <typename... Fields>
size_t hashFields(size_t seed, const Fields &...fields)
{
    ((seed = hashField(seed, fields)), ...);
    return seed;
}

} // namespace kestu
