/*
 * Keeps one child list on show, chosen from the summary, detail, thumbnail, index and cloud lists,
 * and feeds it records from the store's Files slice. Saved defaults decide which list that is:
 * viewDidLoad reads them once, and observeValue follows later changes. Records pass from pickState
 * and handleChange to reactToFiles on the main queue, then refreshStep brings vm.Files up to date
 * and UpdateListViewData hands currentfiles to the list on show. The members for the current modes
 * and the cloud flag record what was set up last, and changed defaults are compared with them
 * before anything is switched. Work outside the controller goes through services_.
 */
#include "dazu/contentlist/QVHFileListViewCtl.h"
#include "dazu/contentlist/QVHContentOpener.h"
#include "dazu/contentlist/QVHGroupedDataSource.h"
#include "dazu/contentlist/QVHListViewDeletion.h"

#include "dazu/common/QVHCommon.h"
#include "dazu/common/QVProgressWndCtl.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/RouteTypes.h"
#include "dazu/common/ViewModel/QVHDocTypeChangeModel.h"
#include "dazu/sidebar/QVProgressWndCtlForDataSync.h"
#include "dazu/state/EditBus.h"
#include "dazu/state/FileActions.h"
#include "dazu/state/FileReducer.h"
#include "dazu/state/Models.h"
#include "dazu/state/Restricted.h"

#include "QVDBManager/ItemKeys.h"
#include "QVDispatch/Assert.h"
#include "QVDispatch/SerialQueue.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/Paths.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/ReadAhead.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QKeyEvent>
#include <QProgressBar>
#include <QThread>

#include <QSet>

#include <climits>
#include <cstdio>
#include <vector>

namespace qv::dazu {

namespace K = FileListDefaultsKey;
namespace N = FileListNotification;
namespace P = FileListProgressKey;
namespace A = FileListActionType;

namespace {

qv::Defaults* defaults() {
    return qv::Defaults::standard();
}

QString key(const char* k) {
    return QLatin1String(k);
}

// Strict on purpose of type: a number or a string gives no value rather than being converted, so
// callers can tell a missing or odd setting from a real false.
std::optional<bool> boolOf(const QVariant& v) {
    if (v.typeId() != QMetaType::Bool) return std::nullopt;
    return v.toBool();
}

std::optional<int> intDefault(const char* k) {
    const auto v = asInteger(defaults()->value(key(k)));
    // The range is checked before the cast, because narrowing a larger integer to int would turn
    // it into some other, possibly valid, mode number.
    if (!v || *v < INT_MIN || *v > INT_MAX) return std::nullopt;
    return int(*v);
}

// Four numbers pass, but just three modes have a list of their own. Callers that pick a list
// therefore start from the current one and keep it when no mode matches.
bool isValidMode(std::optional<int> v) {
    return v && *v >= 0 && *v <= 3;
}

// An array of strings (a notification's object), or none.
std::optional<QStringList> stringArrayOf(const QVariant& v) {
    return asStringList(v);
}

bool isOneOf(const QString& type, std::initializer_list<const char*> types) {
    for (const char* t : types)
        if (type == QLatin1String(t)) return true;
    return false;
}

// The one focus request of the application's run.
void firstResponderOnce(std::function<QWidget*()> provider) {
    static bool done = false;
    if (done || !provider) return;
    // The request counts as used only once a view was really there. A provider that answers null
    // leaves done unset, so a later refresh can still place the focus.
    if (QWidget* view = provider()) {
        done = true;
        view->setFocus(Qt::OtherFocusReason);
    }
}

// Appends one line to the log, and does so at log level 4 alone. The messages a and b are printed
// as ("a", "b"), and an empty list as (). A missing log directory or a folder that can't be made
// ends the call without a message.
void writeScanSpecLog(const QStringList& messages) {
    if (qvhLog().iLogLevel != 4) return;
    const QString dir = QString::fromStdString(qv::paths::logsDir());
    if (dir.isEmpty()) return;
    const QString folder = dir + QStringLiteral("/Quvindra");
    if (!QDir().mkpath(folder)) return;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz"));
    QString printed = QStringLiteral("(");
    for (qsizetype i = 0; i < messages.size(); ++i)
        printed += (i ? QStringLiteral(", \"") : QStringLiteral("\"")) + messages[i] + QLatin1Char('"');
    printed += QLatin1Char(')');
    QVHLog::appendText(folder + QStringLiteral("/QuvindraDazuMain.log"),
                       QStringLiteral("[ScanSpec]:") + stamp + QLatin1Char(' ') + printed);
}

// Each step checks the type before going deeper, so a state without a search, or one holding
// something else under the same key, gives no value. Callers then leave out the repeat search or
// the look at its reason.
std::optional<QVHSearchDataModel> storedSearchOfState() {
    const auto& provide = mainStoreStateProvider();
    const std::optional<QVariantMap> state = provide ? provide() : std::nullopt;
    if (!state) return std::nullopt;
    const QVariant dic = state->value(QLatin1String(SliceKey::SearchDic));
    if (dic.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariant search = dic.toMap().value(QStringLiteral("searchDic"));
    if (search.metaType() != QMetaType::fromType<QVHSearchDataModel>()) return std::nullopt;
    return search.value<QVHSearchDataModel>();
}

// A plain overlay with a turning indicator.
QWidget* plainProgressView(QWidget* parent) {
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("QVHProgressView"));
    auto* bar = new QProgressBar(view);
    // An equal minimum and maximum of 0 puts a QProgressBar into its busy state, which shows
    // activity without a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(120, 10);
    return view;
}

} // namespace

// The returned string is the kind sent to initMetaData when an index list asks for its entries.
// The empty string after the switch covers a number cast to the enum that matches no case.
QString optionKindOf(QVHIndexListKind kind) {
    switch (kind) {
    case QVHIndexListKind::company:
        return QStringLiteral("Company");
    case QVHIndexListKind::personName:
        return QStringLiteral("FullName");
    case QVHIndexListKind::store:
        return QStringLiteral("IndexVendors");
    }
    return {};
}

// viewDidLoad sets up a list only if isQcloud reads as a bool, so this gives the key a false to
// start from. It has to be registered before the view loads to have that effect.
void registerContentAreaDefaults() {
    defaults()->registerDefaults({{key(K::isQcloud), false}});
}

// Builds the set of callbacks that ties the controller to the shared store, the progress windows
// and the logging. The constructor accepts another set, and the controller tests a callback before
// calling it, so an empty one switches that piece of behaviour off.
QVHFileListViewCtl::Services QVHFileListViewCtl::defaultServices() {
    Services s;
    s.store = [] { return qv::redux::QVStore::shared(); };
    s.initMetaData = [](const QStringList& kinds, std::function<void(const QVariantMap&)> fill) {
        editBus()->initMetaData(
            kinds, [fill](const QVariantMap& reply) { fill(reply); }, [](const QVariantMap&) {},
            [](const QVXPCError&) {});
    };
    s.cancelSearch = [] { QVFileActionCreator::cancelSearch(); };
    s.storedSearch = storedSearchOfState;
    s.searchFiles = [](const QVHSearchDataModel& search, searchWhereType whereType) {
        auto store = qv::redux::QVStore::shared();
        // A stored search without a predicate can't be repeated, so it is dropped here. The catch
        // below keeps a failed dispatch from travelling up into the defaults observer that asked
        // for the search.
        if (!store || !search.queryPredicate) return;
        try {
            store->dispatch(QVFileActionCreator::searchFiles(*search.queryPredicate, whereType));
        } catch (...) {
            std::puts("Failed to dispatch!");
        }
    };
    s.sharedProgress = [](const QVariantMap& info, const QString& sessionID) {
        QVProgressWndCtl::shareWndCtl()->setProgressInfo(0, info, sessionID);
    };
    s.endSharedProgress = [] { QVProgressWndCtl::shareWndCtl()->endProgressWindow(); };
    s.dataSyncProgress = [](const QVariantMap& info, const QString& sessionID) {
        QVProgressWndCtlForDataSync::shareWndCtl()->setProgressInfo(0, info, sessionID);
    };
    s.dataSyncProgressShown = [] {
        return QVProgressWndCtlForDataSync::shareWndCtl()->bProgressWndCtlIsShow();
    };
    s.endDataSyncProgress = [] { QVProgressWndCtlForDataSync::shareWndCtl()->endProgressWindow(); };
    s.makeFirstResponderIfNeeds = firstResponderOnce;
    s.recalculateKeyViewLoop = [](QWidget*) {};
    // With qApp as the context object the task runs on the application's thread. The context
    // doesn't guard the controller, so tasks that use it must check for themselves that it still
    // exists.
    s.runAfter = [](int ms, std::function<void()> task) { QTimer::singleShot(ms, qApp, std::move(task)); };
    s.makeProgressView = plainProgressView;
    s.updateNoDataQuickLook = [] {};
    s.folderType = [] { return getFoldertype(); };
    s.selectedFiles = [] { return currentlySelectedFiles(); };
    s.isinSearching = [] { return isinSearching(); };
    s.scanSpecLog = writeScanSpecLog;
    return s;
}

// A factory left out of the argument is replaced by the default one for that list alone, so
// callers can supply just some. Each list's view goes into the stack next to an empty page, and a
// list without a view is skipped. The index lists are made for kinds 0 to 2, the same numbers the
// index mode uses to address index_.
QVHFileListViewCtl::QVHFileListViewCtl(Services services, ContentListFactories factories, QWidget* parent)
    : QVReduxViewController(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("QVHFileListViewCtl"));
    const ContentListFactories standIns = standInListFactories();
    FLctr_ = (factories.detail ? factories.detail : standIns.detail)();
    sortctr_ = (factories.summary ? factories.summary : standIns.summary)();
    Thumbnailctr_ = (factories.thumbnail ? factories.thumbnail : standIns.thumbnail)();
    for (int i = 0; i < 3; ++i)
        index_[i] = (factories.index ? factories.index : standIns.index)(QVHIndexListKind(i));
    cloud_ = (factories.cloud ? factories.cloud : standIns.cloud)();

