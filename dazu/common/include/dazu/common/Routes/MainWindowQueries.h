#pragma once

// What every part of the home application asks about the main window without holding it: the view
// mode, the sidebar selection, the selected contents, the data-sync sort, the search state and the
// open windows. They read the application's standard user defaults, the shared store and the open
// windows, and write nothing.

#include "dazu/state/MainWindowServices.h"
#include "dazu/state/Restricted.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

class QMessageBox;
class QWidget;

namespace qv::appkit {
struct Alert;
}

namespace qv::dazu {

// User defaults read here.
namespace MainWindowDefaultsKey {
inline constexpr char isDataSync[] = "isDataSync";
inline constexpr char isQcloud[] = "isQcloud";
inline constexpr char SidebarSelectedItem[] = "SidebarSelectedItem";
inline constexpr char SelectedItemType[] = "SelectedItemType";
inline constexpr char SelectedItemObjID[] = "SelectedItemObjID";
inline constexpr char SelectedContens[] = "SelectedContens";
inline constexpr char isDisplayFavoriteFiles[] = "isDisplayFavoriteFiles";
inline constexpr char dataSyncSortKey[] = "dataSyncSortKey";
inline constexpr char dataSyncAscendingTag[] = "dataSyncAscendingTag";
} // namespace MainWindowDefaultsKey

// Sidebar folder types named here.
inline constexpr int kFolderTypeDataSync = 41;
inline constexpr int kFolderTypeRecentlyScan = 27;
inline constexpr char kRecentlyScanItemID[] = "SidebarItemID_RecentlyScan";

// The dynamic property naming a top-level window's controller class ("QVHMainWndCtl",
// "QVHImportOrExportDataWindowCtl").
inline constexpr char kWindowControllerProperty[] = "qvWindowController";
inline constexpr char kMainWindowController[] = "QVHMainWndCtl";
inline constexpr char kImportExportWindowController[] = "QVHImportOrExportDataWindowCtl";

// The store's state (the slices by key); none while there is no store. The shared store by default;
// tests replace it.
std::function<std::optional<QVariantMap>()>& mainStoreStateProvider();
// Localised texts of the main bundle; the key itself by default (the application installs its table).
std::function<QString(const QString&)>& routesLocalizer();

bool isDark();

int getFoldertype();
std::optional<QString> getFolderObjID();

QVariantList getselectFiles();
QVariantList getMoveFileInfoFromcurrentState(const QStringList& arrObectIds);

int getSortKey();
int getSortOrder();
QString getSortKeyForString();

bool isinSearching();
bool isfilesearching();

// The last top-level window, in the application's window order, whose controller is the main
// window's; null when there is none.
QWidget* findContentMainWindow();
// Makes the state layer's contentMainWindow() answer with findContentMainWindow(), keeping its
// other hooks.
void installContentMainWindowLookup();
// The first window of the export/import window's controller.
QWidget* importAndExportDataWindow();
// Makes the alert's Cancel button (by its localised title) the one Return presses.
void makeDefaultButton(QMessageBox* alertObject);
void makeDefaultButton(qv::appkit::Alert& alertObject);

// The contents of `files` whose object id is one of `ids`, in the order of `files`; with
// `favoritesOnly`, only those whose favourite flag is true.
QVariantList selectedContents(const QVariantList& files, const QStringList& ids, bool favoritesOnly);

} // namespace qv::dazu
