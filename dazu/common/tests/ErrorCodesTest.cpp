// The task error codes against their table: number, name, key and message, with a string table of
// the test; the codes that format or join their texts; the OCR error's kinds.
#include "dazu/common/Modules/OCR/QVHOcrError.h"
#include "dazu/common/QVErrorDefine.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "qv/strings/LocalizedString.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace qv::dazu;

namespace {

// One row of the expected table: the number of a code, the name errorCodeName gives for it, and
// the key of its text in the string table.
struct Expected {
    int raw;
    const char* name;
    const char* key; // null: no message
};

// Rows stand in the order of allErrorCodes(), since the test below compares the two by position.
// Numbers run from 0 to 140, then from 200 to 216, which makes 141 + 17 = 158 rows. A new code
// needs its row at the same place as in that list, and the counts in the test raised. Several
// codes share a key: 22, 39 and 40 have the same one, as do 41, 42 and 44.
const Expected kExpected[] = {
    {0, "TskErr_OK", nullptr},
    {1, "TskErr_InvalidParam", "IDS_Error_TskErr_InvalidParam"},
    {2, "TskErr_OutOfDisk", "IDS_Error_TskErr_OutOfDisk"},
    {3, "TskErr_FileAccessError", "IDS_Error_TskErr_FileAccessError"},
    {4, "TskErr_FolderAccessError", "IDS_Error_TskErr_FolderAccessError"},
    {5, "TskErr_SameFolderName", "IDS_Error_TskErr_SameFolderName"},
    {6, "TskErr_OverMaxLength", "IDS_Error_TskErr_OverMaxLength"},
    {7, "TskErr_InvalidFileName", "IDS_Error_TskErr_InvalidFileName"},
    {8, "TskErr_FileNotFound", "IDS_Error_TskErr_FileNotFound"},
    {9, "TskErr_FolderNotFound", "IDS_Error_TskErr_FolderNotFound"},
    {10, "TskErr_DBProcess", "IDS_Error_TskErr_DBProcess"},
    {11, "TskErr_BookmarkError", "IDS_Error_TskErr_BookmarkError"},
    {12, "TskErr_HardLinkError", "IDS_Error_TskErr_HardLinkError"},
    {13, "TskErr_ThumbnailCreateFail", "IDS_Error_TskErr_ThumbnailCreateFail"},
    {14, "TskErr_DazuFolder_Invalid", "IDS_Error_TskErr_DazuFolder_Invalid"},
    {15, "TskErr_DazuFolder_Exist", "IDS_Error_TskErr_DazuFolder_Exist"},
    {16, "TskErr_DazuFolder_NotFound", "IDS_Error_TskErr_DazuFolder_NotFound"},
    {17, "TskErr_DazuFolder_Parent2Child", "IDS_Error_TskErr_DazuFolder_Parent2Child"},
    {18, "TskErr_UserFolder_Invalid", "IDS_Error_TskErr_UserFolder_Invalid"},
    {19, "TskErr_UserFolder_Exist", "IDS_Error_TskErr_UserFolder_Exist"},
    {20, "TskErr_UserFolder_NotFound", "IDS_Error_TskErr_UserFolder_NotFound"},
    {21, "TskErr_UserFolder_OverMaxCount", "IDS_Error_TskErr_UserFolder_OverMaxCount"},
    {22, "TskErr_ContentFileNotFound", "IDS_Error_LocalFileNotExist"},
    {23, "TskErr_NoHandleObject", "IDS_Error_TskErr_NoHandleObject"},
    {24, "TskErr_AllBlankPage", "IDS_Error_TskErr_AllBlankPage"},
    {25, "TskErr_OverMaxTagCount", "IDS_Error_TskErr_OverMaxTagCount"},
    {26, "TskErr_OverMaxFileCount", "IDS_Error_TskErr_OverMaxFileCount"},
    {27, "TskErr_OverMaxTotalFileSize", "IDS_Error_TskErr_OverMaxTotalFileSize"},
    {28, "TskErr_OtherError", "IDS_Error_TskErr_OtherError"},
    {29, "TskErr_SameTagExist", "IDS_Error_TskErr_SameTagExist"},
    {30, "TskErr_TitleOverLength", "IDS_Error_TskErr_TitleOverLength"},
    {31, "TskErr_SameFileName", "IDS_Error_TskErr_SameFileName"},
    {32, "TskErr_InvalidFile", "IDS_Error_InvalidFile"},
    {33, "TskErr_InvalidFolder", "IDS_Error_InvalidFolder"},
    {34, "TskErr_InvalidContent", "IDS_Error_InvalidContent"},
    {35, "TskErr_LaunchExtAppError", "IDS_Error_TskErr_LaunchExtAppError"},
    {36, "TskErr_ExportExtAppError", "IDS_Error_TskErr_ExportExtAppError"},
    {37, "TskErr_DazuFolder_Child2Parent", "IDS_Error_TskErr_DazuFolder_Child2Parent"},
    {38, "TskErr_LaunchExtAppNoExist", "IDS_Error_TskErr_LaunchExtAppNoExist"},
    {39, "TskErr_AccessError_LocalFile", "IDS_Error_LocalFileNotExist"},
    {40, "TskErr_AccessError_LocalFileLast", "IDS_Error_LocalFileNotExist"},
    {41, "TskErr_AccessError_NetFile", "IDS_Error_TskErr_AccessError_NetFolder"},
    {42, "TskErr_AccessError_NetFileLast", "IDS_Error_TskErr_AccessError_NetFolder"},
    {43, "TskErr_AccessError_LocalFolder", "IDS_Error_TskErr_AccessError_LocalFolder"},
    {44, "TskErr_AccessError_NetFolder", "IDS_Error_TskErr_AccessError_NetFolder"},
    {45, "TskErr_BadZipFile", "IDS_UserData_ImExport_Decompression_Error_Message"},
    {46, "TskErr_ImportDiskFull", "IDS_UserData_ImExport_ImportDiskFull_Error_Message"},
    {47, "TskErr_InvalidEnviroment", "IDS_Error_Invalid_Enviroment"},
    {48, "TskErr_ImageProcess", "IDS_Error_ImageProcess"},
    {49, "Confirm_DeleteFileNotInDirectoryView", "IDS_Confirm_DeleteFileNotInDirectory"},
    {50, "Confirm_DeleteFileInNetWork", "IDS_Confirm_DeleteFileInNetWork"},
    {51, "Confirm_DeleteFileInTrash", "IDS_Confirm_DeleteFileInTrash"},
    {52, "Confirm_DeleteFileInQcloud", "IDS_QCloud_Confirm_DeleteFileInQcloud"},
    {53, "QVHErr_QCloud_MultiTypeFileHandle", "IDS_QCloud_Err_MultiTypeFileHandle"},
    {54, "QVHErr_QCloud_SelectedFolderPathOver1024", "IDS_QCloud_Err_SelectedFolderPathOver1024"},
    {55, "TskErr_FailedToOpenFile", "IDS_Error_FailedToOpenFile"},
    {56, "QVH_Meta_IsEditMetaSave", "IDS_Error_Meta_IsEditMetaSave"},
    {57, "QVH_Meta_receipt_checkimport", "IDS_Error_Meta_receipt_checkimport"},
    {58, "QVH_Meta_card_checkimport", "IDS_Error_Meta_card_checkimport"},
    {59, "QVH_InvalidURL", "IDS_Error_InvalidURL"},
    {60, "QVH_InvalidEmail", "IDS_Error_InvalidEmail"},
    {61, "QVH_UI_OtherError", "IDS_UI_OtherError"},
    {62, "QVH_Cloud_Error", "IDS_Error_Cloud_Error"},
    {63, "QVH_Cloud_NoScanHistory", "IDS_Error_Cloud_NoScanHistory"},
    {64, "QVHError_Cloud_NotSurpportSearchPDF", "IDS_Error_Cloud_NotSurpportSearchPDF"},
    {65, "QVHError_Cloud_NotEnableRename", "IDS_Error_Cloud_NotEnableRename"},
    {66, "QVHError_Cloud_NotPDF", "IDS_Error_Cloud_NotPDF"},
    {67, "QVHError_Cloud_SettingNotSurpportPDFSearch", "IDS_Error_Cloud_SettingNotSurpportPDFSearch"},
    {68, "QVHError_Cloud_AllServiceIsNone", "IDS_Error_Cloud_AllServiceIsNone"},
    {69, "QVViewerNotExists", "IDS_ERR_AppNotExists_QVViewer"},
    {70, "fileAccess", "IDS_ERR_FileAccess"},
    {71, "launchQVViewerApp", "IDS_ERR_LaunchApp_QVViewer"},
    {72, "savePageMergeResult", "IDS_ERR_Save_MergeResult"},
    {73, "QVHJpegCollectionEditorNotExists", "IDS_ERR_AppNotExists_JpegCollectionEditor"},
    {74, "QVHErrorFileAcess", "IDS_ERR_JpegCollection_Edit_FileAccess"},
    {75, "launchQVHJpegCollectionEditorAPP", "IDS_ERR_LaunchApp_JpegCollectionEditor"},
    {76, "saveJpegCollectionEditResult", "IDS_ERR_Save_JpegCollectionResult"},
    {77, "ArchiveBrowserNotExists", "IDS_ERR_AppNotExists_ArchiveBrowser"},
    {78, "launchArchiveBrowserAPP", "IDS_ERR_LaunchApp_ArchiveBrowser"},
    {79, "saveArchiveBrowserResult", "IDS_ERR_Save_ArchiveBrowserResult"},
    {80, "CurveMendNotExists", "IDS_ERR_AppNotExists_CurveMend"},
    {81, "launchCurveMendAPP", "IDS_ERR_LaunchApp_CurveMend"},
    {82, "saveCurveMendResult", "IDS_ERR_Save_CurveMendResult"},
    {83, "QVH_WebBrowserNotExist", "IDS_ERR_WebBrowserNotExist"},
    {84, "QVH_MailAppNotExist", "IDS_ERR_MailAppNotExist"},
    {85, "QVH_MapAppNotExist", "IDS_ERR_MapAppNotExist"},
    {86, "QVHError_Cloud_PromptLogin", "IDS_ERR_Cloud_PromptLogin"},
    {87, "QVHError_FirmUpdate_Plist_NotExist", "IDS_ERR_FirmUpdate_Plist_NotExist"},
    {88, "QVHError_Cloud_Common_401", "IDS_ERR_Cloud_Common_401"},
    {89, "QVHError_Cloud_CommonNetwork_196609", "IDS_ERR_Cloud_CommonNetwork_196609"},
    {90, "QVHError_Cloud_CommonTimeOut_196610", "IDS_ERR_Cloud_CommonTimeOut_196610"},
    {91, "QVHError_Cloud_Common_66564", "IDS_ERR_Cloud_Common_66564"},
    {92, "QVHError_Cloud_Common_66578", "IDS_ERR_Cloud_Common_66578"},
    {93, "QVHError_Cloud_SaveFile_Get400", "IDS_ERR_Cloud_SaveFile_GetData"},
    {94, "QVHError_Cloud_SaveFile_Get404", "IDS_ERR_Cloud_SaveFile_GetData"},
    {95, "QVHError_Cloud_SaveFile_Get500", "IDS_ERR_Cloud_SaveFile_GetData"},
    {96, "QVHError_Cloud_SaveFile_Set404", "IDS_ERR_Cloud_SaveFile_SetData"},
    {97, "QVHError_Cloud_SaveFile_Set500", "IDS_ERR_Cloud_SaveFile_SetData"},
    {98, "QVHError_Cloud_LoadFile_400", "IDS_ERR_Cloud_LoadFile"},
    {99, "QVHError_Cloud_LoadFile_500", "IDS_ERR_Cloud_LoadFile"},
    {100, "QVHError_Cloud_DeleteFile_404", "IDS_ERR_Cloud_DeleteFile"},
    {101, "QVHError_Cloud_DeleteFile_500", "IDS_ERR_Cloud_DeleteFile"},
    {102, "QVHError_Cloud_RenameFile_400", "IDS_ERR_Cloud_RenameFile_400"},
    {103, "QVHError_Cloud_RenameFile_403", "IDS_ERR_Cloud_RenameFile_403"},
    {104, "QVHError_Cloud_RenameFile_404", "IDS_ERR_Cloud_RenameFile_404"},
    {105, "QVHError_Cloud_RenameFile_406", "IDS_ERR_Cloud_RenameFile_406"},
    {106, "QVHError_Cloud_RenameFile_409", "IDS_ERR_Cloud_RenameFile_409"},
    {107, "QVHError_Cloud_RenameFile_410", "IDS_ERR_Cloud_RenameFile_410"},
    {108, "QVHError_Cloud_RenameFile_500", "IDS_ERR_Cloud_RenameFile_500"},
    {109, "QVHError_Cloud_RenameFile_510", "IDS_ERR_Cloud_RenameFile_510"},
    {110, "QVHError_Cloud_DoctypeChange_Get404", "IDS_ERR_Cloud_DoctypeChange_GetData"},
    {111, "QVHError_Cloud_DoctypeChange_Get500", "IDS_ERR_Cloud_DoctypeChange_GetData"},
    {112, "QVHError_Cloud_DoctypeChange_Change400", "IDS_ERR_Cloud_DoctypeChange_Change400"},
    {113, "QVHError_Cloud_DoctypeChange_Change403", "IDS_ERR_Cloud_DoctypeChange_Change403"},
    {114, "QVHError_Cloud_DoctypeChange_Change404", "IDS_ERR_Cloud_DoctypeChange_Change404"},
    {115, "QVHError_Cloud_DoctypeChange_Change412", "IDS_ERR_Cloud_DoctypeChange_Change412"},
    {116, "QVHError_Cloud_DoctypeChange_Change500", "IDS_ERR_Cloud_DoctypeChange_Change500"},
    {117, "QVHError_Cloud_SearchablePDF_400", "IDS_ERR_Cloud_SearchablePDF_400"},
    {118, "QVHError_Cloud_SearchablePDF_403", "IDS_ERR_Cloud_SearchablePDF_403"},
    {119, "QVHError_Cloud_SearchablePDF_404", "IDS_ERR_Cloud_SearchablePDF_404"},
    {120, "QVHError_Cloud_SearchablePDF_412", "IDS_ERR_Cloud_SearchablePDF_412"},
    {121, "QVHError_Cloud_SearchablePDF_500", "IDS_ERR_Cloud_SearchablePDF_500"},
    {122, "QVHError_Cloud_ReleaseSave_400", "IDS_ERR_Cloud_ReleaseSave_400"},
    {123, "QVHError_Cloud_ReleaseSave_403", "IDS_ERR_Cloud_ReleaseSave_403"},
    {124, "QVHError_Cloud_ReleaseSave_404", "IDS_ERR_Cloud_ReleaseSave_404"},
    {125, "QVHError_Cloud_ReleaseSave_412", "IDS_ERR_Cloud_ReleaseSave_412"},
    {126, "QVHError_Cloud_ReleaseSave_500", "IDS_ERR_Cloud_ReleaseSave_500"},
    {127, "QVHError_Cloud_GetCardMetaInfo_500", "IDS_ERR_Cloud_GetCardMetaInfo_500"},
    {128, "QVHError_Cloud_SetCardMetaInfo_400", "IDS_ERR_Cloud_SetCardMetaInfo_400"},
    {129, "QVHError_Cloud_SetCardMetaInfo_404", "IDS_ERR_Cloud_SetCardMetaInfo_404"},
    {130, "QVHError_Cloud_SetCardMetaInfo_500", "IDS_ERR_Cloud_SetCardMetaInfo_500"},
    {131, "QVHError_Cloud_GetReceiptMetaInfo_500", "IDS_ERR_Cloud_GetReceiptMetaInfo_500"},
    {132, "QVHError_Cloud_SetReceiptMetaInfo_400", "IDS_ERR_Cloud_SetReceiptMetaInfo_400"},
    {133, "QVHError_Cloud_SetReceiptMetaInfo_404", "IDS_ERR_Cloud_SetReceiptMetaInfo_404"},
    {134, "QVHError_Cloud_SetReceiptMetaInfo_500", "IDS_ERR_Cloud_SetReceiptMetaInfo_500"},
    {135, "QVHError_Scan_Edit_Failed", "IDS_Scan_Edit_Failed"},
    {136, "QVHError_Edit_Failed_AfterScan", "IDS_Scan_Edit_Failed"},
    {137, "dataSyncedFileDelete", "IDS_DATASYNCED_FileDelete_Msg"},
    {138, "Confirm_DeleteFileNotInDirectoryView_ForSynced", "IDS_Confirm_DeleteFileNotInDirectory"},
    {139, "Confirm_DeleteFileInNetWork_ForSynced", "IDS_Confirm_DeleteFileInNetWork"},
    {140, "TskErr_DataSyncUpdateErr", "IDS_DATASYNCED_RELOAD_ERROR_MSG"},
    {200, "TskErr_DataSyncError", nullptr},
    {201, "TskErr_DataSyncEnvironmentErr", nullptr},
    {202, "TskErr_DataSyncRemoveErr", nullptr},
    {203, "TskErr_DataSyncDownLoadErr", nullptr},
    {204, "TskErr_DataSyncReleaseErr", nullptr},
    {205, "TskErr_NetworkErr", nullptr},
    {206, "TskErr_DataSyncUpLoadErr", nullptr},
    {207, "TskErr_OverSizeErr", nullptr},
    {208, "TskErr_DataSyncUnknowErr", nullptr},
    {209, "TskErr_DataSyncFileNotExistErr", nullptr},
    {210, "TskErr_DataSyncRefreshTokenInvalidErr", "IDS_DATASYNCED_REFRESHTOKEN_ERROR_MSG"},
    {211, "TskErr_DataSyncStorageChangeErr", "IDS_DATASYNCED_STORAGECHANGE_ERROR_MSG"},
    {212, "TskErr_DataSyncStorageUnbindErr", "IDS_DATASYNCED_STORAGECHANGE_ERROR_MSG"},
    {213, "TskErr_DataSyncDownLoadNoFileErr", nullptr},
    {214, "TskErr_DataSyncDownLoadFileUpdateErr", nullptr},
    {215, "TskErr_DataSyncReleaseFolderErr", nullptr},
    {216, "TskErr_DataSyncRemoveUnknowErr", "IDS_DATASYNC_REMOVE_UNKNOW_ERROR_MSG"},
};

// The test's string table: "<key> text" for every key but one, which the table lacks.
constexpr char kMissingKey[] = "IDS_Error_TskErr_OtherError";
// The added word tells a looked-up text from a bare key, so a message that skipped the lookup
// would fail the comparison. For the missing key the key itself comes back, so code 28 is expected
// to read as its key.
QString testText(const QString& key) {
    return key == QLatin1String(kMissingKey) ? key : key + QStringLiteral(" text");
}

// Puts the test's own functions in the two hooks the messages depend on: routesLocalizer() turns a
// key into text, and qcloudInfoReader() supplies the stored cloud account. Both return a reference
// that can be assigned, so a test may put in another localizer after SetUp has run.
class ErrorCodes : public ::testing::Test {
protected:
    void SetUp() override {
        routesLocalizer() = testText;
        // Answers for the account key alone, and only when the test has set an account; any other
        // request gets no value. The member is read at the time of the call, so a test can change
        // the account between two messages without installing the reader again.
        qcloudInfoReader() = [this](const QString& key) -> std::optional<QVariant> {
            if (key != QLatin1String(kDataSyncAccountInfoKey) || !account) return std::nullopt;
            return *account;
        };
    }
    // The localizer is shared by the whole program. Whatever a test assigned, testText or a lambda
    // of its own, gives way here to one that returns the key as its text.
    void TearDown() override {
        routesLocalizer() = [](const QString& key) { return key; };
    }
    // Left empty, it stands for no stored account. It is a QVariant and not a string so that a
    // test can also store a value of the wrong type.
    std::optional<QVariant> account;
};

} // namespace