    stack_ = new QStackedWidget(this);
    stack_->setObjectName(QStringLiteral("fileListStack"));
    emptyPage_ = new QWidget(stack_);
    stack_->addWidget(emptyPage_);
    for (QVHContentListChild* child : std::initializer_list<QVHContentListChild*>{
             sortctr_.get(), FLctr_.get(), Thumbnailctr_.get(), index_[0].get(), index_[1].get(),
             index_[2].get(), cloud_.get()})
        if (QWidget* view = child ? child->view() : nullptr) stack_->addWidget(view);
    stack_->setCurrentWidget(emptyPage_);
    // The timer gathers search results. It is started by the first one and not restarted by those
    // that follow, so results at 0, 40 and 90 ms give one push at about 100 ms, with the flags
    // stored by the last. Clearing the child afterwards marks that nothing is waiting.
    searchPush_.setSingleShot(true);
    searchPush_.setInterval(100);
    connect(&searchPush_, &QTimer::timeout, this, [this] {
        if (searchPushChild_) pushCollection(searchPushChild_, searchPushFlags_);
        searchPushChild_ = nullptr;
    });
}

// The store subscription goes first, so that no new change is taken up while the rest is torn
// down. What follows undoes the steps of viewDidLoad, each under the condition that the step was
// taken.
QVHFileListViewCtl::~QVHFileListViewCtl() {
    unsubscribeFromStore();
    *alive_ = false;
    // Set only when this controller's own reducer was accepted. Removing it without this test
    // would take the Files slice away from whoever installed it.
    if (reducerAppended_) {
        if (auto store = services_.store ? services_.store() : nullptr) {
            if (!store->removeReducers({key(SliceKey::Files)})) std::puts("Failed to removeReducers!");
        }
    }
    vm.unConnectFromStore();
    // The favourites filter doesn't outlive the view. A controller whose view was never loaded
    // leaves the setting as it found it.
    if (isViewLoaded()) defaults()->remove(key(K::isDisplayFavoriteFiles));
    QObject::disconnect(defaultsConnection_);
    for (ObserverToken token : observers_)
        NotificationCenter::defaultCenter().removeObserver(token);
    // The lists' views belong to their lists; take them out of the stack first.
    for (QVHContentListChild* child : std::initializer_list<QVHContentListChild*>{
             sortctr_.get(), FLctr_.get(), Thumbnailctr_.get(), index_[0].get(), index_[1].get(),
             index_[2].get(), cloud_.get()})
        if (QWidget* view = child ? child->view() : nullptr) view->setParent(nullptr);
}

// ---- view load ---------------------------------------------------------------------------------

void QVHFileListViewCtl::viewDidLoad() {
    QVReduxViewController::viewDidLoad();
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QVHCommon::isDarkMode() ? palette.color(QPalette::Window) : Qt::white);
    setPalette(palette);
    addProgressView();
    hideProgressView();

    const QVariant cloud = defaults()->value(key(K::isQcloud));
    // If the setting isn't a bool, no list is chosen and the empty page stays on show. _isQcloud
    // is set after the switch, in the same order observeValue uses.
    if (const auto isCloud = boolOf(cloud)) {
        if (*isCloud) {
            addQcloudFlieListView();
            _isQcloud = true;
        } else {
            if (isDataSync())
                addQcloudSyncFlieListView();
            else
                setFileListView();
            _isQcloud = false;
        }
    }
    observeNotifications();
    setUpOpening();
    observeDefaults();
    // This is the value observeValue compares with. Without it, the first notification carrying
    // the setting already in force could start a needless search.
    if (const auto favorite = boolOf(defaults()->value(key(K::isDisplayFavoriteFiles))))
        btoolbarfavorite = *favorite;

    auto store = services_.store ? services_.store() : nullptr;
    // Without a store the lists, notifications and defaults still work; what is missing is the
    // document type model and the Files reducer, and with them the records.
    if (!store) {
        std::puts("Failed to get store!");
        return;
    }
    docTypeChangeModel_ = std::make_unique<QVHDocTypeChangeModel>(store);
    // A Files reducer installed by someone else stays theirs: it is neither added again nor removed
    // at the end.
    if (qv::redux::QVStore::SharedStoreInfo::installedReducerKeys().contains(key(SliceKey::Files))) return;
    reducerAppended_ = store->appendReducers({QVFileReducer::reducer(key(SliceKey::Files))});
    if (!reducerAppended_) std::puts("Failed to appendReducers!");
}

