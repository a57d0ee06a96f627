/*
 * Builds the default ProfileEnvironment, the set of callbacks through which the profile engine
 * asks about locale, installed programs, OCR, stored secrets and application state. The helpers
 * above it read desktop entries and open stored texts, and the callbacks put them together. Two
 * things are shared across the process, each under its own mutex: the index of desktop entries and
 * the current StateAnswers. Callbacks that need the answers fetch them on each call, so
 * setStateAnswers also reaches environments made earlier.
 */
#include "qv/profiles/ProfileMethods.h"

#include "QVProfileChk/QVProfileChk.h"

#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/defaults/Defaults.h"
#include "qv/defaults/StoredPassword.h"
#include "qv/keychain/SuiteSecret.h"
#include "qv/launch/Launch.h"
#include "qv/profiles/FixedNames.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/OCRLanguages.h"

#include <openssl/evp.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTextStream>

#include <QDateTime>
#include <QHash>

#include <dirent.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>

namespace qv::profiles::rules {

namespace {

// The network-folder credentials written before sealed secrets: AES-256-CBC under a key and vector
// that are settings of the suite's shared domain, defaulting to the values those texts were written
// with. Read only, for migration.
constexpr char kCredentialKeyDefault[] = "Tq7mWz3RkP9vXe2LsN5hYc8JgB4dFa6U";
constexpr char kCredentialIVDefault[] = "Rn5Fc9Yg2Dz4Xu8D";

// An unset setting and an empty one are alike: both give the fallback.
QString sharedSetting(const char* key, const char* fallback) {
    const QString value = Defaults(QLatin1String(kSuitePrefix) + QStringLiteral(".QuvindraShared"))
                              .value(QLatin1String(key))
                              .toString();
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

// Gives no value when key or vector has the wrong length, the Base64 text yields nothing, or
// decryption fails, so callers can tell failure from an empty text.
std::optional<QString> openLegacyCredential(const QString& stored) {
    // Cut to 32 bytes, so a longer setting still works while a shorter one is refused by the size
    // check.
    const QByteArray key =
        sharedSetting("NetworkFolderCredentialKey", kCredentialKeyDefault).toUtf8().left(32);
    const QByteArray iv = sharedSetting("NetworkFolderCredentialIV", kCredentialIVDefault).toUtf8().left(16);
    const QByteArray data = QByteArray::fromBase64(stored.toLatin1());
    // OpenSSL takes key and vector as bare pointers and reads 32 and 16 bytes for this cipher, so
    // the sizes must be settled before the call.
    if (key.size() != 32 || iv.size() != 16 || data.isEmpty()) return std::nullopt;
    // The deleter frees the context on every return path, and accepts the null of a failed
    // allocation.
    std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // Decryption may need up to one block of 16 bytes beyond the input, which the extra 32 bytes
    // cover.
    QByteArray out(data.size() + 32, '\0');
    int n = 0, tail = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (!ctx ||
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(iv.constData())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), o, &n, reinterpret_cast<const unsigned char*>(data.constData()),
                          int(data.size())) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), o + n, &tail) != 1)
        return std::nullopt;
    // The padding is dropped by keeping only what both calls wrote. For 20 clear bytes in 32
    // encrypted ones, the update writes 16 as it holds back the last block, and the final call
    // adds 4.
    out.truncate(n + tail);
    return QString::fromUtf8(out);
}

std::optional<QString> openSealed(const QString& stored) {
    if (auto clear = qv::keychain::openSuiteSecret(stored.toStdString()))
        return QString::fromStdString(*clear);
    return std::nullopt;
}

bool isSealed(const QString& stored) {
    return qv::keychain::isSealedSuiteSecret(stored.toStdString());
}

// The [Desktop Entry] group of a desktop entry file.
QVariantMap readDesktopEntry(const QString& path) {
    // A file that cannot be opened gives an empty map, the same as one without the group.
    QFile file(path);
    QVariantMap out;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return out;
    QTextStream in(&file);
    bool inGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith('[')) {
            // Each header switches reading on or off, so keys of other groups in the file do not
            // overwrite those of the main entry.
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        // Position 0 means a line without a key and -1 a line without an equals sign; both are
        // skipped.
        if (!inGroup || line.startsWith('#') || eq <= 0) continue;
        // Splits at the first equals sign, so Exec=app --mode=1 keeps "app --mode=1" as its value.
        // A repeated key takes the later value.
        out.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return out;
}