TEST_F(ErrorCodes, EveryCodeHasItsNumberNameKeyAndMessage) {
    // Both sizes are asserted, not just expected, because the loop below uses one index for the
    // two lists and would read past the end of the shorter one.
    ASSERT_EQ(std::size(kExpected), 158u);
    ASSERT_EQ(allErrorCodes().size(), 158);
    for (size_t i = 0; i < std::size(kExpected); ++i) {
        const Expected& e = kExpected[i];
        // Adds the name of the code to a failure message, which otherwise would show only a line
        // shared by 158 rows.
        SCOPED_TRACE(e.name);
        const QVHErrorCode code = allErrorCodes()[qsizetype(i)];
        EXPECT_EQ(rawValue(code), e.raw);
        // The way back from number to code is checked for each row too, so the two conversions
        // cannot drift apart.
        EXPECT_EQ(errorCodeFromRaw(e.raw), code);
        EXPECT_EQ(errorCodeName(code), QLatin1String(e.name));
        // A code without a message gives an empty key. Callers can therefore test the key for
        // emptiness, as the sentence test further down does.
        EXPECT_EQ(errorMessageKey(code), e.key ? QLatin1String(e.key) : QString());
        const int raw = e.raw;
        // These three do not show the plain text of their key: 138 and 139 join a second text to
        // it, and 210 puts the account into it. Their number, name and key have been checked by
        // this point; only the message is left to the tests of their own.
        if (raw == 138 || raw == 139 || raw == 210) continue; // below
        // No key: the empty text, never a key; a key the table lacks reads as the key.
        EXPECT_EQ(errorString(code), e.key ? testText(QLatin1String(e.key)) : QString());
    }
    // The first 141 codes are their position.
    for (int i = 0; i <= 140; ++i)
        EXPECT_EQ(kExpected[i].raw, i);
}