void QVHFileListViewCtl::observeDefaults() {
    static const QStringList observed{key(K::currentViewModeTag),
                                      key(K::dataSyncCurrentViewModeTag),
                                      key(K::currentIndexListModeTagKey),
                                      key(K::isDisplayFavoriteFiles),
                                      key(K::isQcloud),
                                      key(K::isDataSync)};
    // Being queued, the slot runs after the code that changed the setting has returned to the
    // event loop. It reads the value at that point, so two quick changes of one key both deliver
    // the later value, and the comparisons in observeValue turn the second into a no-op.
    defaultsConnection_ = connect(
        defaults(), &qv::Defaults::valueChanged, this,
        [this](const QString& changed) {
            if (observed.contains(changed)) observeValue(changed, defaults()->value(changed));
        },
        Qt::QueuedConnection);
}

// Each entry pairs a notification name with a handler and keeps its token for the destructor. The
// handlers touch widgets, so they must run on the GUI thread whatever thread posted.
void QVHFileListViewCtl::observeNotifications() {
    auto& centre = NotificationCenter::defaultCenter();
    auto add = [&](const char* name, std::function<void(QVHFileListViewCtl*, const QVariant&)> handler) {
        QPointer<QVHFileListViewCtl> self(this);
        std::weak_ptr<bool> alive = alive_;
        observers_.push_back(
            centre.addObserver(key(name), nullptr, [self, alive, handler](const Notification& n) {
                // The object is copied out before any change of thread, so the delayed call
                // doesn't depend on the notification still existing.
                const QVariant object = n.userInfo.value(key(N::object));
                auto run = [self, alive, handler, object] {
                    if (alive.lock() && self) handler(self, object);
                };
                // A post from the GUI thread is handled on the spot; from another thread it is
                // queued, and the controller may be gone by the time it runs. That is why the
                // pointer is tested inside run and not here.
                if (QThread::currentThread() == qApp->thread())
                    run();
                else
                    qv::mainQueueAsync(run);
            }));
    };
    add(N::addfilesSetToSave, [](QVHFileListViewCtl* c, const QVariant& o) { c->addfilesSetToSave(o); });
    add(N::scanfilesSetToSave, [](QVHFileListViewCtl* c, const QVariant& o) { c->scanfilesSetToSave(o); });
    add(N::updateIndexDataSource,
        [](QVHFileListViewCtl* c, const QVariant&) { c->updateIndexListDatasource(); });
    add(N::SetFirstResponderInFileListView,
        [](QVHFileListViewCtl* c, const QVariant&) { c->SetFirstResponderInFileListView(); });
    add(N::FileListViewKeyDown,
        [](QVHFileListViewCtl* c, const QVariant& o) { c->fileListViewKeydownNotification(o); });
    add(N::SelInRecentlyScan,
        [](QVHFileListViewCtl* c, const QVariant& o) { c->selScanContentInRecentlyScan(o); });
    add(N::SelInThisPCFolder,
        [](QVHFileListViewCtl* c, const QVariant& o) { c->selContentInThisPCFolder(o); });
}

// ---- switching ---------------------------------------------------------------------------------

void QVHFileListViewCtl::showList(QVHContentListChild* child) {
    current_ = child;
    QWidget* view = child ? child->view() : nullptr;
    _currentView = view;
    stack_->setCurrentWidget(view ? view : emptyPage_);
    if (_progressView) _progressView->raise();
}

// Summary and thumbnail share one interface, setDataSource with flags. The detail list is filled
// through setContentData instead, so it gives null here and callers handle it in a branch of their
// own.
QVHCollectionListChild* QVHFileListViewCtl::collectionOf(std::optional<int> mode) const {
    if (mode == int(FileListViewMode::summary)) return sortctr_.get();
    if (mode == int(FileListViewMode::thumbnail)) return Thumbnailctr_.get();
    return nullptr;
}

// Drops the records held by the list of a mode that is being left. An unset mode, or one without a
// list, does nothing.
void QVHFileListViewCtl::emptyList(std::optional<int> mode) {
    if (!mode) return;
    if (QVHCollectionListChild* list = collectionOf(mode)) {
        list->setDataSource({});
    } else if (*mode == int(FileListViewMode::detail) && FLctr_) {
        FLctr_->setContentData({}, QString(), false, false);
    }
}

// Two settings decide. An index mode from 0 to 2 wins and shows that index list; the mode none
// lets the view mode choose among summary, detail and thumbnail. With any other value the list
// already on show stays.
void QVHFileListViewCtl::setFileListView() {
    const auto indexMode = intDefault(K::currentIndexListModeTagKey);
    // The outer optional says whether a view mode was applied, the inner one what the mode was
    // before, which may be unset. On the index path the outer one stays empty, so the file lists
    // keep their records.
    std::optional<std::optional<int>> previous;
    QVHContentListChild* next = current_;
    if (indexMode && *indexMode >= 0 && *indexMode <= 2) {
        // UpdateListViewData posts real counts from 0 upwards under the same name, so -1 can't be
        // confused with an empty file list.
        NotificationCenter::defaultCenter().post(
            key(N::updateContentSelState), this,
            {{key(N::object), QVariantMap{{key(N::contentsCount), -1}}}});
        // The search is cancelled because its result would be meant for a file list, and an index
        // list is about to take the place.
        if (services_.cancelSearch) services_.cancelSearch();
        QVHIndexListChild* list = index_[*indexMode].get();
        if (list) requestIndexData(*indexMode);
        _currentIndexListMode = *indexMode;
        next = list;
    } else if (indexMode == int(IndexListMode::none)) {
        _currentIndexListMode = *indexMode;
        const auto viewMode = intDefault(K::currentViewModeTag);
        if (isValidMode(viewMode)) {
            previous = _currentFileListViewMode;
            _currentFileListViewMode = *viewMode;
            if (*viewMode == int(FileListViewMode::summary)) next = sortctr_.get();
            if (*viewMode == int(FileListViewMode::detail)) next = FLctr_.get();
            if (*viewMode == int(FileListViewMode::thumbnail)) next = Thumbnailctr_.get();
        }
    }
    // The new list is shown before the old one is emptied, so the user doesn't see the old one go
    // blank. The panel call comes last because it looks at current_, which showList sets.
    showList(next);
    if (previous) emptyList(*previous);
    _expandMetaViewIfNeeds();
}

// The outgoing file list is emptied first, which is skipped when nothing has been shown yet.
// _currentFileListViewMode is left alone, so it still names the file list used before the cloud
// list.
void QVHFileListViewCtl::addQcloudFlieListView() {
    if (_currentView) emptyList(_currentFileListViewMode);
    showList(cloud_.get());
    if (cloud_) cloud_->setCloudDataSource();
    recalculateKeyViewLoopLater();
}

