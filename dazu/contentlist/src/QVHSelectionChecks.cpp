/*
 * Answers the questions a content-list command asks before acting on selected records: which kinds
 * they are, whether processing or a scan still holds them, which sidebar item is chosen, and
 * whether a sheet, modal window or editor is in the way. Application state is read through the
 * function slots of one shared CommandContext, so setCommandContext changes what the checks see.
 * Records are QVariantMaps read through type-checking helpers, so a missing or mistyped field
 * counts as absent. Questions put to the edit bus wait for a bounded time and may end as Unknown,
 * which refuseForBusyContents treats as a refusal.
 */
#include "dazu/contentlist/QVHSelectionChecks.h"

#include "dazu/common/CLCommon.h"
#include "dazu/common/QVHActionHelper.h"
#include "dazu/common/Routes/ContentFileChecks.h"
#include "dazu/common/Routes/DocumentPaths.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/QVHCommonMessage.h"
#include "dazu/contentlist/QVHContentRecords.h"
#include "dazu/editors/QVHExternalAppManager.h"
#include "dazu/state/EditBus.h"
#include "dazu/state/Models.h"
#include "dazu/state/TaskErrors.h"

#include "QVDBManager/Entities.h"
#include "QVDBManager/ItemKeys.h"
#include "qv/defaults/Defaults.h"
#include "qv/volumes/Volumes.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>
#include <QWidget>

#include <mutex>

