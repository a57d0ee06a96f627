#pragma once

// The home application's main menu: items addressed by tag paths ("2/6/0" is the item with tag 0 in
// the submenu of tag 6 in the top-level menu with tag 2), titled from the string table, hidden by the
// display mode and validated before they show or trigger.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QAction;
class QMenuBar;
class QWidget;

namespace qv::dazu::app {

// The text of a key of the application's string table; the key itself when the table lacks it.
QString localizedString(const QString& key);

// Item tag path -> its action name (the command it sends); items without one are enabled.
struct MenuItemSpec {
    const char* path;
    const char* titleKey; // empty: computed or kept
    const char* action;   // empty: no action
};
const std::vector<MenuItemSpec>& mainMenuSpec();

// The inputs of the hidden states.
struct MenuModeState {
    bool dataSync = false;
    bool cloud = false;
    bool managerInstalled = false;
    bool faqSupported = true;
    bool scannerListed = false;
    bool videoTutorialSupported = false;
    bool condorEzrAdded = false; // the receipt type-change item names invoices too
};

// Builds the menu bar with every item of the table (tags in each action's data, the action name in
// its objectName).
void buildMainMenu(QMenuBar* bar);
QAction* menuItem(QMenuBar* bar, const QString& tagPath);
// Hidden states for the mode.
void menuHiddenStateUpdate(QMenuBar* bar, const MenuModeState& state);
// Hidden states, then every title from the table and the three computed ones.
void mainMenuTitleLanguageUpdate(QMenuBar* bar, const MenuModeState& state);
void updateRefreshMenuTitleLanguage(QMenuBar* bar, bool dataSync);

// What validation reads.
struct MenuValidationState {
    bool mainWindowExists = false;       // the application's main window (W)
    bool controllerWindowExists = false; // the main controller's window (M)
    bool sameWindow = true;              // W and M are one window
    bool hasMainController = true;
    bool sheetOrModal = false; // the main window has a sheet, or a modal window runs
    int sidebarItemType = 0;   // "SidebarSelectedItem" / "SelectedItemType"
    bool searching = false;
    bool cloud = false; // "isQcloud"
};
// Whether the item with this action is enabled.
bool validateMenuAction(const QString& action, const MenuValidationState& state);
// Binds every item with an action to `validate` and `perform` (validation before showing and triggering).
void bindMainMenu(QMenuBar* bar, std::function<bool(const QString& action)> validate,
                  std::function<void(const QString& action)> perform);

} // namespace qv::dazu::app
