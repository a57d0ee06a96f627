/*
 * Answers questions about the main window from two sources: the stored defaults, which hold the
 * sidebar selection, the selected ids and the sort settings, and the shared store's state, reached
 * through mainStoreStateProvider. The small readers test the type of a value before using it, so a
 * value of another type counts as absent instead of being converted. getselectFiles joins the two:
 * ids come from the defaults, listed contents from the files slice, and selectedContents filters
 * one by the other through a cached index. The window lookups search the live top-level widgets by
 * their controller property, and the default button helpers find a button by its localized title.
 */
#include "dazu/common/Routes/MainWindowQueries.h"

#include "QVDBManager/AttributeKey.h"
#include "QVReduxKit/SharedStore.h"
#include "dazu/state/Models.h"
#include "qv/appkit/AppKit.h"
#include "qv/appkit/Appearance.h"
#include "qv/defaults/Defaults.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <mutex>

namespace qv::dazu {

namespace K = MainWindowDefaultsKey;

namespace {

QVariant defaultsValue(const char* key) {
    return qv::Defaults::standard()->value(QLatin1String(key));
}

// A missing entry and an entry of another type both give nullopt, so a stored integer 1 is not
// read as true. Callers decide what absence means: getSortOrder takes it as false, getselectFiles
// gives up.
std::optional<bool> flagValue(const char* key) {
    const QVariant v = defaultsValue(key);
    if (v.typeId() != QMetaType::Bool) return std::nullopt;
    return v.toBool();
}

// Text such as "3" and floating point values give nullopt, though QVariant itself could convert
// them.
std::optional<qint64> integerOf(const QVariant& v) {
    const int t = v.typeId();
    if (t == QMetaType::LongLong || t == QMetaType::Int || t == QMetaType::ULongLong || t == QMetaType::UInt)
        return v.toLongLong();
    return std::nullopt;
}

// One item that is not a string rejects the whole list, so a caller never works with a partial
// selection. An empty list is a valid result and differs from nullopt.
std::optional<QStringList> stringListOf(const QVariant& v) {
    if (v.typeId() == QMetaType::QStringList) return v.toStringList();
    if (v.typeId() != QMetaType::QVariantList) return std::nullopt;
    QStringList out;
    for (const QVariant& item : v.toList()) {
        if (item.typeId() != QMetaType::QString) return std::nullopt;
        out.append(item.toString());
    }
    return out;
}

// Reads the current state at each call, so two calls in a row can see different lists. No state
// gives nullopt.
std::optional<QVFilesModel> filesSlice() {
    const auto state = mainStoreStateProvider()();
    if (!state) return std::nullopt;
    return sliceAs<QVFilesModel>(*state, QLatin1String(SliceKey::Files));
}

// An absent or mistyped selection becomes an empty map. Looking up a key in it gives an invalid
// QVariant, which the callers' type checks then treat as absent.
QVariantMap sidebarSelection() {
    const QVariant v = defaultsValue(K::SidebarSelectedItem);
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap();
}

// The top-level widgets with the controller class, in the order their windows were made (the
// application's window list holds the newest first).
QList<QWidget*> windowsOfController(const char* controller) {
    const QList<QWindow*> newestFirst = QGuiApplication::allWindows();
    QList<QWidget*> found;
    // A widget without a window handle has no place in the window list and could not be ordered,
    // so it is left out here.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->property(kWindowControllerProperty).toString() == QLatin1String(controller) &&
            w->windowHandle())
            found.append(w);
    // A larger index means an older window. With A made before B the application lists B, A; A has
    // index 1 and B index 0, so A sorts first.
    std::stable_sort(found.begin(), found.end(), [&](QWidget* a, QWidget* b) {
        return newestFirst.indexOf(a->windowHandle()) > newestFirst.indexOf(b->windowHandle());
    });
    return found;
}

} // namespace

// Returns a reference, so assigning to it replaces the source of the state for every query here.
// The default asks the shared store at call time and gives nullopt while there is none.
std::function<std::optional<QVariantMap>()>& mainStoreStateProvider() {
    static std::function<std::optional<QVariantMap>()> provider = []() -> std::optional<QVariantMap> {
        const auto store = qv::redux::QVStore::shared();
        if (!store) return std::nullopt;
        return store->currentState();
    };
    return provider;
}

// Until another function is assigned, a key is its own translation, and titles are then compared
// with the bare keys.
std::function<QString(const QString&)>& routesLocalizer() {
    static std::function<QString(const QString&)> localizer = [](const QString& key) { return key; };
    return localizer;
}

bool isDark() {
    return qv::appkit::isDarkModeOC();
}

