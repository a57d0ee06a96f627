#pragma once

// The right-click menu of every content list, and the command rules the main menu shares with it.
//
// The menu is a template of QActions found by tag (the tag is the action's data, an integer);
// submenus hold further tagged actions. Before it shows, the list view calls
// QVHFileListCommonCtl::updateRightClickMenu(menu, selection, isFileListView), which
//   1. sums the selection up once (MenuSelectionSummary: the selection's flags and the answers of
//      the commands' own validators, each asked once),
//   2. turns the summary into a MenuState (a plain table: shown, enabled, checked and title per tag
//      and sub-item; rightClickMenuState() is a pure function),
//   3. applies the table to the menu (applyMenuState()) and fills the applications submenu from the
//      ExtAppList slice (never a question to the daemon while the menu opens).
// An item is never enabled when the validator of its command refuses the selection: the menu and
// the main menu read the same answers (commandValidators()).
//
// Main thread only.

#include "dazu/contentlist/QVHSelectionChecks.h"

#include <QString>
#include <QVariantList>

#include <array>
#include <functional>
#include <optional>

class QAction;
class QMenu;

namespace qv::dazu {

// The tags of the menu template.
namespace RightClickMenuTag {
inline constexpr int kOpen = 0;
inline constexpr int kOpenFromProgram = 1;
inline constexpr int kAddTag = 3;
inline constexpr int kTypeChange = 4;
inline constexpr int kOutput = 5;
inline constexpr int kImageSave = 6;
inline constexpr int kDelete = 7;
inline constexpr int kRename = 8;
inline constexpr int kReOCR = 9;
inline constexpr int kApplication = 10;
inline constexpr int kTools = 11;
inline constexpr int kPrint = 12;
inline constexpr int kRevealInFinder = 13;
inline constexpr int kCopy = 14;
inline constexpr int kDataSync = 15;
inline constexpr int kDataSyncRemove = 16;
inline constexpr int kDataSyncShowInPC = 17;
inline constexpr int kDataSyncSave = 18;
inline constexpr int kCount = 19;
// Sub-items of the output item.
inline constexpr int kOutputCard = 0;
inline constexpr int kOutputReceipt = 1;
} // namespace RightClickMenuTag

// One item's prepared state; a field left empty keeps what the menu has.
struct MenuItemState {
    std::optional<bool> visible;
    std::optional<bool> enabled;
    std::optional<bool> checked;
    std::optional<QString> titleKey; // a string-table key, localised when applied
    bool operator==(const MenuItemState&) const = default;
};

// The prepared menu: the items by tag 0 to 18 and the sub-items of the type-change (4), output (5,
// with the card formats 5/0/0..3 and the receipt CSV 5/1/0) and tools (11) submenus.
struct MenuState {
    std::array<MenuItemState, RightClickMenuTag::kCount> items{};
    std::array<MenuItemState, 4> typeChange{};
    std::array<MenuItemState, 2> output{};
    std::array<MenuItemState, 4> outputCardFormats{};
    MenuItemState outputReceiptCSV{};
    std::array<MenuItemState, 5> tools{};
    bool operator==(const MenuState&) const = default;
};

// What the menu rules read of a selection: its flags and the answers of the commands' validators.
struct MenuSelectionSummary {
    int count = 0;                // n
    SelectedFileTypeFlag flags{}; // F
    bool plainFiles = true;       // no content of file type 4 ("other")
    bool condorEZR = false;       // receipts may be invoices
    bool isFileListView = false;  // the menu belongs to a detail list (table) view
    bool aiOcrRunning = false;    // cloud AI OCR runs on a selected content
    bool canAddTag = true;        // the tag editor takes one more tag
    bool hasPasswordPdf = false;  // a selected PDF is password-protected (asked only when it matters)
    int applicationCount = 0;     // applications that take every selected content
    bool inTrash = false;
    // The validators' answers.
    bool open = false;           // openFiles:
    bool addTag = false;         // AddTag:
    bool typeChange = false;     // TypeChange: (any kind)
    int typeChangeChecked = -1;  // the kind item to check, -1 none
    bool deleteFiles = false;    // delete:
    bool rename = false;         // rename:
    bool imageSave = false;      // imageSave:
    bool outputCard = false;     // outputCard: / outputCardContent:
    bool outputReceipt = false;  // outputReceipt: / outputReceiptContent:
    bool output = false;         // output:
    bool reRecognition = false;  // reRecognition:
    bool extApp = false;         // extApp:
    bool print = false;          // printFiles:
    bool reveal = false;         // show in the file manager
    bool copy = false;           // copy:
    bool dataSync = false;       // data-sync commands
    std::array<bool, 5> tools{}; // page merge, JPEG collection, curve mend, background removal, raw data
    bool operator==(const MenuSelectionSummary&) const = default;
};

// What the summary reads beyond the command context of the checks.
struct RightClickMenuContext {
    // The tag editor takes one more tag for the content shown (default: the content commands'
    // answer, which the tag editor gives).
    std::function<bool()> canAddTag;
    // A selected PDF is password-protected (default: checkFileHasPsw).
    std::function<bool(const QVariantList&)> hasPasswordPdf;
    // The number of applications the applications submenu would offer (default: those of the
    // ExtAppList slice and the user's list that take every selected content).
    std::function<int(const QVariantList&)> applicationCount;
    // Fills the applications submenu (default: setExtAppMenu).
    std::function<void(QMenu*, const QVariantList&)> fillApplicationMenu;
    // Asks the scan daemon in the background for a fresh application list (default: dispatches the
    // ExtAppList slice's load; nothing without a store).
    std::function<void()> refreshApplications;
};
RightClickMenuContext& rightClickMenuContext();
// Replaces the context; members left empty take the default.
void setRightClickMenuContext(RightClickMenuContext context);

// The selection summed up once: its flags and each validator asked once. `window`: the list's
// window, for the page tools' validators.
MenuSelectionSummary summarizeSelection(const QVariantList& arrSelectedFiles, bool isFileListView,
                                        QObject* window);
// The content list's menu for a summary.
MenuState rightClickMenuState(const MenuSelectionSummary& summary);
// The titles alone (receipt entries with the plain receipt keys).
MenuState rightClickMenuTitles();
// The data-sync view's variant: what it changes of the menu, for `count` selected contents, the
// first (when it is the only one) uploaded from this computer or not.
MenuState dataSyncRightClickMenuState(int count, bool onlyOneFromThisPC);
MenuState dataSyncRightClickMenuTitles();

// The action of `menu` (not of its submenus) whose data is the integer `tag`; null when none.
QAction* menuItemWithTag(QMenu* menu, int tag);
// Applies the table to the menu; items the menu lacks are skipped.
void applyMenuState(QMenu* menu, const MenuState& state);

// ---- the command dispatch -------------------------------------------------------------------

// One main-menu action and the validators that decide it, combined.
struct CommandValidatorRow {
    QString action; // "copy:", "TypeChange:", ...
    // `item`: the menu item asked about, or null (the type-change items carry their kind as tag).
    std::function<bool(const QVariantList& selection, QObject* window, QAction* item)> validate;
};
// Every action the content lists validate, in the order of the dispatch table.
const QList<CommandValidatorRow>& commandValidators();
// The answer for `action` on the selection; none for an action the table does not hold.
std::optional<bool> validateCommand(const QString& action, const QVariantList& selection, QObject* window,
                                    QAction* item = nullptr);
// Binds a main-menu item to its row through the platform's menu validation: it is enabled, and
// triggers `handler`, only while the row's validators agree on the selection `selection()` gives.
// False (and nothing bound) for an action the table does not hold.
bool bindCommandValidation(QAction* item, const QString& action, std::function<QVariantList()> selection,
                           std::function<QObject*()> window, std::function<void()> handler);

} // namespace qv::dazu
