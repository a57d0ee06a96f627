/*
 * Implements the update family's shared helpers, nearly all of them stateless static functions.
 * Files come in through two capped readers, one for property lists and one for XML documents, and
 * a file that is missing, too large or unreadable ends as an empty result rather than an error of
 * its own. The language functions reduce the user's language to a key and take one column of a
 * fixed table. A server check is a chain: the controller downloads into a file in a nested event
 * loop, then a parser looks at that file. Several routines sleep between retries, so callers must
 * be able to wait. The only state shared between threads is the log writer pointer.
 */
#include "update/common/RKXCommon.h"

#include "qv/Paths.h"
#include "qv/TestSwitches.h"
#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>
#include <QUrl>
#include <QXmlStreamReader>

#include <sys/random.h>
#include <syslog.h>

#include <atomic>
#include <mutex>

namespace {

// Atomic because one thread may set the writer while another is logging. A call already under way
// can still reach the previous writer just after it was replaced.
std::atomic<RKXCommon::LogWriter> g_logWriter{nullptr};

// Files the family reads are small; anything larger is not one of them.
constexpr qint64 kMaxDocumentBytes = RKXCommonConnectHttpsController::kMaxBodyBytes;

// The default branch stands for level 3, since formatLogLine turns away levels outside 1 to 3
// before it asks for a name.
const char* levelName(int level) {
    switch (level) {
    case RKX_LOG_ERROR:
        return "ERROR";
    case RKX_LOG_WARNING:
        return "WARNING";
    default:
        return "INFORMATION";
    }
}

// Reduces a language tag to a key of kLanguages. The Chinese tests must come before the cut at the
// dash, which would leave only "zh" and lose the script: "zh-Hant-TW" gives "zh-Hant", "zh-TW"
// stays whole, "fr-CA" gives "fr".
QString lookupKey(const QString& preferred) {
    if (preferred.startsWith(u"zh-Hant")) return QStringLiteral("zh-Hant");
    if (preferred.startsWith(u"zh-Hans")) return QStringLiteral("zh-Hans");
    if (preferred == u"zh-HK" || preferred == u"zh-TW") return preferred;
    const qsizetype dash = preferred.indexOf(u'-');
    return dash < 0 ? preferred : preferred.left(dash);
}

// One language with its code for each use. The pointers refer to string literals, so a row or its
// columns can be handed out without copying.
struct LanguageRow {
    const char* key;
    const char* local;
    const char* url;
    const char* help;
};

// The language table of the family; an empty column is "none" for that use.
constexpr LanguageRow kLanguages[] = {
    {"en", "en", "en", "en"},
    {"fr", "fr", "fr", "fr"},
    {"de", "de", "de", "de"},
    {"gsw", "de", "de", "de"},
    {"ja", "ja", "ja", "jp"},
    {"it", "it", "it", "al"},
    {"es", "es", "es", "es"},
    {"pt", "pt", "po", "pt"},
    {"ko", "ko", "ko", "hn"},
    {"zh-Hant", "zt", "zh-tw", "zt"},
    {"zh-HK", "zt", "zh-tw", "zt"},
    {"zh-TW", "zt", "zh-tw", "zt"},
    {"zh-Hans", "zh", "zh-CN", "zh"},
    {"nl", "nl", "nl", "nl"},
    {"ar", "ar", "ar", "ar"},
    {"pl", "pl", "pl", "pl"},
    {"ru", "ru", "ru", "ru"},
    {"id", "", "id", ""},
    {"ms", "", "ms", ""},
};

// Exact, case-sensitive search on the reduced key. Null means the language has no row, and each
// caller chooses its own fallback for that.
const LanguageRow* languageRow(const QString& preferred) {
    const QString key = lookupKey(preferred);
    for (const LanguageRow& row : kLanguages)
        if (key == QLatin1String(row.key)) return &row;
    return nullptr;
}

// Takes both kinds of "none": a null pointer for a language without a row, and an empty column
// such as the local code of "id".
QString orEnglish(const char* code) {
    return code && *code ? QString::fromLatin1(code) : QStringLiteral("en");
}

// The size is tested before the file is parsed, so an oversized file is never loaded. Failures
// give an invalid QVariant, whose toMap() is an empty map; callers that look up a key at once
// therefore see an absent key.
QVariant readPlistCapped(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxDocumentBytes) return {};
    return qv::plist::readPlist(path);
}

// isDigit() also accepts the digits of other scripts, so the test below 128 keeps the run to
// ASCII. "10b2" gives "10", and "b2" gives an empty text.
QString leadingDigitsValueText(const QString& part) {
    qsizetype n = 0;
    while (n < part.size() && part[n].isDigit() && part[n].unicode() < 128)
        ++n;
    return part.left(n);
}

