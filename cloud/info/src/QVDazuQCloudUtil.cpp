// The cloud-information store, the account-less file and the installation-identifier backup.
#include "qv/cloud/info/QVDazuQCloudUtil.h"

#include "qv/cloud/info/QVDazuQCloudDefines.h"
#include "qv/fs/FileLock.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/keychain/Keychain.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace qv::cloud {

namespace {

// A writer waits this long for another writer's lock, then fails: every writer holds it for one
// read-modify-write of a small file only, and a writer that dies releases it.
std::atomic<int> g_lockTimeoutMs{10000};

// Function-local statics are built on first use and thread-safely, so a build can be chosen even
// during static initialisation.
std::mutex& buildMutex() {
    static std::mutex m;
    return m;
}
// Hands out a reference to shared state, so callers must hold `buildMutex`; `setBuild` and `build`
// do, and the rest of the code works on the copy `build` returns.
QCloudUtilBuild& buildStorage() {
    static QCloudUtilBuild build = QCloudUtilBuild::framework();
    return build;
}

QString preferencesFolder() {
    const std::string dir = paths::preferencesDir();
    return dir.empty() ? QString() : QString::fromStdString(dir);
}

// "<preferences>/<name>"; empty when the platform gives no preferences folder.
QString basePath(const QString& name) {
    const QString folder = preferencesFolder();
    if (folder.isEmpty()) return {};
    return folder + u'/' + name;
}

// The path without an extension, "<preferences>/<prefix>.QuvindraDazuQCloudInfo". It is kept apart
// from the file's path because the write lock is derived from this base and the creation lock from
// the name with ".plist".
QString storeBasePath() {
    return basePath(QLatin1String(kSuitePrefix) +
                    QLatin1String(UTIL_QCLOUDINFOPLIST_OPERATION_FILENAME_SUFFIX));
}
QString accountLessBasePath() {
    return basePath(QLatin1String(kSuitePrefix) +
                    QLatin1String(UTIL_ACCOUNTLESSPLIST_OPERATION_FILENAME_SUFFIX));
}
QString withPlistExtension(const QString& base) {
    return base + u'.' + QLatin1String(UTIL_QCLOUDINFOPLIST_OPERATION_EXTENSION);
}
// ".lock" appended as a path extension: two dots before "lock".
QString asLockPath(const QString& path) {
    // "B" gives "B..lock" and "B.plist" gives "B.plist..lock". Programs exclude one another only
    // if they form exactly the same path, so the double dot has to stay.
    return path + QStringLiteral("..lock");
}

// One read-modify-write holds the lock path's lock, waiting at most the store's lock bound; a link
// in the lock's place is refused.
class FileLock : public fs::FileLock {
public:
    // The timeout is read when the lock is constructed; a later `setLockTimeoutMs` affects only
    // locks made after it.
    explicit FileLock(const QString& path)
        : fs::FileLock(QFile::encodeName(path).toStdString(), g_lockTimeoutMs.load(), true) {}
};

// An absent file and a root that is not a dictionary both give no value, while an empty dictionary
// is a valid result. Callers rely on that difference to avoid writing over a file they could not
// read.
std::optional<QVariantMap> readDictionary(const QString& path) {
    if (!QFileInfo::exists(path)) return std::nullopt;
    const QVariant root = plist::readPlist(path);
    if (root.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return root.toMap();
}

// Takes no lock itself. Its callers hold the lock for the file from before their read or existence
// check until this returns.
bool writeDictionary(const QString& path, const QVariantMap& dict) {
    paths::ensureDir(QFileInfo(path).absolutePath().toStdString());
    QString why;
    if (plist::writePlist(path, dict, plist::Format::Xml, &why)) return true;
    QV_LOG_ERROR("cannot write", path.toStdString(), ":", why.toStdString());
    return false;
}

// ---- tokens in the keyring

bool isTokenKey(const QString& key) {
    // Decides whether a key belongs to the keyring or to the file. The migration loop in
    // `lockedWrite` and the deletion loops list the same two keys by hand, so a further token key
    // has to be added there too.
    return key == QLatin1String(QCLOUDINFO_KEY_ACCESSTOKEN) ||
           key == QLatin1String(QCLOUDINFO_KEY_REFRESHTOKEN);
}

// Finding, saving and deleting build their attributes here, so the three operations address the
// same item. The service separates the store's tokens from the account-less ones, and the account
// separates access from refresh.
keychain::Attributes tokenItem(const QString& service, const QString& key) {
    keychain::Attributes item;
    item.label = service.toStdString();
    item.service = service.toStdString();
    item.account = key.toStdString();
    return item;
}

std::optional<QString> readToken(const QString& service, const QString& key) {
    std::string secret;
    const int status = keychain::defaultStore().find(tokenItem(service, key), &secret);
    if (status == keychain::kSuccess) return QString::fromStdString(secret);
    // An absent item is the normal signed-out state and is not logged; other failures are. The
    // caller gets no value in both cases.
    if (status != keychain::kItemNotFound)
        QV_LOG_ERROR("the keyring gave no", key.toStdString(), "item:", status);
    return std::nullopt;
}

// A non-empty text stores or replaces the item; empty text or no value deletes it.
bool writeToken(const QString& service, const QString& key, const std::optional<QVariant>& value) {
    const QString text = value && value->typeId() == QMetaType::QString ? value->toString() : QString();
    // A valid value of another type, such as a number, is refused before the keyring is touched,
    // so the existing item stays. An invalid `QVariant` passes and counts as no value, which
    // deletes.
    if (value && value->isValid() && value->typeId() != QMetaType::QString) {
        QV_LOG_ERROR("a token must be text:", key.toStdString());
        return false;
    }
    keychain::Store& store = keychain::defaultStore();
    if (text.isEmpty()) {
        const int status = store.remove(tokenItem(service, key));
        // An item that is already gone counts as deleted, so a repeated sign-out succeeds.
        if (status == keychain::kSuccess || status == keychain::kItemNotFound) return true;
        QV_LOG_ERROR("the keyring did not delete the", key.toStdString(), "item:", status);
        return false;
    }
    const int status = store.save(tokenItem(service, key), text.toStdString());
    if (status == keychain::kSuccess) return true;
    QV_LOG_ERROR("the keyring did not store the", key.toStdString(), "item:", status);
    return false;
}

// One locked read-modify-write of a plist file whose tokens live in the keyring: the given pairs are
// stored (no value removes a key, tokens go to the keyring) and any token the file still holds in
// plain text moves into the keyring and leaves the file. Whether the file was written.
bool lockedWrite(const QString& path, const QString& lockPath, const QString& service,
                 const QVariantMap& pairs, const QStringList& removed) {
    // The lock file lives in the same folder as the property list, so the folder must exist before
    // the lock can be taken.
    paths::ensureDir(QFileInfo(path).absolutePath().toStdString());
    // Held until the function returns. The file is read only after this point; reading it earlier
    // could write back an old copy over another program's change.
    FileLock lock(lockPath);
    if (!lock.locked()) {
        QV_LOG_ERROR("NSDistributedLock failed", lock.error());
        return false;
    }
    std::optional<QVariantMap> dict = readDictionary(path);
    // This function changes a file but does not create one. The store's callers run `ensureStore`
    // first; for the account-less file, an absent file simply makes the write fail.
    if (!dict) {
        QV_LOG_ERROR("NSMutableDictionary contentsOfFile failed");
        return false;
    }
    for (const char* tokenKey : {QCLOUDINFO_KEY_ACCESSTOKEN, QCLOUDINFO_KEY_REFRESHTOKEN}) {
        const QString key = QLatin1String(tokenKey);
        if (!dict->contains(key)) continue;
        // A token that the caller is replacing or removing is not copied to the keyring first: the
        // old plain text is dropped and the loops below apply the new state.
        if (!pairs.contains(key) && !removed.contains(key)) {
            const QVariant plain = dict->value(key);
            // A plain-text token moves only when it is safely in the keyring; an empty one just goes.
            const bool empty = plain.typeId() == QMetaType::QString && plain.toString().isEmpty();
            // If the keyring refuses, the key stays in the dictionary and so in the file, and a
            // later call tries again.
            if (!empty && !writeToken(service, key, plain)) continue;
        }
        dict->remove(key);
    }
    for (auto it = pairs.begin(); it != pairs.end(); ++it) {
        if (isTokenKey(it.key())) {
            // A keyring failure returns before the file is written, so the ordinary pairs of the
            // same call are not stored either. Keyring changes already made in this call are not
            // undone.
            if (!writeToken(service, it.key(), it.value())) return false;
            continue;
        }
        // An invalid `QVariant` inside the map removes its key, the same effect as listing the key
        // in `removed`.
        if (it.value().isValid())
            dict->insert(it.key(), it.value());
        else
            dict->remove(it.key());
    }
    for (const QString& key : removed) {
        if (isTokenKey(key)) {
            if (!writeToken(service, key, std::nullopt)) return false;
            continue;
        }
        dict->remove(key);
    }
    return writeDictionary(path, *dict);
}

// The value under a key of a plist whose tokens live in the keyring; a token still in the file moves
// into the keyring first.
std::optional<QVariant> readKey(const QString& path, const QString& lockPath, const QString& service,
                                const QString& key) {
    // Reads without the lock, which works because writers replace the file as a whole.
    const std::optional<QVariantMap> dict = readDictionary(path);
    if (!dict) return std::nullopt;
    if (!isTokenKey(key)) {
        if (!dict->contains(key)) return std::nullopt;
        return dict->value(key);
    }
    if (dict->contains(key)) {
        const QVariant plain = dict->value(key);
        // Empty pairs and an empty removal list make this a pure migration: no other entry
        // changes. If the write fails, the caller still gets the token from the copy read above.
        if (!lockedWrite(path, lockPath, service, {}, {})) return plain; // moved later; nothing is lost
        if (plain.typeId() == QMetaType::QString && plain.toString().isEmpty()) return std::nullopt;
    }
    return readToken(service, key);
}

// The key set common to creation, the sign-out reset and the owner change, varied by build. The
// installation identifier, the owner and the tokens are left out on purpose, since each caller
// treats them differently. Boolean entries must stay `bool`, because readers such as
// `isAccountSignIn` reject other types.
QVariantMap creationKeys(const QCloudUtilBuild& build) {
    QVariantMap d;
    d.insert(QCLOUDINFO_KEY_ACCOUNT, QString());
    d.insert(QCLOUDINFO_KEY_AUTHURL, QString());
    d.insert(QCLOUDINFO_KEY_COUNTRYINFO, QString());
    d.insert(QCLOUDINFO_KEY_PROTECTIONCOUNTRY, QCLOUDINFO_INITIALVALUE_PROTECTIONCOUNTRY);
    d.insert(QCLOUDINFO_KEY_QCLOUDURL, QString());
    d.insert(QCLOUDINFO_KEY_REGIONURL, QString());
    d.insert(QCLOUDINFO_KEY_USERLOCALE, QString());
    d.insert(QCLOUDINFO_KEY_USERCOLOR, QCLOUDINFO_INITIALVALUE_USERCOLOR);
    d.insert(QCLOUDINFO_KEY_USERNAME, QString());
    d.insert(QCLOUDINFO_KEY_QCLOUDTERMACCEPT, QCLOUDINFO_INITIALVALUE_QCLOUDTERMACCEPT);
    d.insert(QCLOUDINFO_KEY_USEQCLOUD, QCLOUDINFO_INITIALVALUE_USEQCLOUD);
    d.insert(QCLOUDINFO_KEY_TERMACCEPTURL, QString());
    d.insert(QCLOUDINFO_KEY_PRIVACYPOLICYURL, QString());
    d.insert(QCLOUDINFO_KEY_IMPROVEMENTURL, QString());
    d.insert(QCLOUDINFO_KEY_NOTIFYSCANDATAFINISH, QCLOUDINFO_INITIALVALUE_NOTIFYSCANDATAFINISH);
    d.insert(QCLOUDINFO_KEY_NOTIFYSCANDATAREGISTER, QCLOUDINFO_INITIALVALUE_NOTIFYSCANDATAREGISTER);
    d.insert(QCLOUDINFO_KEY_NOTIFYSCANDATASAVE, QCLOUDINFO_INITIALVALUE_NOTIFYSCANDATASAVE);
    d.insert(QCLOUDINFO_KEY_NOTIFYSCANERROR, QCLOUDINFO_INITIALVALUE_NOTIFYSCANERROR);
    d.insert(QCLOUDINFO_KEY_JOINQUVINDRAIMPROVMENT, QCLOUDINFO_INITIALVALUE_JOINQUVINDRAIMPROVMENT);
    d.insert(QCLOUDINFO_KEY_ACCOUNTID, QString());
    d.insert(QCLOUDINFO_KEY_NOTIFYURL, QString());
    d.insert(QCLOUDINFO_KEY_REGIONCHECKDAY, QString());
    d.insert(QCLOUDINFO_KEY_SHOWEMAILPROFILE, QCLOUDINFO_INITIALVALUE_SHOWEMAIL);
    if (build.cloudPageKeys) {
        d.insert(QCLOUDINFO_KEY_OCRUSEDPAGE, QCLOUDINFO_INITIALVALUE_OCRUSEDPAGE);
        d.insert(QCLOUDINFO_KEY_OCRMAXPAGE, QCLOUDINFO_INITIALVALUE_OCRMAXPAGE);
        d.insert(QCLOUDINFO_KEY_SEARCHABLELIMIT, QCLOUDINFO_INITIALVALUE_SEAECHABLELIMIT);
        d.insert(QCLOUDINFO_KEY_QCLOUDTARGETAREA, QCLOUDINFO_INITIALVALUE_QCLOUDTARGETAREA);
    }
    if (build.syncAccountKeys) {
        d.insert(QCLOUDINFO_KEY_ACCOUNTNAME, QString());
        d.insert(QCLOUDINFO_KEY_AVAILABLESYNCTOISV, QCLOUDINFO_INITIALVALUE_AVAILABLESYNCTOISV);
        d.insert(QCLOUDINFO_KEY_DATASYNC_ACCOUNT_IFNO, QString());
    }
    // Present from the start, so reading the sign-in record of a new store answers "not signed in"
    // and not "unreadable".
    d.insert(QCLOUDINFO_KEY_ACCOUNTSIGNIN, false);
    return d;
}

// Starts from the creation set and takes out what a sign-out must keep. The sign-in record is
// among the kept keys because `initializeQCloudInfo` reads it after this set is written, to decide
// on its second step; resetting it here would make that step unreachable for an account user.
QVariantMap resetKeys(const QCloudUtilBuild& build) {
    QVariantMap d = creationKeys(build);
    for (const char* kept : {QCLOUDINFO_KEY_QCLOUDURL, QCLOUDINFO_KEY_REGIONCHECKDAY,
                             QCLOUDINFO_KEY_QCLOUDTARGETAREA, QCLOUDINFO_KEY_ACCOUNTSIGNIN})
        d.remove(QLatin1String(kept));
    // The tokens: their keyring items are deleted.
    d.insert(QCLOUDINFO_KEY_ACCESSTOKEN, QString());
    // Empty text is the delete signal for `writeToken`, so these two entries clear the keyring and
    // never reach the file.
    d.insert(QCLOUDINFO_KEY_REFRESHTOKEN, QString());
    return d;
}

// Gives 36 characters, hyphens included, in upper case.
QString newInstallationId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Runs before each read or write of the store, so the first access creates the file.
// `createQCloudInfoPlist` must therefore not call the store's getters or setters, which would lead
// back here while the creation lock is held.
bool ensureStore() {
    const auto exist = QVDazuQCloudUtil::qCloudInfoPlist_exist();
    if (!exist.path) return false;
    if (exist.exist) return true;
    if (QVDazuQCloudUtil::createQCloudInfoPlist(*exist.path)) return true;
    QV_LOG_ERROR("Create file failed");
    return false;
}

} // namespace

// ---- builds

QCloudUtilBuild QCloudUtilBuild::framework() {
    // The defaults in the struct are this build: page keys written, no sync or social keys, and a
    // second reset step for account sign-ins only.
    return {};
}

QCloudUtilBuild QCloudUtilBuild::signOutHelper() {
    QCloudUtilBuild b;
    b.syncAccountKeys = true;
    b.socialSignOutKeys = true;
    return b;
}

QCloudUtilBuild QCloudUtilBuild::homeApplication() {
    QCloudUtilBuild b;
    b.cloudPageKeys = false;
    b.syncAccountKeys = true;
    b.socialSignOutKeys = true;
    // The second step then always runs and the sign-in record is not read, so the reset cannot
    // return `readFailed` for this build.
    b.secondStepOnlyForAccount = false;
    b.missingSidIsReadFailure = true;
    return b;
}

void QVDazuQCloudUtil::setLockTimeoutMs(int milliseconds) {
    g_lockTimeoutMs = milliseconds;
}

int QVDazuQCloudUtil::lockTimeoutMs() {
    return g_lockTimeoutMs.load();
}

void QVDazuQCloudUtil::setBuild(const QCloudUtilBuild& build) {
    std::lock_guard lock(buildMutex());
    buildStorage() = build;
}

// Returns a copy made under the mutex, so an operation that fetches it once works with one
// consistent build even if `setBuild` runs meanwhile.
QCloudUtilBuild QVDazuQCloudUtil::build() {
    std::lock_guard lock(buildMutex());
    return buildStorage();
}

// ---- the cloud-information store

QString QVDazuQCloudUtil::writeLockPath() {
    const QString base = storeBasePath();
    return base.isEmpty() ? QString() : asLockPath(base);
}

QString QVDazuQCloudUtil::creationLockPath() {
    const QString base = storeBasePath();
    // Has to match the path `createQCloudInfoPlist` locks, which it forms from the full file path
    // it is given.
    return base.isEmpty() ? QString() : asLockPath(withPlistExtension(base));
}

QString QVDazuQCloudUtil::keychainServiceOfStore() {
    // The store's base name without its folder. Tokens are filed under this text, so changing it
    // would hide those already stored.
    return QLatin1String(kSuitePrefix) + QLatin1String(UTIL_QCLOUDINFOPLIST_OPERATION_FILENAME_SUFFIX);
}

QString QVDazuQCloudUtil::keychainServiceOfAccountLess() {
    return QLatin1String(kSuitePrefix) + QLatin1String(UTIL_ACCOUNTLESSPLIST_OPERATION_FILENAME_SUFFIX);
}

QVDazuQCloudUtil::Exist QVDazuQCloudUtil::qCloudInfoPlist_exist() {
    const QString base = storeBasePath();
    if (base.isEmpty()) {
        QV_LOG_ERROR("not exist User Library");
        // An empty `path` means there is no preferences folder, so creating is pointless; a set
        // `path` with `exist` false means the file can be created.
        return {};
    }
    const QString path = withPlistExtension(base);
    return {QFileInfo::exists(path), path};
}

bool QVDazuQCloudUtil::createQCloudInfoPlist(const QString& path) {
    if (path.isEmpty()) return false;
    paths::ensureDir(QFileInfo(path).absolutePath().toStdString());
    FileLock lock(asLockPath(path));
    if (!lock.locked()) {
        QV_LOG_ERROR("NSDistributedLock failed", lock.error());
        return false;
    }
    // Checked again under the lock: of two programs that both saw no file, the second finds the
    // first one's store here and leaves it alone, instead of overwriting it.
    if (qCloudInfoPlist_exist().exist) return true;
    const std::optional<QString> sid = getSid();
    if (!sid) return false;
    // The backup is asked first so that a deleted store comes back with the same identifier. Empty
    // text covers both no backup and a backup without an identifier yet.
    QString identifier = getBackupUUID(QLatin1String(QCLOUDINFO_KEY_ACTIVATIONID));
    if (!identifier.isEmpty())
        QV_LOG_NOTICE("Restore UUID:", identifier.toStdString());
    else
        identifier = newInstallationId();
    QVariantMap dict = creationKeys(build());
    dict.insert(QCLOUDINFO_KEY_ACTIVATIONID, identifier);
    dict.insert(QCLOUDINFO_KEY_QCLOUDINFOID, *sid);
    // A new store holds no sign-in: tokens an earlier store left in the keyring go.
    for (const char* key : {QCLOUDINFO_KEY_ACCESSTOKEN, QCLOUDINFO_KEY_REFRESHTOKEN})
        writeToken(keychainServiceOfStore(), QLatin1String(key), std::nullopt);
    // The file is written after the old tokens are cleared, so once other programs can see the new
    // store, the clearing has already been attempted.
    if (!writeDictionary(path, dict)) {
        QV_LOG_ERROR("unable to create the file");
        return false;
    }
    // The store is already valid, so a failed backup is logged without failing the creation. The
    // backup's own lock is taken inside the creation lock; code that needs both must keep this
    // order.
    if (!setBackupUUID(QLatin1String(QCLOUDINFO_KEY_ACTIVATIONID), identifier))
        QV_LOG_ERROR("create backupfile failed:", identifier.toStdString());
    return true;
}

std::optional<QVariant> QVDazuQCloudUtil::getQCloudInfoPlist(const QString& key) {
    // A read can thus create the file, with its default values, before it answers.
    if (!ensureStore()) return std::nullopt;
    const QString base = storeBasePath();
    if (base.isEmpty()) {
        QV_LOG_ERROR("not exist User Library");
        return std::nullopt;
    }
    return readKey(withPlistExtension(base), asLockPath(base), keychainServiceOfStore(), key);
}

bool QVDazuQCloudUtil::setQCloudInfoPlist(const QString& key, const std::optional<QVariant>& value) {
    // A usable value goes through the map overload. Without one, the key is passed in the removal
    // list instead, which deletes the entry or, for a token, its keyring item.
    if (value && value->isValid()) return setQCloudInfoPlist(QVariantMap{{key, *value}});
    if (!ensureStore()) return false;
    const QString base = storeBasePath();
    if (base.isEmpty()) return false;
    return lockedWrite(withPlistExtension(base), asLockPath(base), keychainServiceOfStore(), {}, {key});
}

// Stores its pairs in one locked write, so readers of the file see the ordinary pairs change
// together. Prefer it to several single-key calls when values belong together.
bool QVDazuQCloudUtil::setQCloudInfoPlist(const QVariantMap& dict) {
    if (!ensureStore()) return false;
    const QString base = storeBasePath();
    if (base.isEmpty()) {
        QV_LOG_ERROR("not exist User Library");
        return false;
    }
    return lockedWrite(withPlistExtension(base), asLockPath(base), keychainServiceOfStore(), dict, {});
}

std::optional<bool> QVDazuQCloudUtil::isAccountSignIn() {
    const auto value = getQCloudInfoPlist(QLatin1String(QCLOUDINFO_KEY_ACCOUNTSIGNIN));
    // Keeps "unreadable" apart from "signed out"; the reset reports the first as an error and
    // treats the second as finished.
    if (!value || value->typeId() != QMetaType::Bool) return std::nullopt;
    return value->toBool();
}

// Works in two writes. The first clears the account data and tokens; the second clears the sign-in
// record and the values that go with it. With the framework build, a signed-in user gets both and
// a user without an account only the first.
int QVDazuQCloudUtil::initializeQCloudInfo() {
    const QCloudUtilBuild b = build();
    // On failure the sign-in record is still unchanged, so calling the reset again goes through
    // both steps.
    if (!setQCloudInfoPlist(resetKeys(b))) {
        QV_LOG_ERROR("Write file failed");
        return static_cast<int>(plistAccessError::writeFailed);
    }
    if (b.secondStepOnlyForAccount) {
        const std::optional<bool> signedIn = isAccountSignIn();
        if (!signedIn) {
            QV_LOG_ERROR("Read file failed");
            return static_cast<int>(plistAccessError::readFailed);
        }
        // For these builds `UseMFA` and `NoticeCheckDay` keep their values when no account was
        // signed in.
        if (!*signedIn) return static_cast<int>(plistAccessError::success);
    }
    QVariantMap second{{QCLOUDINFO_KEY_ACCOUNTSIGNIN, false},
                       {QCLOUDINFO_KEY_USEMFA, QCLOUDINFO_INITIALVALUE_USEMFA},
                       {QCLOUDINFO_KEY_NOTICECHECKDAY, getToday()}};
    if (b.socialSignOutKeys) {
        second.insert(QCLOUDINFO_KEY_IS_SOCIAL_LOGIN_USE, QCLOUDINFO_INITIALVALUE_ISSOCIALLOGINUSE);
        second.insert(QCLOUDINFO_KEY_SOCIAL_PROVIDER_NAME, QString());
    }
    if (!setQCloudInfoPlist(second)) {
        QV_LOG_ERROR("Write file failed");
        return static_cast<int>(plistAccessError::writeFailed);
    }
    return static_cast<int>(plistAccessError::success);
}

// A store owned by "S-1-22-1-1000" and opened by uid 1001 is reset and given to the new user; with
// matching ids nothing is written. Values are the `plistAccessError` numbers: 1 for an unreadable
// owner, 2 for a failed write.
int QVDazuQCloudUtil::checkCopyQCloudInfo() {
    const QCloudUtilBuild b = build();
    const auto owner = getQCloudInfoPlist(QLatin1String(QCLOUDINFO_KEY_QCLOUDINFOID));
    if (!owner || owner->typeId() != QMetaType::QString) {
        QV_LOG_ERROR("read sid failed");
        return static_cast<int>(plistAccessError::readFailed);
    }
    const std::optional<QString> sid = getSid();
    if (!sid) {
        if (!b.missingSidIsReadFailure) return static_cast<int>(plistAccessError::success);
        QV_LOG_ERROR("read sid failed");
        return static_cast<int>(plistAccessError::readFailed);
    }
    if (owner->toString() == *sid) return static_cast<int>(plistAccessError::success);
    // A fresh identifier, not the backup's: the copied preferences folder may have brought the
    // other user's backup along. The backup is overwritten further down.
    const QString identifier = newInstallationId();
    QVariantMap dict = creationKeys(b);
    dict.insert(QCLOUDINFO_KEY_ACTIVATIONID, identifier);
    dict.insert(QCLOUDINFO_KEY_QCLOUDINFOID, *sid);
    dict.insert(QCLOUDINFO_KEY_ACCESSTOKEN, QString());
    dict.insert(QCLOUDINFO_KEY_REFRESHTOKEN, QString());
    // The pairs are merged into the existing file, so keys outside `creationKeys` and the four
    // added here keep their values.
    if (!setQCloudInfoPlist(dict)) {
        QV_LOG_ERROR("Write file failed");
        return static_cast<int>(plistAccessError::writeFailed);
    }
    if (!setBackupUUID(QLatin1String(QCLOUDINFO_KEY_ACTIVATIONID), identifier))
        QV_LOG_ERROR("create backupfile failed:", identifier.toStdString());
    return static_cast<int>(plistAccessError::success);
}

bool QVDazuQCloudUtil::checkLockFile() {
    const QString path = writeLockPath();
    if (path.isEmpty()) {
        QV_LOG_ERROR("not exist User Library");
        return false;
    }
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // `lstat` looks at the entry itself, so a link is judged as a link and not by its target. A
    // failing call is taken as no entry.
    if (::lstat(native.constData(), &st) != 0) return true;
    // The writers' lock is a kernel lock on this file: it ends with its holder, so the file itself
    // is never stale. Only an entry of another kind (the folder or link an older lock scheme left)
    // is, when it is still there a second later.
    if (S_ISREG(st.st_mode)) return true;
    // Blocks the calling thread for a full second, but only when an entry of another kind is
    // found. The second `lstat` also refreshes `st`, so the removal below fits what is there now.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    if (::lstat(native.constData(), &st) != 0) return true;
    bool removed = false;
    if (S_ISDIR(st.st_mode))
        removed =
            ::rmdir(native.constData()) == 0; // a lock entry is an empty folder; one holding more is no lock
    else
        removed = ::unlink(native.constData()) == 0;
    if (!removed) {
        QV_LOG_ERROR("qCloudInfo lock file delete faild");
        return false;
    }
    QV_LOG_INFO("qCloudInfo lock file delete successful!");
    return true;
}

// ---- the account-less file

QVDazuQCloudUtil::Exist QVDazuQCloudUtil::AccountLessPlist_exist() {
    const QString base = accountLessBasePath();
    if (base.isEmpty()) {
        QV_LOG_ERROR("not exist User Library");
        return {};
    }
    const QString path = withPlistExtension(base);
    return {QFileInfo::exists(path), path};
}

void QVDazuQCloudUtil::AccountLessPlist_delete() {
    const auto exist = AccountLessPlist_exist();
    if (!exist.path) return;
    const QByteArray native = QFile::encodeName(*exist.path);
    // A file that is already gone is not an error. The tokens are deleted whatever the outcome
    // here, because the keyring items do not depend on the file.
    if (::unlink(native.constData()) != 0 && errno != ENOENT) QV_LOG_ERROR("accountless file delete faild");
    for (const char* key : {QCLOUDINFO_KEY_ACCESSTOKEN, QCLOUDINFO_KEY_REFRESHTOKEN})
        writeToken(keychainServiceOfAccountLess(), QLatin1String(key), std::nullopt);
}

// Unlike the store's getter, this never creates the file. Without a readable file even a token key
// gives no value, since `readKey` stops before it asks the keyring.
std::optional<QVariant> QVDazuQCloudUtil::getAccountlessPlist(const QString& key) {
    const QString base = accountLessBasePath();
    if (base.isEmpty()) {
        QV_LOG_ERROR("not exist User Library");
        return std::nullopt;
    }
    return readKey(withPlistExtension(base), asLockPath(base), keychainServiceOfAccountLess(), key);
}

bool QVDazuQCloudUtil::setAccountlessPlist(const QString& key, const std::optional<QVariant>& value) {
    const QString base = accountLessBasePath();
    if (base.isEmpty()) {
        QV_LOG_ERROR("not exist User Library");
        return false;
    }
    // The same split as in the store's setter: a valid value is stored, otherwise the key is
    // removed. Both branches fail when the account-less file does not exist.
    if (value && value->isValid())
        return lockedWrite(withPlistExtension(base), asLockPath(base), keychainServiceOfAccountLess(),
                           QVariantMap{{key, *value}}, {});
    return lockedWrite(withPlistExtension(base), asLockPath(base), keychainServiceOfAccountLess(), {}, {key});
}

bool QVDazuQCloudUtil::setAccountlessPlist(const QVariantMap& dict) {
    const QString base = accountLessBasePath();
    if (base.isEmpty()) {
        QV_LOG_ERROR("not exist User Library");
        return false;
    }
    return lockedWrite(withPlistExtension(base), asLockPath(base), keychainServiceOfAccountLess(), dict, {});
}

// ---- the backup

QVDazuQCloudUtil::Exist QVDazuQCloudUtil::backupUUIDFile_exist() {
    const QString path = basePath(QLatin1String(UTIL_QCLOUDINFOPLIST_OPERATION_BACKUPFILE));
    if (path.isEmpty()) {
        QV_LOG_ERROR("not exist User Library");
        return {};
    }
    return {QFileInfo::exists(path), path};
}

QString QVDazuQCloudUtil::getBackupUUID(const QString& key) {
    const auto exist = backupUUIDFile_exist();
    if (!exist.exist) {
        // Also reached on the very first run, before any backup exists; the caller takes the empty
        // text as a request for a new identifier.
        QV_LOG_ERROR("QVHCloudInfo file not exist");
        return {};
    }
    const std::optional<QVariantMap> dict = readDictionary(*exist.path);
    // `value` gives an invalid `QVariant` for an absent key, so an absent entry and one of the
    // wrong type end in the same branch.
    if (!dict || dict->value(key).typeId() != QMetaType::QString) {
        QV_LOG_ERROR("read QVHCloudInfo failed");
        return {};
    }
    return dict->value(key).toString();
}

bool QVDazuQCloudUtil::createBackupUUID(const QString& path) {
    if (path.isEmpty()) {
        QV_LOG_ERROR("Path is empty");
        return false;
    }
    paths::ensureDir(QFileInfo(path).absolutePath().toStdString());
    // Must be the same path that `setBackupUUID` locks, or the two would not exclude each other.
    FileLock lock(path + QStringLiteral(".lock"));
    if (!lock.locked()) {
        QV_LOG_ERROR("NSDistributedLock failed", lock.error());
        return false;
    }
    // Checked again under the lock, so a backup another program has just written is kept. The
    // placeholder entry is empty text, which reads back as "no identifier".
    if (!backupUUIDFile_exist().exist &&
        !writeDictionary(path, QVariantMap{{QCLOUDINFO_KEY_ACTIVATIONID, QString()}})) {
        QV_LOG_ERROR("unable to create the QVHCloudInfo file");
        return false;
    }
    return true;
}

bool QVDazuQCloudUtil::setBackupUUID(const QString& key, const QString& value) {
    const auto exist = backupUUIDFile_exist();
    if (!exist.path) return false;
    // `createBackupUUID` takes and releases the backup's lock itself, so it has to finish before
    // the lock below is taken; called while holding it, it would wait for its own caller until the
    // timeout.
    if (!exist.exist && !createBackupUUID(*exist.path)) {
        QV_LOG_ERROR("Create QVHCloudInfo failed");
        return false;
    }
    paths::ensureDir(QFileInfo(*exist.path).absolutePath().toStdString());
    FileLock lock(*exist.path + QStringLiteral(".lock"));
    if (!lock.locked()) {
        QV_LOG_ERROR("NSDistributedLock failed", lock.error());
        return false;
    }
    // Read again under the lock so that other keys in the backup survive; only the given key is
    // replaced.
    std::optional<QVariantMap> dict = readDictionary(*exist.path);
    if (!dict) {
        QV_LOG_ERROR("NSMutableDictionary contentsOfFile failed");
        return false;
    }
    dict->insert(key, value);
    if (!writeDictionary(*exist.path, *dict)) {
        QV_LOG_ERROR("setBackupUUID write failed:", value.toStdString());
        return false;
    }
    QV_LOG_NOTICE("setBackupUUID write success:", value.toStdString());
    return true;
}

} // namespace qv::cloud
