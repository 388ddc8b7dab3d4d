/*
 * Writes the server's certificate and key as PEM files and an nginx.conf into a temporary folder.
 * It then starts nginx in the foreground on a port that was free a moment before and polls until
 * that port accepts connections. answers() reads back the access log, which the config writes in a
 * four-field format.
 */
#include "Nginx.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <openssl/pem.h>

#include <unistd.h>

namespace kestu::test {

namespace {

// Writes the private key when key is set, else the certificate, through a memory BIO; the result
// is true only if PEM encoding, opening and the full write all succeed.
bool writePem(const QString &path, const TlsIdentity &identity, bool key)
{
    BIO *bio = BIO_new(BIO_s_mem());
    const int ok = key ? PEM_write_bio_PrivateKey(bio, identity.key.get(), nullptr, nullptr, 0, nullptr, nullptr)
                       : PEM_write_bio_X509(bio, identity.certificate.get());
    char *data = nullptr;
    // data points into the BIO's own buffer, so the file is written before BIO_free.
    const long size = BIO_get_mem_data(bio, &data);
    QFile file(path);
    const bool written = ok && file.open(QIODevice::WriteOnly) && file.write(data, size) == size;
    BIO_free(bio);
    return written;
}

// Listening on port 0 lets the system pick a free port; the probe closes on return, handing that
// number to nginx.
int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

Nginx::Nginx(const QString &site, const TestCertificateAuthority &authority) : m_port(freePort())
{
    const QString dir = m_folder.path();
    EXPECT_TRUE(writePem(dir + "/server.pem", m_identity = authority.issueServerIdentity(), false));
    EXPECT_TRUE(writePem(dir + "/server.key", m_identity, true));
    QFile conf(dir + "/nginx.conf");
    EXPECT_TRUE(conf.open(QIODevice::WriteOnly));
    QString text;
    if (::geteuid() == 0)
        text += "user root;\n"; // the workers read the test's private folders
    // %1 is the folder, %2 the port and %3 the site. Every pid, log and temp path lies in the
    // folder, so nginx writes nothing elsewhere. The answers format writes status, bytes sent,
    // body bytes and request URI, separated by spaces.
    text += QString("worker_processes 1;\npid %1/nginx.pid;\nerror_log %1/error.log;\n"
                    "events { worker_connections 64; }\n"
                    "http {\n  log_format answers '$status $bytes_sent $body_bytes_sent $request_uri';\n"
                    "  access_log %1/access.log answers;\n"
                    "  client_body_temp_path %1/body; proxy_temp_path %1/proxy; fastcgi_temp_path %1/fcgi;\n"
                    "  uwsgi_temp_path %1/uwsgi; scgi_temp_path %1/scgi;\n"
                    "  types { application/json json; application/octet-stream zip dmg; }\n"
                    "  server {\n    listen 127.0.0.1:%2 ssl;\n"
                    "    ssl_certificate %1/server.pem;\n    ssl_certificate_key %1/server.key;\n"
                    "    location /kestu/ { alias %3/; }\n"
                    // The catalog as a publisher should serve it: its stored gzip copy to a
                    // reader that accepts one, and the answer marked as depending on that.
                    "    location = /kestu/katalog.json { alias %3/katalog.json; gzip_static on; gzip_vary on; }\n"
                    "  }\n}\n")
                .arg(dir)
                .arg(m_port)
                .arg(site);
    conf.write(text.toUtf8());
    conf.close();
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start("/usr/sbin/nginx", {"-p", dir, "-c", dir + "/nginx.conf", "-g", "daemon off;"});
    EXPECT_TRUE(m_process.waitForStarted());
    // Up to 100 tries, each a 100 ms connect wait plus 50 ms of sleep, so about fifteen seconds at
    // most.
    for (int i = 0; i < 100; ++i) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        if (socket.waitForConnected(100))
            return;
        QThread::msleep(50);
    }
    // The failure carries nginx's own output, merged from both channels.
    ADD_FAILURE() << "nginx did not start: " << m_process.readAll().toStdString();
}

QList<Nginx::Answer> Nginx::answers() const
{
    // nginx writes each line once the answer is sent; it may lag the client a little.
    QList<Answer> found;
    QFile log(m_folder.filePath("access.log"));
    if (!log.open(QIODevice::ReadOnly))
        return found;
    for (const QByteArray &line : log.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // Only four-field lines count; the empty piece after the final newline is skipped.
        if (fields.size() == 4)
            found.append({fields[0].toInt(), fields[1].toLongLong(), fields[2].toLongLong(), QString::fromUtf8(fields[3])});
    }
    return found;
}

Nginx::~Nginx()
{
    // Asks nginx to stop first, and kills it only if it has not finished within five seconds.
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
}

} // namespace kestu::test
