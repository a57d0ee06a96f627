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
// its objectName); with `onlyMenu`, only the top-level menu of that tag ("1", the Profile menu).
void buildMainMenu(QMenuBar* bar, const QString& onlyMenu = {});
QAction* menuItem(QMenuBar* bar, const QString& tagPath);
// Hidden states for the mode.
void menuHiddenStateUpdate(QMenuBar* bar, const MenuModeState& state);
// Hidden states, then every title from the table and the three computed ones.
void mainMenuTitleLanguageUpdate(QMenuBar* bar, const MenuModeState& state);
void updateRefreshMenuTitleLanguage(QMenuBar* bar, bool dataSync);

// Binds every item with an action to `validate` and `perform` (validation before showing and triggering).
void bindMainMenu(QMenuBar* bar, std::function<bool(QAction* item)> validate,
                  std::function<void(QAction* item)> perform);

} // namespace qv::dazu::app
