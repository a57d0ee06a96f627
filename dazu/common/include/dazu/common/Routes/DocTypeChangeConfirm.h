#pragma once

// Which confirmation a document-type change asks for: whether the new type would send a content
// through the cloud AI recognition, or whether AI results a content already has would be lost. Only
// reads the contents' scan settings and files; changes nothing.

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <optional>

namespace qv::dazu {

// The confirmation kind, in increasing weight.
enum class DocTypeChangeMsgType : int {
    switchDraft = 0, // the plain confirmation
    aiDestroy = 1,   // AI results of at least one content would be lost
    aiUse = 2,       // the new type would be processed with AI recognition
};

// The AI recognition form of one content for a target type.
struct AIOCRTypeForm {
    bool bAIOCR = false;
    qint64 searchableType = 0; // the text recognition method of a searchable PDF, else 0
    int searchablePDF = 0;     // 1 when a searchable PDF is made
    bool operator==(const AIOCRTypeForm&) const = default;
};

// Keys of a content's scan-settings dictionary read here.
namespace ScanSettingKey {
inline constexpr char DocumentMode[] = "Document Mode";
inline constexpr char UseAISettings[] = "UseAISettings";
inline constexpr char ReceiptSettings[] = "Receipt Settings";
inline constexpr char CardSettings[] = "Card Settings";
inline constexpr char DocumentSettings[] = "Document Settings";
inline constexpr char GetTitle[] = "Get Title";
inline constexpr char Searchable[] = "Searchable";
inline constexpr char TextOCRMethod[] = "TextOCRMethod";
} // namespace ScanSettingKey

// `toDocType`: the store type's raw value (document 1, photo 2, card 3, receipt 4); `bHasRaw`: the
// content can be processed again from its raw pages.
AIOCRTypeForm getAIOCRTypeFormScanSetting(std::optional<qint64> toDocType,
                                          const std::optional<QVariantMap>& imgSetting, bool bHasRaw);

struct ConfirmMsgTypeInfo {
    DocTypeChangeMsgType msgType = DocTypeChangeMsgType::switchDraft;
    // content id → [searchableType, searchablePDF]
    QVariantMap scanSettingsInfo;
};

// The confirmation kind of a selection and each content's form. With `stop`, the walk ends as soon
// as the flag is set or the kind is aiUse (nothing can raise it further): the map then covers the
// contents read so far.
ConfirmMsgTypeInfo showConfirmMsgTypeInfo(const QVariantList& files, qint64 toType,
                                          const std::atomic<bool>* stop = nullptr);

} // namespace qv::dazu
