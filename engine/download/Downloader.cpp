#include "Downloader.h"

#include "PartialRelease.h"
#include "platform/FileDescriptor.h"

#include "platform/HeldFolder.h"
#include "platform/HttpClient.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestu {

namespace {

// The unfinished file beside the destination. It is removed on every path unless it
// has been moved into place.
class PartialFile {
public:
    PartialFile(const QString &folder, const QString &destination) : m_destination(destination)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString name = QString::fromLatin1(Downloader::partialPrefix)
                + QString::number(QRandomGenerator::system()->generate64(), 16);
            const QString path = folder + QLatin1Char('/') + name;
            m_fd.reset(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
            if (m_fd.isOpen()) {
                m_path = path;
                // Held while written, so that a sweep of crashed downloads passes it by.
                if (!HeldFolder::hold(m_fd.get()))
                    fail(errno);
                return;
            }
            if (errno != EEXIST)
                break;
        }
        fail(errno);
    }
    ~PartialFile()
    {
        if (!m_path.isEmpty())
            ::unlink(QFile::encodeName(m_path).constData());
    }
    PartialFile(const PartialFile &) = delete;
    PartialFile &operator=(const PartialFile &) = delete;

    const std::optional<FileError> &error() const { return m_error; }

    bool write(const char *data, size_t size)
    {
        while (size > 0 && !m_error) {
            const ssize_t written = ::write(m_fd.get(), data, size);
            if (written < 0) {
                if (errno != EINTR)
                    fail(errno);
                continue;
            }
            data += written;
            size -= size_t(written);
        }
        return !m_error;
    }

    // Copies a local file in pieces, looking at the cancel token between them.
    // Nothing: copied. Errors name the file that failed.
    std::optional<DownloadError> copyFrom(const QString &source, const CancelToken *cancel)
    {
        // Without blocking: opening a FIFO for reading would otherwise wait for a writer
        // forever. Only a regular file is copied.
        const FileDescriptor input(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        const int in = input.get();
        if (in < 0)
            return FileError::fromErrno(source, errno);
        struct stat info {};
        const int statError = ::fstat(in, &info) != 0 ? errno
            : S_ISDIR(info.st_mode)                    ? EISDIR
            : !S_ISREG(info.st_mode)                   ? EINVAL
                                                       : 0;
        if (statError != 0)
            return FileError::fromErrno(source, statError);
        std::optional<DownloadError> result;
        bool plain = false; // copy_file_range refused: read and write instead
        std::vector<char> buffer;
        constexpr size_t piece = 8 * 1024 * 1024;
        while (!result) {
            if ((cancel && cancel->isCancelled()) || CancelToken::processCancelled()) {
                result = Cancelled{};
                break;
            }
            ssize_t count = -1;
            if (!plain) {
                count = ::copy_file_range(in, nullptr, m_fd.get(), nullptr, piece, 0);
                if (count < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                    plain = true;
                    buffer.resize(1024 * 1024);
                    continue;
                }
                if (count < 0 && errno != EINTR)
                    result = FileError::fromErrno(m_destination, errno);
            } else {
                count = ::read(in, buffer.data(), buffer.size());
                if (count < 0 && errno != EINTR)
                    result = FileError::fromErrno(source, errno);
                else if (count > 0 && !write(buffer.data(), size_t(count)))
                    result = *m_error;
            }
            if (count == 0)
                break;
        }
        return result;
    }

    // Closes the file and moves it to the destination, after removing what is there.
    std::optional<FileError> place()
    {
        // Closed here, where a failure to write the last bytes still shows.
        if (::close(m_fd.release()) != 0)
            return FileError::fromErrno(m_destination, errno);
        std::error_code ignored;
        std::filesystem::remove(QFile::encodeName(m_destination).toStdString(), ignored);
        if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(m_destination).constData()) != 0)
            return FileError::fromErrno(m_destination, errno);
        m_path.clear();
        return std::nullopt;
    }

private:
    // Errors are reported against the destination: the hidden name means nothing to anyone.
    void fail(int error) { m_error = FileError::fromErrno(m_destination, error); }

    QString m_destination;
    QString m_path;
    FileDescriptor m_fd;
    std::optional<FileError> m_error;
};

constexpr int partialFile = 18;      // CURLE_PARTIAL_FILE
constexpr int sendError = 55;        // CURLE_SEND_ERROR
constexpr int receiveError = 56;     // CURLE_RECV_ERROR
constexpr int timedOut = 28;         // CURLE_OPERATION_TIMEDOUT
constexpr int fileSizeExceeded = 63; // CURLE_FILESIZE_EXCEEDED

