#pragma once

#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

namespace kestu::Workspace {

// Starts the app bundle's program (Contents/MacOS/<CFBundleExecutable> of its
// Info.plist) as a process of its own. Refuses a program name that is not a plain
// file name or that resolves outside the bundle.
bool openApplication(const QString &bundlePath);

// Whether the address is one a link may open: a web address (http, https) or an
// e-mail address (mailto).
bool isWebAddress(const QUrl &url);

// Opens web addresses (http, https) and e-mail addresses (mailto) with the desktop's
// handlers, and local folders in the file manager. Anything else is refused, so that
// an address from a catalog never starts a program.
bool openUrl(const QUrl &url);

// Shows a file or folder selected in the file manager (FileManager1 over the session
// bus), else opens the folder that holds it with the desktop's opener (xdg-open).
// `done` hears, once, whether either answered: an opener that is missing or ends in
// failure (no handler for folders) did not; one still running after `patience` has
// started a file manager and is left to it.
void reveal(const QString &path, std::function<void(bool answered)> done,
            std::chrono::milliseconds patience = std::chrono::seconds(5));

} // namespace kestu::Workspace