// The data-sync area has its own view mode setting and pays no heed to the index mode.
// _currentIndexListMode therefore keeps its value from the normal area.
void QVHFileListViewCtl::addQcloudSyncFlieListView() {
    const auto viewMode = intDefault(K::dataSyncCurrentViewModeTag);
    std::optional<std::optional<int>> previous;
    QVHContentListChild* next = current_;
    if (isValidMode(viewMode)) {
        previous = _currentFileListViewMode;
        _currentFileListViewMode = *viewMode;
        if (*viewMode == int(FileListViewMode::summary)) next = sortctr_.get();
        if (*viewMode == int(FileListViewMode::detail)) next = FLctr_.get();
        if (*viewMode == int(FileListViewMode::thumbnail)) next = Thumbnailctr_.get();
    }
    // The mode was updated above, so this empties the list about to appear, and the call after
    // showList empties the one left behind. Going from summary to detail clears detail, shows it,
    // then clears summary. Records come with the next refresh.
    if (_currentView) emptyList(_currentFileListViewMode);
    showList(next);
    if (previous) emptyList(*previous);
}

// Turns a changed setting into a switch of list, a refresh or a new search. Values of the wrong
// type are ignored, and so are values equal to what is already in force, since one change may be
// reported more than once. View and index mode changes made while _isQcloud is set are skipped
// here; setFileListView reads those settings afresh on the way back.
void QVHFileListViewCtl::observeValue(const QString& keyPath, const QVariant& newValue) {
    const auto mode = asInteger(newValue);
    const auto flag = boolOf(newValue);
    const bool cloudShown = cloud_ && current_ == cloud_.get();
    if (keyPath == key(K::isDisplayFavoriteFiles)) {
        if (_isQcloud || !flag || *flag == btoolbarfavorite) return;
        if (auto search = services_.storedSearch ? services_.storedSearch() : std::nullopt;
            search && services_.searchFiles)
            services_.searchFiles(*search, searchWhereType::toolbarfavorite);
        // The new value is kept even if there was no stored search to repeat, so later pushes
        // carry the right favourites flag.
        btoolbarfavorite = *flag;
    } else if (keyPath == key(K::currentViewModeTag)) {
        if (_isQcloud || !mode || (_currentFileListViewMode && *_currentFileListViewMode == *mode)) return;
        setFileListView();
        // Summary and thumbnail are refilled at once from the records in vm.Files. The detail list
        // gets its records by repeating the stored search, whose result comes back through the
        // store.
        if (!_currentFileListViewMode || *_currentFileListViewMode == int(FileListViewMode::summary) ||
            *_currentFileListViewMode == int(FileListViewMode::thumbnail)) {
            UpdateListViewData(false, false, false, true);
        } else if (*_currentFileListViewMode == int(FileListViewMode::detail)) {
            if (auto search = services_.storedSearch ? services_.storedSearch() : std::nullopt;
                search && services_.searchFiles)
                services_.searchFiles(*search, searchWhereType::toolbarmodechange);
        }
    } else if (keyPath == key(K::currentIndexListModeTagKey)) {
        if (_isQcloud || !mode || (_currentIndexListMode && *_currentIndexListMode == *mode)) return;
        setFileListView();
        // An unset mode also differs from none and so refreshes too. When the new setting names an
        // index list outside data sync, the call drops the held records instead of pushing them.
        if (_currentFileListViewMode != int(FileListViewMode::none))
            UpdateListViewData(false, false, false, false);
    } else if (keyPath == key(K::isQcloud)) {
        if (!flag) return;
        // The test is against the list really on show, not against _isQcloud, so a repeated true
        // doesn't rebuild the cloud list and a repeated false doesn't reset the file list.
        if (*flag && !cloudShown) {
            addQcloudFlieListView();
            _isQcloud = true;
        } else if (!*flag && cloudShown) {
            if (isDataSync())
                addQcloudSyncFlieListView();
            else
                setFileListView();
            _isQcloud = false;
        }
    } else if (keyPath == key(K::isDataSync)) {
        if (!flag) return;
        // Data sync takes precedence over the cloud setting: switching it on shows the sync list
        // even if the cloud list was visible. Switching it off reads isQcloud again to find out
        // which area to return to.
        if (*flag) {
            addQcloudSyncFlieListView();
            NotificationCenter::defaultCenter().post(key(N::SetFirstResponderInFileListView), this);
            _isQcloud = false;
            return;
        }
        const auto cloud = boolOf(defaults()->value(key(K::isQcloud)));
        if (!cloud) return;
        if (*cloud) {
            if (!cloudShown) {
                addQcloudFlieListView();
                _isQcloud = true;
            }
            return;
        }
        setFileListView();
        // Back from the data-sync area with the keyboard in the search field: the list takes it.
        bool inSearchField = false;
        // The focus usually sits in a child of a compound field, so the parents are searched as
        // well, by class name or object name.
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (w->inherits("qv::dazu::QVHSearchField") || w->objectName() == QLatin1String("QVHSearchField"))
                inSearchField = true;
        if (inSearchField)
            NotificationCenter::defaultCenter().post(key(N::SetFirstResponderInFileListView), this);
        _isQcloud = false;
    } else if (keyPath == key(K::dataSyncCurrentViewModeTag)) {
        // Outside data sync this setting has no visible effect; addQcloudSyncFlieListView reads it
        // when the area is entered.
        if (!isDataSync() || !mode) return;
        if (_currentFileListViewMode && *_currentFileListViewMode == *mode) return;
        addQcloudSyncFlieListView();
        UpdateListViewData(false, false, false, true);
    }
}

// Asks for fresh entries for the index list named by the saved setting. With the mode none or an
// unusable value there is no index list to fill.
void QVHFileListViewCtl::updateIndexListDatasource() {
    const auto indexMode = intDefault(K::currentIndexListModeTagKey);
    if (!indexMode || *indexMode < 0 || *indexMode > 2) return;
    requestIndexData(*indexMode);
}

// The argument is used as an index into index_, so callers check first that it lies between 0 and
// 2.
void QVHFileListViewCtl::requestIndexData(int which) {
    if (!services_.initMetaData) return;
    QPointer<QVHFileListViewCtl> self(this);
    std::weak_ptr<bool> alive = alive_;
    // The reply may come on any thread; the list is filled on the GUI thread.
    services_.initMetaData({optionKindOf(QVHIndexListKind(which))},
                           [self, alive, which](const QVariantMap& r) {
                               // The number is captured with the request, so a late reply fills
                               // the list it was asked for even if another one is on show by then.
                               auto fill = [self, alive, which, r] {
                                   if (alive.lock() && self && self->index_[which])
                                       self->index_[which]->fill(r);
                               };
                               if (QThread::currentThread() == qApp->thread())
                                   fill();
                               else
                                   qv::mainQueueAsync(fill);
                           });
}

// ---- keys and focus ----------------------------------------------------------------------------

QWidget* QVHFileListViewCtl::willBeKeyView() const {
    if (!_currentIndexListMode) return nullptr;
    const int indexMode = *_currentIndexListMode;
    if (indexMode >= 0 && indexMode <= 2)
        return index_[indexMode] ? index_[indexMode]->collectionView() : nullptr;
    if (indexMode != int(IndexListMode::none) || !_currentFileListViewMode) return nullptr;
    switch (*_currentFileListViewMode) {
    case int(FileListViewMode::summary):
        return sortctr_ ? sortctr_->willBeKeyView() : nullptr;
    case int(FileListViewMode::detail):
        return FLctr_ ? FLctr_->willBeKeyView() : nullptr;
    case int(FileListViewMode::thumbnail):
        return Thumbnailctr_ ? Thumbnailctr_->willBeKeyView() : nullptr;
    default:
        return nullptr;
    }
}

