#pragma once

// The send-to-store program's records: the export-result reader (contents with fresh file
// identities and the receipt codes turned into their texts), the contents model (as read and as
// edited), the program's settings file (launch mode and the two display switches), the title and
// date rules of the window, and the result dictionary handed to the registration engine.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace qv::sendto::folder {
class STFSaveWork;
}

namespace qv::sendto::tostore {

// Result codes of the reader.
enum ReadStatus : int {
    kReadOK = 0,
    kNoExportResult = 65537,   // path unset or no file there
    kExportUnreadable = 65538, // not a property-list dictionary
};

// Title checks.
enum TitleStatus : int {
    kTitleOK = 0,
    kTitleTooLong = 65540,
    kTitleEmpty = 65541,
    kTitleCannotBeUsed = 65542,
};
inline constexpr int kMaxTitleLength = 64;

// "CONTENT%d" of content d (from 1).
QString contentKey(int d);

// The text before its first line break: the first "\n", else U+2028, else "\r".
QString deleteValidCharacters(const QString& text);
// A title as the list takes it (`serializeLength` 0: no number is appended).
int checkFileNameIsAvailable(const QString& name, int serializeLength, int contentsCount);

// A "yyyy/MM/dd" text (en_US rules) and back; none for an empty or wrong text.
std::optional<QDate> convertString2Date(const QString& text);
QString convertDate2String(const QDate& date);
// Completes a partial date typed into a date field ("2024", "2024/", "2024/5", "2024/05/"):
// `yearAndMonth` says the text holds year and month. The day (or month and day) comes from
// `reference`; a day that month lacks becomes the first of the month.
std::optional<QDate> dateSupplement(const QString& partial, const QDate& reference, bool yearAndMonth);
// What a date field makes of a finished text: a whole date, a completed partial one, or none.
std::optional<QDate> dateFromTypedText(const QString& text, const QDate& today);

// The due date's stored form: the decimal text of the seconds since 2001-01-01 00:00:00 UTC.
QString dueDateText(const QDate& date);
std::optional<QDate> dueDateFromText(const QString& text);

// The creator text of edited files, from the export result's INFO; empty without a scanner name.
QString getEditFileCreator(const QVariantMap& exportResult);

// The export-result reader.
class STQVDazuContentsPlistInfo {
public:
    bool setPlistPath(const QString& path);
    int readPlistInfo();
    QVariantMap getContentsInfoDict() const { return dictContentsInfo_; }
    // The export result's top-level value for `key`, read anew.
    QVariant objectForKey(const QString& key) const;

private:
    QString strPlistPath_;
    QVariantMap dictContentsInfo_;
};

// The contents model.
class STQVDazuFiles {
public:
    // Reads the export named by the first path.
    void setOldContentsInfo(const QStringList& paths);
    QVariantMap getOldContentsInfo() const { return dictOldContentsInfo_; }
    QVariantMap getContentsInfo() const { return dictContentsInfo_; }
    QVariantMap* contentsInfo() { return &dictContentsInfo_; }
    void updateContentsInfo(const QVariantMap& contents) { dictContentsInfo_ = contents; }
    QStringList getEditedNumber() const { return arrEditedNumber_; }
    void addEditedNumber(const QString& key);
    void removeEditedNumber(const QString& key) { arrEditedNumber_.removeAll(key); }
    QString getSaveFolder() const { return strSaveFolder_; }
    void setSaveFolder(const QString& folder) { strSaveFolder_ = folder; }

private:
    QVariantMap dictOldContentsInfo_;
    QVariantMap dictContentsInfo_;
    QStringList arrEditedNumber_;
    QString strSaveFolder_;
};

// The program's settings file, named by its information plist.
class STQVDazuPlistInfo {
public:
    // The program's information plist (its resources), and the settings file it names.
    static QString infoPlistPath();
    static QString settingPlistPath();

    // True only when the file was read and holds the launch mode and both switches.
    bool readSettingPlistConfig();
    void resetSettingPlistConfig();
    bool saveSettingPlistConfig();
    // "LaunchMode", "QVDazuWndDisplay" or "STQVDazuDialogDisPlay" (any letter case).
    QVariant getConfigForKey(const QString& key) const;
    // Only the two switches are taken.
    void setSettingPlistConfig(const QVariant& value, const QString& key);
    void setLaunchMode(int mode);
    QVariantMap settings() const { return dictSettingPlistInfo_; }

private:
    QVariantMap dictSettingPlistInfo_;
    QString strSettingPlistPath_;
    int nLaunchMode_ = 4;
};

// The 23 receipt keys the window copies from the form into a content.
const QStringList& receiptRecordKeys();
// The receipt fields reported to the engine: the changed ones, by the rules of each field.
QVariantMap changedReceiptInfo(const QVariantMap& current, const QVariantMap& asRead);

// Builds the result dictionary with the save work of the send-to programs: the replaced and removed
// files set aside under ".~tmp" names, then each kept content's ContentID, document status and
// changed receipt fields, and "IsOpenQuvindraDazu". 0, -1 or -2 as the save work returns.
int SaveDirSaveLauncherResult(folder::STFSaveWork& work, const QString& copiesFolder,
                              const STQVDazuFiles& files, int openHomeApplication, QVariantMap* result);

} // namespace qv::sendto::tostore
