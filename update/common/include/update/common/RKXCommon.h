#pragma once

// The shared framework of the online-update family: the family's log line, localised strings and
// language codes, version tests, installed-product checks, size texts, digests, the property-list
// holder, and the small server exchanges (one document by HTTPS, the server-document test, the
// country information and the licence-page address) with the routine that unscrambles the family's
// stored texts.
//
// Everything here runs in the caller's thread. Class methods share no mutable state.

#include <QByteArray>
#include <QDateTime>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#define RKX_EXPORT __attribute__((visibility("default")))

// The log levels of the family.
enum RKXLogLevel { RKX_LOG_ERROR = 1, RKX_LOG_WARNING = 2, RKX_LOG_INFORMATION = 3 };

// Log at `level` through the family's logger with the program's level in force.
#define RKX_LOG(level, allowed, text) RKXCommon::OutputLog((level), __FILE__, __LINE__, (text), (allowed))

class RKXCommonCountryDetail;

class RKX_EXPORT RKXCommon {
public:
    // ---- logging and alerts ----
    // Writes "LEVEL|file|lineL|message" to the system log when `level` is 1 to 3, the allowed level
    // is below 4 and not below `level`. 0 when written, -1 when filtered out.
    static int OutputLog(int level, const char* filePath, int line, const QString& content,
                         int allowedLogLevel);
    // The line OutputLog writes, or nothing when it is filtered out.
    static std::optional<QString> formatLogLine(int level, const char* filePath, int line,
                                                const QString& content, int allowedLogLevel);
    // Where written lines go besides the system log (tests, program logs); null: the system log only.
    using LogWriter = void (*)(const QString& line);
    static void setLogWriter(LogWriter writer);

    // A modal alert with `message` as plain text (never read as a format). Buttons that are empty are
    // left out. 1 for the default button, 0 for the alternate, -1 for the other. `key` names the alert
    // for tests and logs (the message key; the title when empty).
    static int RKXRunAlertPanel(const QString& title, const QString& defaultBtn, const QString& alternateBtn,
                                const QString& otherBtn, const QString& message, const QString& key = {});

    // ---- localisation ----
    // The text of `key` in the table "Localizable" of `bundle` (a program's resource component,
    // share/quvindra/<bundle>/<language>.lproj/Localizable.plist, English filling what the user's
    // language lacks); "no_value" when no table has the key; empty when no bundle is given.
    static QString GetLocalString(const QString& bundle, const QString& key);
    // The first user-interface language ("AppleLanguages"[0]).
    static QString firstPreferredLanguage();
    // The first of the bundle's localisations that the user prefers; empty when there is none.
    static QString getCurrentAppUseLanguage(const QString& bundle);
    // Language codes of the first preferred language (overloads take the language, for tests).
    static QString getLocalLanguage();
    static QString getLocalLanguageForURL(); // empty: none
    static QString getHelpKeyByLocalLang();
    static QString getLocalLanguage(const QString& preferred);
    static QString getLocalLanguageForURL(const QString& preferred);
    static QString getHelpKeyByLocalLang(const QString& preferred);

    // ---- versions ----
    static int compareVersion(const QString& a, const QString& b);
    static bool checkVersionFormat(const QString& version);
    // `CFBundleShortVersionString` of <app>/Contents/version.plist; empty when missing.
    static QString getVersionWithAppPath(const QString& appPath);
    // `Version` of <software folder>/<softId>.version.plist; empty when missing or unreadable.
    static QString getLocalVersionInfo(const QString& softId);
    // The folder of the installed products' records and version plists (share/quvindra/Software).
    static QString softwareFolder();

    // ---- installed products ----
    static QString getAppPathFromPlist(const QString& recordPath, const QString& defaultPath);
    static bool isAppInstalledWithPlistName(const QString& recordName, const QString& defaultPath);
    // 2 when the home application and its install record exist, else -1.
    static int installStatusOfDazu();