TEST_F(ErrorCodes, NumbersOutsideTheTwoRangesAreNoCode) {
    // The values sit at the edges of both ranges: -1 just below the first, 141 and 199 at the two
    // ends of the gap with 150 inside it, and 217 just above the second. 100000 lies far outside.
    for (qint64 raw : {-1LL, 141LL, 150LL, 199LL, 217LL, 100000LL})
        EXPECT_FALSE(errorCodeFromRaw(raw)) << raw;
    // The first and last numbers of the second range do convert, so the gap ends exactly at 200
    // and the range exactly at 216.
    EXPECT_EQ(errorCodeFromRaw(200), QVHErrorCode::TskErr_DataSyncError);
    EXPECT_EQ(errorCodeFromRaw(216), QVHErrorCode::TskErr_DataSyncRemoveUnknowErr);
}

TEST_F(ErrorCodes, CodesSharingAKeyShareTheMessageYetDiffer) {
    // Codes 39 and 22 both use the key IDS_Error_LocalFileNotExist. The message alone therefore
    // cannot tell which error occurred; code that has to decide must compare the codes.
    const QVHErrorCode a = QVHErrorCode::TskErr_AccessError_LocalFile;
    const QVHErrorCode b = QVHErrorCode::TskErr_ContentFileNotFound;
    EXPECT_EQ(errorString(a), errorString(b));
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
    // A set keeps both, so neither equality nor the hash goes by the shared text.
    const QSet<QVHErrorCode> set{a, b};
    EXPECT_EQ(set.size(), 2);
}

