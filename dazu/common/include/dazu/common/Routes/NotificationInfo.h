/*
 * Holds the string vocabularies that separate views use to address one another, so that sender and
 * receiver agree without including each other. The main set is one macro table pairing an enum
 * case with its text; expanding it produces the enum, and two functions translate between case and
 * text. The remaining sets are plain character constants grouped by namespace, with no enum and no
 * translation behind them. Nothing here holds state or needs a call order. Because matching is by
 * text, a changed string must change for everyone that posts, observes, stores or looks it up.
 */
#pragma once

// Names of the home application's in-process notifications and the small key vocabularies that
// several views share.

#include <QString>

#include <optional>

namespace qv::dazu {

// The notification names in declaration order: case, name.
#define QV_NOTIFICATION_INFO_TABLE(X)                                                                        \
    X(FILELISTUPDATE, "FileListViewUpdate")                                                                  \
    X(METAVIEWUPDATE, "MetaViewUpdate")                                                                      \
    X(META_ScrollDetailedView, "META_ScrollDetailedView")                                                    \
    X(DESELECTION, "deselection")                                                                            \
    X(UPDATEINFO, "UpdateInformationDisplay")                                                                \
    X(UPDATEIMAGE, "UpdateImageDisplay")                                                                     \
    X(METAACTION, "ActionForMetaInfo")                                                                       \
    X(METASAVEACTION, "ActionForMetaInfoSave")                                                               \
    X(SAVEADDFILES, "addfilesSetToSave")                                                                     \
    X(SAVESCANFILES, "scanfilesSetToSave")                                                                   \
    X(SETSHOWBTN, "setbtnShowStatues")                                                                       \
    X(TitleChangeFail, "TitleChangeFail")                                                                    \
    X(ToolbarBtnForbidden, "ToolbarBtnForbidden")                                                            \
    X(MenuEditClick, "MenuEditClick")                                                                        \
    X(ToolBarFavouriteChange, "ToolBarFavouriteChange")                                                      \
    X(UPDATEHEIGHT, "updateHeight")                                                                          \
    X(UPDATEINEDXDATASOURCE, "updateIndexDataSource")                                                        \
    X(DocTypeChangeFail, "DocTypeChangeFail")                                                                \
    X(AddTag, "AddTag")                                                                                      \
    X(ChangeTitleFromMetaVC, "ChangeTitleFromMetaVC")                                                        \
    X(SelecteAllFiles, "SelecteAllFiles")                                                                    \
    X(SelInRecentlyScan, "SelInRecentlyScan")                                                                \
    X(SetFirstResponderInFileListView, "SetFirstResponderInFileListView")                                    \
    X(CLOUDMETAVIEWUPDATE, "CloudMetaViewUpdate")                                                            \
    X(RESETMETACELL, "ResetMetaCell")                                                                        \
    X(RESETCLOUDMETACELL, "ResetCloudMetaCell")                                                              \
    X(CloudBeginSheetWnd, "CloudBeginSheetWnd")                                                              \
    X(CloudCloseSheetWnd, "CloudCloseSheetWnd")                                                              \
    X(CloudMetaBeginSheetWnd, "CloudMetaBeginSheetWnd")                                                      \
    X(CloudMetaCloseSheetWnd, "CloudMetaCloseSheetWnd")                                                      \
    X(UpdateCloudDocList, "UpdateCloudDocList")                                                              \
    X(RecognizeState, "RecognizeState")                                                                      \
    X(CloudSaveDataToServiceFromMetaInfo, "CloudSaveDataToServiceFromMetaInfo")                              \
    X(CloudResaveDataToServiceFromMetaInfo, "CloudResaveDataToServiceFromMetaInfo")                          \
    X(CloudRenameFromMetaInfo, "CloudRenameFromMetaInfo")                                                    \
    X(CloudSaveFileToFolderFromMetaInfo, "CloudSaveFileToFolderFromMetaInfo")                                \
    X(CloudTypeChangeInQcloudFromMetaInfo, "CloudTypeChangeInQcloudFromMetaInfo")                            \
    X(CloudSelectAllFromMetaInfo, "CloudSelectAllFromMetaInfo")                                              \
    X(CloudOpenFilesFromMetaInfo, "CloudOpenFilesFromMetaInfo")                                              \
    X(CloudShowServiceUnAgreeOrNoAcountInfo, "CloudShowServiceUnAgreeOrNoAcountInfo")                        \
    X(QcloudTitleChangeFail, "QcloudTitleChangeFail")                                                        \
    X(FileListViewKeyDown, "FileListViewKeyDown")                                                            \
    X(SelInThisPCFolder, "SelInThisPCFolder")                                                                \
    X(UpdateContentSelState, "updateContentSelState")                                                        \
    X(metainfoChangeFailed, "metainfoChangeFailed")                                                          \
    X(OpenCloudMode, "OpenCloudMode")                                                                        \
    X(SelectCloudContent, "SelectCloudContent")                                                              \
    X(UpdateDazuAndCloudSwitchView, "UpdateDazuAndCloudSwitchView")                                          \
    X(CloseAuthenticationWindow, "CloseAuthenticationWindow")                                                \
    X(LoginGoogleDriveSuccess, "LoginGoogleDriveSuccess")                                                    \
    X(DazuOrCloudSwitchViewChange, "dazuOrCloudSwitchViewChange")                                            \
    X(PCDataReload, "PCDataReload")                                                                          \
    X(UpdateToolBarViewLastControl, "UpdateToolBarViewLastControl")

// The notifications the windows post and observe, compared by name.
enum class NotificationInfo {
// Keeps the first column of a row and drops the text, so the row FILELISTUPDATE,
// "FileListViewUpdate" becomes the enumerator FILELISTUPDATE followed by a comma. The comma left
// after the last row is legal in an enum.
#define QV_NOTIFICATION_CASE(name, raw) name,
    // Rows become enumerators in table order, counted from 0: FILELISTUPDATE is 0, METAVIEWUPDATE
    // is 1 and UpdateToolBarViewLastControl is 52. Inserting or moving a row renumbers the ones
    // after it, so the text, not the number, is the stable identity. A macro defined earlier under
    // the same name as a case would be substituted here and break the enum.
    QV_NOTIFICATION_INFO_TABLE(QV_NOTIFICATION_CASE)
#undef QV_NOTIFICATION_CASE
};

// Written by hand, not computed from the table, so adding or removing a row means changing it too;
// the compiler does not notice a mismatch. With 53 rows the valid enum values run from 0 to 52,
// which is the range a loop over the cases may cast from.
inline constexpr int kNotificationInfoCount = 53;

// The notification's name.
QString rawValue(NotificationInfo info);
// The case whose name is exactly `raw`; none for any other text.
std::optional<NotificationInfo> notificationInfoFromRaw(const QString& raw);

// Notifications posted beside those above.
namespace NotificationName {
// These five texts have no row in the table, so they have no enum case and notificationInfoFromRaw
// gives none for them. Code that handles them has to compare the text itself.
inline constexpr char ShouldSelectQCloudNotification[] = "ShouldSelectQCloudNotification";
// The error alert class QVHCommonMessage posts this from its destructor when its error suggests
// the user-folder settings, so it arrives when the alert object is released, not when a button is
// pressed.
inline constexpr char shouldOpenUserFolderSettingWnd[] = "shouldOpenUserFolderSettingWnd";
inline constexpr char openUseQuvindraCloudWnd[] = "openUseQuvindraCloudWnd";
// This name and the next use lower case with underscores, unlike the three before them; the
// spelling is part of the name, since names are matched exactly.
inline constexpr char switch_change_notification[] = "switch_change_notification";
inline constexpr char step_change_notification[] = "step_change_notification";
} // namespace NotificationName

// Keys of one column entry of a detail list's column description.
namespace PlistItemKey {
// Map keys are case-sensitive and these mix styles: ItemName, ItemSize, Index and Totalsize start
// with a capital, ascendingSort and isHidden do not. A misspelt key raises no error; a QVariantMap
// lookup just returns an invalid value, which reads as 0, false or empty text.
inline constexpr char ItemName[] = "ItemName";
inline constexpr char ItemSize[] = "ItemSize";
inline constexpr char ascendingSort[] = "ascendingSort";
inline constexpr char Index[] = "Index";
inline constexpr char Totalsize[] = "Totalsize";
inline constexpr char isHidden[] = "isHidden";
} // namespace PlistItemKey

// Identifiers of the meta-information panel's views, rows and header sections.
namespace metaviewname {
inline constexpr char root[] = "root";
// The value is "View" with a capital, although the constant is in lower case. Use the constant
// instead of retyping its name as text.
inline constexpr char view[] = "View";
inline constexpr char imageview[] = "imageview";
// "meta" is also the beginning of "metaview" and of the two "metaview_" identifiers below, so a
// prefix test would confuse them; compare whole strings.
inline constexpr char meta[] = "meta";
inline constexpr char metaview[] = "metaview";
// From here to labelInformation the values are words with capitals and, in three of them, a space,
// so they differ from their constants: businessCard is "Business Card".
inline constexpr char basicInformation[] = "Basic Information";
inline constexpr char document[] = "Document";
inline constexpr char businessCard[] = "Business Card";
inline constexpr char receipt[] = "Receipt";
inline constexpr char photos[] = "Photos";
inline constexpr char labelInformation[] = "Label Information";
// The five "line" identifiers and the five "view" identifiers after them share the stems basic,
// doc, card, receipt and photos, in the same order; basicline pairs with basicview. A new stem
// needs an entry in both groups to keep the pairing.
inline constexpr char basicline[] = "basicline";
inline constexpr char docline[] = "docline";
inline constexpr char cardline[] = "cardline";
inline constexpr char receiptline[] = "receiptline";
inline constexpr char photosline[] = "photosline";
inline constexpr char basicview[] = "basicview";
inline constexpr char docview[] = "docview";
inline constexpr char cardview[] = "cardview";
inline constexpr char receiptview[] = "receiptview";
inline constexpr char photosview[] = "photosview";
// The cloud identifiers do not mirror the local ones one for one: basic, card and receipt have
// counterparts, while photos has none and clouddoctypeview stands where a "clouddocview" might be
// expected. Building a cloud name by putting "cloud" before a local one therefore fails for some
// stems.
inline constexpr char cloudview[] = "cloudview";
inline constexpr char cloudbasicview[] = "cloudbasicview";
inline constexpr char clouddoctypeview[] = "clouddoctypeview";
inline constexpr char cloudcardview[] = "cloudcardview";
inline constexpr char cloudreceiptview[] = "cloudreceiptview";
// The document type item has separate local and cloud identifiers, so a lookup for one does not
// find the other.
inline constexpr char metaview_doctypeitem[] = "metaview_doctypeitem";
inline constexpr char metaview_clouddoctypeitem[] = "metaview_clouddoctypeitem";
inline constexpr char receiptinvoice[] = "receiptinvoice";
} // namespace metaviewname

// Keys of a content's entry in data-sync mode.
namespace SyncDataKey {
// This is only the name of the entry's field; no password is stored in the constant.
inline constexpr char password[] = "password";
// Spelled with an underscore in both the constant and the key, so here the two can be read as one.
inline constexpr char searchable_pdf[] = "searchable_pdf";
} // namespace SyncDataKey

} // namespace qv::dazu