// The user's folder comes first, which lets its entries win over those of the data folders when
// the index is filled.
QStringList applicationFolders() {
    QStringList out{QString::fromStdString(qv::paths::dataHome()) + "/applications"};
    for (const std::string& dir : qv::paths::dataDirs())
        out << QString::fromStdString(dir) + "/applications";
    return out;
}

// Accepts an absolute path or a bare icon name. A name is tried root by root, in each with pixmaps
// first, then the 48x48 and scalable folders, and .png before .svg; the first existing file is
// taken.
QString iconFile(const QString& icon) {
    if (icon.isEmpty()) return {};
    // An absolute path that does not exist ends the search; it is not retried as a name.
    if (QDir::isAbsolutePath(icon)) return QFileInfo::exists(icon) ? icon : QString();
    QStringList roots{QString::fromStdString(qv::paths::dataHome())};
    for (const std::string& dir : qv::paths::dataDirs())
        roots << QString::fromStdString(dir);
    for (const QString& root : roots)
        for (const char* sub : {"/pixmaps/", "/icons/hicolor/48x48/apps/", "/icons/hicolor/scalable/apps/"})
            for (const char* ext : {".png", ".svg"})
                if (const QString p = root + sub + icon + ext; QFileInfo::exists(p)) return p;
    return {};
}

// The desktop entries of the applications folders by the program they start (TryExec and the
// program of Exec), read again only when an applications folder changed.
class DesktopIndex {
public:
    std::optional<QVariantMap> entryFor(const QString& location) {
        // Held through the rebuild as well, so other threads wait instead of reading a half-filled
        // table.
        std::lock_guard lock(m_mutex);
        // Each folder's change time and its number of entries: an entry added, removed or replaced shows.
        QStringList stamp;
        for (const QString& folder : applicationFolders()) {
            const QByteArray path = QFile::encodeName(folder);
            struct stat st {};
            // A folder that does not exist adds nothing to the stamp, so its later creation
            // changes the stamp and causes a rebuild.
            if (::stat(path.constData(), &st) != 0) continue;
            qint64 entries = 0;
            if (DIR* dir = ::opendir(path.constData())) {
                // The count includes the "." and ".." entries, which is harmless because it is
                // only compared with an earlier count.
                while (::readdir(dir))
                    ++entries;
                ::closedir(dir);
            }
            stamp << QStringLiteral("%1@%2.%3.%4.%5")
                         .arg(folder)
                         .arg(qint64(st.st_mtim.tv_sec))
                         .arg(qint64(st.st_mtim.tv_nsec))
                         .arg(qint64(st.st_ino))
                         .arg(entries);
        }
        // Without any applications folder the stamp equals the initial empty one, so nothing is
        // read and the lookup finds nothing.
        if (stamp != m_stamp) {
            m_stamp = stamp;
            m_byProgram.clear();
            for (const QString& folder : applicationFolders()) {
                const QDir dir(folder);
                // Sorted by name so that the winner is the same on each run when several entries
                // start one program: the first one inserted stays.
                for (const QString& name :
                     dir.entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name)) {
                    const QVariantMap entry = readDesktopEntry(dir.filePath(name));
                    // The arguments of Exec are cut at the first space: "/usr/bin/tool %U" is
                    // indexed as "/usr/bin/tool". The later lookup compares the whole string, so
                    // it must be given the same spelling.
                    for (const QString& program : {entry.value("TryExec").toString(),
                                                   entry.value("Exec").toString().section(' ', 0, 0)})
                        if (!program.isEmpty() && !m_byProgram.contains(program))
                            m_byProgram.insert(program, entry);
                }
            }
        }
        const auto it = m_byProgram.constFind(location);
        if (it == m_byProgram.cend()) return std::nullopt;
        return it.value();
    }

private:
    // Guards the stamp and the table, which must change together.
    std::mutex m_mutex;
    QStringList m_stamp;
    QHash<QString, QVariantMap> m_byProgram;
};

// The entry whose file is `location`, or whose TryExec or program is it.
std::optional<QVariantMap> desktopEntryFor(const QString& location) {
    if (location.endsWith(QLatin1String(".desktop"))) return readDesktopEntry(location);
    // Deliberately a pointer that is not deleted, so the index remains usable while other statics
    // are destroyed at exit. The language makes its first creation thread-safe.
    static DesktopIndex* index = new DesktopIndex; // shared by every engine of the process
    return index->entryFor(location);
}