TEST_F(ErrorCodes, SyncedConfirmationsJoinTwoTextsWithOneLineFeed) {
    // Each text gets a space in front and a space and line feed behind, so that any trimming
    // during the join would show in the result.
    routesLocalizer() = [](const QString& key) { return QStringLiteral(" ") + key + QStringLiteral(" \n"); };
    // Of the two line feeds in the middle, the first belongs to the first text and the second is
    // the one the join adds. Nothing is added after the second text, whose own line feed ends the
    // message.
    EXPECT_EQ(errorString(QVHErrorCode::Confirm_DeleteFileNotInDirectoryView_ForSynced),
              QStringLiteral(" IDS_Confirm_DeleteFileNotInDirectory \n\n IDS_DATASYNCED_DeleteBtn_Msg \n"));
    // The second text is the same for both synced confirmations; only the first one, named by the
    // code's key, differs.
    EXPECT_EQ(errorString(QVHErrorCode::Confirm_DeleteFileInNetWork_ForSynced),
              QStringLiteral(" IDS_Confirm_DeleteFileInNetWork \n\n IDS_DATASYNCED_DeleteBtn_Msg \n"));
}

TEST_F(ErrorCodes, RefreshTokenMessageNamesTheAccountOrNothing) {
    // Only the refresh token text holds the placeholder %@, where the account goes. Any other key
    // comes back unchanged.
    routesLocalizer() = [](const QString& key) {
        return key == QLatin1String("IDS_DATASYNCED_REFRESHTOKEN_ERROR_MSG")
                   ? QStringLiteral("Sign in again as %@.")
                   : key;
    };
    const QVHErrorCode code = QVHErrorCode::TskErr_DataSyncRefreshTokenInvalidErr;
    // Four accounts: none stored, a number, an address, and a text that looks like a format. The
    // number 42 gives an empty place and not "42", although a QVariant could convert it, so only a
    // stored string counts as an account name.
    struct Case {
        std::optional<QVariant> account;
        const char* expected;
    } cases[] = {
        {std::nullopt, "Sign in again as ."},
        {QVariant(42), "Sign in again as ."},
        {QVariant(QStringLiteral("ann@example.org")), "Sign in again as ann@example.org."},
        // An account holding a format is put in as it is.
        {QVariant(QStringLiteral("%@ %1 %%")), "Sign in again as %@ %1 %%."},
    };
    for (const Case& c : cases) {
        // The account changes between the calls while the code stays the same, so a message kept
        // from an earlier call would fail at the next case.
        account = c.account;
        // In the last case the signs %@, %1 and %% must come out as they went in. The account is
        // data, so the text must not be run through formatting again once it has been inserted.
        EXPECT_EQ(errorString(code), QString::fromUtf8(c.expected));
    }
}