namespace qv::dazu {

namespace {

namespace Key = db::ItemKey::Text;
using Status = db::QVContentProcessStatus;

// kDocTypeReceipt and kFileTypeOther share the value 4 but are compared with different record
// fields, docTypeKey and fileTypeKey, so they must not be swapped.
constexpr qint64 kDocTypeDocument = 1;
constexpr qint64 kDocTypePhoto = 2;
constexpr qint64 kDocTypeBusinessCard = 3;
constexpr qint64 kDocTypeReceipt = 4;
constexpr qint64 kFileTypeOther = 4;

// The empty result lets callers tell an absent field from a stored 0, which matters for status
// bits.
std::optional<qint64> intOf(const QVariantMap& record, const char* key) {
    return asInteger(record.value(QLatin1String(key)));
}

// Anything but a map becomes an empty map, so later lookups find no fields instead of needing a
// check of their own.
QVariantMap recordAt(const QVariant& v) {
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap{};
}

// A sheet here is a direct child that is itself a visible, window-modal window. Ordinary child
// widgets fail isWindow(), and dialogs parented to an inner widget are not found. A null or
// non-widget object reports no sheet.
bool defaultWindowShowsSheet(QObject* window) {
    auto* widget = qobject_cast<QWidget*>(window);
    if (!widget) return false;
    const auto children = widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children)
        if (child->isWindow() && child->isVisible() && child->windowModality() == Qt::WindowModal)
            return true;
    return false;
}

// Asks the edit bus what a running scan holds, by object IDs or by content IDs. held is written
// only when an answer came within boundMs; an empty list means Granted, a non-empty one Refused.
CheckAnswer defaultAskScanToHeld(QStringList& held, bool objectIds, int boundMs) {
    struct Reply {
        std::mutex mutex;
        QStringList ids;
        bool answered = false;
    };
    // Shared ownership keeps the reply alive for a callback that arrives after the wait has run
    // out and this function has returned.
    auto reply = std::make_shared<Reply>();
    const QString key =
        objectIds ? QStringLiteral("ScanFinishedObjIDs") : QStringLiteral("ScanFinishedContents");
    const auto result = QVHActionHelper::runBackgroundTaskAndWait(
        [reply, key] {
            editBus()->getContentsEditByScanTo(
                [reply, key](const QVariantMap& message) {
                    {
                        // The inner block releases the lock before leave(), because the caller
                        // takes the same mutex once its wait ends.
                        std::lock_guard lock(reply->mutex);
                        reply->ids = asStringList(message.value(key)).value_or(QStringList{});
                        reply->answered = true;
                    }
                    QVHActionHelper::leave();
                },
                [](const QVXPCError& error) {
                    // A non-zero error ends the wait without setting answered, so the result is
                    // Unknown rather than an empty, and therefore Granted, list. An error with
                    // code 0 does not end the wait.
                    if (error.code != 0) QVHActionHelper::leave();
                });
        },
        boundMs);
    std::lock_guard lock(reply->mutex);
    // Done alone is not enough, since the error handler also calls leave(); answered shows that a
    // message really came.
    if (result != QVHActionHelper::Result::Done || !reply->answered) return CheckAnswer::Unknown;
    held = reply->ids;
    return held.isEmpty() ? CheckAnswer::Granted : CheckAnswer::Refused;
}

// Works like defaultAskScanToHeld, with a shared reply and a bounded wait, but the optional itself
// records whether a message came: empty gives Unknown.
CheckAnswer defaultAskFolderAccess(const QString& path, bool isDir, bool isNetwork, int boundMs) {
    struct Reply {
        std::mutex mutex;
        std::optional<bool> granted;
    };
    auto reply = std::make_shared<Reply>();
    const auto result = QVHActionHelper::runBackgroundTaskAndWait(
        [reply, path, isDir, isNetwork] {
            editBus()->newOSCheckFoderAccess(
                path, isDir, isNetwork,
                [reply](const QVariantMap& message) {
                    // Only an integer 0 refuses.
                    const auto access = asInteger(message.value(QStringLiteral("HAS_NEWOS_ACCESS")));
                    {
                        std::lock_guard lock(reply->mutex);
                        // HAS_NEWOS_ACCESS of 0 stores false and ends as Refused; 1, a missing
                        // value or a non-integer stores true and ends as Granted.
                        reply->granted = !(access && *access == 0);
                    }
                    QVHActionHelper::leave();
                },
                [](const QVXPCError& error) {
                    if (error.code != 0) QVHActionHelper::leave();
                });
        },
        boundMs);
    std::lock_guard lock(reply->mutex);
    if (result != QVHActionHelper::Result::Done || !reply->granted) return CheckAnswer::Unknown;
    return *reply->granted ? CheckAnswer::Granted : CheckAnswer::Refused;
}

// Shows a one-button warning on the main window. It is dropped when there is no main window or a
// sheet is already up, so notices do not stack.
void defaultShowNotice(const QString& messageKey) {
    auto* window = qobject_cast<QWidget*>(commandContext().mainWindow());
    if (!window || commandContext().windowShowsSheet(window)) return;
    auto* box = new QMessageBox(QMessageBox::Warning, QString(), routesLocalizer()(messageKey),
                                QMessageBox::NoButton, window);
    box->addButton(routesLocalizer()(QString::fromLatin1(SelectionCheckText::kAlertButtonOK)),
                   QMessageBox::AcceptRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // open() returns at once, so the calling command goes on while the box is showing;
    // WA_DeleteOnClose frees the box later.
    box->open();
}

// Buttons and actions are paired by position. Does nothing without a parent widget.
void defaultShowAlert(QObject* window, const QString& message, const QStringList& buttonKeys,
                      const QList<std::function<void()>>& actions) {
    auto* parent = qobject_cast<QWidget*>(window);
    if (!parent) return;
    QStringList titles;
    QList<RecoveryAttempter> recoveries;
    for (qsizetype i = 0; i < buttonKeys.size(); ++i) {
        titles << routesLocalizer()(buttonKeys[i]);
        // titles and recoveries must stay equally long, so a button with no action still gets a
        // recovery that does nothing. With two keys and one action, the second button is such a
        // one.
        std::function<void()> action = i < actions.size() ? actions[i] : std::function<void()>();
        recoveries << [action](const std::optional<QString>&) {
            if (action) action();
        };
    }
    const QVHError error(getuserInfobystring(message, titles, recoveries));
    QVHCommonMessage::create(parent, error, QString())->showSheetModalDialogWith(AlertStyle::informational);
}

// Shows the notice with a check box and hands the box's state to confirmed. Without a main window
// confirmed is not called, so callers can't count on a callback. Unlike defaultShowNotice, it does
// not look for a sheet already showing.
void defaultShowPswPdfNotice(const QString& messageKey, std::function<void(bool)> confirmed) {
    auto* window = qobject_cast<QWidget*>(commandContext().mainWindow());
    if (!window) return;
    auto* box = new QMessageBox(QMessageBox::Critical, QString(), routesLocalizer()(messageKey),
                                QMessageBox::NoButton, window);
    QPushButton* ok =
        box->addButton(routesLocalizer()(QStringLiteral("IDS_Title_Button_OK")), QMessageBox::AcceptRole);
    box->setCheckBox(new QCheckBox(routesLocalizer()(QStringLiteral("IDS_Err_IsShowMsgForPSWPDF")), box));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QObject::connect(box, &QMessageBox::finished, box, [box, ok, confirmed = std::move(confirmed)](int) {
        // confirmed must hold a callable, as it is invoked here without a test.
        if (box->clickedButton() == ok) confirmed(box->checkBox()->isChecked());
    });
    box->open();
}

// Chinese tags with their script; others as given.
QString normaliseTag(QString tag) {
    // Cuts the encoding and modifier off a POSIX locale name, at whichever of '.' and '@' comes
    // first. For "zh_TW.UTF-8" the dot is at 5 and a missing '@' counts as the size, 11, so
    // "zh_TW" remains and the function ends with "zh-Hant-TW".
    const int cut =
        std::min(tag.indexOf(QLatin1Char('.')) < 0 ? int(tag.size()) : int(tag.indexOf(QLatin1Char('.'))),
                 tag.indexOf(QLatin1Char('@')) < 0 ? int(tag.size()) : int(tag.indexOf(QLatin1Char('@'))));
    tag = tag.left(cut).replace(QLatin1Char('_'), QLatin1Char('-'));
    // C and POSIX name no language. Testing after the cut also catches "C.UTF-8".
    if (tag.isEmpty() || tag == QLatin1String("C") || tag == QLatin1String("POSIX")) return {};
    QStringList parts = tag.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) return {};
    parts[0] = parts[0].toLower();
    if (parts[0] != QLatin1String("zh")) return parts.join(QLatin1Char('-'));
    // A four-letter second part is already a script, so only its case is changed: "zh_hant_TW"
    // becomes "zh-Hant-TW".
    if (parts.size() >= 2 && parts[1].size() == 4) {
        parts[1] = parts[1].left(1).toUpper() + parts[1].mid(1).toLower();
        return parts.join(QLatin1Char('-'));
    }
    const QString region = parts.size() >= 2 ? parts[1].toUpper() : QString();
    // Without a script the region decides it: TW, HK and MO give Hant, and everything else,
    // including no region, gives Hans. So "zh" becomes "zh-Hans" and "zh_SG" becomes "zh-Hans-SG".
    const bool traditional =
        region == QLatin1String("TW") || region == QLatin1String("HK") || region == QLatin1String("MO");
    QStringList out{QStringLiteral("zh"), traditional ? QStringLiteral("Hant") : QStringLiteral("Hans")};
    if (!region.isEmpty()) out << region;
    return out.join(QLatin1Char('-'));
}

QString firstPreferredLanguage() {
    const QStringList languages = commandContext().preferredLanguages();
    return languages.isEmpty() ? QString() : languages.first();
}

// Fills the empty slots so that the checks can call them without testing. A slot added to
// CommandContext needs a line here as well as in defaults(), or a partly filled context would
// leave it empty and calling it would throw.
void fillDefaults(CommandContext& c) {
    const CommandContext d = CommandContext::defaults();
    if (!c.sidebarSelectedItem) c.sidebarSelectedItem = d.sidebarSelectedItem;
    if (!c.isDataSync) c.isDataSync = d.isDataSync;
    if (!c.isCondorEZR) c.isCondorEZR = d.isCondorEZR;
    if (!c.isSearching) c.isSearching = d.isSearching;
    if (!c.mainWindow) c.mainWindow = d.mainWindow;
    if (!c.windowShowsSheet) c.windowShowsSheet = d.windowShowsSheet;
    if (!c.hasModalWindow) c.hasModalWindow = d.hasModalWindow;
    if (!c.externalEditorBusy) c.externalEditorBusy = d.externalEditorBusy;
    if (!c.isScanning) c.isScanning = d.isScanning;
    if (!c.askScanToHeld) c.askScanToHeld = d.askScanToHeld;
    // The bound has no empty state, so zero or a negative number counts as unset.
    if (c.waitBoundMs <= 0) c.waitBoundMs = d.waitBoundMs;
    if (!c.preferredLanguages) c.preferredLanguages = d.preferredLanguages;
    if (!c.now) c.now = d.now;
    if (!c.fileExists) c.fileExists = d.fileExists;
    if (!c.folderKindOf) c.folderKindOf = d.folderKindOf;
    if (!c.contentFileExisted) c.contentFileExisted = d.contentFileExisted;
    if (!c.userDefault) c.userDefault = d.userDefault;
    if (!c.setUserDefault) c.setUserDefault = d.setUserDefault;
    if (!c.showPswPdfNotice) c.showPswPdfNotice = d.showPswPdfNotice;
    if (!c.cloudExternalServices) c.cloudExternalServices = d.cloudExternalServices;
    if (!c.cloudAccountLocale) c.cloudAccountLocale = d.cloudAccountLocale;
    if (!c.systemTerritory) c.systemTerritory = d.systemTerritory;
    if (!c.showNotice) c.showNotice = d.showNotice;
    if (!c.showAlert) c.showAlert = d.showAlert;
    if (!c.askFolderAccess) c.askFolderAccess = d.askFolderAccess;
    if (!c.standardFolders) c.standardFolders = d.standardFolders;
    if (!c.isOnNetworkVolume) c.isOnNetworkVolume = d.isOnNetworkVolume;
    if (!c.volumeRootOf) c.volumeRootOf = d.volumeRootOf;
    if (!c.usbVolumeRoots) c.usbVolumeRoots = d.usbVolumeRoots;
}

} // namespace

