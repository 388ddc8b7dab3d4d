#pragma once

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

namespace kestu::test {

// Points TMPDIR at a fresh folder for its lifetime, so that a test can see what the
// code under test leaves in the temporary folder.
class ScopedTemporaryFolder {
public:
    ScopedTemporaryFolder() : m_previous(qgetenv("TMPDIR"))
    {
        QDir().mkpath(m_scratch.filePath("tmp"));
        qputenv("TMPDIR", m_scratch.filePath("tmp").toLocal8Bit());
    }
    ~ScopedTemporaryFolder() { qputenv("TMPDIR", m_previous); }
    ScopedTemporaryFolder(const ScopedTemporaryFolder &) = delete;
    ScopedTemporaryFolder &operator=(const ScopedTemporaryFolder &) = delete;

    QString path() const { return m_scratch.filePath("tmp"); }
    // Everything in the folder now, hidden entries included.
    QStringList entries(const QStringList &patterns = {}) const
    {
        return QDir(path()).entryList(patterns, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

private:
    QTemporaryDir m_scratch;
    QByteArray m_previous;
};

} // namespace kestu::test