// The target for focus and forwarded keys goes by the file view mode alone, and is the list's own
// item view rather than whatever willBeKeyView would offer.
QWidget* QVHFileListViewCtl::contentListFocusView() const {
    if (!_currentFileListViewMode) return nullptr;
    switch (*_currentFileListViewMode) {
    case int(FileListViewMode::thumbnail):
        return Thumbnailctr_ ? Thumbnailctr_->collectionView() : nullptr;
    case int(FileListViewMode::summary):
        return sortctr_ ? sortctr_->collectionView() : nullptr;
    case int(FileListViewMode::detail):
        return FLctr_ ? FLctr_->tableView() : nullptr;
    default:
        return nullptr;
    }
}

void QVHFileListViewCtl::SetFirstResponderInFileListView() {
    if (!_currentFileListViewMode) return;
    QWidget* target = contentListFocusView();
    // With no table to take the focus, the detail mode at least removes it from the widget that
    // has it, so keys don't go on to the old place. The other modes leave the focus as it is.
    if (!target && *_currentFileListViewMode == int(FileListViewMode::detail)) {
        if (QWidget* focused = window() ? window()->focusWidget() : nullptr) focused->clearFocus();
        return;
    }
    if (target) target->setFocus(Qt::OtherFocusReason);
}

void QVHFileListViewCtl::fileListViewKeydownNotification(const QVariant& object) {
    if (object.typeId() != QMetaType::QVariantMap) return;
    const QVariant event = object.toMap().value(key(N::event));
    // The event travels as an untyped pointer. The poster must have stored a QEvent pointer,
    // because the cast below restores exactly that type, and the event must still be alive during
    // this call.
    if (event.typeId() != QMetaType::VoidStar || !event.value<void*>() || !_currentFileListViewMode) return;
    auto* keyEvent = static_cast<QEvent*>(event.value<void*>());
    if (keyEvent->type() != QEvent::KeyPress && keyEvent->type() != QEvent::ShortcutOverride) return;
    QWidget* target = contentListFocusView();
    if (!target) return;
    // The two types let through above are both delivered by Qt as QKeyEvent, which is what makes
    // this cast valid.
    auto* k = static_cast<QKeyEvent*>(keyEvent);
    // A fresh key press is sent, even when the source was a ShortcutOverride, so the list sees an
    // ordinary key and the accepted state of the original isn't touched. sendEvent returns after
    // delivery, so the copy can live on the stack.
    QKeyEvent copy(QEvent::KeyPress, k->key(), k->modifiers(), k->text(), k->isAutoRepeat(),
                   ushort(k->count()));
    QCoreApplication::sendEvent(target, &copy);
}

// ---- spinner, panel, selection -----------------------------------------------------------------

void QVHFileListViewCtl::addProgressView() {
    // Made once; later calls return here. The view covers the whole controller, and layoutChildren
    // keeps it that way on resize.
    if (_progressView || !services_.makeProgressView) return;
    _progressView = services_.makeProgressView(this);
    if (!_progressView) return;
    _progressView->setGeometry(rect());
    _progressView->raise();
}

void QVHFileListViewCtl::displayProgressView() {
    if (_progressView && _progressView->isHidden()) {
        _progressView->show();
        _progressView->raise();
    }
}

void QVHFileListViewCtl::hideProgressView() {
    if (_progressView && !_progressView->isHidden()) _progressView->hide();
}

// isHidden reports an explicit hide and doesn't depend on the parents being visible. isVisible
// would answer false while the window itself isn't shown yet, although the spinner was switched
// on.
bool QVHFileListViewCtl::isProgressShown() const {
    return _progressView && !_progressView->isHidden();
}

// The first two index lists open the panel for business cards and the third for receipts; for the
// other lists the panel stays as it is. A null current_ is turned away first, otherwise it would
// match an index list that doesn't exist.
void QVHFileListViewCtl::_expandMetaViewIfNeeds() {
    if (!_expandMetaViewHandler || !current_) return;
    if (current_ == index_[0].get() || current_ == index_[1].get())
        _expandMetaViewHandler(QVHPanelDocType::businessCards);
    else if (current_ == index_[2].get())
        _expandMetaViewHandler(QVHPanelDocType::receipts);
}

// The folder test matters because the notification may arrive after the user has moved to another
// folder, where these ids shouldn't change the selection. selContentInThisPCFolder does the same
// for its own folder.
void QVHFileListViewCtl::selScanContentInRecentlyScan(const QVariant& object) {
    if (!services_.folderType || services_.folderType() != kFolderTypeRecentlyScan) return;
    selectInShownList(object);
}

void QVHFileListViewCtl::selContentInThisPCFolder(const QVariant& object) {
    if (!services_.folderType || services_.folderType() != kFolderTypeThisPC) return;
    selectInShownList(object);
}

// Expects an array of id strings and ignores anything else. The ids go to the list of the current
// view mode, by the collection interface or directly to the detail list.
void QVHFileListViewCtl::selectInShownList(const QVariant& object) {
    const auto ids = stringArrayOf(object);
    if (!ids || !_currentFileListViewMode) return;
    if (QVHCollectionListChild* list = collectionOf(_currentFileListViewMode))
        list->selecteFilesAndScrollToSelectedFile(*ids);
    else if (*_currentFileListViewMode == int(FileListViewMode::detail) && FLctr_)
        FLctr_->selecteFilesAndScrollToSelectedFile(*ids);
}

void QVHFileListViewCtl::resizeEvent(QResizeEvent* event) {
    QVReduxViewController::resizeEvent(event);
    layoutChildren();
}

void QVHFileListViewCtl::layoutChildren() {
    // The stack leaves a strip two pixels wide free at the right edge. Below a width of 2 the
    // subtraction would go negative, hence the lower limit of 0.
    stack_->setGeometry(0, 0, std::max(0, width() - 2), height());
    if (_progressView) _progressView->setGeometry(rect());
    if (_progressView) {
        // A progress view from another service may contain no bar; it is then sized and nothing is
        // centred.
        if (auto* bar = _progressView->findChild<QProgressBar*>())
            bar->move((width() - bar->width()) / 2, (height() - bar->height()) / 2);
    }
}

// The work waits a second, and the window is looked up only when it runs, since the controller may
// have moved to another window or been destroyed meanwhile.
void QVHFileListViewCtl::recalculateKeyViewLoopLater() {
    if (!services_.runAfter) return;
    QPointer<QVHFileListViewCtl> self(this);
    services_.runAfter(1000, [self] {
        if (self && self->services_.recalculateKeyViewLoop)
            self->services_.recalculateKeyViewLoop(self->window());
    });
}

// ---- refresh from the store --------------------------------------------------------------------

std::pair<QVariant, QVariant> QVHFileListViewCtl::pickState(const QVariant& oldState,
                                                            const QVariant& newState) {
    // Cuts the whole state down to its Files value, for the old and the new state alike. A state
    // that isn't a dictionary gives an invalid value, which reactToFiles takes as having no
    // earlier state.
    auto files = [](const QVariant& state) -> QVariant {
        if (state.typeId() != QMetaType::QVariantMap) return {};
        return state.toMap().value(key(SliceKey::Files));
    };
    return {files(oldState), files(newState)};
}

