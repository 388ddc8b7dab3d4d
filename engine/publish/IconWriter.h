#pragma once

#include "PublishError.h"
#include "platform/Result.h"

#include <QString>

#include <functional>

namespace kestu {

// Writes the image file `image` as the published PNG icon at `destination`. The
// engine has no image code (that needs Qt Gui); the publishing tool passes
// PublishedIcon::write from the kestu_publish_icons library.
using IconWriter = std::function<Result<void, PublishError>(const QString &image, const QString &destination)>;

} // namespace kestu