// A part without leading digits, or with more than 64 bits can hold, fails to convert and counts
// as 0.
qint64 partValue(const QString& part) {
    bool ok = false;
    const qint64 v = leadingDigitsValueText(part).toLongLong(&ok);
    return ok ? v : 0;
}

QString stringsTablePath(const QString& bundle, const QString& language) {
    return QString::fromStdString(qv::paths::resourceDir(bundle.toStdString())) +
           QStringLiteral("/Localizable_") + language + QStringLiteral(".plist");
}

// The order of search: the full tag, its reduced key, then English, so "fr-CA" gives "fr-CA",
// "fr", "en". For plain "en" the last entry repeats the first, which costs no more than a second
// look at the same table.
QStringList tableLanguages(const QString& preferred) {
    QStringList out;
    if (!preferred.isEmpty()) {
        out << preferred;
        const QString key = lookupKey(preferred);
        if (key != preferred) out << key;
    }
    out << QStringLiteral("en");
    return out;
}

// Only the two ends of the whole text are trimmed; line breaks inside it stay.
QString trimmedLines(const QString& text) {
    return text.trimmed();
}

// Hashes the UTF-8 bytes, so the digest doesn't depend on the locale. The result is lower-case
// hex: 32 characters for MD5, 64 for SHA-256.
QString hexDigest(const QString& text, QCryptographicHash::Algorithm algorithm) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), algorithm).toHex());
}

// Reads a stored document with the family's parser settings: no DTD, no entities from outside.
bool openDocument(const QString& path, QByteArray* data) {
    QFile file(path);
    // An empty file counts as a failure, and the cap is applied before anything is read into
    // memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0 || file.size() > kMaxDocumentBytes) return false;
    *data = file.readAll();
    // readAll() reports a read error only by returning nothing, hence the second test for
    // emptiness.
    return !data->isEmpty();
}

} // namespace

// ---- logging and alerts ---------------------------------------------------------------------------

std::optional<QString> RKXCommon::formatLogLine(int level, const char* filePath, int line,
                                                const QString& content, int allowedLogLevel) {
    // An allowed level of 4 or more turns logging off instead of letting more through. With 2
    // allowed, errors and warnings pass and information is dropped; with 0 nothing passes.
    if (allowedLogLevel >= 4 || level > allowedLogLevel || level < 1 || level > 3) return std::nullopt;
    // Keeps the last path component of __FILE__, and a null path leaves the field empty. A
    // finished line looks like "ERROR|RKXCommon.cpp|12L|text".
    const QString file = QFileInfo(QString::fromUtf8(filePath ? filePath : "")).fileName();
    return QString::fromLatin1(levelName(level)) + u'|' + file + u'|' + QString::number(line) +
           QStringLiteral("L|") + content;
}

int RKXCommon::OutputLog(int level, const char* filePath, int line, const QString& content,
                         int allowedLogLevel) {
    const std::optional<QString> text = formatLogLine(level, filePath, line, content, allowedLogLevel);
    if (!text) return -1;
    // The text goes through "%s" so that a percent sign in a message is not taken as a format. The
    // system priority is LOG_NOTICE whatever the family's level; the level is found only in the
    // text.
    const QByteArray bytes = text->toUtf8();
    ::syslog(LOG_NOTICE, "%s", bytes.constData());
    // Loaded once into a local, so the null test and the call use the same pointer even if
    // setLogWriter runs in between.
    if (LogWriter writer = g_logWriter.load()) writer(*text);
    return 0;
}

void RKXCommon::setLogWriter(LogWriter writer) {
    g_logWriter.store(writer);
}

int RKXCommon::RKXRunAlertPanel(const QString& title, const QString& defaultBtn, const QString& alternateBtn,
                                const QString& otherBtn, const QString& message, const QString& key) {
    qv::appkit::Alert alert;
    alert.key = key.isEmpty() ? title : key;
    alert.title = title;
    alert.message = message;
    // Grows in step with alert.buttons, so that a button's position finds its code even when empty
    // buttons were skipped: with only the default and the other button shown, position 1 gives -1.
    QList<int> codes;
    for (auto [text, code] : {std::pair{defaultBtn, 1}, {alternateBtn, 0}, {otherBtn, -1}}) {
        if (text.isEmpty()) continue;
        alert.buttons << text;
        codes << code;
    }
    // Without any label an OK button with code 1 is added. This also keeps codes from being empty,
    // which codes.first() below relies on.
    if (alert.buttons.isEmpty()) {
        alert.buttons << QStringLiteral("OK");
        codes << 1;
    }
    const int pressed = qv::appkit::AlertPresenter::current().runModal(alert);
    // A position outside the list counts as the first button shown, which is the alternate one (0)
    // when no default label was given.
    return codes.value(pressed, codes.first());
}

