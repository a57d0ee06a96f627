#pragma once
// Shared pieces of the content area's tests: the application, waits on the event loop, recording
// services and Files values made by the real reducer.

#include "dazu/contentlist/QVHFileListViewCtl.h"

#include "dazu/state/FileActions.h"
#include "dazu/state/FileReducer.h"

#include "../../state/tests/StoreDrainAtEnd.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVReduxKit/Action.h"
#include "qv/defaults/Defaults.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>
#include <memory>

namespace contentarea {

using namespace qv::dazu;

// Offscreen, unless the test has started its own display first (a private X server) and says so.
inline QApplication* app(bool onItsOwnDisplay = false) {
    static QApplication* a = [onItsOwnDisplay] {
        if (!onItsOwnDisplay) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "qvdazucontentlist_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}

// Spins the event loop until done() (a generous bound: a wait, never a timing assertion).
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Runs what is queued on the GUI thread so far (twice: a queued step may queue one more).
inline void settle() {
    for (int i = 0; i < 2; ++i) {
        auto done = std::make_shared<bool>(false);
        QMetaObject::invokeMethod(
            app(), [done] { *done = true; }, Qt::QueuedConnection);
        waitUntil([&] { return *done; });
    }
}

inline qv::Defaults* defaults() {
    return qv::Defaults::standard();
}

// Every user default the area reads, removed.
inline void clearDefaults() {
    for (const char* k :
         {FileListDefaultsKey::isQcloud, FileListDefaultsKey::isDataSync,
          FileListDefaultsKey::currentViewModeTag, FileListDefaultsKey::dataSyncCurrentViewModeTag,
          FileListDefaultsKey::currentIndexListModeTagKey, FileListDefaultsKey::isDisplayFavoriteFiles,
          FileListDefaultsKey::SelectedContens, "SidebarSelectedItem"})
        defaults()->remove(QLatin1String(k));
}

// What the area asked of the rest of the application.
struct Recorder {
    QList<QStringList> metaRequests;
    std::function<void(const QVariantMap&)> lastFill;
    int cancels = 0;
    std::optional<QVHSearchDataModel> search;
    QList<searchWhereType> searches;
    QList<std::pair<QVariantMap, QString>> shared, dataSync;
    int sharedEnds = 0, dataSyncEnds = 0;
    bool dataSyncShown = false;
    int firstResponderRequests = 0;
    int keyViewLoops = 0;
    int noDataQuickLooks = 0;
    int folderType = 0;
    QList<QStringList> logLines;

    QVHFileListViewCtl::Services services(bool withStore = false) {
        QVHFileListViewCtl::Services s = QVHFileListViewCtl::defaultServices();
        if (!withStore) s.store = [] { return qv::redux::StorePtr<qv::redux::StateDict>(); };
        s.initMetaData = [this](const QStringList& kinds, std::function<void(const QVariantMap&)> fill) {
            metaRequests << kinds;
            lastFill = std::move(fill);
        };
        s.cancelSearch = [this] { ++cancels; };
        s.storedSearch = [this] { return search; };
        s.searchFiles = [this](const QVHSearchDataModel&, searchWhereType w) { searches << w; };
        s.sharedProgress = [this](const QVariantMap& info, const QString& sid) {
            shared << std::pair{info, sid};
        };
        s.endSharedProgress = [this] { ++sharedEnds; };
        s.dataSyncProgress = [this](const QVariantMap& info, const QString& sid) {
            dataSync << std::pair{info, sid};
        };
        s.dataSyncProgressShown = [this] { return dataSyncShown; };
        s.endDataSyncProgress = [this] { ++dataSyncEnds; };
        s.makeFirstResponderIfNeeds = [this](std::function<QWidget*()>) { ++firstResponderRequests; };
        s.recalculateKeyViewLoop = [this](QWidget*) { ++keyViewLoops; };
        s.runAfter = [](int, std::function<void()> task) {
            QMetaObject::invokeMethod(app(), task, Qt::QueuedConnection);
        };
        s.updateNoDataQuickLook = [this] { ++noDataQuickLooks; };
        s.folderType = [this] { return folderType; };
        s.selectedFiles = [] { return QVariantList(); };
        s.isinSearching = [] { return false; };
        s.scanSpecLog = [this](const QStringList& lines) { logLines << lines; };
        return s;
    }
};

// The lists of an area made with the stand-ins.
inline QVHStandInList* summaryOf(QVHFileListViewCtl& c) {
    return static_cast<QVHStandInList*>(c.sortctr());
}
inline QVHStandInList* thumbnailsOf(QVHFileListViewCtl& c) {
    return static_cast<QVHStandInList*>(c.Thumbnailctr());
}
inline QVHStandInDetailList* detailOf(QVHFileListViewCtl& c) {
    return static_cast<QVHStandInDetailList*>(c.FLctr());
}
inline QVHStandInIndexList* indexOf(QVHFileListViewCtl& c, int i) {
    QVHIndexListChild* list = i == 0 ? c.companyListCtrl() : i == 1 ? c.personNameCtrl() : c.storeListCtrl();
    return static_cast<QVHStandInIndexList*>(list);
}
inline QVHStandInCloudList* cloudOf(QVHFileListViewCtl& c) {
    return static_cast<QVHStandInCloudList*>(c.qcloudFileListViewCtl());
}

inline QVariantMap content(const QString& id, bool favorite = false) {
    return {{"objectId", id}, {"title", id}, {"isFavorite", favorite}, {"docType", 1}, {"fileType", 1}};
}

// The Files slice as the real reducer makes it, one action after another.
class FilesSlice {
public:
    FilesSlice() { state_.insert("Files", QVariant::fromValue(QVFilesModel())); }
    QVariant value() const { return state_.value("Files"); }
    QVFilesModel model() const { return value().value<QVFilesModel>(); }
    // Applies one action; answers the slice before and after.
    std::pair<QVariant, QVariant> apply(const qv::redux::ActionPtr& action) {
        const QVariant before = value();
        if (auto next = QVFileReducer::handleAction(state_, *action)) state_ = *next;
        return {before, value()};
    }
    static qv::redux::ActionPtr status(QVFileActionType type, qv::redux::ActionStatus s,
                                       QVariant payload = {}) {
        return qv::redux::makeAction<qv::redux::StatusChangedAction>(
            toString(type), QStringLiteral("Files"), std::move(payload), QVariant(),
            s == qv::redux::ActionStatus::Rejected, s);
    }
    // A whole search: its start and its one batch.
    std::pair<QVariant, QVariant> search(const QVariantList& files) {
        const QVariant before = value();
        apply(status(QVFileActionType::search, qv::redux::ActionStatus::Initializing,
                     QVariant::fromValue(
                         QVHSearchDataModel{qv::db::QVContentQueryPredicate(), searchWhereType::sidebar})));
        apply(status(QVFileActionType::search, qv::redux::ActionStatus::Fulfilled,
                     QVariantMap{{"FILES", files}}));
        return {before, value()};
    }

private:
    qv::redux::StateDict state_;
};

} // namespace contentarea
