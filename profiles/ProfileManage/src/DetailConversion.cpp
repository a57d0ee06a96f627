/*
 * Turns a stored profile configuration into the values and item lists of a display detail, and
 * writes edited item lists back into a record. configST2DisplayModeDetail is the way in: it copies
 * plain fields, splits the naming items of document types 2 and 3 into used and useable lists, and
 * renders the naming format as text. saveTypFNUseItem takes the same map back, so both directions
 * depend on the same four keys. An item's number is both its state and its position: zero means
 * useable, while another value means used and gives the sort order.
 */
#include "qv/profiles/ProfileMethods.h"

#include "RulesCommon.h"

#include <algorithm>

namespace qv::profiles {

namespace {

// These keys tie itemDictionary, which stores the lists, to the methods below that read them by
// name, so a change of spelling must reach both sides.
constexpr char kBCardUsed[] = "BCardUsedItems";
constexpr char kBCardUseable[] = "BCardUseableItems";
constexpr char kReceiptUsed[] = "ReceiptUsedItems";
constexpr char kReceiptUseable[] = "ReceiptUseableItems";

// Makes one entry for each field of the record, in the order of R::fields(). The plain field name
// travels beside the localized title because writeItems needs it to find the field again. The text
// key is the prefix plus the upper-case name: IDS_RECEIPT_ and Vendor give IDS_RECEIPT_VENDOR.
template <class R>
QList<UIInfo> itemEntries(const R& record, const QString& prefix, const NSProfileMethods& engine) {
    QList<UIInfo> out;
    for (const auto& f : R::fields()) {
        const QString name = QString::fromLatin1(f.name);
        const QVariant v = f.value(record);
        // A value that has no numeric form counts as 0, which itemDictionary then files as
        // useable.
        const qint64 position = v.canConvert<qint64>() ? v.toLongLong() : 0;
        out.append(UIInfo(label2Identifier(record, name), position,
                          engine.localString(prefix + name.toUpper()), name, std::nullopt, name));
    }
    return out;
}

// The sort is stable, so entries that share a position keep the field order they came in.
void sortByValue(QList<UIInfo>& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const UIInfo& a, const UIInfo& b) { return a.value < b.value; });
}
void sortByIdentifier(QList<UIInfo>& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const UIInfo& a, const UIInfo& b) { return a.identifier < b.identifier; });
}

// Splits on zero, then orders each half by its own rule. With Vendor 2, ReceiptDate 1 and Terms 0,
// the used list is ReceiptDate, Vendor and the useable list is Terms. Useable entries all hold 0,
// so only the identifier can order them.
QVariantMap itemDictionary(const QList<UIInfo>& all, const char* usedKey, const char* useableKey) {
    QList<UIInfo> used, useable;
    for (const UIInfo& info : all)
        (info.value != 0 ? used : useable).append(info);
    sortByValue(used);
    sortByIdentifier(useable);
    return QVariantMap{{usedKey, QVariant::fromValue(used)}, {useableKey, QVariant::fromValue(useable)}};
}

// Copies values back by matching simpleTitle against the field names. Entries without a
// simpleTitle or with an unknown name are skipped, and fields that no entry names keep their old
// value.
template <class R> void writeItems(const QList<UIInfo>& items, R& record) {
    for (const UIInfo& info : items) {
        if (!info.simpleTitle) continue;
        for (const auto& f : R::fields())
            if (*info.simpleTitle == QLatin1String(f.name)) record.setValue(info.value, *info.simpleTitle);
    }
}

} // namespace

// Only 3 selects the receipt record; every other document type gets the business card lists, so
// callers must decide beforehand whether the type has items at all.
QVariantMap NSProfileMethods::gettypFNUseItemContent(qint64 docType, const QVTypFNUseItem& useItem) const {
    if (docType == 3)
        return itemDictionary(itemEntries(useItem.Receipt, QStringLiteral("IDS_RECEIPT_"), *this),
                              kReceiptUsed, kReceiptUseable);
    return itemDictionary(itemEntries(useItem.BusinessCard, QStringLiteral("IDS_BUSINESSCARD_"), *this),
                          kBCardUsed, kBCardUseable);
}