// Wires the slots to the running application: stored defaults, Qt windows, volumes and the edit
// bus. The lambdas read their source on each call, so the context holds no snapshot of that state.
CommandContext CommandContext::defaults() {
    CommandContext c;
    c.sidebarSelectedItem = [] {
        return Defaults::standard()->value(QLatin1String(MainWindowDefaultsKey::SidebarSelectedItem));
    };
    c.isDataSync = [] {
        const QVariant v = Defaults::standard()->value(QLatin1String(MainWindowDefaultsKey::isDataSync));
        // Only a stored bool counts; a string such as "true" reads as false.
        return v.typeId() == QMetaType::Bool && v.toBool();
    };
    c.isCondorEZR = [] { return getIsCondorEXRAdd(); };
    c.isSearching = [] { return isinSearching(); };
    c.mainWindow = [] { return contentMainWindow(); };
    c.windowShowsSheet = defaultWindowShowsSheet;
    c.hasModalWindow = [] {
        QWidget* modal = QApplication::activeModalWidget();
        // activeModalWidget() can also return a window-modal dialog. Those belong to
        // windowShowsSheet, so only application-wide modality counts here.
        return modal && modal->windowModality() == Qt::ApplicationModal;
    };
    c.externalEditorBusy = [] { return QVHExternalAppManager::shared().openEditorCount() > 0; };
    c.isScanning = [] { return isScanningStatus(); };
    c.askScanToHeld = defaultAskScanToHeld;
    c.waitBoundMs = QVHActionHelper::kDefaultBoundMs;
    c.preferredLanguages = [] {
        return preferredLanguagesFromEnvironment([](const char* name) { return qEnvironmentVariable(name); });
    };
    c.now = [] { return QDateTime::currentDateTime(); };
    c.fileExists = [](const QString& path) { return QFileInfo::exists(path); };
    c.folderKindOf = [](const QString& folder) { return adjustFolderType(folder); };
    c.contentFileExisted = [](const QVariantMap& record) { return isContentFileExisted(record); };
    c.userDefault = [](const QString& key) { return Defaults::standard()->value(key); };
    c.setUserDefault = [](const QString& key, const QVariant& value) {
        Defaults::standard()->setValue(key, value);
    };
    c.showPswPdfNotice = defaultShowPswPdfNotice;
    c.showAlert = defaultShowAlert;
    c.askFolderAccess = defaultAskFolderAccess;
    c.standardFolders = [] {
        return std::array<QStringList, 3>{
            QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation),
            QStandardPaths::standardLocations(QStandardPaths::DesktopLocation),
            QStandardPaths::standardLocations(QStandardPaths::DownloadLocation)};
    };
    c.isOnNetworkVolume = [](const QString& path) { return volumes::isOnNetworkVolume(path.toStdString()); };
    c.volumeRootOf = [](const QString& path) {
        const auto root = volumes::volumeRootOf(path.toStdString());
        // A path with no volume root gives an empty string.
        return root ? QString::fromStdString(*root) : QString();
    };
    c.usbVolumeRoots = [] {
        QStringList roots;
        for (const std::string& r : volumes::usbVolumeRoots())
            roots << QString::fromStdString(r);
        return roots;
    };
    c.cloudExternalServices = [] {
        const auto state = mainStoreStateProvider()();
        // Without a state the result is an invalid QVariant.
        return state ? state->value(QStringLiteral("qCloudExternalServices")) : QVariant();
    };
    c.cloudAccountLocale = [] { return QString(); };
    c.systemTerritory = [] {
        const QString name = QLocale::system().name();
        // The territory is the part after the last underscore: "en_US" gives "US", while "C" has
        // no underscore and gives an empty string.
        return name.contains(QLatin1Char('_')) ? name.section(QLatin1Char('_'), -1) : QString();
    };
    c.showNotice = defaultShowNotice;
    return c;
}

