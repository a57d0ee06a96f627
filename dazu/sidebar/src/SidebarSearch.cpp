// What the content area shows for the selected sidebar row: the list's defaults reset, the search
// view closed, then the query of the row's kind searched, an index list switched on, or the list
// emptied.
#include "dazu/sidebar/QVHSidebarViewCtl.h"

#include "SidebarReads.h"

#include "dazu/state/FileActions.h"

#include "QVDispatch/Assert.h"
#include "QVReduxKit/SharedStore.h"

#include <QDateTime>
#include <QLocale>

#include <array>
#include <cstdio>

namespace qv::dazu {

namespace {

using K = QVSidebarItemType;
namespace Key = QVSidebarItemKey;
namespace D = SidebarDefaultsKey;
using sidebarreads::key;
using Query = db::QVContentQueryPredicate;
using db::DateSearchKind;

struct Period {
    const char* objectID;
    DateSearchKind::Case kind;
};
// A historyPeriod row whose id isn't listed here gets no query, so a new period row needs an
// entry.
constexpr std::array<Period, 8> kPeriods = {{
    {SidebarItemID::recentlyScan, DateSearchKind::recentScan},
    {SidebarItemID::today, DateSearchKind::today},
    {SidebarItemID::threeDays, DateSearchKind::threeDays},
    {SidebarItemID::thisWeek, DateSearchKind::thisWeek},
    {SidebarItemID::thisMonth, DateSearchKind::thisMonth},
    {SidebarItemID::threeMonthAgo, DateSearchKind::threeMonthAgo},
    {SidebarItemID::thisYear, DateSearchKind::thisYear},
    {SidebarItemID::longAgo, DateSearchKind::longAgo},
}};

// An import date as the engine reads it back: seconds since 1 January 2001 UTC, in the shortest
// decimal form that gives the same double.
QString importDateText(const QDateTime& date) {
    // Midnight on 2 January 2001 UTC is 86400000 ms after the reference and gives "86400"; half a
    // second later gives "86400.5". Dates before the reference come out negative. The 'f' format
    // keeps exponents out of the text.
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return QString::number(double(reference.msecsTo(date)) / 1000.0, 'f', QLocale::FloatingPointShortest);
}

// A null node, a value of another type and an invalid QDateTime all read as no date, so
// importDateText is given only valid dates.
std::optional<QDateTime> dateOf(const SidebarNode& item) {
    const QVariant v = item ? item->value(key(Key::importDate)) : QVariant();
    if (v.typeId() != QMetaType::QDateTime || !v.toDateTime().isValid()) return std::nullopt;
    return v.toDateTime();
}

} // namespace

// Returns false only if the dispatch threw. Having no store counts as done, so the caller then
// clears searchFilesFromNotice just as after a sent search.
bool QVHSidebarViewCtl::dispatchSearch(const Query& predicate, searchWhereType whereType) {
    auto store = this->store();
    if (!store) return true;
    try {
        store->dispatch(QVFileActionCreator::searchFiles(predicate, whereType));
    } catch (...) {
        std::puts("Failed to dispatch!");
        return false;
    }
    return true;
}

void QVHSidebarViewCtl::dispatchEmptyFiles() {
    auto store = this->store();
    if (!store) return;
    try {
        store->dispatch(QVFileActionCreator::emptyfilesstate());
    } catch (...) {
        std::puts("Failed to dispatch!");
    }
}

// Writes the defaults for the row and picks its query, then flushes, posts CloseSearchView and
// dispatches, in that order. A row without an integer type or a text object id gets the flush and
// nothing more.
void QVHSidebarViewCtl::dispatchSidebarItemActionForSearch(const SidebarNode& selectedItem) {
    QV_ASSERT_GUI_THREAD();
    const auto raw = itemInteger(selectedItem, Key::type);
    const auto objectID = itemString(selectedItem, Key::objectID);
    if (!raw || !objectID) {
        flushDefaults();
        return;
    }
    const int kind = int(*raw);
    const bool indexList =
        kind == int(K::companyNames) || kind == int(K::personNames) || kind == int(K::storeNames);
    // These resets undo what a previous row left behind. An absent value stays absent, and one
    // already right isn't written again. They have to come before the switch, where historyLike
    // and indexListMode overwrite some of them.
    if (const auto mode = integerValue(readDefault(D::currentIndexListModeTagKey));
        mode && *mode != 3 && !indexList)
        writeDefault(D::currentIndexListModeTagKey, 3);
    if (const auto sort = integerValue(readDefault(D::currentSortModeKey)); sort && *sort != 0)
        writeDefault(D::currentSortModeKey, 0);
    if (const QVariant collect = readDefault(D::collectBtnIsEnabled);
        collect.typeId() == QMetaType::Bool && !collect.toBool())
        writeDefault(D::collectBtnIsEnabled, true);
    // Relies on the raw values from folder to networkFolder being one unbroken range.
    writeDefault(D::refreshBtnIsEnabled, kind >= int(K::folder) && kind <= int(K::networkFolder));

    // Three results are possible: a query is searched, empty without a query clears the list, and
    // neither leaves the list alone. The last holds for index lists and for rows lacking what
    // their query needs, such as a folder without fullPath.
    std::optional<Query> query;
    auto origin = searchWhereType::sidebar;
    bool empty = false;
    // searchFilesFromNotice is set by selectForRequest; a row kind that doesn't call this keeps
    // the sidebar origin even while the flag is set.
    auto noticeOrigin = [&] {
        if (searchFilesFromNotice) origin = searchWhereType::toolbarnotice;
    };
    auto historyLike = [&](int sortMode) {
        writeDefault(D::currentSortModeKey, sortMode);
        writeDefault(D::collectBtnIsEnabled, false);
    };
    auto indexListMode = [&](int mode) {
        writeDefault(D::currentIndexListModeTagKey, mode);
        writeDefault(D::currentSortModeKey, 3);
        writeDefault(D::collectBtnIsEnabled, false);
    };
    // A raw value that is no known type becomes reserved29, which has no case of its own and so
    // reaches default, emptying the list.
    switch (sidebarItemTypeFromRaw(kind).value_or(K::reserved29)) {
    case K::folder:
    case K::userFolder:
    case K::networkFolder:
        if (const auto path = itemString(selectedItem, Key::fullPath))
            query = Query::queryByFolderID(*objectID, *path);
        break;
    case K::thisPC:
    case K::docTypes:
        query = Query::queryAllContents(false);
        noticeOrigin();
        break;
    case K::recentlyViewed: {
        historyLike(2);
        // One entry that isn't a dictionary makes the whole history unreadable and empties the
        // list, while a dictionary without a text content id is just skipped.
        const auto opened = sidebarreads::dictionaryList(readDefault(D::openFileHistorys));
        if (!opened) {
            empty = true;
            break;
        }
        QStringList ids;
        for (const QVariantMap& entry : *opened)
            if (const auto id = sidebarreads::stringOf(entry, D::contentID); id && !entry.isEmpty())
                ids << *id;
        query = Query::queryByContentIDs(ids);
        break;
    }
    case K::trash:
        query = Query::queryAllContents(true);
        break;
    case K::history:
        historyLike(1);
        query = Query::queryAllScan();
        break;
    case K::importHistory: {
        QStringList dates;
        for (const SidebarNode& child : itemChildren(selectedItem).value_or(SidebarNodeList()))
            if (const auto date = dateOf(child)) dates << importDateText(*date);
        // With no dated children there is no query, and the list stays as it was.
        if (!dates.isEmpty()) query = Query::queryByImport(dates);
        break;
    }
    case K::tags:
        query = Query::queryAllTagged();
        break;
    case K::documents:
        query = Query::queryByDocType(db::DocType::document);
        break;
    case K::nameCards:
        query = Query::queryByDocType(db::DocType::bussinessCard);
        break;
    case K::companyNames:
        indexListMode(0);
        break;
    case K::personNames:
        indexListMode(1);
        break;
    case K::receipts:
        query = Query::queryByDocType(db::DocType::receipt);
        break;
    case K::receiptsOnly:
        query = Query::queryByDocTypeStatus(db::DocTypeStatus::normal);
        break;
    case K::invoices:
        query = Query::queryByDocTypeStatus(db::DocTypeStatus::invoice);
        break;
    case K::storeNames:
        indexListMode(2);
        break;
    case K::photos:
        query = Query::queryByDocType(db::DocType::photo);
        break;
    case K::historyPeriod:
        historyLike(1);
        for (const Period& p : kPeriods)
            if (*objectID == QLatin1String(p.objectID)) query = Query::queryByHistory(DateSearchKind(p.kind));
        noticeOrigin();
        break;
    case K::importHistoryEntry:
        if (const auto date = dateOf(selectedItem)) query = Query::queryByImport({importDateText(*date)});
        break;
    case K::tag:
        if (const auto name = itemString(selectedItem, Key::name))
            query = Query::queryByLabelIDs({{*objectID, *name}});
        break;
    default:
        empty = true;
        break;
    }
    // The whole click's defaults land at once, before anything reads them.
    flushDefaults();
    NotificationCenter::defaultCenter().post(key(OutlineNotification::CloseSearchView), nullptr,
                                             {{key(D::folderType), kind}});
    // These are the kinds that call noticeOrigin, and the two must be kept in step. Other kinds
    // don't clear the flag, so it outlasts a click on one of their rows.
    const bool consumesNotice =
        kind == int(K::thisPC) || kind == int(K::docTypes) || kind == int(K::historyPeriod);
    // A search whose dispatch failed leaves the notice's origin for the next one.
    if (query) {
        if (dispatchSearch(*query, origin) && consumesNotice) searchFilesFromNotice = false;
    } else {
        // Reached with a period row whose id isn't in kPeriods: no search is sent, so the flag is
        // cleared here and can't mark a later one.
        if (consumesNotice) searchFilesFromNotice = false;
        if (empty) dispatchEmptyFiles();
    }
}

} // namespace qv::dazu
