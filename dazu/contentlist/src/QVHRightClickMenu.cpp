/*
 * Works out how the content list's right-click menus look for a selection, and holds the table
 * that says which commands are allowed. The path runs one way: summarizeSelection gathers plain
 * answers, rightClickMenuState turns them into a MenuState without touching a widget, and
 * applyMenuState writes that state onto the actions, which it finds by integer tag. The validator
 * table also serves validateCommand and bindCommandValidation, so the menu and the dispatched
 * commands share their rules. The replaceable functions in the shared context supply tag
 * permission, password checks and the application list.
 */
#include "dazu/contentlist/QVHRightClickMenu.h"

#include "dazu/common/Routes/ContentFileChecks.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/contentlist/QVHContentCommands.h"
#include "dazu/contentlist/QVHListViewDeletion.h"
#include "dazu/contentlist/QVHMissingFileChecks.h"
#include "dazu/contentlist/QVHSendToApps.h"
#include "dazu/state/SmallSlices.h"
#include "dazu/state/TaskErrors.h"

#include "QVDBManager/ItemKeys.h"
#include "qv/appkit/AppKit.h"

#include <QAction>
#include <QMenu>

namespace qv::dazu {

namespace {

namespace Key = db::ItemKey::Text;
namespace Tag = RightClickMenuTag;
using C = QVHFileListCommonCtl;

constexpr qint64 kFileTypeOtherValue = 4;

// Anything but a map becomes an empty record, so the callers can look up keys without checking
// each item.
QVariantMap recordAt(const QVariant& v) {
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap{};
}

// One record of the other type makes the whole selection not plain. An empty selection counts as
// plain, so the emptiness test is left to the validators.
bool isPlainFiles(const QVariantList& selection) {
    for (const QVariant& item : selection)
        if (asInteger(recordAt(item).value(QLatin1String(Key::fileTypeKey))) == kFileTypeOtherValue)
            return false;
    return true;
}

// The commands whose validators combine several of the shared checks.
bool openAllowed(const QVariantList& s) {
    return !s.isEmpty() && !C::isHasAIOcrContent(s) && !C::isHasTransferDataNoActualFile(s);
}

bool addTagAllowed(const QVariantList& s) {
    return !s.isEmpty() && !C::checkFolderType().bInTrash && !C::isHasAIOcrContent(s);
}

bool outputCardAllowed(const QVariantList& s) {
    return C::validateBeforeOutput(s) && C::getSelectedFilesTypeFlag(s).bBusinessCard &&
           !C::isHasAIOcrContent(s);
}

bool outputReceiptAllowed(const QVariantList& s) {
    return C::validateBeforeOutput(s) && C::validateBeforeOutputReceipt(s);
}

bool reRecognitionAllowed(const QVariantList& s) {
    if (s.isEmpty() || C::checkFolderType().bInTrash) return false;
    const SelectedFileTypeFlag f = C::getSelectedFilesTypeFlag(s);
    // iKindCount == 1 refuses a mixed selection: one document with one card counts two kinds and
    // is not recognized again.
    return !f.bPhoto && f.bAllFinished && f.iKindCount == 1 && !f.bNoFilePath && !f.bOtherFileType &&
           !C::isHasAIOcrContent(s);
}

bool rawDataDeleteAllowed(const QVariantList& s) {
    if (s.isEmpty() || C::checkFolderType().bInTrash || !C::getSelectedFilesTypeFlag(s).bAllFinished ||
        C::isHasAIOcrContent(s))
        return false;
    // Each record has to pass; a single one without the raw data refuses the command for the whole
    // selection.
    for (const QVariant& item : s)
        if (!C::isHasCurveMendRawDataAndDatFile(recordAt(item))) return false;
    return true;
}

// The count is passed in rather than looked up, because updateRightClickMenu asks a second time
// with the number of entries the submenu really got.
bool extAppAllowed(const QVariantList& s, int applicationCount) {
    return !s.isEmpty() && applicationCount > 0 && !C::checkFolderType().bInTrash && !C::isHasAIOcrContent(s);
}

int defaultApplicationCount(const QVariantList& selection) {
    return int(applicationsSupportingAll(selection).size());
}

// Fills only the functions that are still empty, so a caller can replace one of them and keep the
// defaults for the rest.
void fillDefaults(RightClickMenuContext& c) {
    if (!c.canAddTag) c.canAddTag = [] { return contentCommandServices().isCanbeAdd(); };
    if (!c.hasPasswordPdf) c.hasPasswordPdf = [](const QVariantList& s) { return checkFileHasPsw(s); };
    if (!c.applicationCount) c.applicationCount = defaultApplicationCount;
    if (!c.fillApplicationMenu)
        c.fillApplicationMenu = [](QMenu* menu, const QVariantList& s) {
            setExtAppMenu(menu, s);
            // A chosen application gets the selection as the open-with click hands it on.
            for (QAction* item : menu->actions())
                QObject::connect(item, &QAction::triggered, item,
                                 [item] { QVHListViewDeletion::extAppMenuClick(item); });
        };
    if (!c.refreshApplications)
        c.refreshApplications = [] { dispatchToShared(QVHExtAppListActionCreator::loadInitState()); };
}

void set(MenuItemState& item, bool enabled) {
    item.enabled = enabled;
}

// An unset value reads as enabled, because apply leaves such an action's enabling alone. Only an
// explicit false counts as disabled.
bool isEnabled(const MenuItemState& item) {
    return item.enabled.value_or(true);
}

// Gives null for a null menu, a missing item and an item without a submenu alike, so lookups can
// be chained without checks in between.
QMenu* submenuOf(QMenu* menu, int tag) {
    QAction* item = menuItemWithTag(menu, tag);
    return item ? item->menu() : nullptr;
}

// Each property is optional, and an empty one leaves the action as it is. This lets a state that
// carries only titles change the texts without disturbing visibility, enabling or check marks.
void apply(QAction* action, const MenuItemState& state) {
    if (!action) return;
    if (state.visible) action->setVisible(*state.visible);
    if (state.enabled) action->setEnabled(*state.enabled);
    if (state.checked) {
        // Qt ignores setChecked(true) on an action that is not checkable, so this has to come
        // first. A false value does not make the item checkable.
        if (*state.checked) action->setCheckable(true);
        action->setChecked(*state.checked);
    }
    // The state carries localization keys, and the text is looked up only here, so applying the
    // same state after a language change gives the new texts.
    if (state.titleKey) action->setText(routesLocalizer()(*state.titleKey));
}

template <size_t N> void applyAll(QMenu* menu, const std::array<MenuItemState, N>& items) {
    if (!menu) return;
    // The position in the array is the tag looked for: items[3] goes to the action tagged 3. A tag
    // the menu lacks yields null, which apply skips.
    for (size_t i = 0; i < N; ++i)
        apply(menuItemWithTag(menu, int(i)), items[i]);
}

} // namespace

RightClickMenuContext& rightClickMenuContext() {
    // Built on first use with the defaults already in place, so the functions can be called even
    // when setRightClickMenuContext never ran.
    static RightClickMenuContext context = [] {
        RightClickMenuContext c;
        fillDefaults(c);
        return c;
    }();
    return context;
}

void setRightClickMenuContext(RightClickMenuContext context) {
    // The gaps are filled before the context is stored, so the shared one is not left with an
    // empty function that summarizeSelection would then call.
    fillDefaults(context);
    rightClickMenuContext() = std::move(context);
}

// Takes all the answers the menu needs in one go, so that rightClickMenuState depends on nothing
// but its argument. The window matters only to validators that use it, such as those for merging
// pages and curve mending.
MenuSelectionSummary summarizeSelection(const QVariantList& s, bool isFileListView, QObject* window) {
    const RightClickMenuContext& ctx = rightClickMenuContext();
    MenuSelectionSummary m;
    m.count = int(s.size());
    m.flags = C::getSelectedFilesTypeFlag(s);
    m.plainFiles = isPlainFiles(s);
    m.condorEZR = commandContext().isCondorEZR();
    m.isFileListView = isFileListView;
    m.aiOcrRunning = C::isHasAIOcrContent(s);
    m.canAddTag = ctx.canAddTag();
    m.applicationCount = ctx.applicationCount(s);
    m.inTrash = C::checkFolderType().bInTrash;
    // Walks the shared table instead of calling the rules directly, so a changed row changes the
    // menu as well. Rows without a branch here, such as paste: and drag:, are passed over without
    // running their validator.
    for (const CommandValidatorRow& row : commandValidators()) {
        // Wrapped in a lambda so that a validator runs only once its action has matched. The item
        // is null because no particular action was chosen.
        const auto answer = [&] { return row.validate(s, window, nullptr); };
        const QString& a = row.action;
        // TypeChange: is the one branch that bypasses its row, since it also collects
        // typeChangeChecked. It passes -1, the same value the row uses when there is no item.
        if (a == QLatin1String("openFiles:"))
            m.open = answer();
        else if (a == QLatin1String("AddTag:"))
            m.addTag = answer();
        else if (a == QLatin1String("TypeChange:"))
            m.typeChange = C::validateBeforeTypeChange(s, -1, &m.typeChangeChecked);
        else if (a == QLatin1String("delete:"))
            m.deleteFiles = answer();
        else if (a == QLatin1String("rename:"))
            m.rename = answer();
        else if (a == QLatin1String("imageSave:"))
            m.imageSave = answer();
        else if (a == QLatin1String("outputCard:"))
            m.outputCard = answer();
        else if (a == QLatin1String("outputReceipt:"))
            m.outputReceipt = answer();
        else if (a == QLatin1String("output:"))
            m.output = answer();
        else if (a == QLatin1String("reRecognition:"))
            m.reRecognition = answer();
        else if (a == QLatin1String("printFiles:"))
            m.print = answer();
        else if (a == QLatin1String("revealInFinder:"))
            m.reveal = answer();
        else if (a == QLatin1String("copy:"))
            m.copy = answer();
        else if (a == QLatin1String("dataSync:"))
            m.dataSync = answer();
        else if (a == QLatin1String("doMergePagesAction:"))
            m.tools[0] = answer();
        else if (a == QLatin1String("editJpegCollection:"))
            m.tools[1] = answer();
        else if (a == QLatin1String("curveMend:"))
            m.tools[2] = answer();
        else if (a == QLatin1String("removeNewsBackground:"))
            m.tools[3] = answer();
        else if (a == QLatin1String("doRawDataDeleteAction:"))
            m.tools[4] = answer();
    }
    // The applications submenu's own rule, over the count the summary took.
    m.extApp = extAppAllowed(s, m.applicationCount);
    // Looks for passwords only when the other conditions for recognizing again hold. In all other
    // cases rightClickMenuState disables that item anyway, so the files need not be checked.
    const SelectedFileTypeFlag& f = m.flags;
    if (m.plainFiles && !f.bPhoto && f.bAllFinished && f.iKindCount == 1 && !f.bNoFilePath && m.reRecognition)
        m.hasPasswordPdf = ctx.hasPasswordPdf(s);
    return m;
}

// Sets nothing but title keys. rightClickMenuState starts from this result, and the language
// update applies it alone.
MenuState rightClickMenuTitles() {
    MenuState s;
    // The index is the item's tag, so the order here has to follow the tag values. A null entry
    // leaves that action's text untouched.
    static const char* const keys[Tag::kCount] = {"IDS_RightClickMenu_File_Open",
                                                  "IDS_RightClickMenu_File_OpenFromProgram",
                                                  nullptr,
                                                  "IDS_Menu_File_AddTag",
                                                  "IDS_Menu_File_TypeChange",
                                                  "IDS_MainMenu_File_OutputFile",
                                                  "IDS_RightClickMenu_File_ImageSave",
                                                  "IDS_RightClickMenu_File_Delete",
                                                  "IDS_Menu_File_ChangeTitle",
                                                  "IDS_Menu_Edit_ReOCR",
                                                  "IDS_Menu_File_Application",
                                                  "IDS_MainMenu_Tool",
                                                  "IDS_MainMenu_File_Print",
                                                  "IDS_RightMenu_File_RevealInFinder",
                                                  "IDS_MainMenu_Edit_Copy",
                                                  "IDS_MENU_DATASYNC_NOTSENDED_TITLE",
                                                  nullptr,
                                                  nullptr,
                                                  nullptr};
    for (int i = 0; i < Tag::kCount; ++i)
        if (keys[i]) s.items[i].titleKey = QLatin1String(keys[i]);
    // These four follow the order document, card, receipt, photo, which rightClickMenuState relies
    // on when it works out which kind is present.
    const char* const typeChange[] = {"IDS_Menu_File_TypeChange_Doc", "IDS_Menu_File_TypeChange_Card",
                                      "IDS_Menu_File_TypeChange_Receipt", "IDS_Menu_File_TypeChange_Photo"};
    for (int i = 0; i < 4; ++i)
        s.typeChange[i].titleKey = QLatin1String(typeChange[i]);
    s.output[Tag::kOutputCard].titleKey = QStringLiteral("IDS_RightClickMenu_File_OutputCardInfo");
    s.output[Tag::kOutputReceipt].titleKey = QStringLiteral("IDS_RightClickMenu_File_OutputReceiptInfo");
    const char* const cardFormats[] = {"IDS_Menu_File_outputCardInfo_CSV", "IDS_Menu_File_outputCardInfo_TXT",
                                       "IDS_Menu_File_outputCardInfo_VCF",
                                       "IDS_Menu_File_outputCardInfo_XML"};
    for (int i = 0; i < 4; ++i)
        s.outputCardFormats[i].titleKey = QLatin1String(cardFormats[i]);
    // The receipt submenu has a single format here, so it is one state rather than an array;
    // applyMenuState gives it to the action tagged 0.
    s.outputReceiptCSV.titleKey = QStringLiteral("IDS_Menu_File_outputReceiptInfo_CSV");
    // Same order as the tools answers in the summary: merging pages, JPEG collection, curve
    // mending, newspaper background, raw data. A new tool has to take the same index in both
    // places.
    const char* const tools[] = {"IDS_MainMenu_Tool_PageCombain", "IDS_MainMenu_Tool_JPEGCollectionEdit",
                                 "IDS_MainMenu_Tool_CurveMend",
                                 "IDS_Menu_Tool_removeNewsPaperBackgroundColor",
                                 "IDS_Menu_Tool_RawDataDelete"};
    for (int i = 0; i < 5; ++i)
        s.tools[i].titleKey = QLatin1String(tools[i]);
    return s;
}

// Computes the state in layers: titles, visibility, the rule for each item, the lock during AI
// OCR, then the condorEZR titles. Later layers overwrite earlier ones, so their order matters.
MenuState rightClickMenuState(const MenuSelectionSummary& m) {
    MenuState s = rightClickMenuTitles();
    auto& it = s.items;
    const SelectedFileTypeFlag& f = m.flags;
    const int n = m.count;
    // Shown items.
    it[Tag::kOpenFromProgram].visible = true;
    // Runs over a range of tags, so a tag added between kAddTag and kCopy is shown without further
    // change. kOpen lies outside the range and keeps the visibility it has.
    for (int tag = Tag::kAddTag; tag <= Tag::kCopy; ++tag)
        it[tag].visible = true;
    for (int tag : {Tag::kDataSync, Tag::kDataSyncRemove, Tag::kDataSyncShowInPC, Tag::kDataSyncSave})
        it[tag].visible = false;
    // Each item as its rule says, never beyond what its command's validator allows.
    set(it[Tag::kDelete], m.deleteFiles);
    set(it[Tag::kDataSync], m.dataSync);
    set(it[Tag::kApplication], m.extApp);
    set(it[Tag::kOpen], !f.bNoFilePath && m.open);
    set(it[Tag::kOpenFromProgram], n == 1);
    set(it[Tag::kAddTag], n == 1 && m.canAddTag && m.addTag);

    set(it[Tag::kOutput], true);
    set(s.output[Tag::kOutputCard], true);
    set(s.output[Tag::kOutputReceipt], true);
    // The first matching case wins. Two or more kinds, a feedback in progress, or invoices
    // together with plain receipts under condorEZR turn off the whole output item. A selection of
    // cards only keeps it on and turns off the receipt entry; receipts do the reverse. With
    // neither, the item goes off.
    if (f.iKindCount >= 2 || f.bFeedbacking ||
        (f.iKindCount == 1 && m.condorEZR && f.bInvoiceReceipt && f.bPlainReceipt))
        set(it[Tag::kOutput], false);
    else if (f.bBusinessCard)
        set(s.output[Tag::kOutputReceipt], false);
    else if (f.bReceipt)
        set(s.output[Tag::kOutputCard], false);
    else
        set(it[Tag::kOutput], false);
    // The validators can only take an entry away here. Cards only leave the card entry on, and it
    // goes off if outputCard is false; a true answer does not bring back an entry disabled above.
    if (!m.outputCard) set(s.output[Tag::kOutputCard], false);
    if (!m.outputReceipt) set(s.output[Tag::kOutputReceipt], false);

    set(it[Tag::kImageSave], m.plainFiles && !f.bNoFilePath && !f.bFeedbacking && m.imageSave);
    set(it[Tag::kRename], n < 2 && !m.isFileListView && (f.bPhoto || f.bAllFinished) && m.rename);
    set(it[Tag::kReOCR], m.plainFiles && !f.bPhoto && f.bAllFinished && f.iKindCount == 1 && !f.bNoFilePath &&
                             !m.hasPasswordPdf && m.reRecognition);

    // Clears all four marks first, because the same menu is updated again for another selection
    // and would otherwise keep the mark of the last one.
    for (MenuItemState& kind : s.typeChange)
        kind.checked = false;
    // Without a file path, with nothing selected, with unfinished files or with mixed kinds there
    // is no single current type, so no kind is checked and none can be chosen.
    if (f.bNoFilePath || n == 0 || f.bOtherFileType || !f.bAllFinished || f.iKindCount >= 2) {
        for (MenuItemState& kind : s.typeChange)
            set(kind, false);
    } else {
        // Index of the selection's current kind in typeChange. For a business card it is 1: entry
        // 1 is checked and disabled, as changing to the same type is pointless, while 0, 2 and 3
        // follow m.typeChange. With -1 no entry is checked and none is excluded.
        const int present = f.bDocument ? 0 : f.bBusinessCard ? 1 : f.bReceipt ? 2 : f.bPhoto ? 3 : -1;
        for (int i = 0; i < 4; ++i)
            set(s.typeChange[i], m.typeChange && i != present);
        if (present >= 0) s.typeChange[present].checked = true;
    }

    set(it[Tag::kPrint], m.plainFiles && m.print);
    set(it[Tag::kRevealInFinder], m.reveal);
    set(it[Tag::kCopy], m.copy);
    for (int i = 0; i < 5; ++i)
        set(s.tools[i], m.tools[i]);

    // Has to come after the rules above, since it overrides what they allowed. Items not named
    // here, the tools among them, keep the answer they already have.
    if (m.aiOcrRunning) {
        for (int tag :
             {Tag::kOpen, Tag::kOpenFromProgram, Tag::kApplication, Tag::kCopy, Tag::kDelete, Tag::kRename,
              Tag::kReOCR, Tag::kRevealInFinder, Tag::kImageSave, Tag::kAddTag, Tag::kPrint})
            set(it[tag], false);
        for (MenuItemState& kind : s.typeChange) {
            kind.checked = false;
            set(kind, false);
        }
        // When the output item itself is already disabled its entries cannot be reached, so they
        // are left as they are.
        if (isEnabled(it[Tag::kOutput])) {
            set(s.output[Tag::kOutputCard], false);
            set(s.output[Tag::kOutputReceipt], false);
        }
    }

    if (m.condorEZR) {
        // Under condorEZR the receipt type also covers invoices, so the entry gets the combined
        // title in place of the one from rightClickMenuTitles.
        s.typeChange[2].titleKey = QStringLiteral("IDS_Menu_File_TypeChange_ReceiptInvoice");
        // The invoice title needs invoices and no business card in the selection. With the output
        // item disabled the title stays the ordinary receipt one.
        if (isEnabled(it[Tag::kOutput]))
            s.output[Tag::kOutputReceipt].titleKey =
                f.bInvoiceReceipt && !f.bBusinessCard
                    ? QStringLiteral("IDS_RightClickMenu_File_OutputInvoiceInfo")
                    : QStringLiteral("IDS_RightClickMenu_File_OutputReceiptInfo");
    } else {
        s.typeChange[2].titleKey = QStringLiteral("IDS_Menu_File_TypeChange_Receipt");
        s.output[Tag::kOutputReceipt].titleKey = QStringLiteral("IDS_RightClickMenu_File_OutputReceiptInfo");
    }
    return s;
}

// Titles for the data sync list, which uses the same tags but only these four items; the other
// entries stay without a key and keep their text.
MenuState dataSyncRightClickMenuTitles() {
    MenuState s;
    s.items[Tag::kOpen].titleKey = QStringLiteral("IDS_RightClickMenu_File_Open");
    s.items[Tag::kDataSyncRemove].titleKey = QStringLiteral("IDS_MainMenu_DataSync_Edit_delete");
    s.items[Tag::kDataSyncShowInPC].titleKey = QStringLiteral("IDS_MainMenu_DataSync_File_ShowData");
    s.items[Tag::kDataSyncSave].titleKey = QStringLiteral("IDS_RightClickMenu_File_ImageSave");
    return s;
}

// Needs only two facts about the selection. With count 0 all three sync items are disabled; with 1
// item from this PC all three are enabled; with 2 items removing and saving stay on while showing
// the data goes off.
MenuState dataSyncRightClickMenuState(int count, bool onlyOneFromThisPC) {
    MenuState s = dataSyncRightClickMenuTitles();
    auto& it = s.items;
    set(it[Tag::kDataSyncRemove], count > 0);
    set(it[Tag::kDataSyncShowInPC], count == 1 && onlyOneFromThisPC);
    set(it[Tag::kDataSyncSave], count > 0);
    it[Tag::kOpenFromProgram].visible = false;
    // Hides the ordinary items by tag range, kDataSync included. The sync items are shown
    // explicitly afterwards, so the result does not depend on what the other list's state left
    // behind.
    for (int tag = Tag::kAddTag; tag <= Tag::kDataSync; ++tag)
        it[tag].visible = false;
    for (int tag : {Tag::kDataSyncRemove, Tag::kDataSyncShowInPC, Tag::kDataSyncSave})
        it[tag].visible = true;
    return s;
}

// Searches only the given menu's own level and returns the first match; items inside submenus are
// reached through submenuOf.
QAction* menuItemWithTag(QMenu* menu, int tag) {
    if (!menu) return nullptr;
    for (QAction* action : menu->actions()) {
        const QVariant data = action->data();
        // Only integer data counts as a tag. An action without data would convert to 0 and be
        // mistaken for the item tagged 0.
        switch (data.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            if (data.toLongLong() == tag) return action;
            break;
        default:
            break;
        }
    }
    return nullptr;
}

// Each submenu has its own tags starting at 0, so every array goes to the menu it belongs to. A
// missing submenu comes back as null and its part of the state is skipped.
void applyMenuState(QMenu* menu, const MenuState& state) {
    if (!menu) return;
    applyAll(menu, state.items);
    applyAll(submenuOf(menu, Tag::kTypeChange), state.typeChange);
    QMenu* output = submenuOf(menu, Tag::kOutput);
    applyAll(output, state.output);
    applyAll(submenuOf(output, Tag::kOutputCard), state.outputCardFormats);
    if (QMenu* receipt = submenuOf(output, Tag::kOutputReceipt))
        apply(menuItemWithTag(receipt, 0), state.outputReceiptCSV);
    applyAll(submenuOf(menu, Tag::kTools), state.tools);
}

QMenu* QVHFileListCommonCtl::updateRightClickMenu(QMenu* menu, const QVariantList& arrSelectedFiles,
                                                  bool isFileListView) {
    if (!menu) return menu;
    const RightClickMenuContext& ctx = rightClickMenuContext();
    MenuSelectionSummary summary =
        summarizeSelection(arrSelectedFiles, isFileListView, commandContext().mainWindow());
    // The submenu is filled before the state is worked out, and its real number of actions
    // replaces the count from the summary. If the summary counted 3 applications but the filled
    // submenu has 0 entries, extApp becomes false and the item is disabled.
    if (QMenu* applications = submenuOf(menu, Tag::kApplication)) {
        ctx.fillApplicationMenu(applications, arrSelectedFiles);
        summary.applicationCount = int(applications->actions().size());
        summary.extApp = extAppAllowed(arrSelectedFiles, summary.applicationCount);
    }
    // The list shown now came from the slice; the next opening sees the daemon's fresh answer.
    ctx.refreshApplications();
    applyMenuState(menu, rightClickMenuState(summary));
    return menu;
}

// Applies titles alone, so items keep the enabling, visibility and check marks of the last update.
QMenu* QVHFileListCommonCtl::rightClickMenuTitleLanguageUpdate(QMenu* menu) {
    applyMenuState(menu, rightClickMenuTitles());
    return menu;
}

// ---- the command dispatch ----

const QList<CommandValidatorRow>& commandValidators() {
    using S = const QVariantList&;
    // Built once and shared by the menu, validateCommand and bindCommandValidation. The names
    // include the trailing colon and are compared exactly, case included. All rows have one
    // signature, and those that need no selection, window or item ignore it.
    static const QList<CommandValidatorRow> rows{
        {QStringLiteral("copy:"), [](S s, QObject*, QAction*) { return C::validateBeforeCopy(s); }},
        {QStringLiteral("paste:"), [](S, QObject*, QAction*) { return C::validateBeforePaste(); }},
        {QStringLiteral("drag:"), [](S, QObject*, QAction*) { return C::validateBeforeDrag(); }},
        {QStringLiteral("delete:"), [](S s, QObject*, QAction*) { return C::validateBeforeDelete(s); }},
        {QStringLiteral("openFiles:"), [](S s, QObject*, QAction*) { return openAllowed(s); }},
        {QStringLiteral("rename:"), [](S s, QObject*, QAction*) { return C::validateBeforeRename(s); }},
        {QStringLiteral("AddTag:"), [](S s, QObject*, QAction*) { return addTagAllowed(s); }},
        {QStringLiteral("TypeChange:"),
         [](S s, QObject*, QAction* item) {
             // The chosen kind travels as the item's data, and -1 stands for no particular kind.
             // An action tagged 2 asks about type 2; no item, or data that is no number, asks with
             // -1.
             const QVariant tag = item ? item->data() : QVariant();
             return C::validateBeforeTypeChange(s, tag.canConvert<int>() ? tag.toInt() : -1);
         }},
        {QStringLiteral("extApp:"), [](S s, QObject*, QAction*) { return C::validateBeforeExtApp(s); }},
        {QStringLiteral("printFiles:"),
         [](S s, QObject*, QAction*) { return C::validateBeforePrintFiles(s); }},
        {QStringLiteral("outputCardContent:"), [](S s, QObject*, QAction*) { return outputCardAllowed(s); }},
        {QStringLiteral("outputReceiptContent:"),
         [](S s, QObject*, QAction*) { return outputReceiptAllowed(s); }},
        {QStringLiteral("output:"), [](S s, QObject*, QAction*) { return C::validateBeforeOutput(s); }},
        {QStringLiteral("outputCard:"), [](S s, QObject*, QAction*) { return outputCardAllowed(s); }},
        {QStringLiteral("outputReceipt:"), [](S s, QObject*, QAction*) { return outputReceiptAllowed(s); }},
        {QStringLiteral("imageSave:"),
         [](S s, QObject*, QAction*) { return C::validateBeforeImageSaveContent(s); }},
        {QStringLiteral("doMergePagesAction:"),
         [](S s, QObject* w, QAction*) { return C::validateBeforeA3Merge(s, w); }},
        {QStringLiteral("editJpegCollection:"),
         [](S s, QObject* w, QAction*) { return C::validateBeforeEditJpegCollection(s, w); }},
        {QStringLiteral("curveMend:"),
         [](S s, QObject* w, QAction*) { return C::validateBeforeCurveMend(s, w); }},
        {QStringLiteral("removeNewsBackground:"),
         [](S s, QObject* w, QAction*) { return C::validateBeforeRemoveNewsBackground(s, w); }},
        {QStringLiteral("doRawDataDeleteAction:"),
         [](S s, QObject*, QAction*) { return rawDataDeleteAllowed(s); }},
        {QStringLiteral("reRecognition:"), [](S s, QObject*, QAction*) { return reRecognitionAllowed(s); }},
        {QStringLiteral("dataSync:"), [](S, QObject*, QAction*) { return C::validateBeforeDataSync(); }},
        {QStringLiteral("revealInFinder:"),
         [](S s, QObject*, QAction*) { return C::validateBeforeRevealInFinder(s); }},
        {QStringLiteral("QCloudSaveDataToService:"),
         [](S s, QObject*, QAction*) { return C::validateBeforeQCloudSaveDataToService(s); }},
        {QStringLiteral("QCloudReSaveDataToService:"),
         [](S s, QObject*, QAction*) { return C::validateBeforeQCloudReSaveDataToService(s); }},
        {QStringLiteral("QCloudReName:"),
         [](S s, QObject*, QAction*) { return C::validateBeforeQCloudReName(s); }},
        {QStringLiteral("QCloudTypeChange:"),
         [](S s, QObject*, QAction*) { return C::validateBeforeQCloudTypeChange(s); }},
        {QStringLiteral("QCloudSaveFileToFolder:"),
         [](S s, QObject*, QAction*) { return C::validateBeforeQCloudSaveFileToFolder(s); }},
        {QStringLiteral("QCloudPDFSearch:"),
         [](S s, QObject*, QAction*) { return C::validateBeforeQCloudPDFSearch(s); }},
    };
    return rows;
}

// An empty result means the action has no row, which a caller can tell apart from false, the
// answer of a validator that refused.
std::optional<bool> validateCommand(const QString& action, const QVariantList& selection, QObject* window,
                                    QAction* item) {
    for (const CommandValidatorRow& row : commandValidators())
        if (row.action == action) return row.validate(selection, window, item);
    return std::nullopt;
}

// Ties an action to its row's validator and its handler. Returns false and leaves the action
// unbound when the item is null or the name has no row.
bool bindCommandValidation(QAction* item, const QString& action, std::function<QVariantList()> selection,
                           std::function<QObject*()> window, std::function<void()> handler) {
    if (!item) return false;
    const QList<CommandValidatorRow>& rows = commandValidators();
    const auto row =
        std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.action == action; });
    if (row == rows.end()) return false;
    // The validator function is copied into the lambda, and the selection and window are fetched
    // each time it runs, so the answer follows the current selection rather than the one at
    // binding. An empty getter stands for an empty selection or a null window.
    appkit::bindAction(
        item,
        [validate = row->validate, selection = std::move(selection), window = std::move(window)](QAction* a) {
            return validate(selection ? selection() : QVariantList(), window ? window() : nullptr, a);
        },
        std::move(handler));
    return true;
}

} // namespace qv::dazu