// Built on first use and then kept for the life of the process. The reference is to the one shared
// instance, so references taken earlier also see a later replacement.
CommandContext& commandContext() {
    static CommandContext context = CommandContext::defaults();
    return context;
}

void setCommandContext(CommandContext context) {
    // The gaps are filled before the context is installed, so the shared instance doesn't take
    // over empty slots from the caller.
    fillDefaults(context);
    commandContext() = std::move(context);
}

// Builds the preference list, best first, from POSIX variables. LANGUAGE is a colon-separated list
// and wins if it yields any tag; repeats keep their first place, so "de:en_GB:de" gives "de",
// "en-GB".
QStringList preferredLanguagesFromEnvironment(const std::function<QString(const char*)>& env) {
    QStringList out;
    for (const QString& entry : env("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (const QString tag = normaliseTag(entry); !tag.isEmpty() && !out.contains(tag)) out << tag;
    if (!out.isEmpty()) return out;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = env(name);
        if (value.isEmpty()) continue;
        if (const QString tag = normaliseTag(value); !tag.isEmpty()) out << tag;
        // The first non-empty variable decides, even when it names no language. LC_ALL=C with
        // LANG=de_DE gives an empty list, which the language functions below turn into "en".
        break;
    }
    return out;
}

// Folds the whole selection into one set of flags. Flags set by one record are not undone by
// another, so the order of the records does not matter.
SelectedFileTypeFlag QVHFileListCommonCtl::getSelectedFilesTypeFlag(const QVariantList& arrSelectedFiles) {
    SelectedFileTypeFlag f;
    const bool condor = commandContext().isCondorEZR();
    for (const QVariant& item : arrSelectedFiles) {
        const QVariantMap record = recordAt(item);
        const auto fileType = intOf(record, Key::fileTypeKey);
        // These three flags need a status: a record without one leaves bAllFinished as it was and
        // does not set bOtherFileType.
        if (const auto status = intOf(record, Key::processStatusKey)) {
            if (!(*status & Status::finished)) f.bAllFinished = false;
            if (*status & Status::feedbacking) f.bFeedbacking = true;
            if (fileType == kFileTypeOther) f.bOtherFileType = true;
        }
        // JPEG collections are exempt from having a file path, and a record without a file type is
        // not tested.
        if (fileType && *fileType != kFileTypeJpegCollection && !QVHContentRecords::getFilePath(record))
            f.bNoFilePath = true;
        // Points at the flag of this record's kind, so that the code after the switch can count a
        // kind the first time it turns up. An unknown or missing document type leaves it null and
        // is not counted.
        bool* kind = nullptr;
        switch (intOf(record, Key::docTypeKey).value_or(0)) {
        case kDocTypeDocument:
            kind = &f.bDocument;
            break;
        case kDocTypeBusinessCard:
            kind = &f.bBusinessCard;
            break;
        case kDocTypePhoto:
            kind = &f.bPhoto;
            break;
        case kDocTypeReceipt:
            kind = &f.bReceipt;
            // Receipts are split into invoice and plain only under isCondorEZR and only when a
            // sub-status is present. The split does not add to iKindCount.
            if (condor)
                if (const auto status = intOf(record, Key::doctypeStatusKey))
                    (*status == 1 ? f.bInvoiceReceipt : f.bPlainReceipt) = true;
            break;
        default:
            break;
        }
        // Counts distinct kinds, not records: two documents and a photo give 2.
        if (kind && !*kind) {
            *kind = true;
            ++f.iKindCount;
        }
    }
    return f;
}

// Classifies the selected sidebar item. bCheckSuccess stays false when the item is not a map or
// has no integer type, which callers can tell apart from a type that merely sets no other flag.
FolderType QVHFileListCommonCtl::checkFolderType() {
    FolderType t;
    // During data sync the sidebar is not read; the check succeeds with no folder or view flag
    // set.
    if (commandContext().isDataSync()) {
        t.bCheckSuccess = true;
        return t;
    }
    const QVariant item = commandContext().sidebarSelectedItem();
    if (item.typeId() != QMetaType::QVariantMap) return t;
    const auto type = asInteger(item.toMap().value(QLatin1String(MainWindowDefaultsKey::SelectedItemType)));
    if (!type) return t;
    t.bCheckSuccess = true;
    switch (*type) {
    case 1:
    case 2:
    case 3:
        t.bFolder = true;
        break;
    case 11:
        // The special views set bSmartView as well as their own flag, so type 11 counts as both a
        // smart view and recent-open.
        t.bSmartView = t.bRecentOpen = true;
        break;
    case 12:
        t.bSmartView = t.bInTrash = true;
        break;
    case 13:
    case 27:
        t.bSmartView = t.bScanHistory = true;
        break;
    case 20:
    case 21:
    case 25:
        t.bSmartView = t.bIndexView = true;
        break;
    case 6:
    case 8:
    case 9:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 22:
    case 23:
    case 24:
    case 26:
    case 29:
    case 30:
    case 31:
    case 32:
        t.bSmartView = true;
        break;
    // An unlisted type still leaves bCheckSuccess true, with neither bFolder nor bSmartView.
    default:
        break;
    }
    return t;
}

// Returns an empty string when no item is selected or its ID is not a string.
QString QVHFileListCommonCtl::getCurrentFolderObjID() {
    const QVariant item = commandContext().sidebarSelectedItem();
    if (item.typeId() != QMetaType::QVariantMap) return {};
    const QVariant id = item.toMap().value(QLatin1String(MainWindowDefaultsKey::SelectedItemObjID));
    return id.typeId() == QMetaType::QString ? id.toString() : QString();
}

// Tells whether the type-change item with this tag may be used, and reports through the optional
// checkedTag which item matches the selection's present kind.
bool QVHFileListCommonCtl::validateBeforeTypeChange(const QVariantList& arrSelectedFiles, int tag,
                                                    int* checkedTag) {
    // Set first so that each early refusal leaves -1, meaning no item is checked.
    if (checkedTag) *checkedTag = -1;
    if (checkFolderType().bInTrash || arrSelectedFiles.isEmpty() || isHasAIOcrContent(arrSelectedFiles))
        return false;
    const SelectedFileTypeFlag f = getSelectedFilesTypeFlag(arrSelectedFiles);
    // A change needs one kind at most, with finished processing and a usable file throughout.
    if (f.iKindCount >= 2 || !f.bAllFinished || f.bOtherFileType || f.bNoFilePath) return false;
    // The kinds' item tags: 0 document, 1 business card, 2 receipt, 3 photo.
    int kind = -1;
    if (f.bDocument)
        kind = 0;
    else if (f.bBusinessCard)
        kind = 1;
    else if (f.bReceipt)
        kind = 2;
    else if (f.bPhoto)
        kind = 3;
    // No recognised kind means there is nothing to check, so any tag is allowed.
    if (kind < 0) return true;
    if (checkedTag) *checkedTag = kind;
    // Changing to the present kind is refused, though checkedTag still names it. For a selection
    // of receipts kind is 2: tag 2 returns false and tag 0 returns true.
    return tag != kind;
}

// Rename takes exactly one record, outside the trash and not under AI OCR extraction.
bool QVHFileListCommonCtl::validateBeforeRename(const QVariantList& arrSelectedFiles) {
    if (checkFolderType().bInTrash || arrSelectedFiles.size() != 1) return false;
    const QVariantMap record = recordAt(arrSelectedFiles.first());
    const auto status = intOf(record, Key::processStatusKey);
    const auto docType = intOf(record, Key::docTypeKey);
    // Unfinished processing blocks a rename except for photos. The refusal needs both fields, so a
    // record lacking its status or document type goes on to the last check.
    if (status && docType && !(*status & Status::finished) && *docType != kDocTypePhoto) return false;
    return !isHasAIOcrContent(arrSelectedFiles);
}

bool QVHFileListCommonCtl::isAllowedAction(QObject* window) {
    const CommandContext& c = commandContext();
    // The null test comes first so that windowShowsSheet is not handed a null window.
    return window && !c.hasModalWindow() && !c.windowShowsSheet(window) && !c.externalEditorBusy();
}

// Asks about the main window rather than one the caller names. Without a main window the answer is
// false, and the modal check is not made.
bool QVHFileListCommonCtl::isHasModalOrAttachedSheetWindow() {
    const CommandContext& c = commandContext();
    QObject* window = c.mainWindow();
    if (!window) return false;
    return c.windowShowsSheet(window) || c.hasModalWindow();
}

// Gives a two-letter code, but keeps the script for Chinese: "zh-Hant-TW" becomes "zh-Hant" by
// taking seven characters. Unlisted languages and an empty preference list give "en".
QString QVHFileListCommonCtl::getCurrentLanguageCode() {
    const QString entry = firstPreferredLanguage();
    const QString two = entry.left(2);
    static const QSet<QString> plain{"ja", "en", "fr", "de", "es", "it", "ru", "pt", "ko"};
    if (plain.contains(two)) return two;
    if (two == QLatin1String("zh")) return entry.left(7);
    return QStringLiteral("en");
}

// Uses another code set than getCurrentLanguageCode: Traditional Chinese is "zt", Simplified is
// "zh", and Swiss German "gsw" maps to "de".
QString QVHFileListCommonCtl::getLocalLanguage() {
    static const QHash<QString, QString> table{
        {"en", "en"},      {"fr", "fr"}, {"de", "de"}, {"gsw", "de"},     {"ja", "ja"},    {"it", "it"},
        {"es", "es"},      {"pt", "pt"}, {"ko", "ko"}, {"zh-Hant", "zt"}, {"zh-HK", "zt"}, {"zh-TW", "zt"},
        {"zh-Hans", "zh"}, {"nl", "nl"}, {"pl", "pl"}, {"ar", "ar"},      {"ru", "ru"}};
    const QString entry = firstPreferredLanguage();
    if (entry.isEmpty()) return QStringLiteral("en");
    QString tag;
    // The script prefixes are tested before the tag is cut at its first hyphen; otherwise
    // "zh-Hant-TW" would shrink to "zh", which is not in the table, and come out as "en". The
    // exact zh-HK and zh-TW cases serve a replaced preferredLanguages slot, since the default one
    // adds a script to those.
    if (entry.startsWith(QLatin1String("zh-Hant")))
        tag = QStringLiteral("zh-Hant");
    else if (entry.startsWith(QLatin1String("zh-Hans")))
        tag = QStringLiteral("zh-Hans");
    else if (entry == QLatin1String("zh-HK") || entry == QLatin1String("zh-TW"))
        tag = entry;
    else
        tag = entry.section(QLatin1Char('-'), 0, 0);
    return table.value(tag, QStringLiteral("en"));
}

// One record with the extracting bit is enough; records without a status are passed over.
bool QVHFileListCommonCtl::isHasAIOcrContent(const QVariantList& arrSelectedFiles) {
    for (const QVariant& item : arrSelectedFiles)
        if (const auto status = intOf(recordAt(item), Key::processStatusKey))
            if (*status & Status::AIOCRExtracting) return true;
    return false;
}

// Checks whether a running scan holds any of the IDs. bObjectID must match the sort of ID passed,
// because it selects which list the scan reports. With no IDs or no scan, the answer is Granted
// without asking the bus.
CheckAnswer QVHFileListCommonCtl::scanToHoldOfIDs(const QStringList& IDs, bool bObjectID) {
    const CommandContext& c = commandContext();
    if (IDs.isEmpty() || !c.isScanning()) return CheckAnswer::Granted;
    QStringList held;
    const CheckAnswer answer = c.askScanToHeld(held, bObjectID, c.waitBoundMs);
    // Refused from the slot only means that the scan holds something, so the verdict comes from
    // the comparison below. If the scan holds a and b and IDs has only c, the result is Granted.
    if (answer == CheckAnswer::Unknown) return answer;
    const QSet<QString> heldSet(held.begin(), held.end());
    for (const QString& id : IDs)
        if (heldSet.contains(id)) return CheckAnswer::Refused;
    return CheckAnswer::Granted;
}

// Records without a string content ID are left out; if that leaves none, the result is Granted.
CheckAnswer QVHFileListCommonCtl::scanToHoldOf(const QVariantList& arrSelectedFiles) {
    QStringList ids;
    for (const QVariant& item : arrSelectedFiles) {
        const QVariant id = recordAt(item).value(QLatin1String(Key::contentIdKey));
        if (id.typeId() == QMetaType::QString) ids << id.toString();
    }
    return scanToHoldOfIDs(ids, false);
}

// Unknown counts as held, so a caller does not go ahead on an answer that never came.
bool QVHFileListCommonCtl::isContainScanToFiles(const QVariantList& arrSelectedFiles) {
    return scanToHoldOf(arrSelectedFiles) != CheckAnswer::Granted;
}

// True means the command must stop; the reason has already been passed to showNotice. The AI OCR
// test comes first because it reads only the records, while the scan test may block for up to
// waitBoundMs.
bool QVHFileListCommonCtl::refuseForBusyContents(const QVariantList& arrSelectedFiles) {
    const CommandContext& c = commandContext();
    if (isHasAIOcrContent(arrSelectedFiles)) {
        c.showNotice(QString::fromLatin1(SelectionCheckText::kAIOcrBusy));
        return true;
    }
    switch (scanToHoldOf(arrSelectedFiles)) {
    case CheckAnswer::Granted:
        return false;
    case CheckAnswer::Refused:
        c.showNotice(QString::fromLatin1(SelectionCheckText::kScanEditFailed));
        return true;
    case CheckAnswer::Unknown:
        c.showNotice(QString::fromLatin1(SelectionCheckText::kCheckNotMadeMessage));
        return true;
    }
    // Reached only by a value outside the three enumerators, which also refuses.
    return true;
}

} // namespace qv::dazu
