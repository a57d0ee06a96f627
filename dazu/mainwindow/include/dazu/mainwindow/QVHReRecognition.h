#pragma once

// The re-recognition command of the content lists: the alert with the shared options view (the OCR
// language and, for PDFs where the cloud AI recognition is offered, the OCR kind), the confirmations
// before AI results or the text layer are replaced, and the request to the registration engine
// through the Files slice. Defined here as QVHFileListCommonCtl::reRecognition and
// ::showReRecogniseConfirmationAndExecute because the options view belongs to the main window.
// Main thread only.

#include "dazu/contentlist/QVHAIOcrChecks.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

class QWidget;

namespace qv::dazu {

namespace ReRecognitionText {
inline constexpr char kMessage[] = "IDS_Text_Alert_Message_ReRecognise";
inline constexpr char kReceiptInvoice[] = "IDS_Meta_BasicInfo_Doctype_ReceiptInvoice";
inline constexpr char kScanEditFailed[] = "IDS_Scan_Edit_Failed";
inline constexpr char kAlertOK[] = "IDS_Title_Alert_Button_OK";
} // namespace ReRecognitionText

// The promise action of the request in the Files slice.
inline constexpr char kReRecogniseStatusAction[] = "##ActionType-File-reRecogniseStatus##";

// What the command reads besides the records; tests replace members (empty ones take the default).
struct ReRecognitionServices {
    // The cloud AI recognition is offered.
    std::function<bool()> isShowAIControl;
    // Receipts are receipts and invoices.
    std::function<bool()> isCondorEZRAdd;
    // Shows the alert as a sheet on `window`: the message, the options view below it at `size`, and
    // the buttons (titles already localised); `done` gets the index of the pressed button (-1 when
    // the alert closed without one).
    std::function<void(QWidget* window, const QString& message, QWidget* accessory, QSize size,
                       const QStringList& buttons, std::function<void(int)> done)>
        runAlert;
    // The usage statistics of a change of contents.
    std::function<void(const QVariantList& files, const QVariantMap& dictInfo)> changeContentLog;
    std::function<void(const QVariantList& files, const QVariantMap& dictInfo, qint64 dstDocType)>
        sendChangeContentDataLog;

    static ReRecognitionServices defaults();
};

ReRecognitionServices& reRecognitionServices();
void setReRecognitionServices(ReRecognitionServices services);

// The options view's size in the alert: with the OCR kind, without a PDF among the contents, else.
QSize reRecognitionAccessorySize(bool showOCRKind, bool noPDF);

} // namespace qv::dazu
