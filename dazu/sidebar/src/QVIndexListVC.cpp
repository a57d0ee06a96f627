/*
 * Shows an index of names, grouped into sections by first letter, for companies, persons or
 * stores. A metadata request brings a reply that is parsed and grouped off the GUI thread, then
 * swapped in on the GUI thread and shown after a short delay. The list is the data source of its
 * collection view and answers from the grouped sections. Choosing a name posts a search token and
 * dispatches a file search, with the kind record supplying the option name, the search type and
 * the query that set the three lists apart.
 */
#include "dazu/sidebar/QVIndexListVC.h"

#include "IndexDisposal.h"

#include "dazu/sidebar/QVHFolderListOutlineView.h"
#include "dazu/state/FileActions.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/defaults/Defaults.h"

#include <QCoreApplication>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace qv::dazu {

namespace {

using Query = db::QVContentQueryPredicate;
using db::QVOptionsKey;
namespace D = IndexListDefaultsKey;

bool isString(const QVariant& v) {
    return v.typeId() == QMetaType::QString;
}

// The layout delay starts when the reload has run, so the layout is invalidated about 120 ms after
// a reload is requested.
constexpr int kReloadDelayMs = 20;
constexpr int kLayoutInvalidateDelayMs = 100;

} // namespace

const IndexListKind QVCompanyListVC::kKind = {"QVHCardCompanyIndexView", "Company", "CompanyName",
                                              &Query::queryByCompany};
const IndexListKind QVPerSonNameListVC::kKind = {"QVHCardNameIndexView", "FullName", "PersonName",
                                                 &Query::queryByPerson};
const IndexListKind QVStoreListVC::kKind = {"QVHReceiptStoreIndexView", "IndexVendors", "VendorName",
                                            &Query::queryByVendor};

QVIndexListVC::QVIndexListVC(const IndexListKind& kind, Env env, QWidget* parent)
    : QWidget(parent), kind_(kind), env_(std::move(env)), model_(new QVHIndexListModel(this)) {
    setObjectName(QString::fromLatin1(kind_.interfaceFile));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    collectionView = new QVHIndexCollectionView(this);
    box->addWidget(collectionView);
    collectionView->setDataSource(this);
    Layout layout;
    layout.itemHeight = 25;
    // The header method reads the collection view, which is why the view is created before the
    // layout is put together. The width it reports is not used here, only the height of 25.
    layout.headerHeight = referenceSizeForHeaderInSection(0).height();
    layout.sectionInsetTop = 8;
    layout.sectionInsetBottom = 8;
    layout.minimumInteritemSpacing = 0;
    layout.minimumLineSpacing = 8;
    collectionView->setCollectionViewLayout(layout);
}

// The collection view is a child widget and is deleted after this body has run. Detaching it first
// keeps it from querying a data source that is already partly destroyed.
QVIndexListVC::~QVIndexListVC() {
    if (collectionView) collectionView->setDataSource(nullptr);
}

QString QVIndexListVC::localized(const char* key) const {
    const QString k = QString::fromLatin1(key);
    return env_.localize ? env_.localize(k) : k;
}

redux::StorePtr<redux::StateDict> QVIndexListVC::store() const {
    return env_.store ? env_.store() : redux::QVStore::shared();
}

// ---- the reply ----

std::optional<IndexEntries> QVIndexListVC::entriesFromReply(const QVariantMap& reply,
                                                            const QString& optionKind) {
    // No value means that the reply is unusable and the list on screen stays. A valid reply with
    // no items gives an empty list instead, which does replace the old one.
    if (asInteger(reply.value(QStringLiteral("ERROR_CODE"))) != 0) return std::nullopt;
    const std::optional<QVariantMap> meta = asStringMap(reply.value(QStringLiteral("METAINFO")));
    if (!meta) return std::nullopt;
    const std::optional<QVariantList> items = asListOfMaps(meta->value(optionKind));
    if (!items) return std::nullopt;
    IndexEntries entries;
    entries.reserve(items->size());
    for (const QVariant& item : *items) {
        const QVariantMap option = asStringMap(item).value_or(QVariantMap());
        const QVariant value = option.value(QVOptionsKey::value);
        // Options whose value is not a string are dropped, so the values "A", 5 and "B" give two
        // entries. An empty string is kept and later appears under the no-name label.
        if (!isString(value)) continue;
        IndexEntry entry{{QVOptionsKey::value, value}};
        const QVariant reading = option.value(QVOptionsKey::pronunciation);
        // The reading is optional; an entry without one is still listed.
        if (isString(reading)) entry.insert(QVOptionsKey::pronunciation, reading);
        entries.append(std::move(entry));
    }
    return entries;
}

