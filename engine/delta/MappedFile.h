#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kestu {

// A regular file mapped read-only, for zstd to use as the history of a patch without
// reading it into memory; unmapped when it goes.
class MappedFile {
public:
    // The file at `path`, or `name` inside the folder open as `folder`. Nothing when it
    // is no regular file (a final link is not followed) or cannot be mapped.
    static std::optional<MappedFile> open(const QString &path);
    static std::optional<MappedFile> openAt(int folder, const QByteArray &name);

    MappedFile(MappedFile &&other) noexcept;
    MappedFile &operator=(MappedFile &&other) noexcept;
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;
    ~MappedFile();

    const void *data() const { return m_data; }
    qint64 size() const { return m_size; }

private:
    MappedFile(void *data, qint64 size) : m_data(data), m_size(size) {}

    void *m_data = nullptr;
    qint64 m_size = 0;
};

} // namespace kestu
