#include "PublicationRecord.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

namespace kestu {

namespace {

constexpr int recordFormat = 1;

QString identityText(const FileIdentity &identity)
{
    return QStringLiteral("%1:%2:%3:%4:%5")
        .arg(identity.device)
        .arg(identity.inode)
        .arg(identity.size)
        .arg(identity.modified)
        .arg(identity.changed);
}

std::optional<FileIdentity> identityFrom(const QJsonValue &value)
{
    const QStringList parts = value.toString().split(u':');
    if (parts.size() != 5)
        return std::nullopt;
    bool ok[5] = {};
    FileIdentity identity{parts[0].toULongLong(&ok[0]), parts[1].toULongLong(&ok[1]), parts[2].toLongLong(&ok[2]),
                          parts[3].toLongLong(&ok[3]), parts[4].toLongLong(&ok[4])};
    for (const bool part : ok) {
        if (!part)
            return std::nullopt;
    }
    return identity;
}

std::optional<QString> optionalText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

} // namespace

std::optional<FileIdentity> FileIdentity::of(const QString &path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return FileIdentity{quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
                        qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
                        qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec};
}

const PublicationRecord::Release *PublicationRecord::release(const QString &appID, const QString &source) const
{
    for (const Release &release : releases) {
        if (release.appID == appID && release.source == source)
            return &release;
    }
    return nullptr;
}

const PublicationRecord::Patch *PublicationRecord::patch(const QString &file) const
{
    for (const Patch &patch : patches) {
        if (patch.file == file)
            return &patch;
    }
    return nullptr;
}

QString PublicationRecord::digestOf(QByteArrayView bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QByteArray PublicationRecord::encoded() const
{
    QJsonArray releaseList;
    for (const Release &r : releases) {
        QJsonObject object{{QStringLiteral("app"), r.appID},
                           {QStringLiteral("bundleID"), r.bundleID},
                           {QStringLiteral("source"), r.source},
                           {QStringLiteral("sourceIdentity"), identityText(r.sourceIdentity)},
                           {QStringLiteral("publishedIdentity"), identityText(r.publishedIdentity)},
                           {QStringLiteral("version"), r.version},
                           {QStringLiteral("architectures"), QJsonArray::fromStringList(r.architectures)},
                           {QStringLiteral("file"), r.file},
                           {QStringLiteral("size"), r.size},
                           {QStringLiteral("sha256"), r.sha256}};
        if (r.build)
            object.insert(QStringLiteral("build"), *r.build);
        if (r.minimumSystem)
            object.insert(QStringLiteral("minimumSystem"), *r.minimumSystem);
        releaseList.append(object);
    }
    QJsonArray patchList;
    for (const Patch &p : patches) {
        QJsonObject object{{QStringLiteral("file"), p.file},
                           {QStringLiteral("from"), p.from},
                           {QStringLiteral("fromIdentity"), identityText(p.fromIdentity)},
                           {QStringLiteral("toIdentity"), identityText(p.toIdentity)}};
        if (p.published) {
            object.insert(QStringLiteral("published"), identityText(*p.published));
            object.insert(QStringLiteral("size"), p.size);
            object.insert(QStringLiteral("sha256"), p.sha256);
        }
        patchList.append(object);
    }
    QJsonObject root{{QStringLiteral("format"), recordFormat},
                     {QStringLiteral("policy"), policy},
                     {QStringLiteral("catalog"), catalog},
                     {QStringLiteral("releases"), releaseList},
                     {QStringLiteral("patches"), patchList}};
    if (signature)
        root.insert(QStringLiteral("signature"), *signature);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<PublicationRecord> PublicationRecord::decode(QByteArrayView bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("format")).toInt() != recordFormat)
        return std::nullopt;
    PublicationRecord record;
    record.policy = root.value(QStringLiteral("policy")).toString();
    record.catalog = root.value(QStringLiteral("catalog")).toString();
    record.signature = optionalText(root, QStringLiteral("signature"));
    for (const QJsonValue &value : root.value(QStringLiteral("releases")).toArray()) {
        const QJsonObject object = value.toObject();
        const auto source = identityFrom(object.value(QStringLiteral("sourceIdentity")));
        const auto published = identityFrom(object.value(QStringLiteral("publishedIdentity")));
        if (!source || !published)
            return std::nullopt;
        Release r;
        r.appID = object.value(QStringLiteral("app")).toString();
        r.bundleID = object.value(QStringLiteral("bundleID")).toString();
        r.source = object.value(QStringLiteral("source")).toString();
        r.sourceIdentity = *source;
        r.publishedIdentity = *published;
        r.version = object.value(QStringLiteral("version")).toString();
        r.build = optionalText(object, QStringLiteral("build"));
        r.minimumSystem = optionalText(object, QStringLiteral("minimumSystem"));
        for (const QJsonValue &architecture : object.value(QStringLiteral("architectures")).toArray())
            r.architectures.append(architecture.toString());
        r.file = object.value(QStringLiteral("file")).toString();
        r.size = object.value(QStringLiteral("size")).toInteger(-1);
        r.sha256 = object.value(QStringLiteral("sha256")).toString();
        if (r.appID.isEmpty() || r.version.isEmpty() || r.file.isEmpty() || r.size < 0 || r.sha256.size() != 64)
            return std::nullopt;
        record.releases.append(std::move(r));
    }
    for (const QJsonValue &value : root.value(QStringLiteral("patches")).toArray()) {
        const QJsonObject object = value.toObject();
        const auto from = identityFrom(object.value(QStringLiteral("fromIdentity")));
        const auto to = identityFrom(object.value(QStringLiteral("toIdentity")));
        if (!from || !to)
            return std::nullopt;
        Patch p;
        p.file = object.value(QStringLiteral("file")).toString();
        p.from = object.value(QStringLiteral("from")).toString();
        p.fromIdentity = *from;
        p.toIdentity = *to;
        if (object.contains(QStringLiteral("published"))) {
            p.published = identityFrom(object.value(QStringLiteral("published")));
            p.size = object.value(QStringLiteral("size")).toInteger(-1);
            p.sha256 = object.value(QStringLiteral("sha256")).toString();
            if (!p.published || p.size < 0 || p.sha256.size() != 64)
                return std::nullopt;
        }
        if (p.file.isEmpty() || p.from.isEmpty())
            return std::nullopt;
        record.patches.append(std::move(p));
    }
    return record;
}

} // namespace kestu