QVCommunicationClient::MessageHandler QVIndexListVC::replyHandler() {
    // The handler holds the list weakly: a reply for a list that is gone is dropped.
    QPointer<QVIndexListVC> self(this);
    const QString optionKind = QString::fromLatin1(kind_.optionKind);
    // Texts are looked up now and captured by value, so that the handler need not touch the list
    // from another thread.
    const QString noName = localized(IndexListText::NoName);
    const QString other = localized(IndexListText::OtherSection);
    return [self, optionKind, noName, other](const QVariantMap& reply) {
        std::optional<IndexEntries> entries = entriesFromReply(reply, optionKind);
        if (!entries) return;
        // The grouping and the rows are made here, off the GUI thread; the list only swaps them in.
        auto result = std::make_shared<Prepared>();
        result->entries = std::move(*entries);
        result->sections = CommonForIndexView::sections(result->entries);
        result->rows = QVHIndexListModel::rowsOf(result->sections, noName, other);
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        // The call is queued on the application object rather than on the list, because the list
        // may already be gone. The weak pointer is tested only once the call runs in the GUI
        // thread, where widgets are destroyed.
        QMetaObject::invokeMethod(
            app,
            [self, result] {
                if (self) self->applyReply(std::move(*result));
            },
            Qt::QueuedConnection);
    };
}

QString QVIndexListVC::requestDataSource(QVCommunicationClient& client,
                                         QVCommunicationClient::CommunicateError error) {
    // An empty error callback is replaced by one that does nothing, so the client receives
    // something it can call.
    if (!error) error = [](const QVXPCError&) {};
    return client.initMetaData(
        {QString::fromLatin1(kind_.optionKind)}, replyHandler(), [](const QVariantMap&) {}, std::move(error));
}

// After the swaps "prepared" holds the old entries and sections, which are handed over for
// disposal so that freeing a long list does not hold up the GUI thread. The new sections answer
// data source calls at once, while model and view follow after the delay.
void QVIndexListVC::applyReply(Prepared prepared) {
    std::swap(_dataSource, prepared.entries);
    std::swap(_arrUIDataSource, prepared.sections);
    pendingRows_ = std::move(prepared.rows);
    disposeOffGuiThread(std::move(prepared.entries));
    disposeOffGuiThread(std::move(prepared.sections));
    reloadAfterDelay();
}

// Groups the entries already held once more, without a new request. Pending rows from a reply must
// be cleared, or the delayed reload would show them instead of rows made from the new sections.
void QVIndexListVC::prepareForReload() {
    _arrUIDataSource = CommonForIndexView::sections(_dataSource);
    pendingRows_.reset();
    reloadAfterDelay();
}

void QVIndexListVC::reloadAfterDelay() {
    // Passing the list as context cancels the timer if the list is destroyed first; the same holds
    // for the nested one.
    QTimer::singleShot(kReloadDelayMs, this, [this] {
        // Rows prepared by a reply are used once and then cleared. If two reloads are waiting, the
        // first takes the rows and the second builds its own from the current sections.
        if (pendingRows_)
            model_->setRows(std::exchange(pendingRows_, std::nullopt).value());
        else
            model_->setSections(_arrUIDataSource, localized(IndexListText::NoName),
                                localized(IndexListText::OtherSection));
        if (collectionView) collectionView->reloadData();
        QTimer::singleShot(kLayoutInvalidateDelayMs, this, [this] { layoutInvalidate(); });
        if (collectionView) collectionView->setSelectionIndexPaths({});
    });
}

void QVIndexListVC::layoutInvalidate() {
    if (collectionView) collectionView->invalidateLayout();
}

// ---- data source ----

int QVIndexListVC::numberOfSections(QVHIndexCollectionView*) const {
    return int(_arrUIDataSource.size());
}

// A section out of range counts as empty.
int QVIndexListVC::numberOfItemsInSection(QVHIndexCollectionView*, int section) const {
    if (section < 0 || section >= _arrUIDataSource.size()) return 0;
    return int(_arrUIDataSource[section].size());
}

QSizeF QVIndexListVC::referenceSizeForHeaderInSection(int) const {
    return QSizeF(collectionView ? collectionView->width() : width(), 25);
}

// Fills the item for a path. With a path outside the sections the item is returned without being
// filled, and null is returned only if the view supplies no item.
QVHIndexItemView* QVIndexListVC::itemForRepresentedObjectAt(QVHIndexCollectionView* view, QVIndexPath path) {
    QVHIndexItemView* item =
        view->makeItem(QString::fromLatin1(QVHIndexCollectionView::kItemIdentifier), path);
    if (!item) return nullptr;
    const bool inRange = path.section >= 0 && path.section < _arrUIDataSource.size() && path.item >= 0 &&
                         path.item < _arrUIDataSource[path.section].size();
    if (!inRange) return item; // empty
    const QVariant value = _arrUIDataSource[path.section][path.item].value(QVOptionsKey::value);
    if (isString(value) && !value.toString().isEmpty()) {
        // strName is what didSelectItemsAt searches for and strTitle is the label. For an empty
        // value the name stays empty and only the label says so; otherwise the localized label
        // would be used as a search term.
        item->strName = value.toString();
        item->strTitle = item->strName;
    } else {
        item->strName.clear();
        item->strTitle = localized(IndexListText::NoName);
    }
    item->setTextFieldSize();
    return item;
}