// ---- localisation ---------------------------------------------------------------------------------

QString RKXCommon::firstPreferredLanguage() {
    // value(0) gives an empty string when the system names no language; tableLanguages then tries
    // English alone.
    return QLocale().uiLanguages().value(0);
}

QString RKXCommon::GetLocalString(const QString& bundle, const QString& key) {
    if (bundle.isEmpty()) return {};
    // The fallback works key by key: a key absent from the French table is still looked for in the
    // English one. A key that is present with an empty text ends the search. Tables are read from
    // disk again on each call, so a caller in a tight loop should keep the result.
    for (const QString& language : tableLanguages(firstPreferredLanguage())) {
        const QVariantMap table = readPlistCapped(stringsTablePath(bundle, language)).toMap();
        const auto it = table.constFind(key);
        if (it != table.constEnd()) return it->toString();
    }
    return QStringLiteral("no_value");
}

// Tests only that the table file exists, not that it can be read, in the same order of languages
// as GetLocalString.
QString RKXCommon::getCurrentAppUseLanguage(const QString& bundle) {
    for (const QString& language : tableLanguages(firstPreferredLanguage()))
        if (QFileInfo::exists(stringsTablePath(bundle, language))) return language;
    return {};
}

// Swiss German "gsw-CH" is cut to "gsw" and gives "de"; "id" has a row but no local code and gives
// "en", as an unknown language does.
QString RKXCommon::getLocalLanguage(const QString& preferred) {
    const LanguageRow* row = languageRow(preferred);
    return orEnglish(row ? row->local : nullptr);
}

// Differs from its two neighbours in not falling back to English: a language without a row gives a
// null string, so the caller can leave the language out. "pt-BR" gives "po".
QString RKXCommon::getLocalLanguageForURL(const QString& preferred) {
    const LanguageRow* row = languageRow(preferred);
    return row ? QString::fromLatin1(row->url) : QString();
}

// These codes are a set of their own and must not be swapped with the local ones: "ja" gives "jp"
// here, and "ko" gives "hn".
QString RKXCommon::getHelpKeyByLocalLang(const QString& preferred) {
    const LanguageRow* row = languageRow(preferred);
    return orEnglish(row ? row->help : nullptr);
}

QString RKXCommon::getLocalLanguage() {
    return getLocalLanguage(firstPreferredLanguage());
}

QString RKXCommon::getLocalLanguageForURL() {
    return getLocalLanguageForURL(firstPreferredLanguage());
}

QString RKXCommon::getHelpKeyByLocalLang() {
    return getHelpKeyByLocalLang(firstPreferredLanguage());
}

// ---- versions -------------------------------------------------------------------------------------

int RKXCommon::compareVersion(const QString& a, const QString& b) {
    const QStringList pa = a.split(u'.');
    const QStringList pb = b.split(u'.');
    // Only the parts that both versions have are compared, so "1.2" and "1.2.5" come out equal.
    // Parts compare as numbers, so "1.10" is above "1.9".
    const qsizetype n = std::min(pa.size(), pb.size());
    for (qsizetype i = 0; i < n; ++i) {
        const qint64 x = partValue(pa[i]);
        const qint64 y = partValue(pb[i]);
        if (x != y) return x > y ? 1 : -1;
    }
    return 0;
}

// Checks the number of parts and the characters, not the parts themselves: "1..3" passes, and
// compareVersion counts its empty part as 0.
bool RKXCommon::checkVersionFormat(const QString& version) {
    if (version.isEmpty()) return false;
    const qsizetype parts = version.split(u'.').size();
    if (parts != 3 && parts != 4) return false;
    for (QChar c : version)
        if (c != u'.' && !(c >= u'0' && c <= u'9')) return false;
    return true;
}

QString RKXCommon::softwareFolder() {
    return QString::fromStdString(qv::paths::shareDir()) + QStringLiteral("/Software");
}

QString RKXCommon::getVersionWithAppPath(const QString& appPath) {
    const QString path = appPath + QStringLiteral("/Contents/version.plist");
    // A missing file returns at once. A file that is there but yields no string gets a second read
    // a second later, which helps when it is caught in the middle of being replaced. The pause
    // also follows the last try, so a full failure holds the caller for about two seconds.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!QFileInfo::exists(path)) return {};
        const QVariant value =
            readPlistCapped(path).toMap().value(QStringLiteral("CFBundleShortVersionString"));
        if (value.typeId() == QMetaType::QString) return value.toString();
        QThread::sleep(1);
    }
    return {};
}

