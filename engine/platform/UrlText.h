#pragma once

#include <QString>

#include <optional>

namespace kestu::UrlText {

// The scheme of a URL text exactly as written ("HTTPS" stays "HTTPS"; QUrl would
// lower-case it), or nothing for a reference without one.
std::optional<QString> writtenScheme(const QString &text);

} // namespace kestu::UrlText