// More bytes than the catalog says the file has: it is not the file the catalog
// describes, which is what the digest would have said.
DownloadError toDownloadError(const HttpFailure &failure)
{
    if (const auto *transfer = std::get_if<TransferError>(&failure); transfer && transfer->code() == fileSizeExceeded)
        return InstallError::checksum();
    return std::visit([](const auto &error) { return DownloadError(error); }, failure);
}

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

// What the server says identifies these bytes: a strong ETag, else Last-Modified.
// A weak ETag cannot ask for a range.
QByteArray validatorOf(const HttpResponse &head)
{
    const QByteArray tag = head.header("ETag");
    if (!tag.isEmpty() && !tag.startsWith("W/"))
        return tag;
    return head.header("Last-Modified");
}

// "bytes <first>-<last>/<total or *>": the first byte and the total (-1 for "*").
std::optional<std::pair<qint64, qint64>> contentRange(const QByteArray &value)
{
    if (!value.startsWith("bytes "))
        return std::nullopt;
    const QByteArray rest = value.mid(6).trimmed();
    const qsizetype dash = rest.indexOf('-');
    const qsizetype slash = rest.indexOf('/');
    if (dash <= 0 || slash <= dash + 1)
        return std::nullopt;
    bool firstOk = false, lastOk = false, totalOk = true;
    const qint64 first = rest.first(dash).toLongLong(&firstOk);
    const qint64 last = rest.sliced(dash + 1, slash - dash - 1).toLongLong(&lastOk);
    const QByteArray totalText = rest.sliced(slash + 1);
    const qint64 total = totalText == "*" ? -1 : totalText.toLongLong(&totalOk);
    if (!firstOk || !lastOk || !totalOk || first < 0 || last < first || (total >= 0 && last >= total))
        return std::nullopt;
    return std::pair{first, total};
}

// A connection that broke off or stalled: worth continuing, if it had brought bytes.
bool isInterruption(const HttpFailure &failure)
{
    const auto *transfer = std::get_if<TransferError>(&failure);
    return transfer
        && (transfer->code() == partialFile || transfer->code() == sendError || transfer->code() == receiveError
            || transfer->code() == timedOut);
}

} // namespace

Downloader::Downloader(std::chrono::milliseconds stallTimeout) : m_stallTimeout(stallTimeout) {}

Result<void, DownloadError> Downloader::download(const QUrl &url, const QString &destination, qint64 expectedSize,
                                                 const std::function<void(double)> &progress,
                                                 const CancelToken *cancel) const
{
    const QString target = QFileInfo(destination).absoluteFilePath();
    const QString folder = QFileInfo(target).absolutePath();
    std::error_code created;
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), created);
    if (created)
        return DownloadError(FileError::fromErrno(folder, created.value()));

    HeldFolder::sweep(folder, QString::fromLatin1(partialPrefix));
    PartialFile part(folder, target);
    if (part.error())
        return DownloadError(*part.error());

    if (url.scheme() == QLatin1String("file")) {
        if (auto failed = part.copyFrom(url.toLocalFile(), cancel))
            return *failed;
        if (auto failed = part.place())
            return DownloadError(*failed);
        if (progress)
            progress(1.0);
        return {};
    }

    int refusedStatus = 0;
    const auto write = [&](const char *data, size_t size, int status) {
        if (!isSuccess(status)) {
            refusedStatus = status; // an error page is not written anywhere
            return false;
        }
        return part.write(data, size);
    };
    const auto report = [&](qint64 received, qint64 total) {
        const qint64 whole = total >= 1 ? total : expectedSize >= 1 ? expectedSize : 0;
        if (whole > 0 && progress)
            progress(std::min(1.0, double(received) / double(whole)));
    };
    HttpRequest request;
    request.url = url;
    request.stallTimeout = m_stallTimeout;
    // The catalog says how large the file is: more than that is never written.
    request.maxBodySize = expectedSize >= 1 ? expectedSize : -1;
    const auto result = HttpClient::stream(request, write, report, cancel);

    if (refusedStatus != 0)
        return DownloadError(CatalogError::server(refusedStatus));
    if (part.error())
        return DownloadError(*part.error());
    if (!result.ok())
        return toDownloadError(result.error());
    if (!isSuccess(result->status))
        return DownloadError(CatalogError::server(result->status));
    if (auto failed = part.place())
        return DownloadError(*failed);
    return {};
}

