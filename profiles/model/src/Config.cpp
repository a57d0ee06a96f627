/*
 * Binds the scan configuration and its nested name, cloud and Office settings to dictionary keys,
 * and turns a file-name format into pieces. QVConfig::load hands nested objects to their own
 * loaders and keeps unclaimed keys, which toDict writes out again. For the format,
 * customFormatArray picks the text and the usable item names by DocType, and useItemStringToArray
 * cuts that text into runs of symbols and items. The label2Identifier overloads translate an item
 * name into its numeric code.
 */
#include "qv/profiles/Config.h"

#include "qv/profiles/FileCodes.h"

#include <QTextBoundaryFinder>

#include <map>

namespace qv::profiles {

// Stringizes the member name, so key and member can't drift apart. Members whose key is spelled
// differently, such as "Color Mode", call field directly. The macro is undefined after the last
// table that uses it.
#define QV_FIELD(R, name) field<&R::name>(#name)

const QVBusinessCard::FieldTable& QVBusinessCard::fields() {
    using R = QVBusinessCard;
    static const FieldTable t{QV_FIELD(R, Company),  QV_FIELD(R, Department),  QV_FIELD(R, Name),
                              QV_FIELD(R, JobTitle), QV_FIELD(R, PhoneNumber), QV_FIELD(R, FAXNumber),
                              QV_FIELD(R, ZipCode),  QV_FIELD(R, Address),     QV_FIELD(R, Mobile),
                              QV_FIELD(R, Website),  QV_FIELD(R, Email),       QV_FIELD(R, ScanDate)};
    return t;
}

const QVReceipt::FieldTable& QVReceipt::fields() {
    using R = QVReceipt;
    static const FieldTable t{QV_FIELD(R, Vendor),      QV_FIELD(R, Amount),  QV_FIELD(R, Currency),
                              QV_FIELD(R, ReceiptDate), QV_FIELD(R, Tax),     QV_FIELD(R, PaymentMethod),
                              QV_FIELD(R, CardType),    QV_FIELD(R, CardNum), QV_FIELD(R, ScanDate),
                              QV_FIELD(R, RefNO),       QV_FIELD(R, Terms),   QV_FIELD(R, DueDate)};
    return t;
}

const QVTypFNUseItem::FieldTable& QVTypFNUseItem::fields() {
    using R = QVTypFNUseItem;
    static const FieldTable t{QV_FIELD(R, BusinessCard), QV_FIELD(R, Receipt)};
    return t;
}

// Handles its two members one at a time instead of through loadWithMembers. If memberFrom yields
// nothing for one of them, the copy keeps the value it had from this object, and the other is
// still loaded.
QVTypFNUseItem QVTypFNUseItem::load(const QVariantMap& dict) const {
    QVTypFNUseItem copy = *this;
    // dict.value returns an invalid QVariant for a missing key, so absent and unusable entries
    // both go through memberFrom.
    if (auto card = memberFrom(dict.value(QStringLiteral("BusinessCard")), QVBusinessCard()))
        copy.setValue(QVariant::fromValue(*card), QStringLiteral("BusinessCard"));
    if (auto receipt = memberFrom(dict.value(QStringLiteral("Receipt")), QVReceipt()))
        copy.setValue(QVariant::fromValue(*receipt), QStringLiteral("Receipt"));
    return copy;
}

const QVCloudConfig::FieldTable& QVCloudConfig::fields() {
    using R = QVCloudConfig;
    static const FieldTable t{QV_FIELD(R, ExternalService),  QV_FIELD(R, SyncExternalService),
                              QV_FIELD(R, FolderID),         QV_FIELD(R, FolderPath),
                              QV_FIELD(R, FolderTitle),      QV_FIELD(R, BusinessMode),
                              QV_FIELD(R, TransferFileType), QV_FIELD(R, BusinessFolder),
                              QV_FIELD(R, Subject),          QV_FIELD(R, SizeLimit),
                              QV_FIELD(R, Locate),           QV_FIELD(R, MailAddress),
                              QV_FIELD(R, Destination)};
    return t;
}

// Gives the message for the two members that have one, and nullptr for other names, so callers
// must test the result. The text is a string literal and must not be freed.
const char* QVCloudConfig::wrongTypeMessage(const QString& name) {
    if (name == QLatin1String("BusinessFolder") || name == QLatin1String("SizeLimit"))
        return "Unsupport value type for the kye name.";
    return nullptr;
}

const QVWordSettings::FieldTable& QVWordSettings::fields() {
    using R = QVWordSettings;
    static const FieldTable t{
        QV_FIELD(R, WordFileSplit),      QV_FIELD(R, WordSplitPageNumber), QV_FIELD(R, WordFileSetting),
        QV_FIELD(R, WordLagOcr),         QV_FIELD(R, WordKeepLines),       QV_FIELD(R, WordKeepTextColor),
        QV_FIELD(R, WordHighLightError), QV_FIELD(R, WordKeepImages),      QV_FIELD(R, WordImageQuality)};
    return t;
}

const QVExcelSettings::FieldTable& QVExcelSettings::fields() {
    using R = QVExcelSettings;
    static const FieldTable t{QV_FIELD(R, ExcelFileSplit), QV_FIELD(R, ExcelSplitPageNumber),
                              QV_FIELD(R, ExcelFileSetting), QV_FIELD(R, ExcelLagOcr),
                              QV_FIELD(R, ExcelTableSetting)};
    return t;
}

const QVPowerPointSettings::FieldTable& QVPowerPointSettings::fields() {
    using R = QVPowerPointSettings;
    static const FieldTable t{QV_FIELD(R, PPTFileSplit),   QV_FIELD(R, PPTSplitPageNumber),
                              QV_FIELD(R, PPTFileSetting), QV_FIELD(R, PPTLagOcr),
                              QV_FIELD(R, PPTKeepLines),   QV_FIELD(R, PPTKeepImages),
                              QV_FIELD(R, PPTImageQuality)};
    return t;
}

const QVConfig::FieldTable& QVConfig::fields() {
    using R = QVConfig;
    // Names are matched by the loader map in load. Keys are what the dictionaries hold, and they
    // are case-sensitive: "File Format" but "File naming method".
    static const FieldTable t{
        QV_FIELD(R, DocType),
        QV_FIELD(R, EScanMode),
        QV_FIELD(R, QTbl),
        field<&R::DocumentMode>("DocumentMode", "Document mode"),
        field<&R::ColorMode>("ColorMode", "Color Mode"),
        field<&R::FileFormat>("FileFormat", "File Format"),
        QV_FIELD(R, Resolutions),
        field<&R::SkipBlankPage>("SkipBlankPage", "Skip Blank Page"),
        field<&R::MukiHosei>("MukiHosei", "Muki Hosei"),
        field<&R::ReduceBleedThrough>("ReduceBleedThrough", "Reduce Bleed Through"),
        field<&R::BWBrightnessSetting>("BWBrightnessSetting", "BW Brightness Setting"),
        field<&R::FileSplit>("FileSplit", "File Split"),
        field<&R::SplitPageNumber>("SplitPageNumber", "Split Page Number"),
        QV_FIELD(R, MMR2),
        field<&R::FileNamingMethod>("FileNamingMethod", "File naming method"),
        QV_FIELD(R, TypFNCustomFormat),
        QV_FIELD(R, TypFNUseItem),
        QV_FIELD(R, TypFNUseDate),
        QV_FIELD(R, TypFNDateFormat),
        QV_FIELD(R, TypFNUseTime),
        field<&R::FileNameHead>("FileNameHead", "File name head"),
        QV_FIELD(R, PDFSearchable),
        field<&R::ButtonDefination>("ButtonDefination", "Button Defination"),
        QV_FIELD(R, PDFLagOcr),
        QV_FIELD(R, PaperLagOcr),
        field<&R::KatamukiHosei>("KatamukiHosei", "Katamuki Hosei"),
        QV_FIELD(R, QCloudConfig),
        field<&R::FileIndexDigits>("FileIndexDigits", "File index digits"),
        field<&R::UseFileIndexDigits>("UseFileIndexDigits", "Use File index digits"),
        QV_FIELD(R, AutoHosei),
        QV_FIELD(R, RedEyeHosei),
        QV_FIELD(R, FadingHosei),
        QV_FIELD(R, SavePassword2),
        QV_FIELD(R, Password2),
        QV_FIELD(R, WordSettings),
        QV_FIELD(R, ExcelSettings),
        QV_FIELD(R, PowerPointSettings),
        QV_FIELD(R, TextOCRMethod),
        QV_FIELD(R, DocModeValue),
    };
    return t;
}

#undef QV_FIELD

QVConfig QVConfig::load(const QVariantMap& dict) const {
    // Only the nested objects need an entry here. A new member of class type needs both a row in
    // fields() and a loader in this map.
    static const std::map<QString, MemberLoader> members{
        {"TypFNUseItem", memberLoader(QVTypFNUseItem())},
        {"QCloudConfig", memberLoader(QVCloudConfig())},
        {"WordSettings", memberLoader(QVWordSettings())},
        {"ExcelSettings", memberLoader(QVExcelSettings())},
        {"PowerPointSettings", memberLoader(QVPowerPointSettings())},
    };
    QVConfig copy = loadWithMembers(*this, dict, members);
    // Here the unknown keys sit inside a wrapper, in its keys member. They are taken afresh from
    // this dictionary and replace those copied from the current object.
    copy.unknownKeys.keys = keysOutsideFields<QVConfig>(dict);
    return copy;
}

QVariantMap QVConfig::toDict() const {
    return writtenOver(unknownKeys.keys, _toDict());
}

// Splits the file-name format for DocType 2 with the business-card items and for DocType 3 with
// the receipt items. Other document types have no item names to offer, so they give an empty list
// even when TypFNCustomFormat is set.
QList<CustomName> QVConfig::customFormatArray() const {
    // These characters separate items. Anything else in the format counts as item text, including
    // spaces and digits.
    static const QStringList kSymbols{"%", "_", "-", "&", "{", "}"};
    if (DocType == 2) {
        // An empty custom format falls back to a name derived from the items chosen in
        // TypFNUseItem, so the split still runs on that text.
        const QString format =
            TypFNCustomFormat.isEmpty() ? defaultName(TypFNUseItem.BusinessCard) : TypFNCustomFormat;
        return useItemStringToArray(format, kSymbols, useItems<QVBusinessCard>());
    }
    if (DocType == 3) {
        const QString format =
            TypFNCustomFormat.isEmpty() ? defaultName(TypFNUseItem.Receipt) : TypFNCustomFormat;
        return useItemStringToArray(format, kSymbols, useItems<QVReceipt>());
    }
    return {};
}

// Cuts the text into pieces of one kind, in order, without dropping characters. With Company and
// Name usable and "_" allowed, "Company_Name" gives item Company, symbol "_", item Name;
// "CompanyName" gives the two items with nothing between them. Text that matches no item stays one
// piece of kind item, so callers can't take that kind as proof of a known name.
QList<CustomName> useItemStringToArray(const QString& string, const QStringList& allowSymbols,
                                       const QStringList& useableItems) {
    QList<CustomName> out;
    if (string.isEmpty()) return out;
    // User-perceived characters, each taken as a text of its own.
    QStringList characters;
    // Works on grapheme clusters, so a base letter and its combining marks, or a surrogate pair,
    // are never split between two pieces.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string);
    for (qsizetype start = 0; start < string.size();) {
        qsizetype end = finder.toNextBoundary();
        // toNextBoundary returns -1 when there is no further boundary; taking the rest of the
        // string then makes sure the loop ends.
        if (end < 0) end = string.size();
        characters << string.mid(start, end - start);
        start = end;
    }
    // Symbols match as whole clusters, so "-" followed by a combining mark counts as item text.
    auto kindOf = [&](const QString& c) {
        return allowSymbols.contains(c) ? charType::symbol : charType::item;
    };
    // first() needs a non-empty list, which the early return for an empty string guarantees.
    charType current = kindOf(characters.first());
    QString buffer;
    for (const QString& c : characters) {
        // The first character lands here because current was taken from it. Neighbouring symbols
        // also join, so "_-" becomes one symbol piece.
        if (kindOf(c) == current) {
            buffer += c;
            // A piece is closed as soon as it names a usable item.
            if (useableItems.contains(buffer)) {
                // The shortest match wins: were both Tax and TaxName usable, "TaxName" would give
                // Tax and then Name. Keep this in mind when adding an item whose name begins with
                // another's.
                out.append({current, buffer});
                buffer.clear();
            }
        } else {
            // The buffer is empty when the previous piece was closed by a match just before the
            // kind changed; the test prevents an empty piece.
            if (!buffer.isEmpty()) out.append({current, buffer});
            // A run just started is compared only once a further character joins it.
            buffer = c;
            current = kindOf(c);
        }
    }
    // Text after the last match or change of kind is still in the buffer and would be lost without
    // this.
    if (!buffer.isEmpty()) out.append({current, buffer});
    return out;
}

// The unnamed first argument only selects the overload, card or receipt; its contents are not
// read.
qint64 label2Identifier(const QVBusinessCard&, const QString& fieldName) {
    static const std::map<QString, QVTypFNUseItemForBCard> table{
        {"Company", QVTypFNUseItemForBCard::kBCardItemCompany},
        {"Name", QVTypFNUseItemForBCard::kBCardItemName},
        {"Department", QVTypFNUseItemForBCard::kBCardItemDepartment},
        {"JobTitle", QVTypFNUseItemForBCard::kBCardItemJobTitle},
        {"ZipCode", QVTypFNUseItemForBCard::kBCardItemZipCode},
        {"Address", QVTypFNUseItemForBCard::kBCardItemAddress},
        {"PhoneNumber", QVTypFNUseItemForBCard::kBCardItemPhoneNumber},
        {"FAXNumber", QVTypFNUseItemForBCard::kBCardItemFAXNumber},
        {"Mobile", QVTypFNUseItemForBCard::kBCardItemMobile},
        {"Email", QVTypFNUseItemForBCard::kBCardItemEmail},
        {"Website", QVTypFNUseItemForBCard::kBCardItemWebsite},
        {"ScanDate", QVTypFNUseItemForBCard::kBCardItemScanDate},
    };
    // The lookup is exact and case-sensitive. An unknown name gets the code for Name instead of an
    // error, so a misspelt label can't be told from a real "Name".
    auto it = table.find(fieldName);
    return rawValue(it == table.end() ? QVTypFNUseItemForBCard::kBCardItemName : it->second);
}

// Receipt counterpart of the card overload; ScanDate exists in both, but each maps it to its own
// enumeration.
qint64 label2Identifier(const QVReceipt&, const QString& fieldName) {
    static const std::map<QString, QVTypFNUseItemForReceipt> table{
        {"ReceiptDate", QVTypFNUseItemForReceipt::kReceiptItemReceiptDate},
        {"Vendor", QVTypFNUseItemForReceipt::kReceiptItemVendor},
        {"RefNO", QVTypFNUseItemForReceipt::kReceiptItemRefNO},
        {"Terms", QVTypFNUseItemForReceipt::kReceiptItemTerms},
        {"DueDate", QVTypFNUseItemForReceipt::kReceiptItemDueDate},
        {"Currency", QVTypFNUseItemForReceipt::kReceiptItemCurrency},
        {"Amount", QVTypFNUseItemForReceipt::kReceiptItemAmount},
        {"Tax", QVTypFNUseItemForReceipt::kReceiptItemTax},
        {"PaymentMethod", QVTypFNUseItemForReceipt::kReceiptItemPaymentMethod},
        {"CardType", QVTypFNUseItemForReceipt::kReceiptItemCardType},
        {"CardNum", QVTypFNUseItemForReceipt::kReceiptItemCardNum},
        {"ScanDate", QVTypFNUseItemForReceipt::kReceiptItemScanDate},
    };
    // Unknown names fall back to Vendor here, where the card overload uses Name.
    auto it = table.find(fieldName);
    return rawValue(it == table.end() ? QVTypFNUseItemForReceipt::kReceiptItemVendor : it->second);
}

} // namespace qv::profiles