QString RKXCommon::getLocalVersionInfo(const QString& softId) {
    const QVariant value =
        readPlistCapped(softwareFolder() + u'/' + softId + QStringLiteral(".version.plist"))
            .toMap()
            .value(QStringLiteral("Version"));
    // A version stored as a number is refused instead of being turned into text. Unlike
    // getVersionWithAppPath this reads once and never waits.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// ---- installed products ---------------------------------------------------------------------------

QString RKXCommon::getAppPathFromPlist(const QString& recordPath, const QString& defaultPath) {
    // Only null strings are refused here; an empty default path goes on and may come back as the
    // result.
    if (recordPath.isNull() || defaultPath.isNull()) return {};
    const QVariant content = readPlistCapped(recordPath);
    if (content.typeId() != QMetaType::QVariantMap) return {};
    const QVariantMap record = content.toMap();
    // The default path is used only when the record is readable and has no "App" entry. An
    // unreadable record gives an empty path, so a product without a record doesn't pass as
    // installed.
    if (!record.contains(QStringLiteral("App"))) return defaultPath;
    const QString app = record.value(QStringLiteral("App")).toString();
    const QString folder = record.value(QStringLiteral("Path")).toString();
    // Once "App" is present the default no longer applies, and an empty name or folder makes the
    // record unusable.
    if (app.isEmpty() || folder.isEmpty()) return {};
    return folder + u'/' + app;
}

bool RKXCommon::isAppInstalledWithPlistName(const QString& recordName, const QString& defaultPath) {
    if (recordName.isNull() || defaultPath.isNull()) return false;
    const QString record = softwareFolder() + u'/' + recordName;
    const QString app = getAppPathFromPlist(record, defaultPath);
    // Both the record and the application must be on disk, so a record left behind after the
    // application was removed doesn't count.
    return !app.isEmpty() && QFileInfo::exists(app) && QFileInfo::exists(record);
}

int RKXCommon::installStatusOfDazu() {
    return isAppInstalledWithPlistName(QStringLiteral("com.korvath.quelt.quvindra.Zove.plist"),
                                       QStringLiteral("/Applications/QuvindraDazuMain.app"))
               ? 2
               : -1;
}

// ---- sizes, numbers and digests -------------------------------------------------------------------

int64_t RKXCommon::formatSize(int64_t size, int64_t minSize, int64_t maxSize) {
    // A tenth of a megabyte, with the megabyte taken as 1,000,000 bytes.
    constexpr int64_t step = 100000;
    int64_t rounded = size;
    // Rounds up to the next whole step: 1 gives 100000, 250001 gives 300000, and 300000 stays as
    // it is.
    if (size > 0 && size % step != 0) rounded = (size / step + 1) * step;
    if (rounded == 0) return minSize;
    return std::min(rounded, maxSize);
}

QString RKXCommon::getMBFileSize(int64_t size, int64_t minSize, int64_t maxSize, const QString& decimal,
                                 const QString& grouping) {
    // The number counts tenths of a megabyte, so its last digit is the decimal. 1234500000 bytes
    // give "12345", which is laid out as "1", "234" and "5": "1,234.5".
    const QString digits = QString::number(formatSize(size, minSize, maxSize) / 100000);
    const qsizetype n = digits.size();
    // Below one megabyte the single digit is the decimal and needs a leading zero: 300000 bytes
    // give "3" and then "0.3".
    if (n <= 1) return u'0' + decimal + digits;
    if (n <= 4) return digits.left(n - 1) + decimal + digits.right(1);
    // One grouping separator is placed, three digits before the decimal, however long the number
    // is.
    return digits.left(n - 4) + grouping + digits.mid(n - 4, 3) + decimal + digits.right(1);
}

QString RKXCommon::getMBFileSize(int64_t size, int64_t minSize, int64_t maxSize) {
    const QLocale locale;
    return getMBFileSize(size, minSize, maxSize, locale.decimalPoint(), locale.groupSeparator());
}

QString RKXCommon::getArNumberStringWithString(const QString& digits) {
    QString out;
    // Converting one character at a time keeps leading zeros, which a conversion of the whole
    // number would drop: "034" stays three digits long.
    for (QChar c : digits)
        out += getArNumberString(c.isDigit() ? c.digitValue() : 0);
    return out;
}

QString RKXCommon::getMBFileSizeForAr(int64_t size, int64_t minSize, int64_t maxSize) {
    const QLocale locale;
    const QString digits = QString::number(formatSize(size, minSize, maxSize) / 100000);
    const QString d = locale.decimalPoint();
    const QString g = locale.groupSeparator();
    const qsizetype n = digits.size();
    // The layout is that of getMBFileSize, but each piece is converted separately. For "10345" the
    // middle group is "034", so the conversion has to go digit by digit.
    auto ar = [](const QString& part) { return getArNumberStringWithString(part); };
    if (n <= 1) return getArNumberString(0) + d + ar(digits);
    if (n <= 4) return ar(digits.left(n - 1)) + d + ar(digits.right(1));
    return ar(digits.left(n - 4)) + g + ar(digits.mid(n - 4, 3)) + d + ar(digits.right(1));
}

QString RKXCommon::getArNumberString(int64_t value) {
    QLocale locale;
    // Grouping is switched off because the callers place separators themselves; otherwise 1234
    // could come back with one inside.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(qlonglong(value));
}

int RKXCommon::getEightLengthRandNumber() {
    int value = 0;
    for (int i = 0; i < 8; ++i) {
        unsigned char byte = 0;
        int digit = 0;
        // The first digit has nine values and is shifted by one below, so it is never 0 and the
        // number always has eight digits, from 10000000 to 99999999, which fits an int. The limits
        // are 27 × 9 and 25 × 10; the few bytes above them would favour the low digits.
        const int range = i == 0 ? 9 : 10;
        // Rejection keeps every digit equally likely.
        const unsigned char limit = i == 0 ? 243 : 250; // whole multiples of the range
        do {
            if (::getrandom(&byte, 1, 0) != 1) byte = 0;
        } while (byte >= limit);
        // For the first digit a byte of 200 leaves 2 and becomes 3; for a later digit it gives 0.
        digit = byte % range + (i == 0 ? 1 : 0);
        value = value * 10 + digit;
    }
    return value;
}

QString RKXCommon::setValueToMD5String(const QString& text) {
    return hexDigest(text, QCryptographicHash::Md5);
}

QString RKXCommon::setValueToSHA256String(const QString& text) {
    return hexDigest(text, QCryptographicHash::Sha256);
}

// ---- files ----------------------------------------------------------------------------------------

int RKXCommon::checkFileSizeByPath(const QString& path, int64_t maxSize) {
    // Three outcomes: -1 when there is no file or it is empty, 1 when it is larger than maxSize, 0
    // otherwise. A file of exactly maxSize gives 0.
    if (path.isEmpty()) return -1;
    const QFileInfo info(path);
    if (!info.exists() || info.size() <= 0) return -1;
    return info.size() > maxSize ? 1 : 0;
}

bool RKXCommon::deleteFilesByFilePath(const QString& path) {
    // True means that nothing is left at the path, so a file that was never there counts as a
    // success.
    if (path.isEmpty() || !QFileInfo::exists(path)) return true;
    if (QFile::remove(path)) return true;
    // A file that can't be removed is tried three more times, a second apart, so a failure blocks
    // the caller for about three seconds.
    for (int retry = 0; retry < 3; ++retry) {
        QThread::sleep(1);
        // The file may also vanish through another process during the pause, which serves the
        // caller as well.
        if (QFile::remove(path) || !QFileInfo::exists(path)) return true;
    }
    return false;
}

// ---- property-list holder -------------------------------------------------------------------------

bool RKXPlistCommon::readPlistFile(bool dictionary) {
    if (filePath_.isEmpty()) return false;
    const QVariant content = readPlistCapped(filePath_);
    const int wanted = dictionary ? QMetaType::QVariantMap : QMetaType::QVariantList;
    // The top-level type must be the one asked for. On any failure the content held before stays
    // as it was.
    if (content.typeId() != wanted) return false;
    plistInfo_ = content;
    return true;
}

bool RKXPlistCommon::savePlistFile() {
    if (!plistInfo_.isValid() || filePath_.isEmpty()) return false;
    bool ok = false;
    // Converted before the file is opened, so content that has no property-list form never touches
    // the disk.
    const QByteArray data = qv::plist::toPlistData(plistInfo_, qv::plist::Format::Xml, &ok);
    if (!ok) return false;
    QSaveFile file(filePath_);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // A short write, as on a full disk, is cancelled so that the partial text doesn't replace the
    // file.
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// ---- server access --------------------------------------------------------------------------------

bool RKXCommonConnectHttpsController::beginDownloadForXML(const QString& urlText, const QString& savePath) {
    if (urlText.isEmpty() || savePath.isEmpty()) return false;
    const QUrl url(urlText, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return false;
    // Clears what an earlier exchange left, so one controller can be used again. The checks above
    // return before this and leave the earlier status code readable.
    responseStatusCode_ = 0;
    bErr_ = bFinished_ = bFileHandleError_ = false;
    receivedData_.clear();
    strSavePath_ = savePath;
    if (url.scheme() != u"https") {
        RKX_LOG(
            RKX_LOG_ERROR, RKX_LOG_ERROR,
            QStringLiteral("Error:RKXCommonConnectHttpsController::didFailWithError:return error info from "
                           "server.%1.")
                .arg(QStringLiteral("Only secure (https) addresses are accepted")));
        return false;
    }

    QNetworkAccessManager manager;
    // A redirect is followed only when scheme, host and port all stay the same; otherwise the
    // reply ends with InsecureRedirectError.
    manager.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Limits the time without any progress, not the whole exchange: a slow answer that keeps
    // arriving may take longer than five seconds.
    request.setTransferTimeout(kTimeoutMs);
    request.setSslConfiguration(RKXCommon::tlsConfiguration());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    QNetworkReply* reply = manager.post(request, QByteArray());
    QEventLoop loop;
    bool tooLarge = false;
    // The slot captures locals by reference, which works because it runs inside loop.exec() below.
    // The cap is tested after each piece instead of trusting an announced length, and abort()
    // leads to finished, which ends the loop.
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        receivedData_ += reply->readAll();
        if (receivedData_.size() > kMaxBodyBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // If the reply had already finished, its signal would have gone by and the loop would never
    // end, hence the test. User input is held back while waiting, but timers and other events
    // still run, so the caller's own code can be entered again during this call.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Takes whatever arrived after the last readyRead.
    receivedData_ += reply->readAll();
    // Without any HTTP answer the attribute is invalid and toInt() gives 0, which the test below
    // reads as a transport failure.
    responseStatusCode_ = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    // An aborted reply reports only a cancelled operation, so the size cap gets its own wording.
    const QString errorText =
        tooLarge ? QStringLiteral("The answer is larger than the updater accepts") : reply->errorString();
    reply->deleteLater();

    // A refused redirect still carries the status of the redirecting answer, for example 302, so
    // the status alone would not show it as a refusal.
    const bool tlsOrRedirectRefused = error == QNetworkReply::SslHandshakeFailedError ||
                                      error == QNetworkReply::InsecureRedirectError ||
                                      error == QNetworkReply::TooManyRedirectsError;
    if (responseStatusCode_ == 0 || tooLarge || tlsOrRedirectRefused) {
        // A transport failure: no answer, a certificate or host refused, a redirect refused, a time-out.
        bErr_ = true;
        RKX_LOG(
            RKX_LOG_ERROR, RKX_LOG_ERROR,
            QStringLiteral("Error:RKXCommonConnectHttpsController::didFailWithError:return error info from "
                           "server.%1.")
                .arg(errorText));
    } else if (responseStatusCode_ == 200) {
        // Up to four tries a second apart, each with a fresh QSaveFile. A file already at the path
        // stays until commit() succeeds. A failure here sets its own flag because the exchange
        // with the server did succeed.
        for (int attempt = 0;; ++attempt) {
            QSaveFile file(strSavePath_);
            if (file.open(QIODevice::WriteOnly) && file.write(receivedData_) == receivedData_.size() &&
                file.commit())
                break;
            if (attempt == 3) {
                bFileHandleError_ = true;
                break;
            }
            QThread::sleep(1);
            RKX_LOG(
                RKX_LOG_ERROR, RKX_LOG_ERROR,
                QStringLiteral("Error:RKXCommonConnectHttpsController::connectionDidFinishLoading: Failed to "
                               "create xml file.(%1)")
                    .arg(attempt + 1));
        }
    } else {
        bErr_ = true;
        RKX_LOG(RKX_LOG_ERROR, RKX_LOG_ERROR,
                QStringLiteral("Error:RKXCommonConnectHttpsController::connectionDidFinishLoading: response "
                               "error._responseStatusCode is:%1")
                    .arg(responseStatusCode_));
    }
    bFinished_ = true;
    return !bErr_ && responseStatusCode_ == 200 && !bFileHandleError_;
}

void RKXCommonConnectHttpsController::cancelConnection() {
    strSavePath_.clear();
    receivedData_.clear();
}

bool RKXCommonXMLParser::isXMLFileCorrectAtPath(const QString& path) {
    // Reset first, so a parser used twice doesn't report the earlier document's result when this
    // one can't be opened.
    isDownloadFromServer_ = false;
    QByteArray data;
    if (!openDocument(path, &data)) return false;
    QXmlStreamReader xml(data);
    // With namespaces off, a name is compared as it is written, prefix included, and an undeclared
    // prefix is no error.
    xml.setNamespaceProcessing(false);
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        // A DTD stands before the root element, so stopping here leaves the result false and the
        // document is refused.
        if (token == QXmlStreamReader::DTD) break;
        if (token == QXmlStreamReader::StartElement) {
            // The first start element is the root, and reading ends there. Errors further down the
            // document are not noticed by this test.
            isDownloadFromServer_ = xml.qualifiedName() == u"quvIndra";
            break;
        }
    }
    if (!isDownloadFromServer_)
        RKX_LOG(
            RKX_LOG_ERROR, RKX_LOG_ERROR,
            QStringLiteral("Error:RKXCommonXMLParser::isXMLFileCorrectAtPath:Parse infoGatherServer xml file "
                           "failed: InfoGatherServer Xml file is not from server."));
    return isDownloadFromServer_;
}

QSslConfiguration RKXCommon::tlsConfiguration() {
    // Starts from Qt's default configuration, so a test's certificates are added to the system's
    // authorities and don't replace them. A file that can't be opened adds nothing.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    const std::string extra = qv::testswitches::testSwitchOr(qv::testswitches::kUpdateExtraCa);
    if (!extra.empty()) {
        QFile file(QString::fromStdString(extra));
        if (file.open(QIODevice::ReadOnly)) tls.addCaCertificates(QSslCertificate::fromData(file.readAll()));
    }
    // Set explicitly so that verification doesn't depend on what the process made its default
    // configuration.
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return tls;
}

bool RKXCommon::checkConnectedWithUrl(const QString& url) {
    if (url.isEmpty()) return false;
    const QString path = QDir::tempPath() + QStringLiteral("/InfoGatherServer_CheckConnected.xml");
    RKXCommonConnectHttpsController controller;
    // A status of 200 is not enough, since a page of quite another kind may answer with it too;
    // the stored document must also have the expected root element.
    if (!controller.beginDownloadForXML(url, path)) return false;
    RKXCommonXMLParser parser;
    return parser.isXMLFileCorrectAtPath(path);
}

// ---- country information --------------------------------------------------------------------------

std::optional<RKXCountryInfo> RKXCommonCountryInfoXMLParser::parseXMLFileAtPath(const QString& path) {
    QByteArray data;
    if (!openDocument(path, &data)) return std::nullopt;
    QXmlStreamReader xml(data);
    xml.setNamespaceProcessing(false);
    // Stays empty until the root element is seen, which keeps "no list" apart from a list without
    // countries. The latter is a valid result.
    std::optional<std::vector<std::shared_ptr<RKXCommonCountryDetail>>> list;
    // The country being filled; null outside a country element, which is how misplaced fields are
    // found.
    std::shared_ptr<RKXCommonCountryDetail> open;
    std::optional<QString> eulaUrl;
    QString text;
    bool first = true;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            return std::nullopt;
        case QXmlStreamReader::StartElement: {
            const QStringView name = xml.qualifiedName();
            // Tested on the first element only, so a document of another kind is refused before
            // anything is collected.
            if (first && name != u"countryInfo") return std::nullopt;
            first = false;
            if (name == u"countryInfo")
                list.emplace();
            else if (name == u"country")
                open = std::make_shared<RKXCommonCountryDetail>();
            // Each start tag begins a new text, so at an end tag a simple element finds only its
            // own characters and not the white space before it.
            text.clear();
            break;
        }
        case QXmlStreamReader::Characters:
            // The reader may deliver one text in several pieces, so they are joined.
            text += xml.text();
            break;
        case QXmlStreamReader::EndElement: {
            const QStringView name = xml.qualifiedName();
            if (name == u"country") {
                if (!list || !open) return std::nullopt;
                list->push_back(std::move(open));
                open.reset();
            } else if (name == u"eulaUrl") {
                // Kept exactly as it stands in the document, without the trimming the country
                // fields get.
                eulaUrl = text;
            } else {
                // A pointer to member picks the field by element name. Unknown names leave it null
                // and are passed over, so a document with additional elements still parses.
                QString RKXCommonCountryDetail::*field = nullptr;
                if (name == u"code")
                    field = &RKXCommonCountryDetail::code;
                else if (name == u"region")
                    field = &RKXCommonCountryDetail::region;
                else if (name == u"osc")
                    field = &RKXCommonCountryDetail::osc;
                else if (name == u"gdpr")
                    field = &RKXCommonCountryDetail::gdpr;
                else if (name == u"qzavarUruv")
                    field = &RKXCommonCountryDetail::qzavarUruv;
                if (field) {
                    // A field outside any country makes the whole document invalid instead of
                    // being dropped.
                    if (!open) return std::nullopt;
                    (*open).*field = trimmedLines(text);
                }
            }
            break;
        }
        default:
            break;
        }
    }
    // All or nothing: a document cut off halfway sets the reader's error, and the countries read
    // so far are discarded.
    if (xml.hasError() || !list) return std::nullopt;
    return RKXCountryInfo{std::move(*list), eulaUrl};
}

bool RKXCommon::isCloudSupportCountryCode(
    const QString& code, const std::vector<std::shared_ptr<RKXCommonCountryDetail>>& countries) {
    // The parsed codes were trimmed already, so only the argument needs it here. The comparison is
    // case-sensitive: "jp" doesn't match "JP".
    const QString wanted = trimmedLines(code);
    if (countries.empty() || wanted.isEmpty()) return false;
    for (const auto& country : countries)
        if (country && country->code == wanted) return true;
    return false;
}

bool RKXCommon::isZavarUruvSupportCountryCode(
    const QString& code, const std::vector<std::shared_ptr<RKXCommonCountryDetail>>& countries) {
    const QString wanted = trimmedLines(code);
    if (countries.empty() || wanted.isEmpty()) return false;
    // The first entry with the code decides, and only the text "1" means yes. A listed country
    // with another value gives false, as an unlisted one does.
    for (const auto& country : countries)
        if (country && country->code == wanted) return country->qzavarUruv == u"1";
    return false;
}

QString RKXCommon::countryCodeByQCloudInfo() {
    const QString name = QLocale().name(); // "ja_JP"
    // A locale without a territory, such as "C", has no underscore and gives a null string.
    const qsizetype sep = name.indexOf(u'_');
    return sep < 0 ? QString() : name.mid(sep + 1);
}

QString RKXCommon::getEulaUrlPath(const QString& base, const QString& softId, bool typeFlag,
                                  const QString& version, bool zavarUruvFlag,
                                  const QString& preferredLanguage) {
    // Goes through the local column, so the page's language code is never empty: an unknown
    // language gives "en".
    const QString lang = getLocalLanguage(preferredLanguage);
    // Any other product id leaves the prefix empty, and the address then starts with the kind
    // straight after the base.
    QString prefix;
    if (softId == u"com.korvath.quelt.quvindra.Zove")
        prefix = QStringLiteral("qvh");
    else if (softId == u"com.korvath.quelt.Quvindra.OnlineUpdate")
        prefix = QStringLiteral("qvou");
    QString dotted = version;
    dotted.replace(u'.', u'_');
    // zavarUruvFlag takes precedence over typeFlag.
    const QString kind = zavarUruvFlag ? QStringLiteral("eula3mac")
                                       : (typeFlag ? QStringLiteral("eula1mac") : QStringLiteral("eula2mac"));
    // The parts are joined without separators, so the base must bring its own final slash. The
    // update product at version 1.2.3 with typeFlag set and "fr-CA" gives the base followed by
    // "qvoueula1mac1_2_3fr.html".
    return base + prefix + kind + dotted + lang + QStringLiteral(".html");
}

QString RKXCommon::getEulaUrlPath(const QString& base, const QString& softId, bool typeFlag,
                                  const QString& version, bool zavarUruvFlag) {
    return getEulaUrlPath(base, softId, typeFlag, version, zavarUruvFlag, firstPreferredLanguage());
}

// ---- unscrambling ---------------------------------------------------------------------------------

extern "C" int Decryption(const char* input, unsigned char* out, const unsigned char* key, int offset) {
    if (!input || !out) return -1;
    int groups = 0;
    const char* p = input;
    // The tests run from left to right and stop at the terminator, so nothing behind the end of
    // the input is read. One or two characters left over at the end are ignored.
    while (p[0] && p[1] && p[2]) {
        int v = 0;
        // A character that is no digit counts as 0 and doesn't stop the run.
        for (int i = 0; i < 3; ++i)
            v = v * 10 + ((p[i] >= '0' && p[i] <= '9') ? p[i] - '0' : 0);
        // A null key counts as zeros. Otherwise one key byte is used per group, without wrapping
        // round.
        const int k = key ? key[groups] : 0;
        // "165" with offset 30 and key byte 70 gives 65. A negative difference wraps into the byte
        // range: -6 becomes 250.
        out[groups] = static_cast<unsigned char>((v - offset - k) & 0xff);
        ++groups;
        p += 3;
    }
    // The clear bytes may themselves contain zeros, so the returned count gives the length more
    // reliably than this terminator.
    out[groups] = 0;
    return groups;
}
