/*
 * Works out which confirmation a change of document type calls for over a selection of files.
 * showConfirmMsgTypeInfo walks the files, reads each one's AI status bits and the scan settings
 * its scan info points to, and lets getAIOCRTypeFormScanSetting turn those settings into a form
 * that says whether AI OCR would run for the target type. The answers are merged through raise, so
 * one message type stands for the whole selection, while the searchable settings are collected per
 * content id.
 */
#include "dazu/common/Routes/DocTypeChangeConfirm.h"

#include "dazu/common/Routes/ContentFileChecks.h"
#include "dazu/typechange/QVHContentTypeChangeImagePro.h"
#include "dazu/typechange/QVHOcrInfo.h"

#include "QVDBManager/ItemKeys.h"
#include "qv/plist/QtPlist.h"

namespace qv::dazu {

namespace {

namespace K = ScanSettingKey;
using qv::db::QVContentAIOCRStatus;
namespace Item = qv::db::ItemKey;

// A status with at least one of these bits set counts as holding an AI result; its other bits are
// ignored here.
constexpr qint64 kAIResultBits = QVContentAIOCRStatus::aiSearchablePDF | QVContentAIOCRStatus::aiLinkPDF |
                                 QVContentAIOCRStatus::aiTitleOCR | QVContentAIOCRStatus::aiTitleOCRUpdate;
constexpr qint64 kUseAISettingsOn = 1;

std::optional<qint64> integerOf(const QVariantMap& map, const char* key) {
    return qv::plist::variantAsInteger(map.value(QLatin1String(key)));
}

// Unknown numbers fall to the document settings as well. Photo does not get this far, because
// getAIOCRTypeFormScanSetting returns before asking for a key.
const char* perTypeKey(qint64 toDocType) {
    switch (toDocType) {
    case int(DocType::receipt):
        return K::ReceiptSettings;
    case int(DocType::bussinessCard):
        return K::CardSettings;
    default:
        return K::DocumentSettings;
    }
}

// Compares the enum's numeric values, so renumbering DocTypeChangeMsgType changes which answer
// wins. A lower answer from a later file leaves the current one in place.
void raise(DocTypeChangeMsgType& current, DocTypeChangeMsgType to) {
    if (int(to) > int(current)) current = to;
}

} // namespace

AIOCRTypeForm getAIOCRTypeFormScanSetting(std::optional<qint64> toDocType,
                                          const std::optional<QVariantMap>& imgSetting, bool bHasRaw) {
    // A missing DocumentMode ends here too, because an empty optional is not equal to 0; only a
    // stored 0 goes on.
    if (!toDocType || *toDocType == int(DocType::photo) || !imgSetting || !bHasRaw ||
        integerOf(*imgSetting, K::DocumentMode) != 0)
        return {};
    const bool useAI = integerOf(*imgSetting, K::UseAISettings) == kUseAISettingsOn;
    const QVariant perTypeValue = imgSetting->value(QLatin1String(perTypeKey(*toDocType)));
    // A value of another type is read as an empty map, so the fallbacks below apply: title 1, not
    // searchable, no OCR method.
    const QVariantMap perType =
        perTypeValue.typeId() == QMetaType::QVariantMap ? perTypeValue.toMap() : QVariantMap();
    const qint64 title = integerOf(perType, K::GetTitle).value_or(1);
    const bool titleAI = title == 1 || title == 2;
    const bool searchable = qv::plist::variantAsBool(perType.value(QLatin1String(K::Searchable))) == true;
    const auto method = integerOf(perType, K::TextOCRMethod);
    const bool isDocument = *toDocType == int(DocType::document);
    AIOCRTypeForm form;
    if (searchable && method) {
        form.searchableType = *method;
        const bool methodAI = *method == 1 || *method == 2;
        // For a document only the OCR method decides; for other types the title setting is enough.
        // With AI on, title 1 and method 3, a receipt gives true and a document false.
        form.bAIOCR = useAI && (titleAI || methodAI) && (!isDocument || methodAI);
    } else {
        form.bAIOCR = useAI && titleAI && !isDocument;
    }
    form.searchablePDF = searchable ? 1 : 0;
    return form;
}

ConfirmMsgTypeInfo showConfirmMsgTypeInfo(const QVariantList& files, qint64 toType,
                                          const std::atomic<bool>* stop) {
    ConfirmMsgTypeInfo info;
    if (!QVHOcrInfo::isShowAIControl() || files.isEmpty()) return info;
    for (const QVariant& item : files) {
        // Both early exits need a stop flag from the caller. Without one the loop visits the whole
        // selection, even after aiUse is reached, and so keeps filling scanSettingsInfo.
        if (stop && (stop->load() || info.msgType == DocTypeChangeMsgType::aiUse)) break;
        const QVariantMap file = item.toMap();
        const auto status = qv::plist::variantAsInteger(file.value(Item::aiOCRStatusKey.key()));
        if (!status) continue;
        const bool hasAI = (*status & kAIResultBits) != 0;
        const QVariant scanInfo = file.value(Item::scanInfoKey.key());
        const QVariant settingPath = scanInfo.typeId() == QMetaType::QVariantMap
                                         ? scanInfo.toMap().value(Item::scanDataPathKey.key())
                                         : QVariant();
        // With no settings path no form can be worked out: an existing AI result counts as
        // aiDestroy, a file without one adds nothing, and neither gets an entry in
        // scanSettingsInfo.
        if (settingPath.typeId() != QMetaType::QString) {
            if (hasAI) raise(info.msgType, DocTypeChangeMsgType::aiDestroy);
            continue;
        }
        const QVariantMap imgSetting = readDataFromPath(settingPath.toString());
        const auto fileType = qv::plist::variantAsInteger(file.value(Item::fileTypeKey.key()));
        if (!fileType || *fileType == int(qv::db::FileType::other)) continue;
        const auto fileList = QVHOcrInfo::getFileList(file, int(*fileType));
        if (!fileList || fileList->isEmpty()) continue;
        // The raw-page listing and the brand test (which opens the file) only where they can change
        // the form.
        AIOCRTypeForm form = getAIOCRTypeFormScanSetting(toType, imgSetting, true);
        // A form that is already the default cannot be changed by these tests, so they are skipped
        // for it. Failing either test puts the form back to the default.
        if (form != AIOCRTypeForm() &&
            (isHasRawData(file) != 1 ||
             !QVHContentTypeChangeImagePro::isCreatedByQuvindra(DocType(toType), int(*fileType), *fileList)))
            form = AIOCRTypeForm();
        // A file with an AI result gives aiUse when AI OCR would run again and aiDestroy when it
        // would not. A file without one matters only when AI OCR would run.
        if (hasAI)
            raise(info.msgType, form.bAIOCR ? DocTypeChangeMsgType::aiUse : DocTypeChangeMsgType::aiDestroy);
        else if (form.bAIOCR)
            raise(info.msgType, DocTypeChangeMsgType::aiUse);
        const QVariant id = file.value(Item::contentIdKey.key());
        if (id.typeId() == QMetaType::QString)
            info.scanSettingsInfo.insert(id.toString(),
                                         QVariantList{form.searchableType, form.searchablePDF});
    }
    return info;
}

} // namespace qv::dazu
