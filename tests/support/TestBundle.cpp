#include "TestBundle.h"

#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kestu::test {

TestBundle::TestBundle(const QString &folder, BundleSpec spec)
    : m_spec(std::move(spec)), m_path(QDir(folder).filePath(m_spec.name + QStringLiteral(".app")))
{
    QVariantMap info{
        {QStringLiteral("CFBundleIdentifier"), m_spec.identifier},
        {QStringLiteral("CFBundleName"), m_spec.name},
        {QStringLiteral("CFBundleShortVersionString"), m_spec.version},
        {QStringLiteral("CFBundleVersion"), m_spec.build},
        {QStringLiteral("CFBundleExecutable"), m_spec.name},
        {QStringLiteral("CFBundlePackageType"), QStringLiteral("APPL")},
    };
    info.insert(m_spec.info);
    write(QStringLiteral("Contents/Info.plist"), PropertyList::toXml(info));
    write(executable(), QStringLiteral("#!/bin/sh\necho '%1 %2'\n").arg(m_spec.name, m_spec.version).toUtf8());
    if (!QFile::setPermissions(file(executable()), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                     | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                     | QFile::ExeOther))
        ADD_FAILURE() << "cannot make " << executable().toStdString() << " executable";
    write(resource, QByteArrayLiteral("Kestu test resource\n"));
    if (m_spec.symlink && !QFile::link(QStringLiteral("readme.txt"), file(link)))
        ADD_FAILURE() << "cannot make the link " << link.toStdString();
    for (auto it = m_spec.files.constBegin(); it != m_spec.files.constEnd(); ++it)
        write(it.key(), it.value());
}

QString TestBundle::file(const QString &relative) const
{
    return m_path + QLatin1Char('/') + relative;
}

QString TestBundle::executable() const
{
    return QStringLiteral("Contents/MacOS/") + m_spec.name;
}

void TestBundle::write(const QString &relative, const QByteArray &bytes) const
{
    const QString path = file(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString() << ": " << out.errorString().toStdString();
}

TestBundle &TestBundle::sign(const SigningIdentity &identity)
{
    if (const auto done = BundleSeal::sign(m_path, identity); !done)
        ADD_FAILURE() << "cannot sign " << m_path.toStdString() << ": " << done.error().message().toStdString();
    return *this;
}

TestBundle &TestBundle::notarize(const SigningIdentity &identity)
{
    if (const auto done = BundleSeal::notarize(m_path, identity); !done)
        ADD_FAILURE() << "cannot notarise " << m_path.toStdString() << ": " << done.error().message().toStdString();
    return *this;
}

TestBundle &TestBundle::release(const TestPki &pki)
{
    return sign(pki.developer()).notarize(pki.notary());
}

} // namespace kestu::test
