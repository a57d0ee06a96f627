#pragma once

// Exporting the selected business cards (CSV, text, one vCard file each, or ContactXML) and the
// selected receipts and invoices (one CSV file), each ending in one alert on the window; and the
// two enabling rules of the export commands. Operations of QVHFileListCommonCtl (declared in
// dazu/state/MainWindowServices.h).
//
// The selection and the store are read on the GUI thread when the command starts (the records are
// built there); the files are written on a worker and the alert comes back to the GUI thread.

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtGlobal>

#include <functional>
#include <optional>

class QMenuBar;
class QWidget;

namespace qv::dazu {

enum class exportType : int { csv = 0, text = 1, vcard = 2, xml = 3 };

namespace CardExportText {
inline constexpr char kNoError[] = "IDS_RightClickMenu_File_OutputCardInfo_Error_NOERROR";
inline constexpr char kParam[] = "IDS_RightClickMenu_File_OutputCardInfo_Error_PARAM";
inline constexpr char kSaveFailed[] = "IDS_RightClickMenu_File_OutputCardAndReceiptInfo_Error_SAVE_FAILED";
inline constexpr char kOutOfDisk[] = "IDS_Error_TskErr_OutOfDisk";
inline constexpr char kGetFileFailed[] = "IDS_RightClickMenu_File_OutputCardInfo_Error_GET_FILE_FAILED";
inline constexpr char kFileTypeError[] = "IDS_RightClickMenu_File_OutputCardInfo_Error_FILE_TYPE_ERROR";
inline constexpr char kExportName[] = "IDS_Menu_File_outputCardInfo_VCF_ExportName";
inline constexpr char kFolderPrompt[] = "IDS_RightClickMenu_File_OutputCardInfo_OpenPanel_prompt";
inline constexpr char kButtonOK[] = "IDS_Title_Alert_Button_OK";
} // namespace CardExportText

namespace ReceiptExportText {
inline constexpr char kNoError[] = "IDS_Menu_File_outputReceiptInfo_CSV_noError";
inline constexpr char kPathLength[] = "IDS_Menu_File_outputReceiptInfo_CSV_pathLengthError";
inline constexpr char kGetData[] = "IDS_Menu_File_outputReceiptInfo_CSV_getDataError";
inline constexpr char kCreateFile[] = "IDS_Menu_File_outputReceiptInfo_CSV_createFileError";
inline constexpr char kFileAttributes[] = "IDS_Menu_File_outputReceiptInfo_CSV_fileAttributes";
inline constexpr char kFileHandle[] = "IDS_Menu_File_outputReceiptInfo_CSV_fileHandleInitError";
inline constexpr char kChangeData[] = "IDS_Menu_File_outputReceiptInfo_CSV_changeDataError";
inline constexpr char kProgressReceipt[] = "IDS_outputReceiptInfo_Progress_Msg";
inline constexpr char kProgressInvoice[] = "IDS_outputInvoiceInfo_Progress_Msg";
inline constexpr char kMenuReceipt[] = "IDS_RightClickMenu_File_OutputReceiptInfo";
inline constexpr char kMenuInvoice[] = "IDS_RightClickMenu_File_OutputInvoiceInfo";
} // namespace ReceiptExportText

// Card export result codes of this layer (0 to 3 come from the contact exporter).
inline constexpr quint32 kCardExportNothingSelected = 4;
inline constexpr quint32 kCardExportNotCards = 5;

// The alert message key of a card or receipt export code; empty for a code without one.
QString cardExportMessageKey(quint32 code);
QString receiptExportMessageKey(int code);

// The card export record of one card information dictionary.
QVariantMap cardExportRecord(const QVariantMap& cardInfo);

// What the export commands ask of the application; tests replace members (empty members take the
// defaults).
struct CardReceiptExportContext {
    // A folder chooser on a sheet of `window` (default: directories only, window-modal).
    std::function<void(QWidget* window, const QString& prompt,
                       std::function<void(std::optional<QString>)> done)>
        chooseFolder;
    // A save panel on a sheet of `window` that adds `defaultSuffix` to a name without one and asks
    // before replacing; `done` gets the chosen path, or none.
    std::function<void(QWidget* window, const QString& defaultSuffix,
                       std::function<void(std::optional<QString>)> done)>
        chooseSaveFile;
    // The selected content records (default: getselectFiles()).
    std::function<QVariantList()> selectedFiles;
    // The option records of a slice of the shared store ("Regions", "Vendors" ...); none without one.
    std::function<std::optional<QVariantList>(const QString& slice)> optionRecords;
    // The main window's menu bar (null: no retitling).
    std::function<QMenuBar*()> mainMenuBar;
    // Called on the GUI thread after each export's alert was shown, with its code.
    std::function<void(int code)> finished;
};
CardReceiptExportContext& cardReceiptExportContext();
void setCardReceiptExportContext(CardReceiptExportContext context);

// The country text of a business card's region code, as the card pane, the detail list and the
// exporter show it: the code itself in the data-sync view; else the value of the first "Regions"
// option of that code, or "".
QString cardCountryDisplayName(const QString& id);

} // namespace qv::dazu
