#include "qv/updateserver/PackageMaker.h"

#include "qv/plist/QtPlist.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QVariantMap>

#include <zip.h>

namespace qv::updatesim {

namespace {

constexpr char kKeyRelativePath[] = "Quelt/Quvindra Zove/Update/UpdateSigningKey.pem";

bool openssl(const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("openssl"), args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

PackageMaker::PackageMaker(const QString& dir)
    : dir_(dir), privateKey_(dir + QStringLiteral("/signing-key.pem")) {
    QDir().mkpath(QFileInfo(publicKeyPath()).absolutePath());
    ok_ = openssl({QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("ed25519"),
                   QStringLiteral("-out"), privateKey_}) &&
          openssl({QStringLiteral("pkey"), QStringLiteral("-in"), privateKey_, QStringLiteral("-pubout"),
                   QStringLiteral("-out"), publicKeyPath()});
}

QString PackageMaker::publicKeyPath() const {
    return configDir() + u'/' + QLatin1String(kKeyRelativePath);
}

QByteArray PackageMaker::manifest(const QString& identifier, const QString& version,
                                  const QString& installFolder, const QString& diskImageName,
                                  const QVariantList& conditions) {
    QVariantMap m{{QStringLiteral("Identifier"), identifier},
                  {QStringLiteral("Version"), version},
                  {QStringLiteral("InstallFolder"), installFolder}};
    if (!diskImageName.isEmpty()) m.insert(QStringLiteral("DiskImageName"), diskImageName);
    if (!conditions.isEmpty()) m.insert(QStringLiteral("Conditions"), conditions);
    return qv::plist::toPlistData(m, qv::plist::Format::Xml);
}

SignedPackage PackageMaker::make(const QString& name, const std::vector<PackageEntry>& entries) {
    const QString path = dir_ + u'/' + name;
    QFile::remove(path);
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) return {};
    for (const PackageEntry& e : entries) {
        const bool dir = e.name.endsWith('/');
        zip_int64_t index = -1;
        if (dir) {
            index = zip_dir_add(z, e.name.chopped(1).constData(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t* src = zip_source_buffer(z, e.data.constData(), zip_uint64_t(e.data.size()), 0);
            index = zip_file_add(z, e.name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        }
        if (index < 0) continue;
        zip_file_set_external_attributes(z, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                         zip_uint32_t(dir ? (S_IFDIR | 0755) : e.mode) << 16);
    }
    if (zip_close(z) != 0) {
        zip_discard(z);
        return {};
    }
    return sign(path);
}

SignedPackage PackageMaker::sign(const QString& path) {
    SignedPackage p;
    p.path = path;
    const QByteArray data = readAll(path);
    p.size = data.size();
    const QByteArray digest = QCryptographicHash::hash(data, QCryptographicHash::Sha256);
    p.sha256 = QString::fromLatin1(digest.toHex());
    const QString digestFile = dir_ + QStringLiteral("/digest.bin");
    const QString signatureFile = dir_ + QStringLiteral("/signature.bin");
    QFile out(digestFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return p;
    out.write(digest);
    out.close();
    if (openssl({QStringLiteral("pkeyutl"), QStringLiteral("-sign"), QStringLiteral("-rawin"),
                 QStringLiteral("-inkey"), privateKey_, QStringLiteral("-in"), digestFile,
                 QStringLiteral("-out"), signatureFile}))
        p.signature = QString::fromLatin1(readAll(signatureFile).toBase64());
    return p;
}

} // namespace qv::updatesim