    // ---- sizes, numbers and digests ----
    static int64_t formatSize(int64_t size, int64_t minSize, int64_t maxSize);
    // Tenths of a megabyte, rounded up, in the current locale's separators ("123.5", "1,234.5").
    static QString getMBFileSize(int64_t size, int64_t minSize, int64_t maxSize);
    // The same with explicit separators (tests, windows that were given a locale).
    static QString getMBFileSize(int64_t size, int64_t minSize, int64_t maxSize, const QString& decimal,
                                 const QString& grouping);
    // The same layout with every digit in the current locale's digits.
    static QString getMBFileSizeForAr(int64_t size, int64_t minSize, int64_t maxSize);
    static QString getArNumberString(int64_t value);
    // Each character's digit value through getArNumberString (a character that is no digit counts as 0).
    static QString getArNumberStringWithString(const QString& digits);
    static int getEightLengthRandNumber();
    static QString setValueToMD5String(const QString& text);
    static QString setValueToSHA256String(const QString& text);

    // ---- files ----
    static int checkFileSizeByPath(const QString& path, int64_t maxSize);
    static bool deleteFilesByFilePath(const QString& path);

    // ---- server access and country information ----
    // The TLS settings of every request to the update service: the system's authorities (and a test's
    // own, when its switch names one), the peer always verified.
    static QSslConfiguration tlsConfiguration();
    static bool checkConnectedWithUrl(const QString& url);
    static bool
    isCloudSupportCountryCode(const QString& code,
                              const std::vector<std::shared_ptr<RKXCommonCountryDetail>>& countries);
    static bool
    isZavarUruvSupportCountryCode(const QString& code,
                                  const std::vector<std::shared_ptr<RKXCommonCountryDetail>>& countries);
    // The country code of the user's current locale ("JP").
    static QString countryCodeByQCloudInfo();
    static QString getEulaUrlPath(const QString& base, const QString& softId, bool typeFlag,
                                  const QString& version, bool zavarUruvFlag);
    static QString getEulaUrlPath(const QString& base, const QString& softId, bool typeFlag,
                                  const QString& version, bool zavarUruvFlag,
                                  const QString& preferredLanguage);
};

// A property-list file holder: a dictionary or an array, read and written whole.
class RKX_EXPORT RKXPlistCommon {
public:
    void setFilePath(const QString& path) { filePath_ = path; }
    QString filePath() const { return filePath_; }
    // Reads the file as a dictionary (true) or an array (false).
    bool readPlistFile(bool dictionary);
    QVariant getPlistInfo() const { return plistInfo_; }
    void setPlistInfo(const QVariant& info) { plistInfo_ = info; }
    // Writes the content as an XML property list to a temporary name and renames it over the file; a
    // failed write keeps the previous file.
    bool savePlistFile();

private:
    QVariant plistInfo_;
    QString filePath_;
};

// One document fetched by an HTTPS POST without body and stored in a file. Only https addresses are
// accepted; certificates and host names are checked, a redirect to another host is refused, and an
// answer larger than the cap is a failure.
class RKX_EXPORT RKXCommonConnectHttpsController {
public:
    static constexpr int kTimeoutMs = 5000;
    static constexpr qint64 kMaxBodyBytes = 16 * 1024 * 1024;

    // Blocks until the exchange ends; true when the server answered 200 and the body was written.
    bool beginDownloadForXML(const QString& url, const QString& savePath);
    void cancelConnection();
    int responseStatusCode() const { return responseStatusCode_; }

private:
    QByteArray receivedData_;
    int responseStatusCode_ = 0;
    bool bErr_ = false;
    bool bFinished_ = false;
    bool bFileHandleError_ = false;
    QString strSavePath_;
};

// Whether a stored document is one of the maker's server documents (root element `quvIndra`).
class RKX_EXPORT RKXCommonXMLParser {
public:
    bool isXMLFileCorrectAtPath(const QString& path);
    bool isDownloadFromServer() const { return isDownloadFromServer_; }

private:
    bool isDownloadFromServer_ = false;
};

class RKX_EXPORT RKXCommonCountryDetail {
public:
    QString code, region, osc, gdpr, qzavarUruv;
};

struct RKXCountryInfo {
    std::vector<std::shared_ptr<RKXCommonCountryDetail>> countries; // "CountryInfoKey"
    std::optional<QString> eulaUrl;                                 // "EulaUrlKey"
};

class RKX_EXPORT RKXCommonCountryInfoXMLParser {
public:
    std::optional<RKXCountryInfo> parseXMLFileAtPath(const QString& path);
};

// Unscrambles a text of three-digit groups: each group minus the offset minus the next key byte is
// one clear byte. `out` needs one byte per group plus one for the terminating null; `key` at least
// one byte per group. The result carries no meaning.
extern "C" RKX_EXPORT int Decryption(const char* input, unsigned char* out, const unsigned char* key,
                                     int offset);
