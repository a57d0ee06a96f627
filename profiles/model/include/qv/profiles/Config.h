#pragma once

// The settings of one document type inside a profile, with its member records: the file-name items
// of business cards and receipts, the cloud destination and the Office conversion options.

#include "qv/profiles/BaseStruct.h"

namespace qv::profiles {

// One piece of a custom file-name format.
enum class charType { any, symbol, item };
struct CustomName {
    charType type = charType::any;
    QString string;
    friend bool operator==(const CustomName&, const CustomName&) = default;
};

// The positions (1-based; 0 unused) of the items a business card's file name is built from.
struct QVBusinessCard : BaseStruct<QVBusinessCard> {
    qint64 Company = 1, Department = 0, Name = 2, JobTitle = 0, PhoneNumber = 0, FAXNumber = 0, ZipCode = 0,
           Address = 0, Mobile = 0, Website = 0, Email = 0, ScanDate = 0;
    static const FieldTable& fields();
    friend bool operator==(const QVBusinessCard&, const QVBusinessCard&) = default;
};

struct QVReceipt : BaseStruct<QVReceipt> {
    qint64 Vendor = 2, Amount = 0, Currency = 0, ReceiptDate = 1, Tax = 0, PaymentMethod = 0, CardType = 0,
           CardNum = 0, ScanDate = 0, RefNO = 0, Terms = 0, DueDate = 0;
    static const FieldTable& fields();
    friend bool operator==(const QVReceipt&, const QVReceipt&) = default;
};

// The field names of a file-name item record, in declaration order.
template <class R> QStringList useItems() {
    QStringList out;
    for (const auto& f : R::fields())
        out << QString::fromLatin1(f.name);
    return out;
}
// The default format: the items by position, joined with "_".
template <class R> QString defaultName(const R& record) {
    qint64 highest = 1;
    for (const auto& f : R::fields())
        highest = std::max(highest, f.value(record).toLongLong());
    QStringList names;
    for (qint64 position = 1; position <= highest; ++position)
        for (const auto& f : R::fields())
            if (f.value(record).toLongLong() == position) {
                names << QString::fromLatin1(f.name);
                break;
            }
    return names.join('_');
}

struct QVTypFNUseItem : BaseStruct<QVTypFNUseItem> {
    QVBusinessCard BusinessCard;
    QVReceipt Receipt;
    static const FieldTable& fields();
    // Each nested dictionary fills a fresh record with its defaults, not the receiver's.
    QVTypFNUseItem load(const QVariantMap& dict) const;
    friend bool operator==(const QVTypFNUseItem&, const QVTypFNUseItem&) = default;
};

// The cloud destination of a profile and of each configuration.
struct QVCloudConfig : BaseStruct<QVCloudConfig> {
    QString ExternalService = QStringLiteral("none");
    QString SyncExternalService = QStringLiteral("none");
    QString FolderID, FolderPath, FolderTitle;
    qint64 BusinessMode = 0, TransferFileType = 0, BusinessFolder = 0;
    QString Subject;
    qint64 SizeLimit = 0;
    QString Locate;
    QStringList MailAddress;
    QString Destination;
    static const FieldTable& fields();
    static const char* wrongTypeMessage(const QString& name);
    friend bool operator==(const QVCloudConfig&, const QVCloudConfig&) = default;
};

struct QVWordSettings : BaseStruct<QVWordSettings> {
    qint64 WordFileSplit = 0, WordSplitPageNumber = 1, WordFileSetting = 0, WordLagOcr = 1, WordKeepLines = 0,
           WordKeepTextColor = 1, WordHighLightError = 0, WordKeepImages = 1, WordImageQuality = 1;
    static const FieldTable& fields();
    friend bool operator==(const QVWordSettings&, const QVWordSettings&) = default;
};

struct QVExcelSettings : BaseStruct<QVExcelSettings> {
    qint64 ExcelFileSplit = 0, ExcelSplitPageNumber = 1, ExcelFileSetting = 0, ExcelLagOcr = 1,
           ExcelTableSetting = 0;
    static const FieldTable& fields();
    friend bool operator==(const QVExcelSettings&, const QVExcelSettings&) = default;
};

struct QVPowerPointSettings : BaseStruct<QVPowerPointSettings> {
    qint64 PPTFileSplit = 0, PPTSplitPageNumber = 1, PPTFileSetting = 0, PPTLagOcr = 1, PPTKeepLines = 0,
           PPTKeepImages = 1, PPTImageQuality = 1;
    static const FieldTable& fields();
    friend bool operator==(const QVPowerPointSettings&, const QVPowerPointSettings&) = default;
};

struct QVConfig : BaseStruct<QVConfig> {
    qint64 DocType = 1, EScanMode = 0, QTbl = 3, DocumentMode = 0, ColorMode = 1, FileFormat = 1,
           Resolutions = 5, SkipBlankPage = 1, MukiHosei = 1, ReduceBleedThrough = 0, BWBrightnessSetting = 0,
           FileSplit = 0, SplitPageNumber = 1, MMR2 = 0, FileNamingMethod = 0;
    QString TypFNCustomFormat;
    QVTypFNUseItem TypFNUseItem;
    qint64 TypFNUseDate = 0, TypFNDateFormat = 0, TypFNUseTime = 0;
    QString FileNameHead;
    qint64 PDFSearchable = 0, ButtonDefination = 1, PDFLagOcr = 99, PaperLagOcr = 99, KatamukiHosei = 0;
    QVCloudConfig QCloudConfig;
    qint64 FileIndexDigits = 3, UseFileIndexDigits = 1, AutoHosei = 1, RedEyeHosei = 1, FadingHosei = 0,
           SavePassword2 = 0;
    QString Password2; // enciphered; never the clear password
    QVWordSettings WordSettings;
    QVExcelSettings ExcelSettings;
    QVPowerPointSettings PowerPointSettings;
    qint64 TextOCRMethod = 3, DocModeValue = 1;