QWidget* QVIndexListVC::viewForSupplementaryElement(QVHIndexCollectionView* view, Layout::Kind kind,
                                                    QVIndexPath path) {
    const bool inRange = !_arrUIDataSource.isEmpty() && path.section >= 0 &&
                         path.section < _arrUIDataSource.size() && path.item >= 0 &&
                         path.item < _arrUIDataSource[path.section].size();
    if (kind == Layout::Kind::sectionHeader && inRange) {
        QVHIndexHeaderView* header =
            view->makeSupplementaryView(QString::fromLatin1(QVHIndexCollectionView::kHeaderIdentifier), path);
        // The title comes from the first letter stored in the entry at this path. An entry without
        // such a string falls into the same "other" heading as one marked so.
        const QVariant key =
            _arrUIDataSource[path.section][path.item].value(QString::fromLatin1(IndexKey::FirstLetter));
        const bool other = !isString(key) || key.toString() == QLatin1String(IndexKey::Other);
        if (header->sectionTitle)
            header->sectionTitle->setText(other ? localized(IndexListText::OtherSection) : key.toString());
        return header;
    }
    // Nothing to show: an empty view.
    auto* empty = new QWidget(view->viewport());
    empty->setGeometry(0, 0, 0, 0);
    return empty;
}

// ---- choosing a name ----

bool QVIndexListVC::dispatchSearch(const Query& predicate, searchWhereType whereType) {
    // Having no store counts as success; false is returned only when building or dispatching the
    // action throws. The exception stops here and does not travel on into the event handling.
    auto s = store();
    if (!s) return true;
    try {
        s->dispatch(QVFileActionCreator::searchFiles(predicate, whereType));
    } catch (...) {
        std::puts("Failed to dispatch!");
        return false;
    }
    return true;
}

bool QVIndexListVC::hasStore() const {
    return store() != nullptr;
}

// Turns a selection into a search. The defaults are written first, even if the view is null or the
// selection empty, and only the first selected path is used.
void QVIndexListVC::didSelectItemsAt(QVHIndexCollectionView* view, const QVIndexPathSet&) {
    Defaults::standard()->setValues({{QString::fromLatin1(D::currentIndexListModeTagKey), 3},
                                     {QString::fromLatin1(D::currentSortModeKey), 0},
                                     {QString::fromLatin1(D::collectBtnIsEnabled), true}});
    if (!view) return;
    const QVIndexPathSet& selection = view->selectionIndexPaths();
    if (selection.empty()) return;
    QVHIndexItemView* item = view->visibleItem(*selection.begin());
    if (!item) return;
    // The name is copied before the notification goes out, since observers may change the list or
    // its items.
    const QString name = item->strName;
    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(IndexListNotification::AddSearchToken), nullptr,
        {{QString::fromLatin1(IndexListNotification::searchType), QString::fromLatin1(kind_.searchType)},
         {QString::fromLatin1(IndexListNotification::searchContent), name}});
    // Without a store the search is skipped and the selection is still cleared. After a failed
    // dispatch the name stays selected, although the token has already been posted.
    if (hasStore() &&
        !dispatchSearch(kind_.query(name, db::TextSearchOptions::defaultValue()), searchWhereType::sidebar))
        return;
    view->setSelectionIndexPaths({});
}

// ---- appearing ----

void QVIndexListVC::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The metadata panel shows no content while an index list is in front.
    NotificationCenter::defaultCenter().post(QString::fromLatin1(IndexListNotification::MetaViewUpdate),
                                             nullptr, {{QStringLiteral("object"), QVariantList()}});
}

// ---- the three lists ----

QVCompanyListVC::QVCompanyListVC(Env env, QWidget* parent) : QVIndexListVC(kKind, std::move(env), parent) {}

QVCompanyListVC::~QVCompanyListVC() {
    // Runs before the base part is destroyed, so store() can still use the environment. Without a
    // store there is nothing to remove.
    auto s = store();
    if (s && !s->removeReducers({QStringLiteral("Companys")})) std::puts("Failed to removeReducers!");
}

QVPerSonNameListVC::QVPerSonNameListVC(Env env, QWidget* parent)
    : QVIndexListVC(kKind, std::move(env), parent) {}

QVStoreListVC::QVStoreListVC(Env env, QWidget* parent) : QVIndexListVC(kKind, std::move(env), parent) {}

} // namespace qv::dazu