void QVHFileListViewCtl::handleChange(const QVariant& oldState, const QVariant& newState) {
    // Only a Files value can start a reaction; everything else stays on the store's thread.
    if (newState.metaType() != QMetaType::fromType<QVFilesModel>()) return;
    // Equal values stop here, which spares the main queue a call. Both values are passed on
    // because reactToFiles needs the pair to see what began or ended.
    if (oldState.isValid() && oldState.metaType() == QMetaType::fromType<QVFilesModel>() &&
        oldState.value<QVFilesModel>() == newState.value<QVFilesModel>())
        return;
    qv::mainQueueAsync(this, [this, oldState, newState] { reactToFiles(oldState, newState); });
}

// Decides what one change of the Files slice means for the windows and the list. It runs in order:
// report progress, handle a first value, find out whether the contents changed, then update the
// spinner, close finished progress windows and refresh. While progress is running it returns
// before the spinner and the closing steps.
void QVHFileListViewCtl::reactToFiles(const QVariant& oldValue, const QVariant& newValue) {
    if (newValue.metaType() != QMetaType::fromType<QVFilesModel>()) return;
    const QVFilesModel next = newValue.value<QVFilesModel>();

    // Progress windows.
    if (next.isShowProgress) {
        const QVariantMap& info = next.progressInfo;
        const QVariant session = info.value(key(P::SESSIONID));
        const auto complete = asInteger(info.value(key(P::COMPLETE_COUNT)));
        const auto total = asInteger(info.value(key(P::TOTAL_COUNT)));
        const QVariant process = info.value(key(P::PROCESSSESSIONID));
        // Progress is passed on only when both counts and both session ids are present with the
        // right types; a partial report is dropped. The receiving window gets a new dictionary
        // with just the checked entries, not the whole of info.
        if (session.typeId() == QMetaType::QString && complete && total &&
            process.typeId() == QMetaType::QString) {
            const QVariant title = info.value(key(P::CurrentTitle));
            if (info.value(key(P::ACTION)) == QVariant(key(P::ACTION_DELETE_SYNCDATA_RE)) &&
                title.typeId() == QMetaType::QString) {
                if (services_.dataSyncProgress)
                    services_.dataSyncProgress({{key(P::COMPLETE_COUNT), *complete},
                                                {key(P::TOTAL_COUNT), *total},
                                                {key(P::CurrentTitle), title},
                                                {key(P::PROCESSSESSIONID), process}},
                                               session.toString());
            } else if (services_.sharedProgress) {
                services_.sharedProgress({{key(P::COMPLETE_COUNT), *complete},
                                          {key(P::TOTAL_COUNT), *total},
                                          {key(P::PROCESSSESSIONID), process}},
                                         session.toString());
            }
        }
    }

    // With nothing to compare against, the first value is listed at once, even an empty one. An
    // old value of some other type is different: it ends the call.
    if (!oldValue.isValid()) {
        refreshStep(next);
        return;
    }
    if (oldValue.metaType() != QMetaType::fromType<QVFilesModel>()) return;
    const QVFilesModel old = oldValue.value<QVFilesModel>();

    // The arrays are compared only when the list was touched (by revision, or by date for values
    // made without one); lists that share their data compare at once.
    const bool touched = old.revision != next.revision || old.latestChangeDate != next.latestChangeDate;
    bool changed = touched && !QVHContentRecords::sameContents(old.filesModel, next.filesModel);
    // An empty list after an empty list counts as unchanged, yet a search that finds nothing must
    // still bring up the no-file view. So an empty result of one of these actions is refreshed
    // when the action differs from the last: old add, new search, both empty, still refreshes.
    const bool special = next.filesModel.isEmpty() &&
                         isOneOf(next.strUpdateWithActionType,
                                 {A::search, A::emptyfilesstate, A::getSyncfiles, A::getSyncfilesError}) &&
                         next.strUpdateWithActionType != old.strUpdateWithActionType;
    if (special) {
        if (next.isShowProgress) {
            refreshStep(next);
            return;
        }
        changed = true;
    } else if (next.isShowProgress) {
        // During progress the records may refresh, but the spinner and the progress windows keep
        // their state until a value arrives with isShowProgress off.
        if (changed) refreshStep(next);
        return;
    }
    if (next.isfetching)
        displayProgressView();
    else
        hideProgressView();
    // Reached only when the new value shows no progress, so this is the moment it ended. The
    // shared window is ended each time, the data-sync one only if it is on show.
    if (old.isShowProgress) {
        if (services_.endSharedProgress) services_.endSharedProgress();
        if (services_.dataSyncProgressShown && services_.dataSyncProgressShown() &&
            services_.endDataSyncProgress)
            services_.endDataSyncProgress();
    }
    if (changed) refreshStep(next);
}

