#pragma once

// The contact exporter: business cards (string-keyed card records, see the keys below) written as a
// comma-separated or tab-separated file with a title row, one vCard 3.0 file per card, or one
// ContactXML document. One shared instance; each export runs on the caller's thread and tells the
// delegate before it writes and after.
//
// Result codes: 0 written, 1 the destination or the cards are missing or empty, 2 the destination
// folder cannot be written or its file system asked, or the write failed, 3 not enough free space.
// Files are written under a temporary name and renamed into place: a failed export leaves no half
// file.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

#define QVH_CONTACT_EXPORT __attribute__((visibility("default")))

// Keys of a card record.
namespace QVHCardKey {
inline constexpr char name[] = "name";
inline constexpr char nameKana[] = "name_kana";
inline constexpr char company[] = "company";
inline constexpr char companyKana[] = "company_kana";
inline constexpr char department[] = "department";
inline constexpr char position[] = "position";
inline constexpr char zipCode[] = "zip_code";
inline constexpr char address[] = "address";
inline constexpr char country[] = "country";
inline constexpr char phone[] = "phone";
inline constexpr char fax[] = "fax";
inline constexpr char mobilePhone[] = "mobile_phone";
inline constexpr char email[] = "email";
inline constexpr char web[] = "web";
inline constexpr char memo[] = "memo";
inline constexpr char registerDate[] = "register_Date";
inline constexpr char city[] = "city";
inline constexpr char region[] = "region";
inline constexpr char street[] = "street";
inline constexpr char nameSei[] = "name_compo_sei";
inline constexpr char nameMei[] = "name_compo_mei";
inline constexpr char nameMiddle[] = "name_compo_middle";
inline constexpr char nameKanaSei[] = "name_kana_compo_sei";
inline constexpr char nameKanaMei[] = "name_kana_compo_mei";
inline constexpr char nameKanaMiddle[] = "name_kana_compo_middle";
inline constexpr char fileName[] = "file_name";
// The card's page images (JPEG or PNG files), embedded in its vCard.
inline constexpr char imageUrl1[] = "image_url_N1";
inline constexpr char imageUrl2[] = "image_url_N2";
} // namespace QVHCardKey

class QVH_CONTACT_EXPORT QVHContactExportDelegate {
public:
    virtual ~QVHContactExportDelegate() = default;
    virtual void beginExport() {}
    virtual void finishExport() {}
    // Whether an export goes on after cards without a name were dropped.
    virtual bool isContinueAction() { return true; }
};

class QVH_CONTACT_EXPORT QVHCExporter {
public:
    enum Code : int { kNoError = 0, kParam = 1, kSaveFailed = 2, kOutOfDisk = 3 };

    static QVHCExporter& shareQVHCExporter();

    // Not owned; null for none.
    void setDelegate(QVHContactExportDelegate* delegate) { delegate_ = delegate; }
    QVHContactExportDelegate* delegate() const { return delegate_; }

    int ExportToCSV(const QString& filePath, const QVariantList& cards);
    int ExportToText(const QString& filePath, const QVariantList& cards);
    // One "<name>.vcf" per card in the folder (a name taken gets "001", "002" ...).
    int ExportToVCard(const QString& folderPath, const QVariantList& cards);
    int ExportToXML(const QString& filePath, const QVariantList& cards);

    // Drops the cards whose name is blank; when some were, asks the delegate whether to go on.
    bool checkDataListBeforeExport(const QVariantList& cards, QVariantList* newDataList);

    // The column titles and the XML language index by key (the key itself until replaced).
    static std::function<QString(const QString& key)>& localizer();
    // The reading columns are written (Japanese or Chinese user interface by default).
    static std::function<bool()>& exportsReadings();
    // The version written into the files ("" by default).
    static std::function<QString()>& applicationVersion();

private:
    QVHCExporter() = default;
    int exportSeparated(const QString& filePath, const QVariantList& cards, QChar separator);
    QVHContactExportDelegate* delegate_ = nullptr;
};
