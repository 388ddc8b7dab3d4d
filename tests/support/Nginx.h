#pragma once

#include "TestTls.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace kestu::test {

// nginx on 127.0.0.1 serving `site` under /kestu/ over HTTPS with a certificate from
// `authority`, stopped on destruction. Real ranges, validators and all; the catalog
// goes compressed from its stored gzip copy when there is one (gzip_static).
class Nginx {
public:
    Nginx(const QString &site, const TestCertificateAuthority &authority);
    ~Nginx();
    Nginx(const Nginx &) = delete;
    Nginx &operator=(const Nginx &) = delete;

    // The catalog's address.
    QString address() const { return url(QStringLiteral("katalog.json")); }
    // The address of a file of the site.
    QString url(const QString &path) const { return QString("https://127.0.0.1:%1/kestu/%2").arg(m_port).arg(path); }

    // The answers sent so far, from nginx's own log.
    struct Answer {
        int status;
        qint64 bytesSent; // headers included
        qint64 bodyBytesSent;
        QString path;
        bool operator==(const Answer &) const = default;
    };
    QList<Answer> answers() const;

private:
    QTemporaryDir m_folder;
    TlsIdentity m_identity;
    int m_port;
    QProcess m_process;
};

} // namespace kestu::test
