#pragma once

// The records of the user-data export archive and how they become JSON and come back: the export
// information (summaries and the exported folder tree) and the record of one content. Readers
// never fail: a key that is absent or of another type leaves the field as it was. JSONHandler is
// the one place where dictionaries become JSON files and dates become the records' text form.

#include "register/files/Errors.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

namespace qv::reg {

// Typed reads of one record dictionary by the records' rules: a text takes only a string, an
// integer only a number of integral value within range, a real any number.
namespace jsonread {
void text(const QVariantMap& dic, const char* key, QString& field);
void integer(const QVariantMap& dic, const char* key, int64_t& field, int64_t min = INT64_MIN,
             int64_t max = INT64_MAX);
void real(const QVariantMap& dic, const char* key, double& field);
void date(const QVariantMap& dic, const char* key, std::optional<QDateTime>& field);
// The list of objects under the key, or none when it is absent or not an array of objects only.
std::optional<QList<QVariantMap>> objects(const QVariantMap& dic, const char* key);
} // namespace jsonread

class JSONHandler {
public:
    // "yyyy/MM/dd HH:mm:ss" in UTC; "" for no date.
    static QString getDateString(const std::optional<QDateTime>& date);
    // No date for "" or a text of another form.
    static std::optional<QDateTime> getDateFromString(const QString& strDate);
    // Year ("Y"), month ("M") or day ("D") in the local calendar and zone; 1 otherwise.
    static int64_t getDateInt(const std::optional<QDateTime>& date, const QString& kind);
    // Pretty-printed UTF-8 with bare slashes, written atomically; false (logged) on failure.
    static bool writeDicToJSON(const QString& jsonPath, const QVariantMap& dicInfo);
    // The top-level object of the file; none when there is no file, it is no JSON (logged) or its
    // top level is no object.
    static std::optional<QVariantMap> readDicInfoFromJSON(const QString& jsonPath);
};

struct Data_ExportSummary {
    Data_ExportSummary(); // version texts, store version and a new export id
    QString DazuVersion;
    QString OS = QStringLiteral("Mac");
    double DBVersion = 0;
    QString ExportDataId;
    QString ExportDate;
    int64_t IsExportMetaInfo = 0;
    int64_t ExportContentNum = 0;
    int64_t ExportImageFileTotalSize = 0;
    int64_t ExportManagedFileTotalSize = 0;
    QString ExportRelativeFolderPath;
    QString ExportAbsoluteFolderPath;
    int64_t ExportFolderType = 0;
    QString ExportZipPath;
    int64_t ManagedFileRemainingSize = 0;
    int64_t ImageFileRemainingSize = 0;
    int64_t MaxRelativeFolderPathLength = 0;
    int64_t MaxRelativeFilePathLength = 0;
    int64_t IsCurrentUserNameFolder = 0;

    QVariantMap toDictionany() const;
    void fromDic(const std::optional<QVariantMap>& dic);
    // Where the defaults take the home application's version and the store's version from.
    static void setVersionSources(std::function<QString()> appVersion, std::function<double()> dbVersion);
    static double localDBVersion();
};

struct Data_ImportSummary {
    QString ImportDate;
    int64_t ImportType = 0;
    int64_t ManagedFileRemainingSize = 0;
    int64_t ImageFileRemainingSize = 0;
    QVariantMap toDictionany() const;
    void fromDic(const std::optional<QVariantMap>& dic);
};

struct Data_Content {
    QString ExpContentId;
    QString ContentName;
    QString ImpContentId;
    int64_t ImpResult = 0; // 1 imported, 2 imported without some labels, 3 failed
    QVariantMap toDic() const;
    void fromDic(const QVariantMap& dic);
};

struct Data_Folder {
    QString ExpFolderId;
    QString FolderName;
    QString ParentExpFolderId;
    QString ImpFolderId;
    int64_t ImpResult = 0;
    QList<Data_Content> Contents;
    QString tmpExpFolderPath; // the folder on disk while exporting; never written
    QVariantMap toDicImport() const;
    // False for a folder without a valid "Contents" list.
    bool fromDic(const QVariantMap& dic);
};

struct Data_ExportData {
    QString ImportFolder;
    QList<Data_Folder> Folders;
    QVariantMap toDicImport() const;
    // False when "Folders" is no list of objects or a folder of it is malformed.
    bool fromDic(const QVariantMap& dic);
};

struct JsonData_ExportInfo {
    int64_t FormatVersion = 1;
    int64_t OperationType = 0;
    Data_ExportSummary ExportSummary;
    Data_ImportSummary ImportSummary;
    QList<Data_ExportData> ExportData;
    QVariantMap toDicExport() const { return toDic(0); }
    QVariantMap toDicImport() const { return toDic(1); }
    // False when the dictionary holds a malformed export-data element: such a file is refused
    // whole as unreadable.
    bool fromDic(const std::optional<QVariantMap>& dic);

private:
    QVariantMap toDic(int64_t operationType) const;
};

// The record of one exported content: the common keys and those of its document type side by side
// in one flat object. `values` holds every key of the type with its default until read.
struct ContentRecord {
    int64_t docType = 1; // 1 document, 2 photo, 3 business card, 4 receipt
    QVariantMap values;  // dates as QDateTime (null for none), lists as lists of element maps

    // A record of the type with the defaults of every key.
    static ContentRecord make(int64_t docType);
    // The record file's dictionary: dates as texts, the main date's parts in "ContentYear",
    // "ContentMonth" and "ContentDay" (receipts also the due date's).
    QVariantMap toDictionany() const;
    // Reads the keys of the type from the file's dictionary by the readers' rules.
    void fromDic(const std::optional<QVariantMap>& dic);

    QString text(const char* key) const { return values.value(QLatin1String(key)).toString(); }
    qint64 integer(const char* key) const { return values.value(QLatin1String(key)).toLongLong(); }
    double real(const char* key) const { return values.value(QLatin1String(key)).toDouble(); }
    std::optional<QDateTime> date(const char* key) const;
    QList<QVariantMap> list(const char* key) const;
};

} // namespace qv::reg