TEST_F(ErrorCodes, TheAccountIsReadFromTheCloudInformationFile) {
    // Only the file name and the slash before it are checked, which leaves the folder open.
    EXPECT_TRUE(qcloudInfoPlistPath().endsWith(QStringLiteral("/jp.co.quelt.QuvindraDazuQCloudInfo.plist")));
}

// The alerts build their keys from the engine's numbers at run time, out of sight of the scan of the
// sources: every key of the table has an English text, and the sentence an alert shows is never empty.
class TextKeys : public ErrorCodes {};

TEST_F(TextKeys, EveryEngineErrorHasASentence) {
    // Replaces the test's table, set by SetUp, with the program's own string lookup, since this
    // test is about the real texts and not about how a message is put together.
    routesLocalizer() = [](const QString& key) { return qv::strings::localizedString(key); };
    for (const QVHErrorCode code : allErrorCodes()) {
        const QString key = errorMessageKey(code);
        // Codes without a key have no text to look for. They still go through the next check,
        // where engineErrorText has to find a sentence for them.
        if (!key.isEmpty())
            EXPECT_TRUE(qv::strings::hasLocalizedString(key)) << key.toStdString() << " has no English text";
        // The text is trimmed first, so one made only of spaces or line feeds counts as empty.
        // engineErrorText takes the number and not the code, so it can also answer for numbers
        // that belong to no code.
        EXPECT_FALSE(engineErrorText(rawValue(code)).trimmed().isEmpty())
            << errorCodeName(code).toStdString();
    }
    // Number 2 has a text of its own and shows it. The other four reach the general sentence in
    // two ways: 141 and -7 are no codes, while 0 and 205 are codes whose key is empty. The
    // sentence carries the number as it was given, minus sign included.
    struct Case {
        qint64 raw;
        const char* text;
    } cases[] = {
        {2, "There is not enough disk space."},
        // No code of the table, or a code without a message of its own.
        {141, "The operation could not be completed (code 141)."},
        {-7, "The operation could not be completed (code -7)."},
        {0, "The operation could not be completed (code 0)."},
        {205, "The operation could not be completed (code 205)."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engineErrorText(c.raw), QString::fromUtf8(c.text)) << c.raw;
}

TEST(OcrError, KindsCarryTheirValuesAndCompareByDomainAndCode) {
    using K = QVHOcrError::ErrorKind;
    // The two errors have the same kind, path, file and function and differ only in the line, 10
    // against 20. This isolates what the comparison below takes into account.
    const QVHOcrError a(K::pathNotExist{QStringLiteral("/x/1.jpg")}, QStringLiteral("f.cpp"),
                        QStringLiteral("_reRecognizeDetails(with:)"), 10);
    const QVHOcrError b(K::pathNotExist{QStringLiteral("/x/1.jpg")}, QStringLiteral("f.cpp"),
                        QStringLiteral("_reRecognizeDetails(with:)"), 20);
    // As platform errors both are one domain and code 1; only the fields tell them apart.
    EXPECT_EQ(a.domain(), b.domain());
    EXPECT_EQ(a.code(), 1);
    EXPECT_EQ(b.code(), 1);
    // The path is carried by the kind and is not copied into the user info, so code that wants it
    // has to read the kind.
    EXPECT_TRUE(a.userInfo().isEmpty());
    // Domain and code are equal, yet the errors differ, so equality covers the line as well. Two
    // errors raised at different places are not equal even when their kinds are.
    EXPECT_NE(a, b);
    // The domain is written out in full, so renaming the class or moving it to another module must
    // not change the string.
    EXPECT_EQ(a.domain(), QStringLiteral("QuvindraDazuMain.QVHOcrError"));

    // A missing value is not the same as the value 0, so an OCR error without a number stays
    // distinct from one that reports 0.
    EXPECT_NE(QVHOcrError::Kind(K::ocrError{}), QVHOcrError::Kind(K::ocrError{0}));
    EXPECT_EQ(QVHOcrError::Kind(K::ocrError{7}), QVHOcrError::Kind(K::ocrError{7}));
    // A param made without a value holds none, so a reader has to ask has_value before using it.
    EXPECT_FALSE(std::get<K::param>(QVHOcrError::Kind(K::param{})).value.has_value());
    EXPECT_EQ(std::get<K::unknown>(QVHOcrError::Kind(K::unknown{QStringLiteral("e")})).value,
              QStringLiteral("e"));
    // Neither of these kinds is given a value here, so what tells them apart is which alternative
    // the variant holds.
    EXPECT_NE(QVHOcrError::Kind(K::areaRecogInitError{}), QVHOcrError::Kind(K::noOcrResult{}));

    try {
        // The macro adds the place of the throw by itself; only the kind is passed in.
        throw QVH_OCR_ERROR(K::noOcrResult{});
    } catch (const QVHOcrError& e) {
        // Only the end of the path is compared, because the folder in front depends on where the
        // build runs. Renaming this file means changing the string here.
        EXPECT_TRUE(e.file().endsWith(QStringLiteral("ErrorCodesTest.cpp")));
        // Any positive line will do, so that edits higher up in the file do not break the test.
        EXPECT_GT(e.line(), 0);
        EXPECT_TRUE(std::holds_alternative<K::noOcrResult>(e.kind()));
    }
}