// Only an empty or nonexistent location gives no value. A program without a desktop entry still
// counts as installed and is named after its file: /opt/tool.v2.run becomes "tool.v2".
std::optional<InstalledApplication> installedApplicationAt(const QString& location) {
    if (location.isEmpty() || !QFileInfo::exists(location)) return std::nullopt;
    InstalledApplication app;
    if (auto entry = desktopEntryFor(location)) {
        app.displayName = entry->value("Name").toString();
        app.icon = iconFile(entry->value("Icon").toString());
    }
    if (app.displayName.isEmpty()) app.displayName = QFileInfo(location).completeBaseName();
    return app;
}

QString cloudName(qint64 command) {
    switch (command) {
    case 300:
        return QStringLiteral("Dropbox");
    case 301:
        return QStringLiteral("Evernote");
    case 302:
        return QStringLiteral("Google Drive");
    case 303:
        return QStringLiteral("OneDrive");
    case 306:
        return QStringLiteral("iCloud Drive");
    // Other commands have no name here; callers get an empty string, not an error.
    default:
        return {};
    }
}

} // namespace

namespace {

// A function-local static exists from its first use, so callers do not depend on the start-up
// order of other source files.
std::mutex& answersMutex() {
    static std::mutex m;
    return m;
}
// Hands out a reference to the shared pointer itself, so it must be used under answersMutex. The
// object is not deleted, which keeps it valid during exit.
std::shared_ptr<const StateAnswers>& installedAnswers() {
    static auto* const made = new std::shared_ptr<const StateAnswers>(std::make_shared<StateAnswers>());
    return *made;
}

} // namespace

// Null is replaced by an empty StateAnswers, so the pointer from stateAnswers can be dereferenced
// without a test.
void setStateAnswers(std::shared_ptr<const StateAnswers> answers) {
    std::lock_guard lock(answersMutex());
    installedAnswers() = answers ? std::move(answers) : std::make_shared<StateAnswers>();
}

// Returns a copy of the pointer made under the lock. The caller keeps its set of answers alive
// even if another is installed meanwhile, and the answers themselves run outside the lock.
std::shared_ptr<const StateAnswers> stateAnswers() {
    std::lock_guard lock(answersMutex());
    return installedAnswers();
}

