/*
 * Builds the menu bar from one static table and keeps its titles and visibility in step with the
 * program's mode. Each row gives a slash-separated tag path, a title key and a command name;
 * buildMainMenu() creates untitled actions carrying the last tag and the command name, and the
 * later steps find their items by path. mainMenuTitleLanguageUpdate() sets visibility and text and
 * can be repeated when the mode changes, while bindMainMenu() connects the items to the caller's
 * two functions. The bar has to be built first, because the updates silently pass over items that
 * are not there.
 */
#include "MainMenu.h"

#include "qv/Paths.h"
#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"

#include <QAction>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>

#include <map>

namespace qv::dazu::app {

QString localizedString(const QString& key) {
    return qv::strings::localizedString(key);
}

// The numbers in a path are tags, not positions: 8/3 is the second entry under 8. A parent's row
// must come before its children's, since buildMainMenu() looks the parent up while it walks the
// table. Several rows share a command name, as the four under 2/6/0 do, so the tag is needed to
// tell them apart. Rows with an empty title key are left out of the general titling; 2/5, 4/5/2
// and 5/8 get their text from code of their own.
const std::vector<MenuItemSpec>& mainMenuSpec() {
    static const std::vector<MenuItemSpec> spec = {
        {"0", "IDS_MainMenu_QuvindraDazu", ""},
        {"0/0", "IDS_MainMenu_QuvindraDazu_About", "showAbout:"},
        {"0/1", "IDS_MainMenu_QuvindraDazu_PreferencesSetting", "openPreferencesAction:"},
        {"0/2", "IDS_MainMenu_QuvindraDazu_QuickMenuSetting", "quickMenuSettingAction:"},
        {"0/3", "IDS_MainMenu_QuvindraDazu_ScanSetting", "scanMenuAction:"},
        {"0/4", "IDS_MainMenu_QuvindraDazu_Service", ""},
        {"0/5", "IDS_MainMenu_QuvindraDazu_HideQuvindraDazu", "hide:"},
        {"0/6", "IDS_MainMenu_QuvindraDazu_HideOthers", "hideOtherApplications:"},
        {"0/7", "IDS_MainMenu_QuvindraDazu_ShowAll", "unhideAllApplications:"},
        {"0/8", "IDS_MainMenu_QuvindraDazu_Quit", "closeDazu:"},
        {"1", "IDS_MainMenu_Profile", ""},
        {"1/0", "IDS_MainMenu_Profile_Add", "addProfile:"},
        {"1/1", "IDS_MainMenu_Profile_Copy", "copyProfileAction:"},
        {"1/2", "IDS_MainMenu_Profile_Delete", "deleteProfileAction:"},
        {"1/3", "IDS_MainMenu_Profile_Save", "saveProfileAction:"},
        {"1/4", "IDS_MainMenu_Profile_ImportExport", "importExportProfileAction:"},
        {"1/5", "IDS_RIGHTMOUSEDOWN_PROFILE_ADD", "addByMenu:"},
        {"1/6", "IDS_RIGHTMOUSEDOWN_PROFILE_EDIT", "editByMenu:"},
        {"1/7", "IDS_MainMenu_Help_TransferData", ""},
        {"1/7/0", "IDS_MainMENU_PROFILE_Transfer_MANAGER", "dataTransfer_Manager:"},
        {"1/7/1", "IDS_MainMENU_PROFILE_Transfer_LOGRESULT", "openManagerConversionFile:"},
        {"2", "IDS_MainMenu_File", ""},
        {"2/1", "IDS_MainMenu_File_ImportFile", "importFiles:"},
        {"2/2", "IDS_Menu_File_Application", "extApp:"},
        {"2/3", "IDS_MainMenu_File_Print", "printFiles:"},
        {"2/4", "IDS_MainMenu_File_Open", "openFiles:"},
        {"2/5", "", "quickLook:"},
        {"2/6", "IDS_MainMenu_File_OutputFile", ""},
        {"2/6/0", "IDS_RightClickMenu_File_OutputCardInfo", ""},
        {"2/6/0/0", "IDS_Menu_File_outputCardInfo_CSV", "outputCardContent:"},
        {"2/6/0/1", "IDS_Menu_File_outputCardInfo_TXT", "outputCardContent:"},
        {"2/6/0/2", "IDS_Menu_File_outputCardInfo_VCF", "outputCardContent:"},
        {"2/6/0/3", "IDS_Menu_File_outputCardInfo_XML", "outputCardContent:"},
        {"2/6/1", "IDS_RightClickMenu_File_OutputReceiptInfo", ""},
        {"2/6/1/0", "IDS_Menu_File_outputReceiptInfo_CSV", "outputReceiptContent:"},
        {"2/7", "IDS_MainMenu_File_Delete", "delete:"},
        {"2/8", "IDS_Menu_File_ChangeTitle", "rename:"},
        {"2/9", "IDS_MainMenu_File_Search", "search:"},
        {"2/10", "IDS_QCloud_Menu_File_SaveDataToCloudService", "saveDataToCloud:"},
        {"2/11", "IDS_QCloud_Menu_File_ResaveDataToCloudService", "resaveDataToCloud:"},
        {"2/12", "IDS_QCloud_Menu_File_SaveFileToFolder", "saveCloudFileToFolder:"},
        {"2/13", "IDS_QCloud_Menu_File_Rename", "renameCloudFile:"},
        {"2/14", "IDS_RightClickMenu_File_ImageSave", "imageSave:"},
        {"2/15", "IDS_MainMenu_Edit_DataImportExport", "importOrExportData:"},
        {"2/16", "IDS_RightMenu_File_RevealInFinder", "revealFileInFinder:"},
        {"2/17", "IDS_MainMenu_DataSync_File_ShowData", "dataSyncOrgShowAction:"},
        {"2/18", "IDS_RightClickMenu_File_ImageSave", "dataSyncImageSave:"},
        {"3", "IDS_MainMenu_Folder", ""},
        {"3/0", "IDS_Menu_Folder_NewFolder", "newFolderShowAction:"},
        {"3/1", "IDS_Menu_Folder_AddUserFolder", "addUserFolder_MainMenuAction:"},
        {"3/2", "IDS_Menu_Folder_RemoveUserFolder", "removeUserFolder_MainMenu:"},
        {"3/3", "IDS_Menu_Folder_ChangeName", "renameFolder_MainMenu:"},
        {"3/4", "IDS_MainMenu_Folder_Trash", ""},
        {"3/4/0", "IDS_Menu_TrashFolder_ClearTrash", "removeAllFromTrash_MainMenu:"},
        {"3/4/1", "IDS_Menu_TrashFile_Delete", "deleteTrashFiles:"},
        {"3/4/2", "IDS_Menu_TrashFile_Back", "backTrashFiles:"},
        {"4", "IDS_MainMenu_Edit", ""},
        {"4/0", "IDS_MainMenu_Edit_Cut", "cut:"},
        {"4/1", "IDS_MainMenu_Edit_Copy", "copy:"},
        {"4/2", "IDS_MainMenu_Edit_Paste", "paste:"},
        {"4/3", "IDS_MainMenu_Edit_SelectAll", "selectAll:"},
        {"4/4", "IDS_Menu_File_AddTag", "AddTag:"},
        {"4/5", "IDS_Menu_File_TypeChange", ""},
        {"4/5/0", "IDS_Menu_File_TypeChange_Doc", "TypeChange:"},
        {"4/5/1", "IDS_Menu_File_TypeChange_Card", "TypeChange:"},
        {"4/5/2", "", "TypeChange:"},
        {"4/5/3", "IDS_Menu_File_TypeChange_Photo", "TypeChange:"},
        {"4/6", "IDS_MainMenu_Edit_Undo", "undo:"},
        {"4/7", "IDS_MainMenu_Edit_Redo", "redo:"},
        {"4/8", "IDS_Menu_Edit_ReOCR", "reRecognition:"},
        {"4/9", "IDS_Menu_File_TypeChange", "cloudTypeChange:"},
        {"4/10", "IDS_QCloud_Menu_File_PDFSearch", "cloudPdfSearch:"},
        {"4/11", "IDS_MainMenu_DataSync_Edit_delete", "dataSyncRemoveAction:"},
        {"4/12", "IDS_MENU_DATASYNC_NOTSENDED_TITLE", "dataSyncAction:"},
        {"5", "IDS_MainMenu_View", ""},
        {"5/0", "IDS_MainMenu_View_UpdateCurrentFolder", "updateCurrentFolder:"},
        {"5/1", "IDS_MainMenu_View_UpdateAll", "updateAllFolder:"},
        {"5/2", "IDS_MainMenu_View_Summary", "summaryModeShowAction:"},
        {"5/3", "IDS_MainMenu_View_DetailData", "dataModeShowAction:"},
        {"5/4", "IDS_MainMenu_View_Thumbnail", "thumbnailShowAction:"},
        {"5/5", "IDS_MainMenu_View_Sort", ""},
        {"5/5/0", "IDS_Metabasic_scandate", "sortModeChange:"},
        {"5/5/1", "IDS_Metabasic_modifydate", "sortModeChange:"},
        {"5/5/2", "IDS_SortButton_MenuItem_DraftDate_Title", "sortModeChange:"},
        {"5/5/3", "IDS_SortButton_MenuItem_Title_Title", "sortModeChange:"},
        {"5/5/4", "IDS_MainMenu_View_Sort_asc", "sortFiles:"},
        {"5/5/5", "IDS_MainMenu_View_Sort_des", "sortFiles:"},
        {"5/6", "IDS_MainMenu_View_FavouriteModeChange", "fileFavourite:"},
        {"5/7", "IDS_MainMenu_View_ContentInfoViewDisplaySwitching", "metaViewShowOrHide:"},
        {"5/8", "", "QcloudDataUpdate:"},
        {"5/9", "", "dataSyncViewMode:"},
        {"5/10", "IDS_MainMenu_View_Sort", ""},
        {"5/10/0", "IDS_Metabasic_scandate", "dataSyncSortModeChange:"},
        {"5/10/1", "IDS_DATASYNC_MENUITEM_MODIFYDATE_TITLE", "dataSyncSortModeChange:"},
        {"5/10/2", "IDS_SortButton_MenuItem_DraftDate_Title", "dataSyncSortModeChange:"},
        {"5/10/3", "IDS_SortButton_MenuItem_Title_Title", "dataSyncSortModeChange:"},
        {"5/10/4", "IDS_MainMenu_View_Sort_asc", "dataSyncSortFiles:"},
        {"5/10/5", "IDS_MainMenu_View_Sort_des", "dataSyncSortFiles:"},
        {"6", "IDS_MainMenu_Tool", ""},
        {"6/0", "IDS_MainMenu_Tool_PageCombain", "doMergePagesAction:"},
        {"6/1", "IDS_MainMenu_Tool_JPEGCollectionEdit", "editJpegCollection:"},
        {"6/2", "IDS_MainMenu_Tool_CurveMend", "curveMend:"},
        {"6/3", "IDS_Menu_Tool_removeNewsPaperBackgroundColor", "removeNewsBackground:"},
        {"6/4", "IDS_Menu_Tool_RawDataDelete", "doRawDataDeleteAction:"},
        {"7", "IDS_MainMenu_Window", ""},
        {"7/0", "IDS_MainMenu_Window_Minimize", "performMiniaturize:"},
        {"7/1", "IDS_MainMenu_Window_Zoom", "performZoom:"},
        {"7/2", "IDS_MainMenu_Window_EnterFullScreen", "toggleFullScreen:"},
        {"7/3", "IDS_MainMenu_Window_BringAllToFront", "arrangeInFront:"},
        {"8", "IDS_MainMenu_Help", ""},
        {"8/0", "IDS_MainMenu_Help_QuvindraDazuHelp", "qvHelpAction:"},
        {"8/3", "IDS_MainMenu_Help_OnlineUpdateNew", "onlineUpdateDoNothing:"},
        {"8/3/0", "IDS_MainMenu_Help_OnlineUpdateCheck", "onlineUpdateAction:"},
        {"8/3/1", "IDS_MainMenu_Help_OnlineUpdateSetting", "onlineUpdateSettingAction:"},
        {"8/5", "IDS_MainMenu_Help_TransferData", ""},
        {"8/5/0", "IDS_MainMenu_Help_TransferData_All", "dataTransfer_All:"},
        {"8/5/1", "IDS_MainMenu_Help_TransferData_Organizer", "dataTransfer_Organizer:"},
        {"8/5/2", "IDS_MainMenu_Help_TransferData_Nomiro", "dataTransfer_Nomiro:"},
        {"8/5/3", "IDS_MainMenu_Help_TransferData_Receipt", "dataTransfer_Receipt:"},
        {"8/5/4", "IDS_MainMenu_Help_TransferData_Log", "dataTransfer_Log:"},
        {"8/6", "IDS_MainMenu_Help_UseConditions", "useConditionAction:"},
        {"8/7", "IDS_MainMenu_Help_serviceStatus", "qCloudServiceStatus:"},
        {"8/8", "IDS_MainMenu_Help_NormalQuestions", "viewNormalQuestions:"},
        {"8/9", "IDS_MainMenu_Help_Inquiry", ""},
        {"8/9/0", "IDS_MainMenu_Help_AskUseMethod", "askForUseMethod:"},
        {"8/9/1", "IDS_MainMenu_Help_InquireIntoTrouble", "inquireIntoTrouble:"},
        {"8/9/2", "IDS_MainMenu_Help_FAQ", "frequentAskQuestionsAction:"},
        {"8/10", "IDS_MainMenu_Help_UpdateHistoryAndFutureBooking", "updateHistoryAndFutureBooking:"},
        {"8/11", "IDS_MainMenu_Help_AskUseMethod", "askForUseMethod:"},
        {"8/12", "IDS_TUTORIAL_MENU_SHOW", "showTutorial:"},
        {"8/13", "IDS_MainMenu_Help_VideoTutorial", "showVideoTutorialAction:"},
        {"8/15", "IDS_MainMenu_Help_FAQ", "frequentAskQuestionsAction:"},
        {"8/16", "IDS_MainMenu_WatchNewFunction", "watchNewFunction:"},
    };
    return spec;
}

namespace {

// Splits a path into its tags, outermost first: "2/6/0" gives 2, 6, 0. A part that is no number
// would become 0 and so point at a different item, which is why paths hold digits only.
std::vector<int> tagsOf(const QString& path) {
    std::vector<int> tags;
    for (const QString& part : path.split(u'/'))
        tags.push_back(part.toInt());
    return tags;
}

void setHidden(QMenuBar* bar, const QStringList& paths, bool hidden) {
    // Visibility is written in both directions, so a repeated call also brings items back. A path
    // that is not in the bar is skipped, which lets a bar built with onlyMenu go through the same
    // updates.
    for (const QString& path : paths)
        if (QAction* action = menuItem(bar, path)) action->setVisible(!hidden);
}

} // namespace

QAction* menuItem(QMenuBar* bar, const QString& tagPath) {
    return qv::appkit::actionAtTagPath(bar, tagsOf(tagPath));
}

// A non-empty onlyMenu limits the bar to one top-level menu, and "3" keeps 3, 3/0, 3/4/0 and so
// on. It must name a top-level path: with "2/6" the row for menu 2 is filtered out and
// menus.at("2") throws.
void buildMainMenu(QMenuBar* bar, const QString& onlyMenu) {
    std::map<QString, QMenu*> menus;
    const auto& spec = mainMenuSpec();
    auto hasChildren = [&](const QString& path) {
        for (const MenuItemSpec& item : spec)
            if (QString::fromLatin1(item.path).startsWith(path + u'/')) return true;
        return false;
    };
    for (const MenuItemSpec& item : spec) {
        const QString path = QString::fromLatin1(item.path);
        if (!onlyMenu.isEmpty() && path != onlyMenu && !path.startsWith(onlyMenu + u'/')) continue;
        const int slash = path.lastIndexOf(u'/');
        // For "2/6/0/1" the parent is "2/6/0" and the tag 1. For "4" there is no slash, so the
        // parent is empty and mid(0) yields the tag 4.
        const QString parent = slash < 0 ? QString() : path.left(slash);
        const int tag = path.mid(slash + 1).toInt();
        QAction* action = nullptr;
        if (hasChildren(path)) {
            // at() instead of operator[] makes a row whose parent has not been built throw rather
            // than insert a null menu.
            QMenu* menu = parent.isEmpty() ? bar->addMenu(QString()) : menus.at(parent)->addMenu(QString());
            menus[path] = menu;
            // A submenu is represented by its menuAction, so tag, title and visibility are handled
            // the same way for submenus and plain items.
            action = menu->menuAction();
        } else {
            // A row without children needs a parent menu, so a top-level row must have at least
            // one child.
            action = menus.at(parent)->addAction(QString());
        }
        // The tag is what path lookups go by; the object name carries the command, and
        // bindMainMenu() also reads it to tell whether a submenu has one.
        action->setData(tag);
        action->setObjectName(QString::fromLatin1(item.action));
    }
}

// Each path appears in just one of these calls, so their order does not matter; a path added to a
// second list would simply take the later result. Hiding a submenu leaves the flags of its
// children alone.
void menuHiddenStateUpdate(QMenuBar* bar, const MenuModeState& s) {
    const bool syncOrCloud = s.dataSync || s.cloud;
    // These entries belong to the ordinary mode, with neither data sync nor cloud on. Some have a
    // counterpart below: the sort menu 5/5 gives way to 5/10 in data sync, and the type change 4/5
    // to 4/9 in cloud mode.
    setHidden(bar, {"3",    "6",   "2/1", "2/2", "2/3",  "2/5", "2/6", "2/7", "2/8", "2/14",
                    "2/16", "4/4", "4/5", "4/8", "4/12", "5/0", "5/1", "5/5", "5/6", "8/5"},
              syncOrCloud);
    // These stay available in data sync and go only in cloud mode.
    setHidden(bar, {"2/4", "2/9", "5/2", "5/3", "5/4", "5/7"}, s.cloud);
    setHidden(bar, {"2/10", "2/11", "2/12", "2/13", "4/9", "4/10", "8/7"}, !s.cloud);
    setHidden(bar, {"2/15"}, s.dataSync);
    setHidden(bar, {"2/17", "2/18", "4/11", "5/9", "5/10"}, !s.dataSync);
    // The refresh entry stands in for 5/0 and 5/1, which are hidden in exactly these two modes.
    setHidden(bar, {"5/8"}, !syncOrCloud);
    // With the manager installed the inquiry submenu 8/9 goes and the single entry 8/11, with the
    // same command as 8/9/0, takes its place.
    setHidden(bar, {"1", "8/9"}, s.managerInstalled);
    setHidden(bar, {"8/11"}, !s.managerInstalled);
    // The tutorial needs a listed scanner and no installed manager; either condition failing hides
    // it.
    setHidden(bar, {"8/12"}, !s.scannerListed || s.managerInstalled);
    setHidden(bar, {"8/13"}, s.managerInstalled || !s.videoTutorialSupported);
    setHidden(bar, {"8/9/2"}, !s.faqSupported);
    // The FAQ has two places. With FAQ support and no manager it shows as 8/9/2; with the manager
    // its parent 8/9 is hidden, so 8/15 appears instead. Without FAQ support both are hidden.
    setHidden(bar, {"8/15"}, !(s.managerInstalled && s.faqSupported));
}

// Changes the text alone; whether 5/8 is visible is decided in menuHiddenStateUpdate(). When data
// sync and cloud are both on, the data sync title wins.
void updateRefreshMenuTitleLanguage(QMenuBar* bar, bool dataSync) {
    if (QAction* action = menuItem(bar, QStringLiteral("5/8")))
        action->setText(localizedString(dataSync ? QStringLiteral("IDS_DATASYNCED_REFRESH_MENU_TITLE")
                                                 : QStringLiteral("IDS_QCloud_MainMenu_View_Update")));
}

void mainMenuTitleLanguageUpdate(QMenuBar* bar, const MenuModeState& s) {
    menuHiddenStateUpdate(bar, s);
    // Hidden items are titled as well, so they already have their text when a later mode change
    // shows them.
    for (const MenuItemSpec& item : mainMenuSpec()) {
        // An empty key would otherwise be looked up and its result written over the item.
        if (!*item.titleKey) continue;
        if (QAction* action = menuItem(bar, QString::fromLatin1(item.path)))
            action->setText(localizedString(QString::fromLatin1(item.titleKey)));
    }
    // Every run puts the count back to zero, overwriting any count another caller has written into
    // this title.
    if (QAction* quickLook = menuItem(bar, QStringLiteral("2/5"))) {
        const bool arabic = QLocale().language() == QLocale::Arabic;
        // In Arabic the zero is written by Qt's Arabic locale, so its digit follows that locale's
        // numerals.
        const QString count = arabic ? QLocale(QLocale::Arabic).toString(0) : QStringLiteral("0");
        QString format = localizedString(QStringLiteral("IDS_MainMenu_File_QuickLook_MultiFilesOpen"));
        // Both placeholder forms are replaced, so the localized text may use either one.
        format.replace(QStringLiteral("%d"), count).replace(QStringLiteral("%@"), count);
        quickLook->setText(format);
    }
    if (QAction* receipt = menuItem(bar, QStringLiteral("4/5/2")))
        receipt->setText(localizedString(s.condorEzrAdded
                                             ? QStringLiteral("IDS_Menu_File_TypeChange_ReceiptInvoice")
                                             : QStringLiteral("IDS_Menu_File_TypeChange_Receipt")));
    // Comes from a function of its own so that the refresh title can be changed without retitling
    // the whole bar.
    updateRefreshMenuTitleLanguage(bar, s.dataSync);
}

// Binds the items present at the time of the call, so it belongs after buildMainMenu(); items
// added later get neither validation nor a command from here.
void bindMainMenu(QMenuBar* bar, std::function<bool(QAction*)> validate,
                  std::function<void(QAction*)> perform) {
    // A std::function is used because the lambda has to call itself for submenus. Capturing by
    // reference is fine here, since it runs only during this call.
    std::function<void(QMenu*)> bindMenu = [&](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (action->menu()) {
                // A submenu's own item is validated too when it names a command.
                if (!action->objectName().isEmpty())
                    qv::appkit::bindAction(
                        action, [validate](QAction* item) { return validate(item); }, [] {});
                bindMenu(action->menu());
                continue;
            }
            // validate and perform are captured by copy because these handlers are used after this
            // function has returned. Plain items are bound even without a command name, as 0/4 is,
            // so both functions must cope with an empty object name.
            qv::appkit::bindAction(
                action, [validate](QAction* item) { return validate(item); },
                [perform, action] { perform(action); });
        }
    };
    // Top-level items are only descended into; they are not bound themselves, not even when they
    // carry a command name.
    for (QAction* action : bar->actions())
        if (action->menu()) bindMenu(action->menu());
    // Placed last, when the walk above has given the items their validators.
    qv::appkit::installValidation(bar);
}

} // namespace qv::dazu::app
