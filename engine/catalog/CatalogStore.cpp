#include "CatalogStore.h"

#include "platform/HttpClient.h"
#include "platform/UrlText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <pwd.h>

#include <cerrno>

namespace kestu {

namespace {

// The largest catalog read, from a file or a server.
constexpr qint64 maxCatalogSize = 64LL * 1024 * 1024;

QString expandTilde(const QString &path)
{
    if (!path.startsWith(u'~'))
        return path;
    const qsizetype slash = path.indexOf(u'/');
    const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
    const QString rest = slash < 0 ? QString() : path.mid(slash);
    if (user.isEmpty())
        return QDir::homePath() + rest;
    if (const passwd *entry = ::getpwnam(QFile::encodeName(user).constData()))
        return QFile::decodeName(entry->pw_dir) + rest;
    return path; // an unknown user is left as written, like the shell does
}

} // namespace

std::optional<QUrl> CatalogStore::address(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (trimmed.startsWith(u'/') || trimmed.startsWith(u'~'))
        return QUrl::fromLocalFile(expandTilde(trimmed));
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const auto scheme = UrlText::writtenScheme(trimmed);
    if (scheme != u"https" && scheme != u"http" && scheme != u"file")
        return std::nullopt;
    return url;
}

Result<Catalog, CatalogStore::FetchError> CatalogStore::fetch(const CancelToken *cancel,
                                                              std::chrono::milliseconds timeout) const
{
    QByteArray bytes;
    if (m_address.isLocalFile()) {
        QFile file(m_address.toLocalFile());
        if (!file.open(QIODevice::ReadOnly))
            return FileError::fromDevice(file);
        if (file.size() > maxCatalogSize)
            return FileError::fromErrno(file.fileName(), EFBIG);
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return FileError::fromDevice(file);
    } else {
        HttpRequest request;
        request.url = m_address;
        request.headers = {{"Accept", "application/json"}};
        request.totalTimeout = timeout;
        request.maxBodySize = maxCatalogSize;
        auto response = HttpClient::get(request, cancel);
        if (!response.ok())
            return std::visit([](const auto &e) -> FetchError { return e; }, response.error());
        if (response->status < 200 || response->status > 299)
            return CatalogError::server(response->status);
        bytes = std::move(response->body);
    }

    auto catalog = Catalog::decode(bytes);
    if (!catalog.ok())
        return catalog.error();
    store(bytes);
    return std::move(catalog).value();
}

void CatalogStore::store(const QByteArray &bytes) const
{
    // Failures are ignored: the fetch has succeeded whether or not the copy is kept.
    QDir().mkpath(QFileInfo(m_cache).absolutePath());
    QSaveFile file(m_cache);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(bytes);
    file.commit();
}

std::optional<Catalog> CatalogStore::cached() const
{
    QFile file(m_cache);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxCatalogSize)
        return std::nullopt;
    auto catalog = Catalog::decode(file.readAll());
    if (!catalog.ok())
        return std::nullopt;
    return std::move(catalog).value();
}

} // namespace kestu
