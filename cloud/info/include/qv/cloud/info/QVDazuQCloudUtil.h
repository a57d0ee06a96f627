#pragma once

// The cloud-information store, shared by every program of the suite that talks to the cloud: one XML
// property list per user in the preferences folder, written whole and atomically under a write lock
// that every writer takes (a `flock` on the lock path, so a writer that dies releases it), read
// without a lock. The access and refresh tokens never enter the file: they live in the keyring, one
// item per key, and a token an older file still holds in plain text moves into the keyring at the
// next read or write of the store.
//
// Beside it: the account-less file (the tokens and addresses of a sign-in without an account, its
// tokens in the keyring as well) and the backup of the installation identifier, which outlives the
// store. And the small values the cloud requests carry (user id, computer name, system version,
// language codes, today's date, the certificate set), and the SHA-512 text digest.
//
// Every operation finds the files anew, keeps no state between calls and may run on any thread. No
// operation throws: reads give no value or empty text, writes false, the checks a `plistAccessError`
// value; every failure is logged at ERROR.
//
// The programs' builds differ in the keys they write whole; the process chooses its build once,
// before the first call (`setBuild`).

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

#define QV_CLOUDINFO_EXPORT __attribute__((visibility("default")))

namespace qv::cloud {

enum class plistAccessError : int { success = 0, readFailed = 1, writeFailed = 2 };

// What a program's build writes when it writes the whole key set.
struct QV_CLOUDINFO_EXPORT QCloudUtilBuild {
    // "OcrUsedPage", "OcrMaxPage", "SearchableLimit" and "QCloudTargetArea" at creation (the first
    // three also at the sign-out reset).
    bool cloudPageKeys = true;
    // "AccountName", "AvailableSyncToISV" and "DataSyncAccountInfo" at creation and the sign-out reset.
    bool syncAccountKeys = false;
    // The second step of the sign-out reset also clears "IsSocialLoginUse" and "SocialProviderName".
    bool socialSignOutKeys = false;
    // The second step of the sign-out reset runs only for an account sign-in (and reads the record);
    // otherwise it always runs.
    bool secondStepOnlyForAccount = true;
    // `checkCopyQCloudInfo` answers 1 when the user's id cannot be read (otherwise 0, nothing changed).
    bool missingSidIsReadFailure = false;

    // The cloud framework's build.
    static QCloudUtilBuild framework();
    // The sign-out helper's build: the data-sync keys and the social second step.
    static QCloudUtilBuild signOutHelper();
    // The home application's build.
    static QCloudUtilBuild homeApplication();
};

class QV_CLOUDINFO_EXPORT QVDazuQCloudUtil {
public:
    struct Exist {
        bool exist = false;
        std::optional<QString> path;
    };

    static void setBuild(const QCloudUtilBuild& build);
    static QCloudUtilBuild build();

    // ---- the cloud-information store
    static Exist qCloudInfoPlist_exist();
    static bool createQCloudInfoPlist(const QString& path);
    static std::optional<QVariant> getQCloudInfoPlist(const QString& key);
    // No value removes the key; an empty or no token deletes its keyring item.
    static bool setQCloudInfoPlist(const QString& key, const std::optional<QVariant>& value);
    static bool setQCloudInfoPlist(const QVariantMap& dict);
    // The sign-out reset; a `plistAccessError` raw value.
    static int initializeQCloudInfo();
    // Resets a store carried over from another user; a `plistAccessError` raw value.
    static int checkCopyQCloudInfo();
    // True when no write lock is left that nobody holds.
    static bool checkLockFile();
    // The sign-in record: whether an account is signed in; no value when it cannot be read.
    static std::optional<bool> isAccountSignIn();

    // The store's lock paths: B..lock (write) and B.plist..lock (creation).
    static QString writeLockPath();
    static QString creationLockPath();

    // ---- the account-less file (never created here)
    static Exist AccountLessPlist_exist();
    static void AccountLessPlist_delete();
    static std::optional<QVariant> getAccountlessPlist(const QString& key);
    static bool setAccountlessPlist(const QString& key, const std::optional<QVariant>& value);
    static bool setAccountlessPlist(const QVariantMap& dict);

    // ---- the installation-identifier backup
    static Exist backupUUIDFile_exist();
    static QString getBackupUUID(const QString& key);
    static bool setBackupUUID(const QString& key, const QString& value);
    static bool createBackupUUID(const QString& path);

    // ---- system information
    // The user's id in one fixed form, "S-1-22-1-<uid>"; no program is run.
    static std::optional<QString> getSid();
    static QString getModelName();
    static QString getOSVersion();
    static QString getSystemLanguages();
    static QString getSystemlocale();
    static QString getToday();
    static QString getApplicationShortVersion();
    static int getCertificate(int useTestCertification);
    static QString formattingAccountID(const QString& accountID);
    static QString getQcloudModuleNotifiy();

    // The rules behind the two language operations, over a given first language and region.
    static QString languageCodeFor(const std::optional<QString>& firstLanguage);
    static QString systemLocaleFor(const std::optional<QString>& firstLanguage, const QString& region);
    // The three-part version of an os-release VERSION_ID ("12" gives "12.0.0").
    static QString threePartVersion(const QString& versionId);

    // How long a writer waits for another writer's lock before it fails (10 s; tests shorten it).
    static void setLockTimeoutMs(int milliseconds);
    static int lockTimeoutMs();

    // The keyring items of the tokens: service name of the store and of the account-less file.
    static QString keychainServiceOfStore();
    static QString keychainServiceOfAccountLess();
};

// The SHA-512 digest of the text's UTF-8 bytes in 128 lower-case hexadecimal digits (no key, whatever
// the name says).
QV_CLOUDINFO_EXPORT std::optional<QString> hmac_sha512(const QString& text);

} // namespace qv::cloud