// Data sync is tested first and overrides whatever the sidebar has stored. Without an integer type
// in the selection the answer is 1.
int getFoldertype() {
    if (isDataSync()) return kFolderTypeDataSync;
    const auto type = integerOf(sidebarSelection().value(QLatin1String(K::SelectedItemType)));
    return type ? static_cast<int>(*type) : 1;
}

// An id that is stored as an empty string is still returned; nullopt means that no string is
// stored.
std::optional<QString> getFolderObjID() {
    const QVariant id = sidebarSelection().value(QLatin1String(K::SelectedItemObjID));
    if (id.typeId() != QMetaType::QString) return std::nullopt;
    return id.toString();
}

namespace {

// The positions of the listed contents by object id, for one list. The index holds the list it was
// made from, so the list's data cannot go away and its address names that very list; a list changed
// since is another list (it detached) and gets a new index. Contents listed twice leave the index
// without positions, and the filter scans instead.
struct ContentIndex {
    QVariantList files;
    QHash<QString, qsizetype> positions;
    bool unique = true;
};

// The lock covers the lookup and the final store, not the building, so two threads may build the
// same index at once; both results are valid and the later one stays cached. One list is
// remembered at a time, so callers alternating between two lists rebuild the index at each call.
std::shared_ptr<const ContentIndex> contentIndex(const QVariantList& files) {
    static std::mutex mutex;
    static std::shared_ptr<const ContentIndex> cached;
    {
        std::lock_guard lock(mutex);
        if (cached && cached->files.constData() == files.constData() && cached->files.size() == files.size())
            return cached;
    }
    auto index = std::make_shared<ContentIndex>();
    index->files = files;
    index->positions.reserve(files.size());
    const QString objectIdKey = qv::db::QVItemAttributeKey::objectIdKey.key();
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QVariant id = files.at(i).toMap().value(objectIdKey);
        // Contents without a string id can't be selected by id. They are skipped and do not affect
        // uniqueness.
        if (id.typeId() != QMetaType::QString) continue;
        if (index->positions.contains(id.toString())) {
            // Stopping here leaves the positions incomplete, so a user of the index must test
            // unique before looking anything up.
            index->unique = false;
            break;
        }
        index->positions.insert(id.toString(), i);
    }
    std::lock_guard lock(mutex);
    cached = index;
    return index;
}

bool isFavorite(const QVariant& item) {
    const QVariant favorite = item.toMap().value(QStringLiteral("isFavorite"));
    return favorite.typeId() == QMetaType::Bool && favorite.toBool();
}

} // namespace

// The result follows the order of the files, not of the ids, and ids that match nothing are
// dropped. Both branches must keep that order, because the caller can't tell which of them ran.
QVariantList selectedContents(const QVariantList& files, const QStringList& ids, bool favoritesOnly) {
    QVariantList out;
    if (ids.isEmpty() || files.isEmpty()) return out;
    const auto index = contentIndex(files);
    if (index->unique) {
        // The selected positions in list order: the cost follows the selection, not the list.
        QList<qsizetype> positions;
        positions.reserve(ids.size());
        for (const QString& id : ids)
            if (const auto it = index->positions.constFind(id); it != index->positions.constEnd())
                positions.append(*it);
        // Sorting restores the list order and brings repeated ids together for removal. For files
        // A, B, C and ids C, A, C the positions 2, 0, 2 become 0, 2, 2 and then 0, 2, giving A and
        // C once each.
        std::sort(positions.begin(), positions.end());
        positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
        for (qsizetype i : positions)
            if (!favoritesOnly || isFavorite(files.at(i))) out.append(files.at(i));
        return out;
    }
    // With repeated contents every matching entry is kept: files A, B, A with the id A give both
    // entries of A.
    const QSet<QString> wanted(ids.begin(), ids.end());
    const QString objectIdKey = qv::db::QVItemAttributeKey::objectIdKey.key();
    for (const QVariant& item : files) {
        const QVariant id = item.toMap().value(objectIdKey);
        if (id.typeId() != QMetaType::QString || !wanted.contains(id.toString())) continue;
        if (!favoritesOnly || isFavorite(item)) out.append(item);
    }
    return out;
}

// Data sync needs just the selection and ignores favorites. Elsewhere the favorites flag must be
// stored as well: without it the result is empty, even for folder types that do not filter by it.
QVariantList getselectFiles() {
    const auto files = filesSlice();
    if (!files) return {};
    const auto selected = stringListOf(defaultsValue(K::SelectedContens));
    if (isDataSync())
        return selected ? selectedContents(files->filesModel, *selected, false) : QVariantList();
    const auto favorites = flagValue(K::isDisplayFavoriteFiles);
    if (!favorites || !selected) return {};
    const int type = getFoldertype();
    // Filtering needs the flag set and a type outside the three named here. Type 1 with the flag
    // true keeps favorites alone, while type 11 with the same flag keeps the whole selection.
    const bool unfiltered = type == 11 || type == 13 || type == kFolderTypeRecentlyScan || !*favorites;
    return selectedContents(files->filesModel, *selected, !unfiltered);
}

