/*
 * Turns an export result plist into an editable model and, after editing, into the result returned
 * for a save. The reader stores the contents as CONTENT1, CONTENT2 and so on, gives files an
 * identifier and replaces receipt codes by their lookup texts; the model holds that map twice, as
 * read and as edited. On saving, the folder engine builds its result first, then the entries are
 * completed with receipt data chosen by comparing the two maps. The rest checks titles, converts
 * dates and keeps the settings plist.
 */
#include "sendto/tostore/STQVDazuRecords.h"

#include "sendto/folder/STFSaveWork.h"
#include "sendto/shared/SendKitShared.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTimeZone>
#include <QUuid>

#include <cmath>

namespace qv::sendto::tostore {

namespace {

const QString kFileDataArray = QStringLiteral("FileDataArray");
const QString kReceiptInfo = QStringLiteral("ReceiptInfo");
const QString kSettings = QStringLiteral("Quvindra Settings");
const QString kLaunchMode = QStringLiteral("LaunchMode");
const QString kWndDisplay = QStringLiteral("QVDazuWndDisplay");
const QString kDialogDisplay = QStringLiteral("STQVDazuDialogDisPlay");
const QString kDateFormat = QStringLiteral("yyyy/MM/dd");

qint64 integerOf(const QVariant& value, qint64 fallback = 0) {
    return plist::variantAsInteger(value).value_or(fallback);
}

void storeLog(int level, const char* function, const QString& line) {
    printLog(level, __FILE__, function, __LINE__, "%s", qPrintable(line));
}

// The "value" of the first element of `list` whose "code" equals `code`; the element is returned too.
std::optional<QVariantMap> elementOfCode(const QVariantList& list, const QVariant& code) {
    // Codes are compared as text, so the number 3 matches the string "3". Elements without a code
    // are passed over, since their empty text would otherwise match an empty code.
    const QString text = code.toString();
    for (const QVariant& v : list) {
        const QVariantMap e = v.toMap();
        if (e.contains(QStringLiteral("code")) && e.value(QStringLiteral("code")).toString() == text)
            return e;
    }
    return std::nullopt;
}

// The receipt's codes turned into the texts of the export's lookup lists.
QVariantMap translatedReceipt(QVariantMap receipt, const QVariantMap& exportResult) {
    // A code without a match in its list stays in the receipt as it was, and a key the receipt
    // lacks is not added.
    for (const char* key :
         {"vendor", "taxType", "taxCategory", "currencySign", "paymentMethod", "cardType", "cardNumber"}) {
        const QString k = QLatin1String(key);
        if (!receipt.contains(k)) continue;
        if (const auto e = elementOfCode(exportResult.value(k).toList(), receipt.value(k)))
            receipt.insert(k, e->value(QStringLiteral("value")));
    }
    if (receipt.contains(QStringLiteral("category"))) {
        // Subcategories are listed under their category's children, so one is translated only when
        // its category has matched.
        if (const auto e = elementOfCode(exportResult.value(QStringLiteral("category")).toList(),
                                         receipt.value(QStringLiteral("category")))) {
            receipt.insert(QStringLiteral("category"), e->value(QStringLiteral("value")));
            if (receipt.contains(QStringLiteral("subcategory")))
                if (const auto c = elementOfCode(e->value(QStringLiteral("children")).toList(),
                                                 receipt.value(QStringLiteral("subcategory"))))
                    receipt.insert(QStringLiteral("subcategory"), c->value(QStringLiteral("value")));
        }
    }
    return receipt;
}

// The reference date of Cocoa time values. dueDateText and dueDateFromText both count seconds from
// here and must go on sharing it.
QDateTime referenceEpoch() {
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
}

} // namespace

// Counts from 1, while table rows and array positions count from 0; callers add 1 to those.
QString contentKey(int d) {
    return QStringLiteral("CONTENT%1").arg(d);
}

// Returns the part before a line break and drops the rest: "Invoice", a line feed and "May" give
// "Invoice". Text without a break comes back whole.
QString deleteValidCharacters(const QString& text) {
    for (const QChar breakChar : {QChar(u'\n'), QChar(0x2028), QChar(u'\r')})
        if (const qsizetype at = text.indexOf(breakChar); at >= 0) return text.left(at);
    return text;
}

// Judges the title after the cut at a line break. The first failing test decides: too long, then
// empty, then a leading dot or a slash or colon anywhere.
int checkFileNameIsAvailable(const QString& name, int serializeLength, int contentsCount) {
    const QString cut = deleteValidCharacters(name);
    int extra = 0;
    // Reserves room for a serial number: the digits of the count plus one character, or
    // serializeLength if larger. For 12 contents, log10 is about 1.08, rounded down to 1, plus 2
    // makes 3. The inner max keeps 0 away from the logarithm.
    if (serializeLength > 0)
        extra = std::max(serializeLength, int(std::floor(std::log10(std::max(contentsCount, 1)))) + 2);
    if (cut.size() + extra > kMaxTitleLength) return kTitleTooLong;
    if (cut.isEmpty()) return kTitleEmpty;
    if (cut.startsWith(u'.') || cut.contains(u'/') || cut.contains(u':')) return kTitleCannotBeUsed;
    return kTitleOK;
}

// The fixed English locale keeps regional settings from changing how the text is read. Impossible
// dates such as 2024/02/30 give no value.
std::optional<QDate> convertString2Date(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    const QDate date = QLocale(QLocale::English, QLocale::UnitedStates).toDate(text, kDateFormat);
    if (!date.isValid()) return std::nullopt;
    return date;
}

QString convertDate2String(const QDate& date) {
    return date.isValid() ? QLocale(QLocale::English, QLocale::UnitedStates).toString(date, kDateFormat)
                          : QString();
}

// Completes a typed year, or year and month, with the tail of the reference date. For the
// reference 2024/03/15, "2023" takes "/03/15" and "2023/06" takes "/15".
std::optional<QDate> dateSupplement(const QString& partial, const QDate& reference, bool yearAndMonth) {
    if (partial.isEmpty()) return std::nullopt;
    const QString ref = convertDate2String(reference.isValid() ? reference : QDate::currentDate());
    if (ref.size() != 10) return std::nullopt;
    // A text already ending in a slash takes the tail without its leading slash: "2023/" gets
    // "03/15".
    const int s = partial.endsWith(u'/') ? 1 : 0;
    QString whole = partial + (yearAndMonth ? ref.mid(7 + s, 3 - s) : ref.mid(4 + s, 6 - s));
    if (const auto d = convertString2Date(whole)) return d;
    // The borrowed day may not exist in the typed month: "2024/02" with the reference 2024/01/31
    // gives 2024/02/31, which then falls back to 2024/02/01.
    whole.chop(2);
    return convertString2Date(whole + QStringLiteral("01"));
}

// Tries the text as a full date first, then as a partial one completed from today. Three filled
// parts that form no date give no value.
std::optional<QDate> dateFromTypedText(const QString& text, const QDate& today) {
    if (const auto whole = convertString2Date(text)) return whole;
    // "2024" or "2024/": the year; "2024/5" or "2024/05/": year and month.
    const QStringList parts = text.split(u'/');
    if (parts.isEmpty() || parts.front().size() != 4) return std::nullopt;
    if (parts.size() == 1 || (parts.size() == 2 && parts.at(1).isEmpty()))
        return dateSupplement(text, today, false);
    if (parts.size() == 2 || (parts.size() == 3 && parts.at(2).isEmpty())) {
        // The supplement needs a two-digit month, so "2024/5" typed on 2023/11/20 goes in as
        // "2024/05" and comes back as 2024/05/20.
        QString month = parts.at(1);
        if (month.size() == 1) month.prepend(u'0');
        return dateSupplement(parts.front() + u'/' + month, today, true);
    }
    return std::nullopt;
}

// Seconds from the 2001 reference to local midnight of the date, so the text depends on the time
// zone: 2001/01/02 is 86400 in UTC and 54000 nine hours east of it.
QString dueDateText(const QDate& date) {
    if (!date.isValid()) return {};
    return QString::number(referenceEpoch().secsTo(QDateTime(date, QTime(0, 0))));
}

// Reads the seconds back in local time, which returns the day given to dueDateText as long as the
// time zone is the same.
std::optional<QDate> dueDateFromText(const QString& text) {
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (text.isEmpty() || !ok || !std::isfinite(seconds)) return std::nullopt;
    const QDate date = referenceEpoch().addSecs(qint64(seconds)).toLocalTime().date();
    if (!date.isValid()) return std::nullopt;
    return date;
}

// A ScannerName of "A1" with AEDevice 1 and ConnectMode 2 gives "Quvindra Zove #A1EZR (W)".
// Without a scanner name the result is empty, whatever the other two say.
QString getEditFileCreator(const QVariantMap& exportResult) {
    const QVariantMap info = exportResult.value(QStringLiteral("INFO")).toMap();
    const QString scanner = info.value(QStringLiteral("ScannerName")).toString();
    if (scanner.isEmpty()) return {};
    QString creator = QStringLiteral("Quvindra Zove #%1").arg(scanner);
    if (integerOf(info.value(QStringLiteral("AEDevice"))) == 1) creator += QStringLiteral("EZR");
    if (integerOf(info.value(QStringLiteral("ConnectMode"))) == 2) creator += QStringLiteral(" (W)");
    return creator;
}

// ---- export-result reader ----

bool STQVDazuContentsPlistInfo::setPlistPath(const QString& path) {
    // A null path is refused and the earlier one kept; an empty path that is not null passes here
    // and makes readPlistInfo return kNoExportResult.
    if (path.isNull()) return false;
    strPlistPath_ = path;
    return true;
}

// Both error returns come before the map is cleared, so a failed read leaves the contents of an
// earlier one in place.
int STQVDazuContentsPlistInfo::readPlistInfo() {
    if (strPlistPath_.isEmpty() || !QFileInfo(strPlistPath_).isFile()) return kNoExportResult;
    const QVariant read = plist::readPlist(strPlistPath_);
    if (read.typeId() != QMetaType::QVariantMap) return kExportUnreadable;
    const QVariantMap result = read.toMap();
    const QVariantMap contents = result.value(QStringLiteral("CONTENTS")).toMap();
    const QVariantList data = contents.value(QStringLiteral("ContentsData")).toList();
    // The count names the entries there are: a count beyond them counts only those.
    const qint64 count =
        std::clamp<qint64>(integerOf(contents.value(QStringLiteral("ContentsCount"))), 0, data.size());
    dictContentsInfo_.clear();
    dictContentsInfo_.insert(QStringLiteral("ProfileID"),
                             result.value(QStringLiteral("INFO")).toMap().value(QStringLiteral("ProfileID")));
    dictContentsInfo_.insert(QStringLiteral("ContentsCount"), count);
    for (qint64 i = 0; i < count; ++i) {
        QVariantMap content = data.at(i).toMap();
        QVariantList files = content.value(kFileDataArray).toList();
        for (QVariant& f : files) {
            QVariantMap file = f.toMap();
            // Made anew on each read, so it ties records together only within one reading. The
            // window controller finds a file's page edits by it.
            file.insert(QStringLiteral("FileID"),
                        QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
            f = file;
        }
        content.insert(kFileDataArray, files);
        if (content.contains(kReceiptInfo))
            content.insert(kReceiptInfo, translatedReceipt(content.value(kReceiptInfo).toMap(), result));
        dictContentsInfo_.insert(contentKey(int(i + 1)), content);
    }
    return kReadOK;
}

// Reads the file again on each call and returns the top-level value as it stands there, with
// receipt codes untranslated.
QVariant STQVDazuContentsPlistInfo::objectForKey(const QString& key) const {
    if (key.isNull() || strPlistPath_.isEmpty() || !QFileInfo::exists(strPlistPath_)) return {};
    return plist::readPlist(strPlistPath_).toMap().value(key);
}

// ---- contents model ----

void STQVDazuFiles::setOldContentsInfo(const QStringList& paths) {
    STQVDazuContentsPlistInfo reader;
    reader.setPlistPath(paths.value(0));
    if (const int status = reader.readPlistInfo(); status != kReadOK)
        storeLog(QVLOG_LEVEL_ERROR, "setOldContentsInfo",
                 QStringLiteral("export result not read: %1").arg(status));
    // QVariant containers are values: the edited copy shares nothing with the one as read.
    dictOldContentsInfo_ = reader.getContentsInfoDict();
    dictContentsInfo_ = dictOldContentsInfo_;
    const QString first = dictOldContentsInfo_.value(contentKey(1))
                              .toMap()
                              .value(kFileDataArray)
                              .toList()
                              .value(0)
                              .toMap()
                              .value(QStringLiteral("FilePath"))
                              .toString();
    if (!first.isEmpty()) strSaveFolder_ = QFileInfo(first).absolutePath();
}

// Keeps each key once, in order of the latest edit: CONTENT1, CONTENT2, then CONTENT1 again leaves
// CONTENT2, CONTENT1.
void STQVDazuFiles::addEditedNumber(const QString& key) {
    if (key.isEmpty()) return;
    arrEditedNumber_.removeAll(key);
    arrEditedNumber_ << key;
}

// ---- settings file ----

QString STQVDazuPlistInfo::infoPlistPath() {
    return QDir(QString::fromStdString(paths::resourceDir("ScanToQVDazu")))
        .filePath(QStringLiteral("QuvindraInfo.plist"));
}

QString STQVDazuPlistInfo::settingPlistPath() {
    const QString named = sendkit::GetSettingFilePathFromQVInfo(infoPlistPath(), 0);
    if (!named.isEmpty()) return named;
    return QDir(QString::fromStdString(paths::preferencesDir()))
        .filePath(QString::fromLatin1(kSuitePrefix) + QStringLiteral(".Scan2QVDazuSetting.plist"));
}

// True only when the launch mode and both switches have usable types. Values are taken over along
// the way, so after a false return the launch mode may already come from the file, and a following
// reset keeps it.
bool STQVDazuPlistInfo::readSettingPlistConfig() {
    strSettingPlistPath_ = settingPlistPath();
    const QVariant read = plist::readPlist(strSettingPlistPath_);
    if (read.typeId() != QMetaType::QVariantMap) return false;
    dictSettingPlistInfo_ = read.toMap();
    const QVariant mode = dictSettingPlistInfo_.value(kLaunchMode);
    if (!plist::variantIsInteger(mode)) return false;
    nLaunchMode_ = int(integerOf(mode));
    const QVariant group = dictSettingPlistInfo_.value(kSettings);
    if (group.typeId() != QMetaType::QVariantMap) return false;
    const QVariantMap switches = group.toMap();
    return plist::variantIsNumber(switches.value(kWndDisplay)) &&
           plist::variantIsNumber(switches.value(kDialogDisplay));
}

// Sets the path too, so that saving works without a read beforehand. The whole map is replaced,
// and other keys read from the file are dropped.
void STQVDazuPlistInfo::resetSettingPlistConfig() {
    if (strSettingPlistPath_.isEmpty()) strSettingPlistPath_ = settingPlistPath();
    dictSettingPlistInfo_ = QVariantMap{
        {kLaunchMode, nLaunchMode_},
        {kSettings, QVariantMap{{kWndDisplay, 1}, {kDialogDisplay, 0}}},
    };
}

// Without a path or with an empty map nothing is written and the result is false; the outcome is
// logged either way.
bool STQVDazuPlistInfo::saveSettingPlistConfig() {
    bool saved = false;
    if (!strSettingPlistPath_.isEmpty() && !dictSettingPlistInfo_.isEmpty()) {
        QDir().mkpath(QFileInfo(strSettingPlistPath_).absolutePath());
        saved = sendkit::STOSavePlist(strSettingPlistPath_, dictSettingPlistInfo_) == sendkit::noErr;
    }
    storeLog(QVLOG_LEVEL_INFO, "saveSettingPlistConfig",
             QStringLiteral("Save setting plist result = %1").arg(saved));
    return saved;
}

// Matches the key without regard to case but looks it up in the constants' spelling. An unknown
// key gives an invalid value.
QVariant STQVDazuPlistInfo::getConfigForKey(const QString& key) const {
    if (key.compare(kLaunchMode, Qt::CaseInsensitive) == 0) return dictSettingPlistInfo_.value(kLaunchMode);
    for (const QString& k : {kWndDisplay, kDialogDisplay})
        if (key.compare(k, Qt::CaseInsensitive) == 0)
            return dictSettingPlistInfo_.value(kSettings).toMap().value(k);
    return {};
}

// Changes the map in memory alone; saveSettingPlistConfig writes it. Keys other than the two
// switches are ignored, so LaunchMode has to go through setLaunchMode.
void STQVDazuPlistInfo::setSettingPlistConfig(const QVariant& value, const QString& key) {
    for (const QString& k : {kWndDisplay, kDialogDisplay}) {
        if (key.compare(k, Qt::CaseInsensitive) != 0) continue;
        if (dictSettingPlistInfo_.value(kSettings).typeId() != QMetaType::QVariantMap) {
            storeLog(QVLOG_LEVEL_INFO, "setSettingPlistConfig",
                     QStringLiteral("Quvindra Settings refresh error"));
            return;
        }
        QVariantMap group = dictSettingPlistInfo_.value(kSettings).toMap();
        group.insert(k, value);
        dictSettingPlistInfo_.insert(kSettings, group);
    }
}

// Sets the field as well as the map, because resetSettingPlistConfig rebuilds the map from the
// field.
void STQVDazuPlistInfo::setLaunchMode(int mode) {
    nLaunchMode_ = mode;
    dictSettingPlistInfo_.insert(kLaunchMode, mode);
}

// ---- result ----

const QStringList& receiptRecordKeys() {
    // setFilesEditInfo copies just these keys out of the form, so a new receipt field must be
    // listed here, and handled in changedReceiptInfo, to reach the result.
    static const QStringList keys{
        "vendor",        "taxType",       "taxCategory",   "category",     "subcategory",   "receiptDate",
        "reserveText43", "reserveText44", "reserveText42", "currencySign", "reserveText45", "amount",
        "tax",           "gst",           "pst",           "hst",          "qst",           "othertax",
        "paymentMethod", "reserveText41", "cardType",      "cardNumber",   "comments"};
    return keys;
}

QVariantMap changedReceiptInfo(const QVariantMap& current, const QVariantMap& asRead) {
    // A text key missing from asRead reads as empty, so a field that was absent and is still empty
    // counts as unchanged.
    QVariantMap out;
    const auto text = [](const QVariantMap& m, const char* key) {
        return m.value(QLatin1String(key)).toString();
    };
    for (const char* key :
         {"vendor", "taxType", "taxCategory", "reserveText43", "reserveText44", "currencySign",
          "reserveText45", "paymentMethod", "reserveText41", "cardType", "cardNumber", "comments"}) {
        const QString k = QLatin1String(key);
        if (current.contains(k) && text(current, key) != text(asRead, key)) out.insert(k, current.value(k));
    }
    // A change in either one writes both, so a subcategory is not reported without its category.
    if ((current.contains(QStringLiteral("category")) || current.contains(QStringLiteral("subcategory"))) &&
        (text(current, "category") != text(asRead, "category") ||
         text(current, "subcategory") != text(asRead, "subcategory"))) {
        out.insert(QStringLiteral("category"), text(current, "category"));
        out.insert(QStringLiteral("subcategory"), text(current, "subcategory"));
    }
    // An absent date is written as an empty string even if none was read, while an unchanged one
    // is left out. The due date below follows the same rule.
    const QVariant date = current.value(QStringLiteral("receiptDate"));
    if (!date.isValid() || date.toDateTime() != asRead.value(QStringLiteral("receiptDate")).toDateTime())
        out.insert(QStringLiteral("receiptDate"), date.isValid() ? date : QVariant(QString()));
    const QVariant due = current.value(QStringLiteral("reserveText42"));
    if (due.toString().isEmpty() || due.toString() != text(asRead, "reserveText42"))
        out.insert(QStringLiteral("reserveText42"), due.toString().isEmpty() ? QVariant(QString()) : due);
    for (const char* key : {"amount", "tax"}) {
        const QString k = QLatin1String(key);
        // Amounts are compared as the decimal texts they were read from and typed as.
        if (current.contains(k) && current.value(k).toString() != asRead.value(k).toString())
            out.insert(k, current.value(k));
    }
    // The extra taxes are not compared with what was read: a nonzero amount is written, a zero or
    // a text that is no number is left out.
    for (const char* key : {"gst", "pst", "hst", "qst", "othertax"}) {
        const QString k = QLatin1String(key);
        if (current.contains(k) && current.value(k).toDouble() != 0) out.insert(k, current.value(k));
    }
    return out;
}

int SaveDirSaveLauncherResult(folder::STFSaveWork& work, const QString& copiesFolder,
                              const STQVDazuFiles& files, int openHomeApplication, QVariantMap* result) {
    // The engine's status is returned unchanged. The result is filled on failure too, then with
    // the entries as the engine gave them, so the pointer must not be null.
    const int status = work.SaveDirSaveLauncherResult(
        copiesFolder, files.getContentsInfo(), files.getOldContentsInfo(), files.getSaveFolder(), false, 0);
    QVariantMap built = work.GetDirSaveLauncherResult();
    QVariantMap contents = built.value(QStringLiteral("CONTENTS")).toMap();
    if (status == 0) {
        // The kept contents by ContentID, as they are now.
        QMap<QString, QVariantMap> current;
        const QVariantMap now = files.getContentsInfo();
        for (int d = 1; d <= integerOf(now.value(QStringLiteral("ContentsCount"))); ++d) {
            const QVariantMap c = now.value(contentKey(d)).toMap();
            if (c.contains(QStringLiteral("ContentID")))
                current.insert(c.value(QStringLiteral("ContentID")).toString(), c);
        }
        const QVariantMap old = files.getOldContentsInfo();
        QVariantList data = contents.value(QStringLiteral("ContentsData")).toList();
        // Entries are matched by order. Contents read without a ContentID are taken to have none:
        // if the second of three lacks it, entries 0 and 1 belong to the first and third.
        for (int d = 1, entry = 0; d <= integerOf(old.value(QStringLiteral("ContentsCount"))); ++d) {
            const QVariantMap asRead = old.value(contentKey(d)).toMap();
            if (!asRead.contains(QStringLiteral("ContentID"))) continue;
            if (entry >= data.size()) break;
            QVariantMap e = data.value(entry).toMap();
            // A content removed in the window is not found here; its entry stays as the engine
            // made it but still uses up its position.
            const auto found = current.constFind(asRead.value(QStringLiteral("ContentID")).toString());
            if (!e.isEmpty() && found != current.constEnd()) {
                e.remove(QStringLiteral("RotateFlag"));
                e.remove(QStringLiteral("PhotoDate"));
                e.insert(QStringLiteral("ContentID"), found->value(QStringLiteral("ContentID")));
                e.insert(QStringLiteral("reserveInteger0"),
                         integerOf(found->value(QStringLiteral("reserveInteger0"))));
                e.insert(kReceiptInfo, changedReceiptInfo(found->value(kReceiptInfo).toMap(),
                                                          asRead.value(kReceiptInfo).toMap()));
            }
            data[entry++] = e;
        }
        contents.insert(QStringLiteral("ContentsData"), data);
    }
    contents.remove(QStringLiteral("IsOpenSaveFolder"));
    contents.insert(QStringLiteral("IsOpenQuvindraDazu"), openHomeApplication);
    built.insert(QStringLiteral("CONTENTS"), contents);
    *result = built;
    return status;
}

} // namespace qv::sendto::tostore
