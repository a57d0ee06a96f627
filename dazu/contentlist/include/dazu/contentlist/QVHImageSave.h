#pragma once

// Saving the files of the selected contents into a folder the user chooses: a PDF or a JPEG is
// copied as it is, a JPEG collection gets a subfolder named after its title holding its pages. No
// entry of the folder is ever replaced: a clashing name takes the next "_001" counter, and every
// target is created exclusively, so a file another program makes in between is never overwritten.
// Operations of QVHFileListCommonCtl (declared in dazu/state/MainWindowServices.h).
//
// The command: openSaveImagePanel (checks every source can be read, else the missing-file notice)
// -> openSavePanel (the folder chooser; cancel ends silently) -> saveImageErrMsgPanel (the busy
// sheet while saveImage copies on a worker, then exactly one alert on the GUI thread).

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtGlobal>

#include <functional>
#include <optional>

class QWidget;

namespace qv::dazu {

// The result of a save.
enum class saveImageErr : quint32 {
    success = 0,
    noSpace = 1,
    saveErr = 2,
    fileNotExist = 4,
    paramErr = 6,
    networkIllegal = 7,
    localIllegal = 8,
    localAccessErr = 9,
};

namespace SaveImageText {
inline constexpr char kSuccess[] = "IDS_Menu_SaveImage_ErrMsg_Success";
inline constexpr char kOutOfDisk[] = "IDS_Error_TskErr_OutOfDisk";
inline constexpr char kSaveErr[] = "IDS_Menu_SaveImage_ErrMsg_SaveErr";
inline constexpr char kFileNotExist[] = "IDS_Menu_SaveImage_ErrMsg_FileNotExist";
inline constexpr char kParamErr[] = "IDS_Menu_File_outputReceiptInfo_CSV_getDataError";
inline constexpr char kNetworkIllegal[] = "IDS_Error_TskErr_AccessError_NetFolder";
inline constexpr char kLocalIllegal[] = "IDS_Menu_SaveImage_ErrMsg_localIllegal";
inline constexpr char kLocalAccessErr[] = "IDS_Error_TskErr_AccessError_LocalFolder";
inline constexpr char kButtonOK[] = "IDS_Title_Alert_Button_OK";
inline constexpr char kChooserPrompt[] = "IDS_RightClickMenu_File_OutputCardInfo_OpenPanel_prompt";
inline constexpr char kProgress[] = "IDS_Progress_Msg";
// The subfolder name of a JPEG collection whose title leaves no usable name.
inline constexpr char kDefaultFolderName[] = "IDS_Menu_SaveImage_DefaultFolderName";
} // namespace SaveImageText

// The message key of a result, and whether it shows as the error alert with a help button.
QString saveImageMessageKey(saveImageErr result);
bool saveImageShowsHelp(saveImageErr result);

// What the command asks of the desktop; tests replace members (empty members take the defaults).
struct ImageSaveContext {
    // Asks for a folder on a sheet of `window` with the given prompt; `done` gets the chosen
    // folder, or none when the user cancels. Default: a window-modal directory-only QFileDialog.
    std::function<void(QWidget* window, const QString& prompt,
                       std::function<void(std::optional<QString>)> done)>
        chooseFolder;
    // The file can be read, is not busy, and neither it nor its folder is immutable.
    std::function<bool(const QString& path)> checkImageAccess;
    // The path lies on a network volume.
    std::function<bool(const QString& path)> isNetWorkPath;
    // Called on the GUI thread after each run's alert was shown, with the result (tests wait on it).
    std::function<void(saveImageErr)> finished;
};
ImageSaveContext& imageSaveContext();
void setImageSaveContext(ImageSaveContext context);

// The one path component a title becomes: "/", NUL and control characters replaced by "_", in NFC,
// cut to 255 bytes of UTF-8 at a character boundary; "", "." and ".." give none.
std::optional<QString> folderNameFromTitle(const QString& title);

} // namespace qv::dazu
