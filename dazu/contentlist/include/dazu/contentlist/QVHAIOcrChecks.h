#pragma once

// What the cloud AI recognition left on selected contents, and the questions and notices around it:
// whether contents hold AI results (an AI searchable PDF, a one-click PDF) or AI errors, the warnings
// before an editor or the preview would replace AI results, the AI-error notice before opening (which
// resets the error state), and the engine's answer whether contents are in AI processing. Static
// operations of QVHFileListCommonCtl (declared in dazu/state/MainWindowServices.h), main thread only.
// Alerts go through CommandContext::showAlert and need the main window: without it nothing is shown
// and the guarded action does not run.

#include "dazu/common/Routes/RouteTypes.h"
#include "dazu/contentlist/QVHSelectionChecks.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace qv::dazu {

// The view's value read as a kind: 3 one-click PDF, 2 AI OCR, anything else normal OCR.
inline OCRType ocrTypeFromView(int value) {
    return value == 3 ? OCRType::oneClickPDF : value == 2 ? OCRType::aiOCR : OCRType::normalOCR;
}

// The AI result kinds some of the contents hold.
struct AIOCRKinds {
    bool aiSearchablePDF = false;
    bool oneClickPDF = false;
    bool any() const { return aiSearchablePDF || oneClickPDF; }
    bool operator==(const AIOCRKinds&) const = default;
};

// The contents with an AI error, in selection order (contents without a content id are passed over).
struct AIErrorInfo {
    std::optional<qint64> firstErrorStatus;   // the AI status of the first
    QStringList errorContentIds;              // every one's content id
    std::optional<qint64> firstErrorFileType; // the file type of the first
    bool operator==(const AIErrorInfo&) const = default;
};

namespace AIOcrText {
inline constexpr char kBothKindsTitle[] = "IDS_OMBRA_Meta_AIAndClickPdfOCR_Title";
inline constexpr char kAIPDFTitle[] = "IDS_OMBRA_ReRecognise_AIPDF_Title";
inline constexpr char kLinkPDFTitle[] = "IDS_OMBRA_ReRecognise_LinkPDF_Title";
inline constexpr char kReplaceOne[] = "IDS_OMBRA_ReRecognise_AIToNormalOCR_Msg_Title";
inline constexpr char kReplaceSeveral[] = "IDS_OMBRA_ReRecognise_MulAIToNormalOCR_Msg_Title";
inline constexpr char kReplaceByEditor[] = "IDS_OMBRA_ReRecognise_AIToNormalOCR_Msg";
inline constexpr char kReplaceByReRecognition[] = "IDS_OMBRA_ReRecognise_AIToNormalOCR_New_Msg";
inline constexpr char kChangeOCR[] = "IDS_OMBRA_ReRecognise_ChangeOCR_Msg";
inline constexpr char kOpenPreview[] = "IDS_OMBRA_OpenPreview_Edit_Msg";
inline constexpr char kFolderHasAIOCR[] = "IDS_OMBRA_FOLDER_HASAIOCR_Msg";
inline constexpr char kNetworkError[] = "IDS_OMBRA_AIError_NetWork_Msg";
inline constexpr char kOpenErrorTitle[] = "IDS_OMBRA_ReRecognise_AIError_Open_Msg_Title";
inline constexpr char kOpenErrorPDF[] = "IDS_OMBRA_ReRecognise_AIError_Open_Msg";
inline constexpr char kYes[] = "IDS_Title_Button_YES";
inline constexpr char kNo[] = "IDS_Title_Button_NO";
inline constexpr char kOK[] = "IDS_Title_Button_OK";
} // namespace AIOcrText

// The title naming the AI kinds ("" when there are none).
QString aiKindTitle(const AIOCRKinds& kinds);
// The question before AI results are replaced: the one- or several-contents title with the kinds'
// title, a line break, and the body text of `bodyKey`.
QString aiReplacementMessage(const QVariantList& records, const char* bodyKey);

} // namespace qv::dazu
