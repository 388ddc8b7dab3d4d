#pragma once

#include "PublishError.h"
#include "platform/Result.h"

#include <QImage>
#include <QString>

#include <optional>

namespace kestu::PublishedIcon {

// The longer side of a published icon, and the side of the icon grid.
constexpr int side = 256;

// The first image of an image file in any format the image reader knows, with its
// orientation applied, made from the full image and scaled down (never up) so that
// its longer side is at most `side` pixels. Null when the file cannot be read.
QImage thumbnail(const QString &imagePath);

// Full-bleed square artwork put on the app-icon grid: drawn into a side × side
// canvas, and when its top-left pixel is (nearly) opaque, redrawn into a rounded
// square inset by 25 pixels with a corner radius of 46.25. Nothing when the artwork
// already has a transparent corner: it keeps its own shape.
std::optional<QImage> fitted(const QImage &thumbnail);

// Writes the icon of `imagePath` as a PNG at `destination`, replacing it in one step.
// `missing` with the image's path when it cannot be read or the destination cannot be
// opened; with the destination's path when the PNG cannot be finished.
Result<void, PublishError> write(const QString &imagePath, const QString &destination);

} // namespace kestu::PublishedIcon
