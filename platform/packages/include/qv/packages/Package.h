#pragma once

// Update and installer packages. A package is a zip archive holding "manifest.plist" and the install
// tree below "payload/". Nothing is opened before the downloaded file's size, SHA-256 and signature
// hold: the update documents give the digest and an Ed25519 signature over its 32 bytes, made with
// the maker's key, whose public half is machine-wide update configuration (never part of the source).
//
// A package installs one folder of the suite's own prefix, named by the manifest's "InstallFolder".
// The payload is unpacked into a staging folder inside the prefix and exchanged with the installed
// folder in one rename, so a failed or killed install leaves the previous version whole; the next
// install removes what a killed one left. Entries with "..", absolute names, links or devices are
// refused, sizes are capped, set-id bits are dropped, and no script of a package is ever run: the
// manifest's pre-install conditions are evaluated here.
//
// Installs are written to the install log in the suite's logs folder, with the two marker formats
// pre-install checks use ("QVHInstaller:<key>:ErrorCode::<message key>." and
// "<disk-image name>::ErrorCode::<code> ErrorMessage::<text>"), each entry headed by
// "<program>[<pid>]:".

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>

#define QV_PACKAGES_EXPORT __attribute__((visibility("default")))

namespace qv::packages {

enum class PackageError {
    None,
    NoPublicKey,     // no update signing key is configured, or it cannot be read
    Missing,         // the package file does not exist or cannot be read
    SizeMismatch,    // the file is not of the size the update document gives
    DigestMismatch,  // its SHA-256 is not the one the update document gives
    BadSignature,    // the signature does not hold for the digest with the configured key
    NotAPackage,     // not a zip archive, or a damaged one
    BadManifest,     // no manifest, or one without identifier, version or install folder
    UnsafeEntry,     // an entry or install folder that would leave its folder, a link or a device
    TooLarge,        // more entries or bytes than a package may hold
    NoPayload,       // the archive holds no install tree
    NotNewer,        // the package's version is not above the installed one
    ConditionFailed, // a pre-install condition of the manifest does not hold
    CannotWrite,     // the prefix could not be written (the detail names the path and cause)
};

// One sentence for the user, per error.
QV_PACKAGES_EXPORT QString errorSentence(PackageError error);
QV_PACKAGES_EXPORT const char* errorName(PackageError error);

// What the update document says of a package.
struct Expectation {
    int64_t size = -1;    // bytes; negative: not given (refused)
    QByteArray sha256Hex; // 64 hex digits
    QByteArray signature; // base64 of the 64-byte Ed25519 signature over the raw digest
};

// The machine-wide signing key: the first "<config dir>/Quelt/Quvindra Zove/Update/UpdateSigningKey.pem"
// of $XDG_CONFIG_DIRS that exists (empty when none does).
QV_PACKAGES_EXPORT QString signingKeyPath();
inline constexpr const char kSigningKeyRelativePath[] = "Quelt/Quvindra Zove/Update/UpdateSigningKey.pem";

// Checks size, digest and signature of `file` against `expected` with the public key in the PEM
// file `publicKeyPath`. None only when all three hold.
QV_PACKAGES_EXPORT PackageError verifyFile(const QString& file, const Expectation& expected,
                                           const QString& publicKeyPath);

// -1, 0 or 1 for dotted versions compared number by number ("1.10" > "1.9"; missing parts are 0).
QV_PACKAGES_EXPORT int compareVersions(const QString& a, const QString& b);

// An install folder or entry name that stays inside its folder: relative, non-empty components,
// none "." or "..", no backslash or NUL.
QV_PACKAGES_EXPORT bool isContainedPath(const QString& relative);

struct Limits {
    int64_t maxEntries = 100000;
    int64_t maxTotalBytes = int64_t(8) << 30;
    int64_t maxManifestBytes = 1 << 20;
};

struct Manifest {
    QString identifier;
    QString version;
    QString installFolder; // relative to the prefix
    QString diskImageName; // the name disk-image markers carry
    QVariantList conditions;
    QVariantMap raw;
};

struct InstallRequest {
    QString packagePath;
    QString prefix; // the suite's own folder; must exist
    Expectation expected;
    QString publicKeyPath; // empty: signingKeyPath()
    QString logPath;       // empty: <logs>/install.log
    QString programName = QStringLiteral("qvinstaller");
    Limits limits;
};

struct InstallResult {
    PackageError error = PackageError::None;
    QString detail; // the path or cause behind the error, for the log and the output
    Manifest manifest;
    bool ok() const { return error == PackageError::None; }
};

// Reads and checks the manifest of an opened, already verified package (used by installPackage).
QV_PACKAGES_EXPORT InstallResult readManifest(const QString& packagePath, const Limits& limits = {});

// Opens a package and checks its manifest and entries without installing: NoPayload when it holds
// nothing to install.
QV_PACKAGES_EXPORT InstallResult inspectPackage(const QString& packagePath, const Limits& limits = {});

// The installed version of `installFolder` under `prefix`, empty when none is installed.
QV_PACKAGES_EXPORT QString installedVersion(const QString& prefix, const QString& installFolder);

// Verifies, checks and installs one package. Every step and its end are written to the install log.
QV_PACKAGES_EXPORT InstallResult installPackage(const InstallRequest& request);

// Removes what killed installs left in `prefix` (their staging folders). Called by installPackage.
QV_PACKAGES_EXPORT void removeLeftStaging(const QString& prefix);

// The name of the record an installed folder keeps of its manifest.
inline constexpr const char kInstalledRecordName[] = ".qvpackage.plist";

} // namespace qv::packages
