#pragma once

#include "bundle/InstalledApp.h"
#include "bundle/InstallError.h"
#include "platform/FileError.h"
#include "platform/HeldFolder.h"
#include "platform/Result.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <variant>

namespace kestu {

// A release file (disk image or ZIP archive) unpacked read-only into a private
// temporary folder, with the app bundle found at its top level. Closed (the folder
// removed) by close() or when the object goes away.
class OpenedArchive {
public:
    using OpenError = std::variant<InstallError, FileError>;

    // Opens the file: ".zip" in any case is unpacked in process, anything else is
    // taken for a disk image and unpacked with 7-Zip. With an expected identifier,
    // the first top-level app carrying it is chosen; without, the first app.
    static Result<std::unique_ptr<OpenedArchive>, OpenError> open(const QString &file,
                                                                  const std::optional<QString> &expectingBundleID);

    ~OpenedArchive();
    OpenedArchive(const OpenedArchive &) = delete;
    OpenedArchive &operator=(const OpenedArchive &) = delete;

    const InstalledApp &app() const { return m_app; }
    // The architectures of the app's main executable, sorted; empty when unknown.
    QStringList architectures() const;
    void close();

    // The program that unpacks disk images.
    static QString sevenZip();
    // Name prefix of the private folders in the temporary folder.
    static constexpr const char *folderPrefix = "kestulauncher-arkiv-";

private:
    OpenedArchive(InstalledApp app, HeldFolder folder) : m_app(std::move(app)), m_folder(std::move(folder)) {}

    InstalledApp m_app;
    HeldFolder m_folder;
};

} // namespace kestu