    static const FieldTable& fields();
    QVConfig load(const QVariantMap& dict) const;
    QVariantMap toDict() const;
    // Keys of the last loaded dictionary that no field reads (a newer suite's or the daemon's own
    // settings), carried through a save; they take no part in comparisons.
    struct CarriedKeys {
        QVariantMap keys;
        friend bool operator==(const CarriedKeys&, const CarriedKeys&) { return true; }
    } unknownKeys;
    // The custom file-name format of a business-card or receipt configuration, in pieces.
    QList<CustomName> customFormatArray() const;
    // Every field, the v-ozav mode included.
    friend bool operator==(const QVConfig&, const QVConfig&) = default;
};

// A file-name format cut into pieces: runs of allowed symbols, and items closed as soon as they name a
// usable item; an empty text gives no piece.
QList<CustomName> useItemStringToArray(const QString& string, const QStringList& allowSymbols,
                                       const QStringList& useableItems);

// The identifier of a file-name item by its field name (QVTypFNUseItemForBCard / ...ForReceipt); an
// unknown name gives the name (business cards) or vendor (receipts) item.
qint64 label2Identifier(const QVBusinessCard&, const QString& fieldName);
qint64 label2Identifier(const QVReceipt&, const QString& fieldName);

} // namespace qv::profiles

Q_DECLARE_METATYPE(qv::profiles::QVBusinessCard)
Q_DECLARE_METATYPE(qv::profiles::QVReceipt)
Q_DECLARE_METATYPE(qv::profiles::QVTypFNUseItem)
Q_DECLARE_METATYPE(qv::profiles::QVCloudConfig)
Q_DECLARE_METATYPE(qv::profiles::QVWordSettings)
Q_DECLARE_METATYPE(qv::profiles::QVExcelSettings)
Q_DECLARE_METATYPE(qv::profiles::QVPowerPointSettings)