// Brings vm.Files in line with the slice's array and passes the action type on to
// UpdateListViewData. If the length is the same, changed records are replaced in place and the
// changed places may go along as a delta; otherwise the list is rebuilt and no delta is left.
void QVHFileListViewCtl::refreshStep(const QVFilesModel& value) {
    // The list follows the slice's array: where it holds the same record already it is left as it is
    // (a change of a few records in a long list touches only those); a record that is a dictionary is
    // shared, anything else converted.
    const QVariantList& contents = value.filesModel;
    // The cast reads the map inside the variant without converting it, which is allowed only after
    // isDictionary has confirmed the type. Copying the map then shares its data.
    const auto mapOf = [](const QVariant& content) {
        return plist::isDictionary(content) ? *static_cast<const QVariantMap*>(content.constData())
                                            : content.toMap();
    };
    sliceDelta_.reset();
    if (vm.Files.size() == contents.size()) {
        // The places that changed are those the slice tells it replaced since the array followed
        // last, or else are found from the arrays alone; then each changed record is taken with the
        // data of those a few places on asked for, the records lying far apart. While the list holds
        // the records of the array it followed last, they are the places whose records do not share
        // their data with that array's, and the lists are told them with the list.
        const bool followed =
            filesFollowed_.size() == contents.size() && filesFollowedData_ == vm.Files.constData();
        // The slice's own account of what it replaced is taken only if it describes the step from
        // the array followed last to this one. If updates were skipped in between, the places are
        // worked out here.
        const bool told = followed && value.replaced && value.replaced->describes(filesFollowed_, contents);
        std::vector<qsizetype> found;
        if (!told) {
            if (followed) {
                const QVariant* before = filesFollowed_.constData();
                for (qsizetype i = 0; i < contents.size(); ++i)
                    if (!QVHContentRecords::sharesData(contents[i], before[i])) found.push_back(i);
            } else {
                const QVariantMap* files = vm.Files.constData();
                for (qsizetype i = 0; i < contents.size(); ++i) {
                    const QVariant& content = contents[i];
                    if (!plist::isDictionary(content) ||
                        !static_cast<const QVariantMap*>(content.constData())->isSharedWith(files[i]))
                        found.push_back(i);
                }
            }
        }
        const std::vector<qsizetype>& changed = told ? value.replaced->places : found;
        // The non-const data() detaches the list once, before the loop, so the pointer stays good
        // for all the writes.
        QVariantMap* files = vm.Files.data();
        for (size_t k = 0; k < changed.size(); ++k) {
            // These are requests to load memory early and don't affect the result. The bounds
            // tests make them stop near the end of changed, where there is nothing further on to
            // ask for.
            if (const size_t place = k + size_t(plist::kReadAheadPlace); place < changed.size()) {
                plist::askForPlace(contents.constData() + changed[place]);
                plist::askForPlace(files + changed[place]);
            }
            if (const size_t far = k + size_t(plist::kReadAheadFar); far < changed.size()) {
                plist::askForRecord(contents[changed[far]]);
                plist::askForRecord(files[changed[far]]);
            }
            files[changed[k]] = mapOf(contents[changed[k]]);
        }
        // The lists get a delta only if the array before the change is known; otherwise it stays
        // empty and they receive just the records. found may be moved from at this point and not
        // earlier, because changed refers to it during the loop.
        if (told)
            sliceDelta_ = value.replaced;
        else if (followed)
            sliceDelta_ =
                std::make_shared<QVHListDelta>(QVHListDelta{filesFollowed_, contents, std::move(found)});
    } else {
        vm.Files.clear();
        vm.Files.reserve(contents.size());
        for (const QVariant& content : contents)
            vm.Files << mapOf(content);
    }
    filesFollowed_ = contents;
    // Taken after the writes, since data() or a rebuild may have moved the records. An address
    // saved earlier would make the next call treat its own list as a foreign one.
    filesFollowedData_ = vm.Files.constData();
    // The refresh lists the slice's own array: it shares the records instead of copying them again.
    sliceFiles_ = value.filesModel;
    const QString& type = value.strUpdateWithActionType;
    const bool bwithSearch = isOneOf(type, {A::search, A::getSyncfiles, A::getSyncfilesError});
    const bool bwithmetaedit = isOneOf(type, {A::editMata, A::rename});
    // The type is a member only for the length of this refresh. UpdateListViewData reads it, and
    // clearing it afterwards makes refreshes that come from a mode change run without an action
    // type.
    _strcurrentActiontype = type;
    UpdateListViewData(bwithSearch, bwithmetaedit, false, false);
    if (services_.scanSpecLog) services_.scanSpecLog({QStringLiteral("Update content finished.")});
    _strcurrentActiontype.clear();
}

// Makes currentfiles from the held records and hands it to the list of the current view mode,
// along with the reason for the refresh. It also posts the new count, decides on the no-file view
// and asks for the first focus. Callers are refreshStep, with the action type set, and
// observeValue, without one.
void QVHFileListViewCtl::UpdateListViewData(bool bwithSearch, bool bwithmetaedit, bool bfavoritechange,
                                            bool bmodechange) {
    QV_ASSERT_GUI_THREAD();
    const bool dataSync = isDataSync();
    if (!dataSync) {
        // With an index list on show there is no file list to fill, so the records are dropped.
        // What was remembered about the last array goes with them, and the next slice array that
        // has records rebuilds vm.Files in full.
        if (const auto indexMode = intDefault(K::currentIndexListModeTagKey);
            indexMode && *indexMode != int(IndexListMode::none)) {
            vm.Files.clear();
            currentfiles.clear();
            sliceFiles_.reset();
            sliceDelta_.reset();
            filesFollowed_.clear();
            return;
        }
    }
    ++refreshCount_;
    auto clearNoFile = [this] {
        if (sortctr_) sortctr_->removeNofileForSyncView();
        if (FLctr_) FLctr_->removeNofileForSyncView();
        if (Thumbnailctr_) {
            Thumbnailctr_->setSliderHidden(false);
            Thumbnailctr_->removeNofileForSyncView();
        }
    };
    // Each refresh begins without the no-file view, whatever the last one showed. It is put back
    // further down if this refresh finds no records and has a reason to say so.
    clearNoFile();
    for (QVHCollectionListChild* list : {sortctr_.get(), Thumbnailctr_.get()})
        if (list) list->displayNofileView(false);
    if (FLctr_) FLctr_->displayNofileView(false);

    // The slice's array is used as it is when it came with this refresh, which avoids wrapping
    // each record again. It is reset below, so a later refresh after a mode change builds its list
    // from vm.Files.
    if (sliceFiles_ && sliceFiles_->size() == vm.Files.size()) {
        currentfiles = *sliceFiles_;
    } else {
        currentfiles.clear();
        currentfiles.reserve(vm.Files.size());
        for (const QVariantMap& content : vm.Files)
            currentfiles << content;
    }
    sliceFiles_.reset();
    // The delta is from the list handed over last to this one only when this one is the slice's.
    const std::shared_ptr<const QVHListDelta> delta = std::exchange(sliceDelta_, nullptr);
    const qsizetype n = currentfiles.size();

    // Comparing an optional with false holds only for a stored false. A missing or mistyped
    // setting doesn't count as false, and no count is posted then.
    if (boolOf(defaults()->value(key(K::isQcloud))) == false) {
        // The flag can be true only for an empty list, and then it follows whether a search is
        // running. With records present it is false.
        const bool hidden = n > 0 ? false : (services_.isinSearching ? services_.isinSearching() : false);
        NotificationCenter::defaultCenter().post(
            key(N::updateContentSelState), this,
            {{key(N::object),
              QVariantMap{{key(N::contentsCount), qint64(n)}, {key(N::isselectHidden), hidden}}}});
    }

    // Kept because a search caused by a mode change may set bmodechange below. The test for data
    // sync further down wants what the caller passed.
    const bool modeChangeArgument = bmodechange;
    bool notice = false;
    if (bwithSearch) {
        // The action type says that a search ended; the stored search says why it was started.
        // Without a stored search the reason stays as the caller gave it.
        if (auto search = services_.storedSearch ? services_.storedSearch() : std::nullopt) {
            switch (search->whereType) {
            case searchWhereType::toolbarfavorite:
                bfavoritechange = true;
                // An empty favourites result can't contain the selected files, so the saved
                // selection is cleared with it.
                if (n == 0) {
                    defaults()->setValue(key(K::SelectedContens), QVariantList());
                }
                break;
            case searchWhereType::toolbarmodechange:
                bmodechange = true;
                break;
            case searchWhereType::toolbarnotice:
                notice = true;
                break;
            default:
                break;
            }
        }
    }

    if (n == 0) {
        // Outside data sync an empty list is announced after a favourites or mode change, or after
        // an action other than emptyfilesstate, so the plain initial state stays silent. In data
        // sync any action type is enough, emptyfilesstate included, or a mode change asked for by
        // the caller.
        const bool show =
            dataSync
                ? (modeChangeArgument || !_strcurrentActiontype.isEmpty())
                : (bfavoritechange || bmodechange ||
                   (!_strcurrentActiontype.isEmpty() && _strcurrentActiontype != key(A::emptyfilesstate)));
        if (show) {
            clearNoFile();
            for (QVHCollectionListChild* list : {sortctr_.get(), Thumbnailctr_.get()})
                if (list) list->displayNofileView(true);
            if (FLctr_) FLctr_->displayNofileView(true);
            recalculateKeyViewLoopLater();
        }
    }

    const QString type = _strcurrentActiontype;
    QVHListPushFlags flags;
    flags._bModeIsbeChanged = bmodechange;
    flags._bMetaUpdate = bwithmetaedit;
    flags._bUpdateWithSync = type == key(A::datasync);
    flags.isScanUpdate = type == key(A::updateScannedData);
    flags._bToolbarNotice = notice;
    flags._strActionType = type;
    // The delta's places are positions in its own after array. They are valid for the list only if
    // currentfiles shares that array's data, which comparing the addresses shows without looking
    // at the records.
    if (delta && delta->after.constData() == currentfiles.constData()) flags.delta = delta;
    if (QVHCollectionListChild* list = collectionOf(_currentFileListViewMode)) {
        if (!bwithSearch) {
            flags._bUpdateWithSearch = false;
            pushCollection(list, flags);
        } else {
            // A search result reaches the view a moment later; a burst of them gives one reload with
            // the newest list.
            flags._bUpdateWithSearch = true;
            searchPushChild_ = list;
            searchPushFlags_ = flags;
            if (!searchPush_.isActive()) searchPush_.start();
        }
        requestFirstResponder();
    } else if (_currentFileListViewMode == int(FileListViewMode::detail) && FLctr_) {
        // The detail list takes records, action type and reasons in one call and no flags. The
        // focus request is queued so that it runs after the events already waiting have been
        // handled.
        FLctr_->setContentData(currentfiles, type, bmodechange, bfavoritechange);
        QPointer<QVHFileListViewCtl> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self) self->requestFirstResponder();
            },
            Qt::QueuedConnection);
    } else {
        requestFirstResponder();
    }

    if (type == key(A::extAppUpdate)) {
        // The selection is read now, while it belongs to this update, and the notification goes
        // out from the event loop once the refresh is finished.
        const QVariantList selected = services_.selectedFiles ? services_.selectedFiles() : QVariantList();
        QMetaObject::invokeMethod(
            this,
            [selected] {
                NotificationCenter::defaultCenter().post(key(N::MetaViewUpdate), nullptr,
                                                         {{key(N::object), selected}});
            },
            Qt::QueuedConnection);
    } else if (type == key(A::favorite) || type == key(A::registerNotice)) {
        recalculateKeyViewLoopLater();
    }
    // addfilesSetToSave and scanfilesSetToSave raise this flag. It survives refreshes of other
    // kinds and is lowered by the first one that has one of these action types.
    if (_bupdatebystartoradd &&
        isOneOf(type, {A::search, A::add, A::registerNotice, A::updateStatus, A::updateOCRFinished}))
        _bupdatebystartoradd = false;
}