Result<void, DownloadError> Downloader::resume(const QUrl &url, PartialRelease &partial, qint64 expectedSize,
                                               const std::function<void(double)> &progress,
                                               const CancelToken *cancel, int retries) const
{
    bool sized = false; // some answer said how large the file is
    for (int attempt = 0;; ++attempt) {
        qint64 offset = partial.size();
        if (expectedSize >= 1 && offset > expectedSize) {
            if (auto failed = partial.restart({}))
                return DownloadError(*failed);
            offset = 0;
        }
        if (expectedSize >= 1 && offset == expectedSize && !partial.validator().isEmpty())
            break; // all there from an earlier attempt; the digest will tell
        // Bytes without a validator cannot be continued: nothing says they are of this file.
        if (offset > 0 && partial.validator().isEmpty()) {
            if (auto failed = partial.restart({}))
                return DownloadError(*failed);
            offset = 0;
        }

        HttpRequest request;
        request.url = url;
        request.stallTimeout = m_stallTimeout;
        // A whole answer may come instead of the rest; `write` holds the sum to the size.
        request.maxBodySize = expectedSize >= 1 ? expectedSize : -1;
        if (offset > 0) {
            request.headers = {{"Range", "bytes=" + QByteArray::number(offset) + '-'},
                               {"If-Range", partial.validator()}};
        }

        std::optional<DownloadError> failure;
        int refusedStatus = 0;
        qint64 have = offset; // bytes in the file
        bool startOver = false; // the server's answer does not continue these bytes
        const std::function<bool(const HttpResponse &)> head = [&](const HttpResponse &answer) {
            if (answer.status == 206) {
                // Only the rest of these very bytes continues them.
                const auto range = contentRange(answer.header("Content-Range"));
                if (offset > 0 && range && range->first == offset
                    && (expectedSize < 1 || range->second < 0 || range->second == expectedSize))
                    return true;
                startOver = true;
                return false;
            }
            if (answer.status == 200) {
                // The whole file from its first byte: what was there goes.
                offset = have = 0;
                if (auto failed = partial.restart(validatorOf(answer))) {
                    failure = DownloadError(*failed);
                    return false;
                }
            }
            return true; // other statuses are refused by `write`
        };
        const auto write = [&](const char *data, size_t size, int status) {
            if (!isSuccess(status)) {
                refusedStatus = status;
                return false;
            }
            if (expectedSize >= 1 && have + qint64(size) > expectedSize) {
                failure = DownloadError(InstallError::checksum());
                return false;
            }
            if (auto failed = partial.append(data, size)) {
                failure = DownloadError(*failed);
                return false;
            }
            have += qint64(size);
            return true;
        };
        const auto report = [&](qint64 received, qint64 total) {
            // The length header first (after what is on disk), else the catalog's size.
            const qint64 whole = total >= 1 ? offset + total : expectedSize >= 1 ? expectedSize : 0;
            if (whole > 0) {
                sized = true;
                if (progress)
                    progress(std::min(1.0, double(offset + received) / double(whole)));
            }
        };
        // A continued download starts where the bytes on disk end.
        if (progress && expectedSize >= 1 && offset > 0)
            progress(double(offset) / double(expectedSize));
        const qint64 before = have;
        const auto result = HttpClient::stream(request, head, write, report, cancel);

        if (failure)
            return *failure;
        if (refusedStatus == 416 || (result.ok() && result->status == 416) || startOver) {
            // The bytes on disk are not the start of what the server has now.
            if (auto failed = partial.restart({}))
                return DownloadError(*failed);
            if (attempt < retries)
                continue;
            return DownloadError(CatalogError::server(416));
        }
        if (refusedStatus != 0)
            return DownloadError(CatalogError::server(refusedStatus));
        // Only a connection that broke off after bringing bytes is continued; every
        // other failure is the caller's at once.
        const bool brought = have > before;
        if (!result.ok()) {
            if (isInterruption(result.error()) && brought && attempt < retries)
                continue;
            return toDownloadError(result.error());
        }
        if (!isSuccess(result->status))
            return DownloadError(CatalogError::server(result->status));
        // A 200 without a body never reached `head`: the file is empty.
        if (result->status == 200 && offset > 0 && result->contentLength == 0) {
            if (auto failed = partial.restart(validatorOf(*result)))
                return DownloadError(*failed);
        }
        // A complete answer is the file, whatever its length: the digest judges it.
        break;
    }
    if (progress && (sized || expectedSize >= 1))
        progress(1.0);
    return {};
}

} // namespace kestu