// The lambdas capture nothing and look up shared state when called, so the environment can be
// copied and kept freely.
ProfileEnvironment defaultEnvironment() {
    ProfileEnvironment env;
    const qv::profiles::ProfileEnvironment& vocabulary = qv::profiles::profileEnvironment();
    env.localLanguage = vocabulary.localLanguage;
    env.dateFormatRegionCode = vocabulary.dateFormatRegionCode;
    env.isBlackKestrelRegion = vocabulary.isBlackKestrelRegion;
    // The scanner answers stay empty: the engine reads its selected scanner.
    env.isShowAIControl = [] {
        // One snapshot serves both the test and the call; fetching it twice could test one set and
        // call another.
        const auto a = stateAnswers();
        return a->isShowAIControl && a->isShowAIControl();
    };
    env.commonData = [] {
        const auto a = stateAnswers();
        return a->commonData ? a->commonData() : std::optional<QVComSetting>();
    };
    env.extAppSettings = [] {
        const auto a = stateAnswers();
        return a->extAppSettings ? a->extAppSettings() : QVariantMap();
    };
    env.preferredLanguages = [] { return QLocale().uiLanguages(); };
    env.regionCode = [] {
        const QLocale::Territory t = QLocale().territory();
        // An unknown territory becomes an empty string, so comparisons with a country code simply
        // fail.
        return t == QLocale::AnyTerritory ? QString() : QLocale::territoryToCode(t);
    };
    env.formatNumber = [](double value, int decimals) { return QLocale().toString(value, 'f', decimals); };
    env.languageInfoWithID = [](int id) { return qv::profiles::languageInfoWithID(id); };
    env.ocrLanguages = [] { return qv::profiles::createOCRLanguagesInfoByMarker(false); };
    env.applicationAt = installedApplicationAt;
    env.quickMenuLocation = [] {
        const auto program = qv::launch::Registry::shared().program(applicationBundleNewQM());
        // A registered program counts only while its executable exists; otherwise the location is
        // empty.
        return program && QFileInfo::exists(program->executable) ? program->executable : QString();
    };
    env.cloudAppName = cloudName;
    // No cloud-storage client has its sync folder here.
    env.syncFolder = [](qint64) { return std::optional<QString>(); };
    env.mergeAppProfile = [](const QVariantMap& profile, const QVariantMap& appSettings, qint64 deviceType,
                             qint64 isAE, bool englishVersion) {
        // The check library gets its own context on each call, filled from the arguments, the
        // shared engine and the vocabulary, so a change in those shows at the next merge.
        qv::profilechk::ProfileChkContext context;
        context.englishLanguageVersion = englishVersion;
        context.isLangPackageInstalled = [](qint64 language, qint64 docType) {
            return NSProfileMethods::shared().isLangPackageInstalled(language, docType);
        };
        const auto& vocabulary = qv::profiles::profileEnvironment();
        context.dateFormatRegion =
            vocabulary.dateFormatRegionCode ? int(vocabulary.dateFormatRegionCode()) : 0;
        // No settings: the profile's own checks still run.
        const auto app = appSettings.isEmpty() ? std::optional<QVariantMap>() : std::optional(appSettings);
        return qv::profilechk::mergeAppProfileToProfile(profile, app, deviceType, isAE, context);
    };
    // This callback and the three after it give fixed neutral answers: a default region, false,
    // and an empty list.
    env.checkRegion = [] { return CloudRegion{}; };
    env.accountNoView = [] { return false; };
    env.isDefaultSP = [](const QVProfile&) { return false; };
    env.cloudOCRLanguages = [] { return QList<UIInfo>(); };
    env.templateGroups = [] {
        const auto a = stateAnswers();
        return a->templateGroups ? a->templateGroups() : std::optional<QList<QVTemplateType>>();
    };
    env.ocrModuleLoaded = [] { return qv::profiles::isOCRHandleLoaded(); };
    env.ocrBasePackageCheck = [] { return qv::profiles::languageCheckPakage(); };
    env.isAppInstalled = [](const QString& location, const QStringList& bundleIDs) {
        // The location is tried first. If it fails, one registered identifier with an existing
        // executable is enough.
        if (installedApplicationAt(location)) return true;
        for (const QString& id : bundleIDs)
            if (const auto program = qv::launch::Registry::shared().program(id);
                program && QFileInfo::exists(program->executable))
                return true;
        return false;
    };
    env.cloudCardOCRLanguages = [] { return QList<UIInfo>(); };
    env.cloudReceiptOCRLanguages = [] { return QList<UIInfo>(); };
    // Document type 3 starts from 1000, the others from 99.
    env.defaultLagOCRForCloud = [](qint64 docType) { return docType == 3 ? qint64(1000) : qint64(99); };
    env.defaultSearchPDFLagOCRForCloud = [](qint64) { return qint64(99); };
    // Copies the callback, so it must follow the assignment of regionCode; replacing regionCode
    // later does not change this one.
    env.cloudCountryCode = env.regionCode;
    // US gives 1, the listed countries give 0, and everything else gives 2, an empty country
    // included.
    env.dateFormatRegionForCountry = [](const QString& country) -> qint64 {
        if (country == QLatin1String("US")) return 1;
        static const QStringList yearFirst{"JP", "CN", "TW", "KR", "HU", "LT", "MN"};
        return yearFirst.contains(country) ? 0 : 2;
    };
    // These two do nothing but are still set, so they can be called without a test for an empty
    // callback.
    env.cloudProfileSteps = [](QVDisplayObject&, qint64, qint64, bool, bool) {};
    env.displayModeDetail2ConfigForCloud = [](const QVDisplayModeDetail&, QVConfig&) {};
    env.localString = [](const QString& key) { return localizedString(key); };
    // A failed sealing gives no value, so the caller can avoid storing a text that was not sealed.
    env.sealSecret = [](const QString& clear) -> std::optional<QString> {
        if (auto sealed = qv::keychain::sealSuiteSecret(clear.toStdString()))
            return QString::fromStdString(*sealed);
        return std::nullopt;
    };
    env.openPDFPassword = [](const QString& stored) -> std::optional<QString> {
        return qv::openStoredPassword(stored, AES256_CRYPTO_KEY());
    };
    env.openCredential = [](const QString& stored) -> std::optional<QString> {
        // The form of the text decides the method. A sealed text that cannot be opened gives no
        // value and is not tried as a legacy one.
        if (isSealed(stored)) return openSealed(stored);
        return openLegacyCredential(stored);
    };
    env.homeDir = [] { return QString::fromStdString(qv::paths::homeDir()); };
    return env;
}

} // namespace qv::profiles::rules