// Takes its ids from the caller instead of the stored selection, and applies no favorites filter.
QVariantList getMoveFileInfoFromcurrentState(const QStringList& arrObectIds) {
    if (arrObectIds.isEmpty()) return {};
    const auto files = filesSlice();
    return files ? selectedContents(files->filesModel, arrObectIds, false) : QVariantList();
}

namespace {
// Keeps the numeric key and the key path of a column together, so getSortKey and
// getSortKeyForString can't disagree about the column for one stored value.
struct SortColumn {
    int sortKey;
    const char* keyPath;
};
// By "dataSyncSortKey" 0 to 3; anything else takes the last updated date.
constexpr SortColumn kSortColumns[] = {
    {2, "scanInfo.createDate"}, {4, "last_updated_date"}, {3, "draftDate"}, {1, "title"}};
// The stored number is a position in the table, not the sort key itself: 0 gives key 2 with
// "scanInfo.createDate". A missing value, -1 or 7 falls back to position 1, which is key 4 with
// "last_updated_date". The range is tested on the 64-bit value before it is used as an index.
const SortColumn& sortColumn() {
    const auto stored = integerOf(defaultsValue(K::dataSyncSortKey));
    if (stored && *stored >= 0 && *stored < 4) return kSortColumns[*stored];
    return kSortColumns[1];
}
} // namespace

int getSortKey() {
    return sortColumn().sortKey;
}
// Ascending is 0 and descending is 1; a missing flag means descending.
int getSortOrder() {
    return flagValue(K::dataSyncAscendingTag).value_or(false) ? 0 : 1;
}
QString getSortKeyForString() {
    return QString::fromLatin1(sortColumn().keyPath);
}

// True just when the model says that the search came from the search bar; a missing state, slice
// or model counts as not searching.
bool isinSearching() {
    const auto state = mainStoreStateProvider()();
    if (!state) return false;
    const auto slice = asStringMap(state->value(QLatin1String(SliceKey::SearchDic)));
    if (!slice) return false;
    // The state layer keeps the model under "searchDic" inside the slice.
    const auto model = sliceAs<QVHSearchDataModel>(*slice, QStringLiteral("searchDic"));
    return model && model->whereType == searchWhereType::searchbar;
}

bool isfilesearching() {
    const auto files = filesSlice();
    return files && files->isfetching;
}

// Takes the newest window if several carry the controller class, and null if there is none.
QWidget* findContentMainWindow() {
    const QList<QWidget*> windows = windowsOfController(kMainWindowController);
    return windows.isEmpty() ? nullptr : windows.last();
}

// Copies the present hooks and changes one of them before setting the whole set again, so the
// other hooks survive.
void installContentMainWindowLookup() {
    MainWindowHooks hooks = mainWindowHooks();
    hooks.contentMainWindow = []() -> QObject* { return findContentMainWindow(); };
    setMainWindowHooks(std::move(hooks));
}

// Takes the oldest matching window, unlike findContentMainWindow, which takes the newest.
QWidget* importAndExportDataWindow() {
    const QList<QWidget*> windows = windowsOfController(kImportExportWindowController);
    return windows.isEmpty() ? nullptr : windows.first();
}

// The button is known by its displayed text, so the alert must have been filled with titles from
// the same localizer. A match that is not a push button gets the focus alone, since QMessageBox
// accepts only push buttons as default.
void makeDefaultButton(QMessageBox* alertObject) {
    if (!alertObject) return;
    const QString cancel = routesLocalizer()(QStringLiteral("IDS_Title_Button_Cancel"));
    for (QAbstractButton* button : alertObject->buttons()) {
        if (button->text() != cancel) continue;
        button->setFocus();
        if (auto* push = qobject_cast<QPushButton*>(button)) alertObject->setDefaultButton(push);
    }
}

// Works on the alert's description before it is shown. Return and Escape then both lead to the
// cancel button; without a match both settings stay as they were.
void makeDefaultButton(qv::appkit::Alert& alertObject) {
    const QString cancel = routesLocalizer()(QStringLiteral("IDS_Title_Button_Cancel"));
    for (int i = 0; i < alertObject.buttons.size(); ++i) {
        if (alertObject.buttons[i] != cancel) continue;
        alertObject.defaultButton = i;
        alertObject.escapeButton = i;
    }
}

} // namespace qv::dazu
