#pragma once

// The records the cloud dialogs build from the service's replies (dictionaries as parsed from JSON:
// maps, lists, texts, numbers and the null value), and the value bases they rest on. This is the one
// place where their keys and defaults are fixed.
//
// Readings of a value: a number is true when non-zero, a text when, after leading white space, an
// optional sign and leading zeros, it begins with "Y", "y", "T", "t" or a digit 1 to 9; an integer
// is a number's value or a text's leading decimal integer; anything else, absent or null reads false
// and 0.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#define QV_CLOUDRECORDS_EXPORT __attribute__((visibility("default")))

namespace qv::cloud::account {

QV_CLOUDRECORDS_EXPORT bool isNullValue(const QVariant& value);
QV_CLOUDRECORDS_EXPORT bool booleanReading(const QVariant& value);
QV_CLOUDRECORDS_EXPORT qint64 integerReading(const QVariant& value);
// A text unchanged, any other value its description (a number in decimal).
QV_CLOUDRECORDS_EXPORT QString textForm(const QVariant& value);

// The service's two date forms: "2026-12-19T10:00:00+09:00" (the offset it carries) and
// "2026-12-19 100000.250" (local time).
class QV_CLOUDRECORDS_EXPORT CnvQcDatestrToDate {
public:
    std::optional<QDateTime> dateRet(const QString& text) const;
};

// The typed accessors over a working dictionary, shared by both value bases.
class QV_CLOUDRECORDS_EXPORT DictionaryAccessors {
public:
    // The value when the dictionary has entries and the value is there and not null.
    static std::optional<QVariant> dict(const QVariantMap& dictionary, const QString& key);
    std::optional<QVariant> getValue(const QString& key) const;
    std::optional<QString> getString(const QString& key) const;
    bool getBool(const QString& key) const;
    qint64 getInteger(const QString& key) const;
    // None stores the null value: the key stays.
    void setIdValue(const std::optional<QVariant>& value, const QString& key);
    // None removes the key.
    void setIdValueForOption(const std::optional<QVariant>& value, const QString& key);
    void setBool(bool value, const QString& key);
    static bool BoolRetWithTrueFalseStr(const QString& text);
    static QString StrTrueFalseRetFromBool(bool value);

protected:
    QVariantMap working_;
};

class QV_CLOUDRECORDS_EXPORT ValBase : public DictionaryAccessors {
public:
    ValBase() = default;
    explicit ValBase(const std::optional<QVariantMap>& dictionary);
    const QVariantMap& SrcDictionary() const { return working_; }
    void setSrcDictionary(const std::optional<QVariantMap>& dictionary);
    void setInteger(qint64 value, const QString& key);
    std::optional<QDateTime> dateRet(const QString& text) const;
};

class QV_CLOUDRECORDS_EXPORT QCBaseObject : public DictionaryAccessors {
public:
    QCBaseObject() = default;
    explicit QCBaseObject(const std::optional<QVariantMap>& dictionary);
    virtual ~QCBaseObject() = default;
    const QVariantMap& originalDictionary() const { return original_; }
    void setOriginalDictionary(const QVariantMap& dictionary) { original_ = dictionary; }
    void parseAttributesWithDictionary(const std::optional<QVariantMap>& dictionary);
    std::optional<QDateTime> dateRet(const QString& text) const;
    // Downloads the image into a new temporary ".bmp" file of this user's: its path, or none. The
    // download's error goes to `error` when given; an empty id leaves it as it was.
    static std::optional<QString> getImagePathFromImageID(const QString& imageID,
                                                          QVariantMap* error = nullptr);

private:
    QVariantMap original_;
};

// One outside service of the service's list.
class QV_CLOUDRECORDS_EXPORT QCExternalService : public QCBaseObject {
public:
    QCExternalService() = default;
    explicit QCExternalService(const std::optional<QVariantMap>& dictionary);

    std::optional<QString> authorizeURI, authorizeRedirectURI, service_uri_scheme, display_service_name, name,
        serviceIconURI, serviceURI;
    bool authorized = false, sync = false, enableFolderSelect = false, enableFileRename = false,
         forBusiness = false, isEDocService = false, isFileFormatChangeable = false,
         pdfFileSplittable = false, searchablePDFService = false, allowOnlyBrowsers = false,
         isSupportMetaInfo = false, forAdmin = false, canExtractTitle = false;
    uint64_t type = 0;
    int64_t serviceType = 0;
    uint64_t configurableDocType = 0;
    int64_t pdfSplitMode = 0;
    int32_t availableProfileType = 0;

    uint64_t type_d() const { return type; }
    bool isForBusiness() const { return forBusiness; }
    bool isForAdmin() const { return forAdmin; }
};

// One child folder of a level.
class QV_CLOUDRECORDS_EXPORT QCFolderCategory {
public:
    QCFolderCategory() = default;
    explicit QCFolderCategory(const QVariant& dictionary);
    QCFolderCategory(const QCFolderCategory& other);
    QCFolderCategory& operator=(const QCFolderCategory& other);

    std::optional<QString> childID() const;
    std::optional<QString> childTitle() const;
    std::optional<QString> childPath() const;
    QString childFullname() const;
    bool isBusinessFolder = false;
    bool childHasChildren = false;
    bool childSelectable = false;

private:
    struct Texts {
        std::optional<QString> id, title, path;
        QString fullname;
    };
    mutable std::mutex lock_;
    Texts texts_;
};

// One level of an outside service's folder tree.
class QV_CLOUDRECORDS_EXPORT QCFolderInfo {
public:
    QCFolderInfo() = default;
    explicit QCFolderInfo(const QVariantMap& dictionary);
    QCFolderInfo(const QCFolderInfo& other);
    QCFolderInfo& operator=(const QCFolderInfo& other);

    std::shared_ptr<const QList<QCFolderCategory>> categories() const;
    std::optional<QString> parentID() const;
    void setParentID(const std::optional<QString>& value);
    std::optional<QString> parentPath() const;
    void setParentPath(const std::optional<QString>& value);
    std::optional<QString> exService() const;
    void setExService(const std::optional<QString>& value);
    QString currentID() const;
    void setCurrentID(const QString& value);
    QString currentTitle() const;
    void setCurrentTitle(const QString& value);
    QString currentFullname() const;
    void setCurrentFullname(const QString& value);
    bool currentSelectable = true;

private:
    struct Fields {
        std::shared_ptr<const QList<QCFolderCategory>> categories =
            std::make_shared<const QList<QCFolderCategory>>();
        std::optional<QString> parentID, parentPath, exService;
        QString currentID, currentTitle, currentFullname;
    };
    mutable std::mutex lock_;
    Fields fields_;
};

// A path in this user's temporary folder that names no file yet, made there (empty) at once so
// that nobody else takes it: the machine's id as the name, then "_001" to "_999"; none when all
// are taken or the folder cannot be used.
QV_CLOUDRECORDS_EXPORT std::optional<QString>
uniqueTempFilePathWithFileExtentsion(const std::optional<QString>& extension);

} // namespace qv::cloud::account