// The two flags set here are read at the moment of the push, and so is currentfiles. The flags go
// in before the records, so the list already knows the reason when the data arrives.
void QVHFileListViewCtl::pushCollection(QVHCollectionListChild* child, QVHListPushFlags flags) {
    flags._bUpdateByStartOrAdd = _bupdatebystartoradd;
    flags.bToolBarFavourite = btoolbarfavorite;
    child->setFlags(flags);
    child->setDataSource(currentfiles);
}

// The view is looked up through a function and not passed directly, so the service can ask for it
// when it needs it. After the controller is gone the function answers null.
void QVHFileListViewCtl::requestFirstResponder() {
    if (!services_.makeFirstResponderIfNeeds) return;
    QPointer<QVHFileListViewCtl> self(this);
    services_.makeFirstResponderIfNeeds(
        [self]() -> QWidget* { return self ? self->willBeKeyView() : nullptr; });
}

// Sets currentfiles to all held records or just the favourites, and in the second case trims the
// saved selection to match. It doesn't push anything to a list itself.
void QVHFileListViewCtl::favoriteupdate(bool favoritesOnly) {
    const QVariantList all = [this] {
        QVariantList list;
        for (const QVariantMap& content : vm.Files)
            list << content;
        return list;
    }();
    const int folder = services_.folderType ? services_.folderType() : 0;
    // For these folder types the filter doesn't apply and the full list is used even with
    // favoritesOnly set. The types in the next test are exempt only while an index list is chosen.
    if (folder == 10 || folder == 11 || folder == 13 || folder == 27) {
        currentfiles = all;
        return;
    }
    if (folder == 20 || folder == 21 || folder == 25) {
        if (const auto indexMode = intDefault(K::currentIndexListModeTagKey);
            indexMode && *indexMode != int(IndexListMode::none)) {
            currentfiles = all;
            return;
        }
    }
    if (!favoritesOnly) {
        currentfiles = all;
        return;
    }
    QVariantList kept;
    QSet<QString> keptIds;
    const QString favoriteKey = QLatin1String(db::ItemKey::Text::isFavoriteKey);
    const QString idKey = QLatin1String(db::ItemKey::Text::objectIdKey);
    for (const QVariant& content : all) {
        const QVariantMap record = content.toMap();
        const QVariant favorite = record.value(favoriteKey);
        // Only a real bool true counts as a favourite. A record with the number 1 or with no value
        // is left out.
        if (favorite.typeId() != QMetaType::Bool || !favorite.toBool()) continue;
        kept << content;
        if (record.value(idKey).typeId() == QMetaType::QString)
            keptIds.insert(record.value(idKey).toString());
    }
    // Ids no longer listed are taken out of the selection: with a and c kept, a selection of a and
    // b becomes a. A favourite without a string id stays in the list but can't stay selected. If
    // nothing remains, the quick look is told before the empty selection is saved.
    const QVariant selection = defaults()->value(key(K::SelectedContens));
    if (selection.typeId() == QMetaType::QVariantList || selection.typeId() == QMetaType::QStringList) {
        QVariantList pruned;
        for (const QVariant& id : selection.toList())
            if (id.typeId() == QMetaType::QString && keptIds.contains(id.toString())) pruned << id;
        if (pruned.isEmpty() && services_.updateNoDataQuickLook) services_.updateNoDataQuickLook();
        defaults()->setValue(key(K::SelectedContens), pruned);
    }
    currentfiles = kept;
}

// Selects newly added files, but only if the saved selection is an array and empty. A selection
// the user already has stays, and a missing setting is not treated as empty. In those cases the
// start-or-add flag isn't raised either.
void QVHFileListViewCtl::addfilesSetToSave(const QVariant& object) {
    const auto ids = stringArrayOf(object);
    if (!ids) return;
    const QVariant selection = defaults()->value(key(K::SelectedContens));
    const bool emptyArray =
        (selection.typeId() == QMetaType::QVariantList && selection.toList().isEmpty()) ||
        (selection.typeId() == QMetaType::QStringList && selection.toStringList().isEmpty());
    if (!emptyArray) return;
    defaults()->setValue(key(K::SelectedContens), *ids);
    _bupdatebystartoradd = true;
}

// Unlike added files, scanned ones replace whatever was selected before.
void QVHFileListViewCtl::scanfilesSetToSave(const QVariant& object) {
    const auto ids = stringArrayOf(object);
    if (!ids) return;
    defaults()->setValue(key(K::SelectedContens), *ids);
    _bupdatebystartoradd = true;
}

} // namespace qv::dazu
