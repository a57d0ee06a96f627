#pragma once

// Packages for the update stand-in: zip archives with a manifest and an install tree, made with
// libzip, and a signing key of the test's own (made and used with the openssl tool), so that a test
// can give each package's size, SHA-256 and signature in its documents as the maker's service does.

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <sys/stat.h>

#include <vector>

namespace qv::updatesim {

struct PackageEntry {
    QByteArray name; // "manifest.plist", "payload/...", a folder ends in "/"
    QByteArray data;
    mode_t mode = S_IFREG | 0644;
};

struct SignedPackage {
    QString path;
    qint64 size = 0;
    QString sha256;    // hex
    QString signature; // base64
};

class PackageMaker {
public:
    // Makes an Ed25519 key pair in `dir`; the public key goes to
    // "<dir>/etc-xdg/<the packages layer's relative key path>" (point XDG_CONFIG_DIRS at configDir()).
    explicit PackageMaker(const QString& dir);
    bool ok() const { return ok_; }
    QString configDir() const { return dir_ + QStringLiteral("/etc-xdg"); }
    QString publicKeyPath() const;

    static QByteArray manifest(const QString& identifier, const QString& version,
                               const QString& installFolder, const QString& diskImageName = {},
                               const QVariantList& conditions = {});
    // Writes the archive `name` in the maker's folder and signs it.
    SignedPackage make(const QString& name, const std::vector<PackageEntry>& entries);
    // Signs any file (a package renamed or changed after making).
    SignedPackage sign(const QString& path);

private:
    QString dir_, privateKey_;
    bool ok_ = false;
};

} // namespace qv::updatesim