// Joins the pieces in list order. ReceiptDate, "_" and Vendor under IDS_RECEIPT_ become the text
// of IDS_RECEIPT_RECEIPTDATE, an underscore and the text of IDS_RECEIPT_VENDOR. No pieces gives no
// value rather than an empty string, and isForTitle puts each item, but not the symbols, in square
// brackets.
std::optional<QString>
NSProfileMethods::gettypFNCustomFormatTitle(const QString& formatHead,
                                            const QList<CustomName>& customFormatNames, bool isForTitle,
                                            const QVDisplayObject& displayObject) const {
    if (customFormatNames.isEmpty()) return std::nullopt;
    const qint64 destination = displayObject.Destination->value;
    // The document type comes from the display object, not from a detail. The device query stands
    // last, so it runs only for type 3 with destination 0 or 4.
    const bool aeReceipt =
        displayObject.DocType->value == 3 && (destination == 0 || destination == 4) && getDeviceIsAE() == 1;
    QString out;
    for (const CustomName& piece : customFormatNames) {
        if (piece.type == charType::symbol) {
            // Symbols go out unchanged; the percent folding below touches looked-up item texts
            // only.
            out += piece.string;
        } else if (piece.type == charType::item) {
            QString text = aeReceipt && piece.string == QLatin1String("ReceiptDate")
                               ? localString(QStringLiteral("IDS_RECEIPT_RECEIPTDATE_AE"))
                               : localString(formatHead + piece.string.toUpper());
            if (isForTitle) text = '[' + text + ']';
            // Expanded once as a format without arguments.
            out += text.replace(QLatin1String("%%"), QLatin1String("%"));
        }
    }
    return out;
}

// Maps a stored format of 0 to 8 plus the time flag to one number for the display. Format 3 gives
// 6 without time and 9 with time. A format out of range or a flag other than 0 and 1 gives 0, the
// same result as format 0 without time.
qint64 NSProfileMethods::getDateFormatForUI(qint64 typFNUseTime, qint64 typFNDateFormatIn) {
    // The two tables share out 0 to 17 in alternating blocks of three, so each withTime entry is
    // its withoutTime neighbour plus 3 and no result is ambiguous.
    static constexpr qint64 withoutTime[] = {0, 1, 2, 6, 7, 8, 12, 13, 14};
    static constexpr qint64 withTime[] = {3, 4, 5, 9, 10, 11, 15, 16, 17};
    // This must come before the lookups, since the format is used directly as an index into nine
    // entries.
    if (typFNDateFormatIn < 0 || typFNDateFormatIn > 8) return 0;
    if (typFNUseTime == 0) return withoutTime[typFNDateFormatIn];
    if (typFNUseTime == 1) return withTime[typFNDateFormatIn];
    return 0;
}

// Returns a filtered copy in the same order; the caller's list is left as it is.
QList<UIInfo> NSProfileMethods::withoutValue1(const QList<UIInfo>& list) {
    QList<UIInfo> out;
    for (const UIInfo& info : list)
        if (info.value != 1) out.append(info);
    return out;
}

QList<UIInfo> NSProfileMethods::withoutNoOCR(const QList<UIInfo>& list) {
    QList<UIInfo> out;
    for (const UIInfo& info : list)
        if (info.value != 9999) out.append(info);
    return out;
}

// Types 1 and 5 answer from the date flag alone. The others look for the scan date among the used
// items, where type 2 reads the business card list and each remaining type the receipt list.
bool NSProfileMethods::isScanDateBeUsed(const QVDisplayModeDetail& detail) {
    const qint64 type = detail.DocType->value;
    if (type == 1 || type == 5) return detail.TypFNUseDate->value == 1;
    // The content can hold another kind of value; then the pointer is null and the answer is
    // false, as it is when the key is absent.
    const auto* items = std::get_if<QVariantMap>(&detail.TypFNUseItem->content);
    const QString key = QLatin1String(type == 2 ? kBCardUsed : kReceiptUsed);
    if (!items || !items->contains(key)) return false;
    // The scan date has a different identifier in each record, so the number must be chosen
    // together with the key.
    const qint64 scanDate = type == 2 ? 12 : 13;
    const QList<UIInfo> used = rules::itemList(*items, key);
    // Exactly one match is required: a list that holds the identifier twice answers false, just as
    // one without it.
    return std::count_if(used.begin(), used.end(),
                         [&](const UIInfo& i) { return i.identifier == scanDate; }) == 1;
}

// Both lists are written because an item moved to useable must store its 0, or the record would
// keep the old position. Should a name stand in both lists, the useable value wins as it is
// written last. Types other than 2 and 3 leave the record untouched.
void NSProfileMethods::saveTypFNUseItem(qint64 docType, const QVariantMap& content, QVTypFNUseItem& useItem) {
    if (docType == 2) {
        writeItems(rules::itemList(content, kBCardUsed), useItem.BusinessCard);
        writeItems(rules::itemList(content, kBCardUseable), useItem.BusinessCard);
    } else if (docType == 3) {
        writeItems(rules::itemList(content, kReceiptUsed), useItem.Receipt);
        writeItems(rules::itemList(content, kReceiptUseable), useItem.Receipt);
    }
}

