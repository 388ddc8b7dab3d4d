#pragma once

#include <QString>

namespace kestu::Trash {

// Moves a file or folder into the user's trash (the freedesktop trash of its
// filesystem, "~/.local/share/Trash" for the home filesystem). Nothing is deleted.
bool moveToTrash(const QString &path);

} // namespace kestu::Trash
