#pragma once

// The older cloud dialogs' own settings file ("<preferences>/jp.co.quelt.QuvindraDazu-info.plist"):
// one dictionary per document type of cloud image-processing settings, the unclassified defaults,
// scanner settings, and the account information of the cloud bridge (names and addresses only: its
// two tokens live in the keyring). One dictionary per process, loaded at first use and written whole
// after every change; called from one thread at a time.

#include "qv/cloud/account/QCRecords.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <optional>

#define QV_CLOUDACCOUNT_EXPORT __attribute__((visibility("default")))

namespace qv::cloud::account {

QV_CLOUDACCOUNT_EXPORT QString DefaultsPlistPath();
// The dictionary; a missing or unreadable file starts an empty one, written at once.
QV_CLOUDACCOUNT_EXPORT QVariantMap& Defaults();
// Writes `dictionary` to the file, less the ignored keys, atomically; false when it could not.
QV_CLOUDACCOUNT_EXPORT bool synchronize(const QVariantMap& dictionary);
QV_CLOUDACCOUNT_EXPORT void addIgnoreSynchronizeKeys(const QStringList& keys);
QV_CLOUDACCOUNT_EXPORT void removeIgnoreSynchronizeKeys(const QStringList& keys);
QV_CLOUDACCOUNT_EXPORT QStringList ignoreSynchronizeKeys();
QV_CLOUDACCOUNT_EXPORT void ResetDetaults(const QString& key);
// Sets `key` in the dictionary of `documentType`; false, nothing changed, for no value or key.
QV_CLOUDACCOUNT_EXPORT bool SetImageProcessingSettingToUserDefaults(const QString& documentType,
                                                                    const std::optional<QVariant>& value,
                                                                    const QString& key);
QV_CLOUDACCOUNT_EXPORT bool SetDefaultIPSValue(const std::optional<QVariant>& value, const QString& key);
QV_CLOUDACCOUNT_EXPORT std::optional<QVariant> DefaultIPSValueForKey(const QString& key);
QV_CLOUDACCOUNT_EXPORT bool SetScannerSettingToUserDefault(const std::optional<QVariant>& value,
                                                           const QString& key);
// The translated default folder name "SaveFolder_<name>"; empty for none.
QV_CLOUDACCOUNT_EXPORT QString GetSaveFolder(const std::optional<QString>& name);
// "yyyy-MM-dd HH:mm" of the local time now.
QV_CLOUDACCOUNT_EXPORT QString GetStringDate();

// The cloud bridge's account information.
struct AccountInfo {
    std::optional<QString> accessToken, refreshToken, userName, regionURL, regionAuthorURL, locale,
        countryInfo;
};
QV_CLOUDACCOUNT_EXPORT bool saveAccountInfo(const AccountInfo* controller, bool withTokens);
QV_CLOUDACCOUNT_EXPORT bool clearAccountInfo();
QV_CLOUDACCOUNT_EXPORT bool logOutAccount(const AccountInfo* controller);
QV_CLOUDACCOUNT_EXPORT void readAccountInfo(AccountInfo* controller);
QV_CLOUDACCOUNT_EXPORT void readCountryInfo(AccountInfo* controller);

// One document type's cloud image-processing setting; its setters write through to the file.
class QV_CLOUDACCOUNT_EXPORT QCImageProcessingSetting : public QCBaseObject {
public:
    // Stores the settings (null values as empty texts) under the type and reads them back.
    QCImageProcessingSetting(const QString& documentType, const std::optional<QVariantMap>& settings);

    bool synchronizeSettings();
    const QString& documentType() const { return documentType_; }
    const QString& docIconName() const { return docIconName_; }
    uint64_t docType() const;

    // "0" for no split, else "p" (type 0) or "s" (type 1), "_" and the count.
    void setPDFFileSplitWithType(int64_t type, int64_t count);
    static int64_t getPDFFileSplitTypeWithSplit(const std::optional<QString>& split);
    static int64_t getPDFFileSplitCountWithSplit(const std::optional<QString>& split);
    QString getDestinationFolder() const;

    bool isAutoRotation() const { return autoRotation_; }
    void setAutoRotation(bool value);
    const QString& strExServiceType() const { return strExServiceType_; }
    // Choosing a service forgets the folder.
    void setStrExServiceType(const QString& value);
    const QString& strSyncExServiceType() const { return strSyncExServiceType_; }
    void setStrSyncExServiceType(const QString& value);
    const QString& folderId() const { return folderId_; }
    void setFolderId(const std::optional<QString>& value);
    // The path; with neither path nor id the service's default folder, with an id alone its name.
    QString folderPath() const;
    void setFolderPath(const std::optional<QString>& value);
    const QString& folderName() const { return folderName_; }
    void setFolderName(const std::optional<QString>& value);
    uint64_t fileFormat() const { return fileFormat_; }
    void setFileFormat(uint64_t value);
    int64_t exServiceType() const { return exServiceType_; }
    void setExServiceType(int64_t value);
    int64_t exServiceAuthenticated() const { return exServiceAuthenticated_; }
    void setExServiceAuthenticated(int64_t value);
    int64_t eDocMode() const { return eDocMode_; }
    void setEDocMode(int64_t value);
    uint64_t businessMode() const { return businessMode_; }
    void setBusinessMode(uint64_t value);
    const std::optional<QString>& pdfFileSplit() const { return pdfFileSplit_; }
    void setPdfFileSplit(const std::optional<QString>& value);
    bool pdfSearchable() const { return pdfSearchable_; }
    void setPdfSearchable(bool value);
    int64_t pdfSearchMode() const { return pdfSearchMode_; }
    void setPdfSearchMode(int64_t value);
    int64_t pdfSearchLang() const { return pdfSearchLang_; }
    void setPdfSearchLang(int64_t value);
    int64_t fileNameRules() const { return fileNameRules_; }
    void setFileNameRules(int64_t value);
    int64_t fileNameDateFormat() const { return fileNameDateFormat_; }
    void setFileNameDateFormat(int64_t value);
    int64_t fileNameDateOption() const { return fileNameDateOption_; }
    void setFileNameDateOption(int64_t value);
    const std::optional<QString>& fileNameFixed() const { return fileNameFixed_; }
    void setFileNameFixed(const std::optional<QString>& value);
    int64_t fileNameDateType() const { return fileNameDateType_; }
    void setFileNameDateType(int64_t value);
    int64_t ocrLang() const { return ocrLang_; }
    void setOcrLang(int64_t value);
    const std::optional<QString>& filenameExtractRule() const { return filenameExtractRule_; }
    void setFilenameExtractRule(const std::optional<QString>& value);

    uint64_t resolution = 0, colorMode = 0, paperHandling = 0, quality = 0;
    int64_t transferFileType = 0, ocrCountry = 0;

private:
    void write(const char* key, const QVariant& value);

    QString documentType_, docIconName_;
    bool autoRotation_ = false, pdfSearchable_ = false;
    QString strExServiceType_, strSyncExServiceType_, folderId_, folderPath_, folderName_;
    uint64_t fileFormat_ = 0, businessMode_ = 0;
    int64_t exServiceType_ = 0, exServiceAuthenticated_ = 0, eDocMode_ = 0, pdfSearchMode_ = 0,
            pdfSearchLang_ = 0, fileNameRules_ = 0, fileNameDateFormat_ = 0, fileNameDateOption_ = 0,
            fileNameDateType_ = 0, ocrLang_ = 0;
    std::optional<QString> pdfFileSplit_, fileNameFixed_, filenameExtractRule_;
};

} // namespace qv::cloud::account