// Fills an existing detail in place, so the controls and nested objects it points to must already
// exist. The display object is only read, for the document type and destination that shape the
// format title.
void NSProfileMethods::configST2DisplayModeDetail(const QVConfig& c, QVDisplayModeDetail& d,
                                                  const QVDisplayObject& displayObject,
                                                  qint64 deviceType) const {
    d.FileNamingMethod->value = c.FileNamingMethod;
    d.TypFNUseDate->value = c.TypFNUseDate;
    d.TypFNUseTime->value = c.TypFNUseTime;
    d.FileNameHead->strValue = c.FileNameHead;
    d.FileIndexDigits->value = c.FileIndexDigits;
    d.UseFileIndexDigits->value = c.UseFileIndexDigits;
    d.TypFNDateFormat->value = c.TypFNDateFormat;
    d.TypFNDateFormatUI->value = getDateFormatForUI(c.TypFNUseTime, c.TypFNDateFormat);

    // For other document types the item lists and the custom format already in the detail stay as
    // they were.
    if (c.DocType == 2 || c.DocType == 3) {
        const bool receipt = c.DocType == 3;
        QVariantMap items = gettypFNUseItemContent(c.DocType, c.TypFNUseItem);
        QList<CustomName> format = c.customFormatArray();
        // These receipt profiles may name items that the branch below replaces, so lists and
        // format are taken apart before anything is stored in the detail.
        if (receipt && (deviceType == 51 || deviceType == 52) && getDeviceIsAE() == 0) {
            QList<UIInfo> used = rules::itemList(items, kReceiptUsed);
            QList<UIInfo> useable = rules::itemList(items, kReceiptUseable);
            // A single used item of these three is enough to discard the whole naming choice.
            const bool outOfReach = std::any_of(used.begin(), used.end(), [](const UIInfo& i) {
                return i.simpleTitle == QStringLiteral("RefNO") || i.simpleTitle == QStringLiteral("Terms") ||
                       i.simpleTitle == QStringLiteral("DueDate");
            });
            if (outOfReach) {
                QList<UIInfo> newUsed, newUseable;
                // Walks both lists so that ReceiptDate and Vendor are found wherever they were.
                // RefNO 1, Vendor 2, ReceiptDate 3 becomes ReceiptDate 1, Vendor 2, with RefNO at
                // 0 among the useable items. The loop variable is a copy because its value is
                // rewritten.
                for (UIInfo i : used + useable) {
                    if (i.simpleTitle == QStringLiteral("ReceiptDate")) {
                        i.value = 1;
                        newUsed.append(i);
                    } else if (i.simpleTitle == QStringLiteral("Vendor")) {
                        i.value = 2;
                        newUsed.append(i);
                    } else {
                        i.value = 0;
                        newUseable.append(i);
                    }
                }
                used = newUsed;
                useable = newUseable;
                // The format has to name the same two items in the same order as positions 1 and 2
                // above, or the lists and the title would disagree.
                format = {CustomName{charType::item, QStringLiteral("ReceiptDate")},
                          CustomName{charType::symbol, QStringLiteral("_")},
                          CustomName{charType::item, QStringLiteral("Vendor")}};
            }
            // On this path the used list is stored in identifier order, even when nothing was
            // replaced; each entry's value still carries its position.
            sortByIdentifier(used);
            sortByIdentifier(useable);
            items.insert(kReceiptUsed, QVariant::fromValue(used));
            items.insert(kReceiptUseable, QVariant::fromValue(useable));
        }
        d.TypFNUseItem->content = items;
        // Title and content are both made from the local format, so a replacement above shows in
        // both.
        d.TypFNCustomFormat->strValue = gettypFNCustomFormatTitle(
            receipt ? QStringLiteral("IDS_RECEIPT_") : QStringLiteral("IDS_BUSINESSCARD_"), format, false,
            displayObject);
        d.TypFNCustomFormat->content = format;
    }

    d.PaperLagOcr->value = c.PaperLagOcr;
    d.DocType->value = c.DocType;
    d.EScanMode->value = c.EScanMode;
    d.Resolutions->value = c.Resolutions;
    d.ColorMode->value = c.ColorMode;
    d.ButtonDefination->value = c.ButtonDefination;
    d.MukiHosei->value = c.MukiHosei;
    d.SkipBlankPage->value = c.SkipBlankPage;
    d.ReduceBleedThrough->value = c.ReduceBleedThrough;
    d.BWBrightnessSetting->value = c.BWBrightnessSetting;
    d.MMR2->value = c.MMR2;
    d.DocumentMode->value = c.DocumentMode;
    d.DocModeValue->value = c.DocModeValue;
    d.KatamukiHosei->value = c.KatamukiHosei;
    d.AutoHosei->value = c.AutoHosei;
    d.RedEyeHosei->value = c.RedEyeHosei;
    d.FadingHosei->value = c.FadingHosei;
    d.FileFormat->value = c.FileFormat;
    d.PDFSearchable->value = c.PDFSearchable;
    d.TextOCRMethod->value = c.TextOCRMethod;
    d.PDFLagOcr->value = c.PDFLagOcr;
    d.FileSplit->value = c.FileSplit;
    d.SplitPageNumber->value = c.SplitPageNumber;
    d.SavePassword2->value = c.SavePassword2;
    // A password that cannot be read back leaves both fields without text.
    d.Password2->strValue =
        c.Password2.isEmpty() ? std::optional<QString>(QString()) : m_env.openPDFPassword(c.Password2);
    // Derived rather than copied: a SavePassword2 of 2 gives 1, and other values give 0.
    d.UseFixedPassword->value = c.SavePassword2 == 2 ? 1 : 0;
    // Reuses the text opened above, so the stored password is opened once and both fields agree,
    // also when there is no text.
    d.PDFPassword->strValue = d.Password2->strValue;
    d.QTbl->value = c.QTbl;

    // The nested objects are bound by reference, so these writes land in the detail itself.
    QVCloudConfigObject& cloud = *d.QCloudConfig;
    cloud.ExternalService->strValue = c.QCloudConfig.ExternalService;
    cloud.SyncExternalService->strValue = c.QCloudConfig.SyncExternalService;
    cloud.FolderID->strValue = c.QCloudConfig.FolderID;
    cloud.FolderPath->strValue = c.QCloudConfig.FolderPath;
    cloud.FolderTitle->strValue = c.QCloudConfig.FolderTitle;
    cloud.BusinessMode->value = c.QCloudConfig.BusinessMode;
    cloud.TransferFileType->value = c.QCloudConfig.TransferFileType;
    cloud.BusinessFolder->value = c.QCloudConfig.BusinessFolder;

    QVWordSettingsObject& w = *d.WordSettings;
    w.WordFileSplit->value = c.WordSettings.WordFileSplit;
    w.WordSplitPageNumber->value = c.WordSettings.WordSplitPageNumber;
    w.WordFileSetting->value = c.WordSettings.WordFileSetting;
    w.WordLagOcr->value = c.WordSettings.WordLagOcr;
    w.WordKeepLines->value = c.WordSettings.WordKeepLines;
    w.WordKeepTextColor->value = c.WordSettings.WordKeepTextColor;
    w.WordHighLightError->value = c.WordSettings.WordHighLightError;
    w.WordKeepImages->value = c.WordSettings.WordKeepImages;
    w.WordImageQuality->value = c.WordSettings.WordImageQuality;
    QVExcelSettingsObject& x = *d.ExcelSettings;
    x.ExcelFileSplit->value = c.ExcelSettings.ExcelFileSplit;
    x.ExcelSplitPageNumber->value = c.ExcelSettings.ExcelSplitPageNumber;
    x.ExcelFileSetting->value = c.ExcelSettings.ExcelFileSetting;
    x.ExcelLagOcr->value = c.ExcelSettings.ExcelLagOcr;
    x.ExcelTableSetting->value = c.ExcelSettings.ExcelTableSetting;
    QVPowerPointSettingsObject& p = *d.PowerPointSettings;
    p.PPTFileSplit->value = c.PowerPointSettings.PPTFileSplit;
    p.PPTSplitPageNumber->value = c.PowerPointSettings.PPTSplitPageNumber;
    p.PPTFileSetting->value = c.PowerPointSettings.PPTFileSetting;
    p.PPTLagOcr->value = c.PowerPointSettings.PPTLagOcr;
    p.PPTKeepLines->value = c.PowerPointSettings.PPTKeepLines;
    p.PPTKeepImages->value = c.PowerPointSettings.PPTKeepImages;
    p.PPTImageQuality->value = c.PowerPointSettings.PPTImageQuality;
}

} // namespace qv::profiles
