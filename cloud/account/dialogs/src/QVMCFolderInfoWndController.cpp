/*
 * Lets the user pick a cloud folder in a sheet with one list per folder level, and passes the
 * choice to the caller's completion block. dictColumns holds one entry per column: a category
 * while its level is still to be loaded, or the loaded level. Asking for the rows of a column that
 * is not loaded stores such a placeholder and starts a worker, which requests the level and posts
 * it back to the main thread, where applyLevel fills the list. Selecting a folder adds the next
 * column and repeats this. The worker shares the maps with the main thread under mapsLock_, and a
 * cancelled job's results are discarded.
 */
#include "qv/cloud/dialogs/QVMCFolderInfoWndController.h"

#include "qv/cloud/dialogs/QVMCControls.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "dazu/common/UI/QVButtons.h"
#include "qv/appkit/Appearance.h"
#include "qv/cloud/account/QCloudController.h"
#include "qv/cloud/account/QVMCCommon.h"
#include "qv/cloud/api/QVDazuQCloudController.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <condition_variable>
#include <thread>

namespace qv::cloud::dialogs {

namespace {

constexpr char kFile[] = "QVMCFolderInfoWndController";
namespace acc = qv::cloud::account;
using Category = QVMCFolderInfoWndController::Category;
using FolderInfo = QVMCFolderInfoWndController::FolderInfo;

// Item flag for a folder known to have nothing below it; userSelected opens no further column for
// it.
constexpr int kLeafRole = Qt::UserRole + 1;
constexpr int kColumnWidth = 200;
constexpr int64_t kFolderQueue = 8;
constexpr int64_t kPostType = 1;
// A reply the cloud client never hands back ends the wait after this; the column stays empty.
constexpr auto kReplyBound = std::chrono::seconds(120);
// What the combined cache key writes for a missing id or path.
const QString kNoPart = QStringLiteral("(null)");

QString text(const char* key) {
    return *acc::QVMCLocalizedString(QString::fromLatin1(key));
}

bool isService(const QString& service, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (service.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Compares what identifies a folder and leaves out flags such as childSelectable. A missing field
// equals another missing one but not an empty text.
bool same(const Category& a, const Category& b) {
    return a.childID() == b.childID() && a.childPath() == b.childPath() && a.childTitle() == b.childTitle();
}

bool filled(const std::optional<QString>& s) {
    return s && !s->isEmpty();
}

// The folder id and path a request for `c` sends, by the service's rule.
std::pair<std::optional<QString>, std::optional<QString>> requestArguments(const QString& service,
                                                                           const Category& c) {
    // Dropbox folders are addressed by path alone, the three services below by id alone, and
    // others by both. cacheKey makes the same distinction.
    if (isService(service, {"dropbox"})) return {std::nullopt, c.childPath()};
    if (isService(service, {"evernote", "googledrive", "box"})) return {c.childID(), std::nullopt};
    return {c.childID(), c.childPath()};
}

// Id "12" with path "/a" gives "12_/a"; without a path it gives "12_(null)". With neither there is
// no key.
std::optional<QString> combinedKey(const Category& c) {
    if (!filled(c.childID()) && !filled(c.childPath())) return std::nullopt;
    return (filled(c.childID()) ? *c.childID() : kNoPart) + QLatin1Char('_') +
           (filled(c.childPath()) ? *c.childPath() : kNoPart);
}

// Without a key the level is neither looked up in the cache nor stored there by reloadData, so it
// is requested each time.
std::optional<QString> cacheKey(const QString& service, const Category& c) {
    if (isService(service, {"dropbox"})) return filled(c.childPath()) ? c.childPath() : std::nullopt;
    if (isService(service, {"evernote", "googledrive", "box"}))
        return filled(c.childID()) ? c.childID() : std::nullopt;
    return combinedKey(c);
}

// Every element of the reply's "category" list changed by `change`.
void changeCategories(QVariantMap& reply, const std::function<void(QVariantMap&)>& change) {
    // QVariant hands out copies, so a changed element has to be written back into the list and the
    // list back into the reply.
    QVariantList list = reply.value(QStringLiteral("category")).toList();
    for (QVariant& element : list) {
        QVariantMap m = element.toMap();
        change(m);
        element = m;
    }
    reply.insert(QStringLiteral("category"), list);
}

QVariantMap oneEntryLevel(const QString& service, const QVariant& id, const QVariant& path,
                          const QVariant& title) {
    // Turns a missing or null value into empty text, so the entry holds a string in each of its
    // three fields.
    auto textOf = [](const QVariant& v) { return v.isValid() && !v.isNull() ? v.toString() : QString(); };
    return {{"parent_id", QString()},
            {"parent_path", QString()},
            {"external_service", service},
            {"category",
             QVariantList{QVariantMap{
                 {"child_id", textOf(id)}, {"child_path", textOf(path)}, {"child_title", textOf(title)}}}}};
}

} // namespace

// ---- the cells

QSize QVMCBrowserCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The fixed height replaces the computed one, so a row's font or icon does not change it.
    // Arabic gets 20 more in width.
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (qv::appkit::isArabicOC()) size.rwidth() += 20;
    size.setHeight(kHeight);
    return size;
}

void QVMCBrowserCell::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Set after the base call, which fills the option from the index and would overwrite earlier
    // values.
    option->textElideMode = Qt::ElideRight;
    option->decorationSize = QSize(kImageSize, kImageSize);
}

QPixmap QVMCBrowserCell::cellImage(const QPixmap& image) {
    // The image is stretched to a square of kImageSize; its proportions are not kept. A new pixmap
    // has undefined content, hence the transparent fill before drawing.
    QPixmap out(kImageSize, kImageSize);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setOpacity(1.0);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(out.rect(), image);
    return out;
}

// ---- the sheet

struct QVMCFolderInfoWndController::Job {
    // Goes from false to true and not back: each opening of the sheet creates a new job. The main
    // thread sets it while the worker reads it, hence the atomic.
    std::atomic<bool> cancelled{false};
};

namespace {

// One request's answer as the waiting worker sees it.
struct Wait {
    // lock guards the fields below. The object is shared between the waiting worker and the reply
    // callback, so a reply that comes after the worker gave up still writes into live memory.
    std::mutex lock;
    std::condition_variable changed;
    // started turns false when the request was refused at once; ok holds the success flag of an
    // answer that did come.
    bool done = false, started = true, ok = false;
    QVariantMap reply;
    void finish(bool isStarted, bool success, const QVariantMap& info) {
        std::lock_guard guard(lock);
        started = isStarted;
        ok = success;
        reply = info;
        done = true;
        changed.notify_all();
    }
    // True when the answer came; false when the job was cancelled or the bound ran out.
    bool waitFor(const std::atomic<bool>& cancelled, std::chrono::milliseconds step) {
        // The end is fixed on the steady clock once, so neither early wakeups nor clock changes
        // prolong the wait.
        const auto until = std::chrono::steady_clock::now() + kReplyBound;
        std::unique_lock guard(lock);
        // Setting the cancel flag does not notify the condition variable. The wait therefore wakes
        // after each step to look at the flag, and a cancellation is noticed within about one
        // step.
        while (!done && !cancelled.load()) {
            if (std::chrono::steady_clock::now() >= until) {
                qv::logError(kFile, "waitFor", __LINE__,
                             std::string("The cloud did not answer the folder request in time."));
                return false;
            }
            changed.wait_for(guard, step);
        }
        return done;
    }
};

struct Request {
    std::optional<QString> id, path;
    QString service;
    uint64_t businessMode = 0;
};

// Through the bridge's reply-block queue: the reply reaches the oldest waiting block, so one
// request is in flight at a time. None when the request could not be started or had no answer.
std::optional<QVariantMap> requestThroughBridge(const Request& r, const std::atomic<bool>& cancelled) {
    // Shared with the reply block, which may outlive this call when the wait ends early.
    auto wait = std::make_shared<Wait>();
    // The block is queued and the request posted in one main-thread task, while the calling worker
    // sleeps in waitFor. Called on the main thread, this would wait for a task it keeps from
    // running.
    acc::PerformOnMainThreadAsync([wait, r] {
        acc::QCloudController& bridge = acc::QCloudController::shared();
        // A reply without information becomes an empty map and still counts as an answer.
        bridge.arrBlock.push_back([wait](const std::optional<QVariantMap>& info) {
            wait->finish(true, true, info.value_or(QVariantMap()));
        });
        const uint64_t status = bridge.qvhQCManager->postHierarchyInfoReply(
            kFolderQueue, r.id, r.path, r.service, r.businessMode, false, bridge.replyForwarder(), kPostType);
        // A non-zero status means the request did not start and no reply will come. Its block must
        // leave the queue, or it would take the reply meant for the next request; it is the one
        // pushed just above.
        if (status != 0) {
            bridge.arrBlock.pop_back();
            wait->finish(false, false, {});
        }
    });
    if (!wait->waitFor(cancelled, std::chrono::milliseconds(300))) return std::nullopt;
    // waitFor has released the lock on return, so it is taken again to read the answer.
    std::lock_guard guard(wait->lock);
    if (!wait->started) return std::nullopt;
    return wait->reply;
}

// With a reply callback of its own: the success flag and the reply (empty on failure); an error is
// reported through the bridge. None when the request could not be started or had no answer.
std::optional<std::pair<bool, QVariantMap>> requestDirectly(const Request& r,
                                                            const std::atomic<bool>& cancelled) {
    auto wait = std::make_shared<Wait>();
    acc::PerformOnMainThreadAsync([wait, r] {
        // The callback may run on another thread: errors are passed to the bridge on the main
        // thread, while finish() can be called from anywhere because it takes the lock.
        const qv::cloud::ReplyCallback reply = [wait](const qv::Notification& n, bool ok, int) {
            if (!ok)
                acc::PerformOnMainThreadAsync(
                    [n] { acc::QCloudController::shared().didReceiveErrorNotification(n); });
            wait->finish(true, ok, ok ? n.userInfo : QVariantMap());
        };
        const uint64_t status = acc::QCloudController::shared().qvhQCManager->postHierarchyInfoReply(
            kFolderQueue, r.id, r.path, r.service, r.businessMode, false, reply, kPostType);
        if (status != 0) wait->finish(false, false, {});
    });
    // Polls every 100 ms, so a cancellation ends this wait sooner than the one through the bridge.
    if (!wait->waitFor(cancelled, std::chrono::milliseconds(100))) return std::nullopt;
    std::lock_guard guard(wait->lock);
    if (!wait->started) return std::nullopt;
    // A false flag means the service answered with a failure, which differs from having no answer
    // at all.
    return std::make_pair(wait->ok, wait->reply);
}

} // namespace

QVMCFolderInfoWndController& QVMCFolderInfoWndController::sharedController() {
    // beginSheetWithModalWindow can make the sheet a child of the caller's window, which deletes
    // it along with itself. The guarded pointer then turns null and the next call builds a new
    // sheet.
    static QPointer<QVMCFolderInfoWndController> shared;
    if (!shared) shared = new QVMCFolderInfoWndController; // one per application, kept to its end
    return *shared;
}

QVMCFolderInfoWndController::QVMCFolderInfoWndController(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("QVMCFolderInfoWndController"));
    setWindowTitle(text("IDS_FOLDERINFO_TITLE"));
    if (qv::appkit::isArabicOC()) setLayoutDirection(Qt::RightToLeft);
    baseView = new QVMCBaseView(this);
    browserScroll_ = new QScrollArea(baseView);
    browserScroll_->setObjectName(QStringLiteral("browser"));
    browserScroll_->setAccessibleName(text("IDS_FOLDERINFO_TITLE"));
    browserScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Each column's list scrolls vertically by itself; the outer area scrolls sideways between
    // columns.
    browserScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    browserScroll_->setWidgetResizable(true);
    browser_ = new QWidget;
    browserLayout_ = new QHBoxLayout(browser_);
    browserLayout_->setContentsMargins(0, 0, 0, 0);
    browserLayout_->setSpacing(1);
    // The stretch stays last and keeps the columns together at the leading edge; addColumn inserts
    // in front of it.
    browserLayout_->addStretch();
    browserScroll_->setWidget(browser_);
    pathField = new QLineEdit(baseView);
    pathField->setObjectName(QStringLiteral("pathField"));
    pathField->setReadOnly(true);
    pathField->setAccessibleName(QStringLiteral("path"));
    accessorialIndicator = new QProgressBar(baseView);
    accessorialIndicator->setObjectName(QStringLiteral("accessorialIndicator"));
    accessorialIndicator->setRange(0, 0);
    accessorialIndicator->setTextVisible(false);
    accessorialIndicator->setFixedSize(60, 12);
    accessorialIndicator->hide();
    selectButton = new qv::dazu::QVColorButton(baseView);
    selectButton->setObjectName(QStringLiteral("selectButton"));
    selectButton->setText(text("IDS_FOLDERINFO_SELECT_BTN"));
    selectButton->makeCancelButton();
    cancelButton = new qv::dazu::QVColorButton(baseView);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setText(text("IDS_FOLDERINFO_CANCEL_BTN"));
    cancelButton->makeCancelButton();
    for (qv::dazu::QVColorButton* button : {selectButton, cancelButton})
        button->setFixedSize(std::max(96, button->fontMetrics().horizontalAdvance(button->text()) + 28), 28);
    // Has to be set before setPresented(true) below, which makes this button the default one.
    baseView->mainButton = selectButton;
    baseView->progressIndicator = accessorialIndicator;

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(accessorialIndicator);
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    buttons->addWidget(selectButton);
    auto* column = new QVBoxLayout(baseView);
    column->addWidget(browserScroll_, 1);
    column->addWidget(pathField);
    column->addLayout(buttons);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(baseView);
    resize(640, 400);

    connect(selectButton, &QPushButton::clicked, this, [this] { mainButtonAction(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancelButtonAction(); });
    // Every way of closing goes through done(), so the result is handled in this one place.
    connect(this, &QDialog::finished, this, [this](int code) { sheetDidEnd(code); });
    selectionTrackTimer = new QTimer(this);
    selectionTrackTimer->setInterval(300);
    connect(selectionTrackTimer, &QTimer::timeout, this, [this] { trackSelection(); });
    // Both buttons stay disabled until setLoadingData(false) reports that a load has ended.
    selectButton->setEnabled(false);
    cancelButton->setEnabled(false);
    baseView->setPresented(true);
}

QVMCFolderInfoWndController::~QVMCFolderInfoWndController() {
    // Jobs cancelled by earlier openings may still be running and are counted in running_ as well.
    // The main thread blocks in the loop below, which ends because a job's waits watch the flag
    // and do not depend on the main thread once it is set.
    if (job_) job_->cancelled = true;
    // A job reads this sheet's maps until it sees the cancellation (within one poll of its wait).
    while (running_->load() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

QString QVMCFolderInfoWndController::getColumnKeyWithColumn(int column) {
    return QStringLiteral("Column_%1").arg(column);
}

// Reverses getColumnKeyWithColumn: "Column_2" gives 2. A key without an underscore or without a
// number after it gives 0.
int QVMCFolderInfoWndController::getColumnWithKey(const QString& key) {
    const qsizetype mark = key.indexOf(QLatin1Char('_'));
    return mark < 0 ? 0 : key.mid(mark + 1).toInt();
}

// Counts equal leading characters, case included: "/a/b" and "/a/c" share 3. An empty text gives
// 0.
int QVMCFolderInfoWndController::commonPrefixLengthBetween(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) return 0;
    int n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    return n;
}

// Chooses the row that leads towards folderID, or -1 when no row matches and none has children. An
// exact id or full name comes first, then an expandable folder whose id begins folderID, then the
// expandable one sharing the longest beginning, then the first expandable one.
int QVMCFolderInfoWndController::findBestRowInFolderInfo(const FolderInfo& info, const QString& folderID) {
    const QList<Category>& list = *info.categories();
    for (int i = 0; i < list.size(); ++i)
        if (list[i].childID() == folderID || list[i].childFullname() == folderID) return i;
    for (int i = 0; i < list.size(); ++i)
        if (list[i].childHasChildren && filled(list[i].childID()) && folderID.startsWith(*list[i].childID()))
            return i;
    // For "/a/b/c", the ids "/a/x" and "/a/b/d" share 3 and 5 characters, so the second wins. On a
    // tie the earlier row stays, and a row that shares nothing is not taken here.
    int best = -1, bestLength = 0;
    for (int i = 0; i < list.size(); ++i) {
        if (!list[i].childHasChildren) continue;
        const int length = commonPrefixLengthBetween(folderID, list[i].childID().value_or(QString()));
        if (length > bestLength) {
            best = i;
            bestLength = length;
        }
    }
    if (best >= 0) return best;
    for (int i = 0; i < list.size(); ++i)
        if (list[i].childHasChildren) return i;
    return -1;
}

QPixmap QVMCFolderInfoWndController::grayImageFromImage(const QPixmap& image) {
    QPixmap out(image.size());
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawPixmap(0, 0, image);
    // SourceAtop colours the pixels the image covers and leaves transparent ones alone, so the
    // result is a flat gray shape of the icon.
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.fillRect(out.rect(), Qt::gray);
    return out;
}

// False means the sheet was not opened, and then the completion block is not kept. True says only
// that the sheet is open; the first level is loaded later.
bool QVMCFolderInfoWndController::beginSheetWithModalWindow(QWidget* modalWindow, const QString& exService,
                                                            const std::optional<QString>& folderID,
                                                            const std::optional<QString>& folderPath,
                                                            uint64_t businessMode, Completed completedBlock) {
    if (exService.isEmpty()) {
        qv::logError(kFile, "beginSheetWithModalWindow", __LINE__,
                     std::string("exService should not be nil."));
        return false;
    }
    if (open_) endSheet();
    // A worker of the last opening may still be waiting for an answer. It keeps its own job, so
    // the new one below does not bring it back to life.
    if (job_) job_->cancelled = true;
    job_ = std::make_shared<Job>();
    // Each opening gets its own flag. An old job that finishes late clears the flag it captured
    // and not that of the new load.
    loading_ = std::make_shared<std::atomic<bool>>(false);
    {
        // Needed although the old job is cancelled: its worker may be reading the maps until it
        // next looks at the flag.
        std::lock_guard guard(mapsLock_);
        rootFolderInfo.reset();
        dictColumns.clear();
        dictCacheFolderInfo.clear();
    }
    loadingCategory.reset();
    exService_ = exService;
    folderID_ = folderID;
    folderPath_ = folderPath;
    businessMode_ = businessMode;
    selectButton->setEnabled(false);
    cancelButton->setEnabled(false);
    completedBlock_ = std::move(completedBlock);
    // -1 removes every column, column 0 included.
    removeColumnsAfter(-1);
    setSelectedPath(QString());
    // The flags are passed again because setParent without them would embed the sheet in the
    // window as a plain child.
    if (modalWindow && parentWidget() != modalWindow) setParent(modalWindow, windowFlags() | Qt::Sheet);
    setWindowModality(modalWindow ? Qt::WindowModal : Qt::ApplicationModal);
    open_ = true;
    open();
    const QPointer<QVMCFolderInfoWndController> self(this);
    const std::shared_ptr<Job> job = job_;
    acc::PerformOnMainThreadAfter(
        [self, job] {
            // In the 0.1 seconds before this runs, the sheet may have been closed or opened anew.
            // Then the job is cancelled or no longer the current one, and this opening must not
            // start a load.
            if (!self || job->cancelled || self->job_ != job) return;
            // The browser's path set to the empty text: column 0 is asked for.
            self->addColumn(0);
            // -1 stands for no selection, so the first tick of the timer that finds a selected row
            // reports it as a change.
            self->trackTempRow = self->trackTempColumn = -1;
            self->selectionTrackTimer->start();
        },
        0.1);
    return true;
}

void QVMCFolderInfoWndController::endSheet() {
    selectionTrackTimer->stop();
    trackTempRow = trackTempColumn = -1;
    const QPointer<QVMCFolderInfoWndController> self(this);
    // The closing runs later on the main thread, after the caller has returned; open_ stays true
    // until sheetDidEnd runs.
    acc::PerformOnMainThreadAsync([self] {
        if (self && self->open_) self->done(0);
    });
}

void QVMCFolderInfoWndController::mainButtonAction() {
    // Tests the button as well, so a call that does not come from a click is also refused while a
    // level is loading.
    if (!open_ || !selectButton->isEnabled()) return;
    done(kFolderSelected);
}

void QVMCFolderInfoWndController::cancelButtonAction() {
    if (!open_ || !cancelButton->isEnabled()) return;
    done(kFolderCancelled);
}

// Escape and the close button count as Cancel. They do nothing while the Cancel button is
// disabled, as it is during a load.
void QVMCFolderInfoWndController::reject() {
    cancelButtonAction();
}

void QVMCFolderInfoWndController::sheetDidEnd(int returnCode) {
    // Lets the result be handled once per opening, even if finished is emitted again.
    if (!open_) return;
    open_ = false;
    // Has to be read before the maps and columns are cleared below, since it is looked up in both.
    const std::optional<Category> chosen = getSelectedItem();
    // The block is taken out of the member first and called last, so it can open the sheet again
    // without its new block being cleared here.
    Completed completed = std::move(completedBlock_);
    completedBlock_ = nullptr;
    if (job_) job_->cancelled = true;
    selectionTrackTimer->stop();
    {
        std::lock_guard guard(mapsLock_);
        dictColumns.clear();
        dictCacheFolderInfo.clear();
        rootFolderInfo.reset();
    }
    removeColumnsAfter(-1);
    setSelectedPath(QString());
    if (!completed) return;
    // The block hears of a selection with a known folder, or of a cancel. Any other ending, such
    // as a selection without a folder, closes the sheet without a call.
    if (returnCode == kFolderSelected && chosen) {
        // The full name is preferred; the title serves where the service gives none.
        const QString name = !chosen->childFullname().isEmpty() ? chosen->childFullname()
                                                                : chosen->childTitle().value_or(QString());
        completed(returnCode, chosen->childID(), name, chosen->childPath(), chosen->isBusinessFolder);
    } else if (returnCode == kFolderCancelled) {
        completed(returnCode, std::nullopt, std::nullopt, std::nullopt, false);
    }
}

// ---- the browser

int QVMCFolderInfoWndController::selectedColumn() const {
    // Searched from the right, because the folders leading to the current one stay selected in the
    // columns to its left. The rightmost selection is the folder the user means.
    for (int n = int(columns_.size()) - 1; n >= 0; --n)
        if (!columns_[n]->selectedItems().isEmpty()) return n;
    return -1;
}

int QVMCFolderInfoWndController::selectedRowInColumn(int column) const {
    QListWidget* list = columns_.value(column);
    if (!list || list->selectedItems().isEmpty()) return -1;
    return list->row(list->selectedItems().first());
}

// No value when the column has no entry, is still a placeholder, or has no such row. The category
// is copied, so it can be used after the lock is gone. The method takes mapsLock_ itself, and its
// callers do not hold it.
std::optional<Category> QVMCFolderInfoWndController::categoryAt(int column, int row) const {
    std::lock_guard guard(mapsLock_);
    const auto it = dictColumns.constFind(getColumnKeyWithColumn(column));
    if (it == dictColumns.constEnd() || !it->isLevel()) return std::nullopt;
    const auto list = std::get<FolderInfo>(it->value).categories();
    if (row < 0 || row >= list->size()) return std::nullopt;
    return list->at(row);
}

std::optional<Category> QVMCFolderInfoWndController::getSelectedItem() const {
    const int column = selectedColumn();
    return column < 0 ? std::nullopt : categoryAt(column, selectedRowInColumn(column));
}

// Creates the lists still missing up to this column, then fills the last one, which may start a
// load.
void QVMCFolderInfoWndController::addColumn(int column) {
    while (columns_.size() <= column) {
        auto* list = new QListWidget(browser_);
        const int n = int(columns_.size());
        list->setObjectName(QStringLiteral("column%1").arg(n));
        list->setAccessibleName(QStringLiteral("column %1").arg(n + 1));
        list->setItemDelegate(new QVMCBrowserCell(list));
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setFixedWidth(kColumnWidth);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setIconSize(QSize(QVMCBrowserCell::kImageSize, QVMCBrowserCell::kImageSize));
        list->setUniformItemSizes(true);
        list->setTextElideMode(Qt::ElideRight);
        QFont font = list->font();
        font.setPixelSize(13);
        list->setFont(font);
        // The index captured here stays right because columns are removed from the end only.
        // filling_ holds back the selection changes that reloadColumn causes while it rebuilds the
        // items.
        connect(list, &QListWidget::itemSelectionChanged, this, [this, n] {
            if (filling_) return;
            userSelected(n, selectedRowInColumn(n));
        });
        connect(list, &QListWidget::itemDoubleClicked, this, [this] { browserItemDidDoubleClick(); });
        // Goes before the trailing stretch, which is the layout's last item.
        browserLayout_->insertWidget(browserLayout_->count() - 1, list);
        columns_ << list;
    }
    reloadColumn(column);
    const QPointer<QVMCFolderInfoWndController> self(this);
    // A new column has no final position until the layout has run, so scrolling to it waits for
    // the next turn of the event loop. By then the column may be gone, hence the test.
    QTimer::singleShot(0, this, [self, column] {
        if (self && self->columns_.value(column))
            self->browserScroll_->ensureWidgetVisible(self->columns_[column]);
    });
}

void QVMCFolderInfoWndController::removeColumnsAfter(int column) {
    // With column 0 one list remains, with -1 none.
    while (columns_.size() > column + 1) {
        QListWidget* list = columns_.takeLast();
        list->hide();
        // Removal can start inside a signal handler of the browser, so the list is hidden at once
        // and deleted when control is back in the event loop.
        list->deleteLater();
    }
    // The last column changed: with no column left selected, nothing can be chosen.
    if (column <= 0 && selectedColumn() < 0) selectButton->setEnabled(false);
}

void QVMCFolderInfoWndController::userSelected(int column, int row) {
    // The columns to the right show the folder selected before, so they go first.
    removeColumnsAfter(column);
    {
        std::lock_guard guard(mapsLock_);
        // Selecting in column 1 erases the entries of columns 3 and up. That of column 2 is left
        // for numberOfRowsInColumn, which compares its owner with the new selection.
        for (auto it = dictColumns.begin(); it != dictColumns.end();) {
            const int n = getColumnWithKey(it.key());
            // The entry of the next column stays when it belongs to the folder now selected.
            if (n > column + 1)
                it = dictColumns.erase(it);
            else
                ++it;
        }
    }
    const std::optional<Category> folder = categoryAt(column, row);
    QListWidget* list = columns_.value(column);
    // A cleared selection arrives with row -1 and ends here: the columns to the right are gone and
    // no new one is added.
    if (!folder || !list || row < 0) return;
    if (!folder->childHasChildren || list->item(row)->data(kLeafRole).toBool()) return;
    addColumn(column + 1);
}

// Does more than count: for a column that is not loaded, or loaded for another folder, it records
// a placeholder, starts the load and returns 0. applyLevel fills the column once the level has
// arrived.
int QVMCFolderInfoWndController::numberOfRowsInColumn(int column) {
    const std::optional<Category> selected =
        column > 0 ? categoryAt(column - 1, selectedRowInColumn(column - 1)) : std::nullopt;
    // Stays -1 when there is no usable level, which keeps "not loaded" apart from a loaded level
    // of 0 rows.
    int count = -1;
    {
        std::lock_guard guard(mapsLock_);
        const QString key = getColumnKeyWithColumn(column);
        const auto it = dictColumns.constFind(key);
        // Loaded and current: the level of the folder selected to its left.
        if (it != dictColumns.constEnd() && it->isLevel() &&
            (column == 0 || !selected || !it->owner || same(*it->owner, *selected)))
            count = int(std::get<FolderInfo>(it->value).categories()->size());
        else
            dictColumns.insert(key, Entry{selected ? *selected : Category(), selected});
    }
    if (count < 0) {
        // Called after the lock above is released: reloadData disables the browser and looks up
        // the selected folder, which takes mapsLock_ again.
        reloadData();
        return 0;
    }
    // An opened folder without folders below it is a leaf.
    if (count == 0 && column > 0) markSelectedCellAsLeaf(column - 1);
    return count;
}

// The mark lives on the list item alone; when the column is filled again, it is set anew from
// childHasChildren.
void QVMCFolderInfoWndController::markSelectedCellAsLeaf(int column) {
    QListWidget* list = columns_.value(column);
    const int row = selectedRowInColumn(column);
    if (list && row >= 0) list->item(row)->setData(kLeafRole, true);
}

void QVMCFolderInfoWndController::reloadColumn(int column) {
    QListWidget* list = columns_.value(column);
    if (!list) return;
    // Must come first, as it may replace an outdated level with a placeholder. The copy below then
    // finds no categories and the column is shown empty.
    const int rows = numberOfRowsInColumn(column);
    QList<Category> categories;
    {
        // Copied under the lock, so the items can be built without keeping a worker waiting.
        std::lock_guard guard(mapsLock_);
        const auto it = dictColumns.constFind(getColumnKeyWithColumn(column));
        if (it != dictColumns.constEnd() && it->isLevel())
            categories = *std::get<FolderInfo>(it->value).categories();
    }
    // Read before clear() drops it, so that the same row can be selected again in the loop.
    const int selectedRow = selectedRowInColumn(column);
    filling_ = true;
    list->clear();
    const QPixmap folder = QVMCBrowserCell::cellImage(
        style()->standardIcon(QStyle::SP_DirIcon).pixmap(QVMCBrowserCell::kImageSize));
    const QPixmap grey = grayImageFromImage(folder);
    for (int r = 0; r < rows && r < categories.size(); ++r) {
        const Category& c = categories[r];
        auto* item = new QListWidgetItem(c.childTitle().value_or(QString()));
        item->setIcon(QIcon(c.childSelectable ? folder : grey));
        item->setData(kLeafRole, !c.childHasChildren);
        item->setToolTip(c.childTitle().value_or(QString()));
        // Gray marks a folder that cannot be chosen. It can still be opened when it has children.
        if (!c.childSelectable) item->setForeground(QColor(Qt::gray));
        list->addItem(item);
        if (r == selectedRow) item->setSelected(true);
    }
    filling_ = false;
}

// Loads the folder again from the service, even if its level is already known. Not done for
// Evernote, nor while another load is running.
void QVMCFolderInfoWndController::browserItemDidDoubleClick() {
    if (isService(exService_, {"evernote"}) || loadingData()) return;
    const int column = selectedColumn();
    const std::optional<Category> folder = getSelectedItem();
    if (column < 0 || !folder || !folder->childHasChildren) return;
    {
        std::lock_guard guard(mapsLock_);
        // Both the cached level and the loaded entry have to go; with either left, the old content
        // would be shown again.
        if (const std::optional<QString> key = cacheKey(exService_, *folder))
            dictCacheFolderInfo.remove(*key);
        // A placeholder in place of the level makes numberOfRowsInColumn treat the next column as
        // not loaded.
        dictColumns.insert(getColumnKeyWithColumn(column + 1), Entry{*folder, folder});
    }
    removeColumnsAfter(column);
    addColumn(column + 1);
}

// ---- loading

void QVMCFolderInfoWndController::reloadData() {
    if (loadingData()) return;
    setLoadingData(true);
    // Counted before the job is handed over, so the destructor also waits for a job that has not
    // begun to run.
    running_->fetch_add(1);
    // The worker gets copies of these members, because a new opening may change them while it
    // runs. What it does read from the sheet are the maps, under their lock.
    const std::shared_ptr<Job> job = job_;
    const std::shared_ptr<std::atomic<bool>> loading = loading_;
    const QPointer<QVMCFolderInfoWndController> self(this);
    const QString service = exService_;
    const uint64_t mode = businessMode_;
    const QString folderID = folderID_.value_or(QString());
    const std::optional<QString> folderPath = folderPath_;
    acc::PerformAsync([this, self, job, loading, service, mode, folderID, folderPath] {
        const auto finish = [self, job, loading, running = running_] {
            acc::PerformOnMainThreadAsync([self, job, loading] {
                // Cleared even when another opening has taken over, since the flag belongs to this
                // job. The buttons are updated only if the job is still the current one.
                loading->store(false);
                if (self && self->job_ == job) self->setLoadingData(false);
            });
            // The sheet may go once this is false: nothing of it is read after.
            running->fetch_sub(1);
        };
        const std::atomic<bool>& cancelled = job->cancelled;
        auto request = [&](const Category& c, uint64_t businessMode) {
            const auto [id, path] = requestArguments(service, c);
            qv::logDebug(kFile, "reloadData", __LINE__,
                         "reloadData MainThread? : " + std::to_string(qv::isMainThread() ? 1 : 0));
            return requestThroughBridge({id, path, service, businessMode}, cancelled);
        };
        // One folder's level for the expansion, cached under the combined key.
        auto fetchFolderInfoForCategory = [&](const Category& c) -> std::optional<FolderInfo> {
            // Uses a reply callback of its own and not the bridge's queue. No answer, a failure
            // and an empty reply all count as no level.
            const auto answer = requestDirectly({c.childID(), c.childPath(), service, mode}, cancelled);
            if (!answer || answer->second.isEmpty()) return std::nullopt;
            FolderInfo level(answer->second);
            if (const std::optional<QString> key = combinedKey(c); key && level.exService()) {
                std::lock_guard guard(mapsLock_);
                dictCacheFolderInfo.insert(*key, level);
            }
            return level;
        };
        // Asks the service for the configured folder and looks at the success flag alone; the
        // content of the reply is not used.
        auto isFolderIDValid = [&]() -> bool {
            if (folderID.isEmpty()) return false;
            const auto answer = requestDirectly({folderID, folderPath, service, mode}, cancelled);
            return answer && answer->first;
        };
        // The rows to select, one per column, down to the configured folder.
        auto preloadAllLevels = [&](const FolderInfo& top) {
            QList<int> rows;
            FolderInfo level = top;
            // top is column 0, so the first level loaded here belongs to column 1. Rows {2, 0}
            // mean row 2 in column 0 and then row 0 in column 1.
            int column = 1;
            while (!cancelled) {
                const int row = findBestRowInFolderInfo(level, folderID);
                // No row leads further down, so the path ends here and the rows found so far are
                // still used.
                if (row < 0) return rows;
                rows << row;
                const Category c = level.categories()->at(row);
                // The configured folder is reached. Its own level is loaded too when it has
                // children, so that selecting it finds the next column ready.
                if (c.childID() == folderID || c.childFullname() == folderID) {
                    if (c.childHasChildren)
                        if (const std::optional<FolderInfo> below = fetchFolderInfoForCategory(c)) {
                            std::lock_guard guard(mapsLock_);
                            dictColumns.insert(getColumnKeyWithColumn(column), Entry{*below, c});
                        }
                    return rows;
                }
                const std::optional<FolderInfo> below = fetchFolderInfoForCategory(c);
                if (!below) {
                    qv::logDebug(kFile, "preloadAllLevels", __LINE__,
                                 "preloadAllLevels: fetchFolderInfoForCategory returned nil at column " +
                                     std::to_string(column));
                    return rows;
                }
                {
                    std::lock_guard guard(mapsLock_);
                    // The owner is stored with the level. When expandToRows selects that folder,
                    // numberOfRowsInColumn sees that the level belongs to it and sends no second
                    // request.
                    dictColumns.insert(getColumnKeyWithColumn(column), Entry{*below, c});
                }
                level = *below;
                ++column;
            }
            return rows;
        };
        // The one-entry level of the parent of the reply's first folder.
        auto getRootFolderInfoWithInfo = [&](const QVariantMap& reply) -> std::optional<FolderInfo> {
            const FolderInfo first(reply);
            if (reply.isEmpty() || first.categories()->isEmpty()) {
                qv::logDebug(kFile, "getRootFolderInfoWithInfo", __LINE__,
                             std::string("getRootFolderInfoWithInfo failed."));
                return std::nullopt;
            }
            // The reply does not name the folder it lists. Asking for its first child brings back
            // that child's parent, which is the folder wanted.
            const Category c = first.categories()->first();
            const std::optional<QVariantMap> parent = request(c, mode);
            if (!parent) {
                qv::logError(kFile, "getRootFolderInfoWithInfo", __LINE__,
                             "loadRootFolderInfoWithCategory with " +
                                 c.childTitle().value_or(QString()).toStdString() + " failed.");
                return std::nullopt;
            }
            const QString parentID = parent->value(QStringLiteral("parent_id")).toString();
            const QString parentPath = parent->value(QStringLiteral("parent_path")).toString();
            // Without id and path there is nothing to address the folder by. If only the path is
            // missing, the entry is titled "/".
            if (parentID.isEmpty() && parentPath.isEmpty()) {
                qv::logError(kFile, "getRootFolderInfoWithInfo", __LINE__,
                             std::string("getRootFolderInfoWithInfo failed."));
                return std::nullopt;
            }
            return FolderInfo(oneEntryLevel(service, parentID, parentPath,
                                            parentPath.isEmpty() ? QStringLiteral("/") : parentPath));
        };

        // A copy of the keys, because the lock is not held during the requests and the map may
        // change meanwhile. Each key is therefore looked up again in the loop.
        QStringList keys;
        {
            std::lock_guard guard(mapsLock_);
            keys = dictColumns.keys();
        }
        for (const QString& key : keys) {
            if (cancelled) break;
            std::optional<Category> placeholder;
            {
                std::lock_guard guard(mapsLock_);
                // Below the top level of these services nothing is loaded.
                bool stop = false;
                for (const Entry& e : std::as_const(dictColumns))
                    if (e.isLevel() &&
                        isService(std::get<FolderInfo>(e.value).exService().value_or(QString()),
                                  {"evernote", "freee"}))
                        stop = true;
                if (stop) break;
                const auto it = dictColumns.constFind(key);
                // Nothing to do for an entry erased since then or already loaded.
                if (it == dictColumns.constEnd() || it->isLevel()) continue;
                placeholder = std::get<Category>(it->value);
            }
            const int column = getColumnWithKey(key);
            const std::optional<QString> cache = cacheKey(service, *placeholder);
            if (cache) {
                std::optional<FolderInfo> cached;
                {
                    std::lock_guard guard(mapsLock_);
                    if (dictCacheFolderInfo.contains(*cache)) cached = dictCacheFolderInfo.value(*cache);
                }
                if (cached) {
                    // The level is handed over on the main thread, where the widgets live. By then
                    // the sheet may be gone or opened again, so both are checked there.
                    acc::PerformOnMainThreadAsync([self, job, column, placeholder, cached] {
                        if (self && self->job_ == job)
                            self->applyLevel(job, column, placeholder, *cached, {});
                    });
                    continue;
                }
            }
            std::optional<QVariantMap> reply = request(*placeholder, mode);
            if (!reply) {
                qv::logDebug(kFile, "reloadData", __LINE__,
                             "getFolderInfo with " +
                                 placeholder->childTitle().value_or(QString()).toStdString() + " failed.");
                // The entry remains a placeholder, so the next time the column's rows are asked
                // for, the request is sent again.
                continue;
            }
            if (cancelled) break;
            // Done before the Evernote merge below, so that in the merged list only the business
            // folders carry the flag.
            if (mode == 1)
                changeCategories(*reply, [](QVariantMap& m) { m.insert("isBusinessFolder", true); });
            // Until a first level has been loaded, the reply is read by the rules for the top
            // level; afterwards it is an ordinary level below it.
            bool rootKnown;
            {
                std::lock_guard guard(mapsLock_);
                rootKnown = rootFolderInfo.has_value();
            }
            std::optional<FolderInfo> level;
            bool expansionAllowed = false;
            if (rootKnown) {
                // These services show their top level only, so a reply for a lower folder is not
                // turned into a column.
                if (isService(service, {"evernote", "shoeboxed", "xero", "freee"})) continue;
                level = FolderInfo(*reply);
            } else if (isService(service, {"evernote"})) {
                if (mode == 1) {
                    // Tells the two kinds apart in the merged list: "Notes" becomes "Notes( for
                    // Business )".
                    changeCategories(*reply, [](QVariantMap& m) {
                        m.insert("child_title",
                                 m.value("child_title").toString() + QStringLiteral("( for Business )"));
                    });
                    // The first reply covers business mode 1; a second request with mode 0 brings
                    // the other folders. If that one fails, the column is left unloaded.
                    std::optional<QVariantMap> personal = request(*placeholder, 0);
                    if (!personal) {
                        qv::logDebug(kFile, "reloadData", __LINE__,
                                     "getFolderInfo with " +
                                         placeholder->childTitle().value_or(QString()).toStdString() +
                                         " failed.");
                        continue;
                    }
                    // The folders of mode 0 come first, the business ones after them. The other
                    // fields of the merged reply are those of the mode 0 reply.
                    QVariantList merged = personal->value(QStringLiteral("category")).toList();
                    merged += reply->value(QStringLiteral("category")).toList();
                    personal->insert(QStringLiteral("category"), merged);
                    reply = personal;
                }
                level = FolderInfo(*reply);
            } else if (isService(service, {"shoeboxed", "xero", "freee"})) {
                level = FolderInfo(*reply);
            } else {
                // An empty id means the reply already is the top level. A non-empty one names the
                // folder whose children were listed, so that folder is shown as the single first
                // entry. If the field is missing or no text, the parent has to be asked for.
                const QVariant current = reply->value(QStringLiteral("current_id"));
                if (current.typeId() == QMetaType::QString && current.toString().isEmpty()) {
                    level = FolderInfo(*reply);
                    expansionAllowed = true;
                } else if (current.typeId() == QMetaType::QString) {
                    level = FolderInfo(oneEntryLevel(service, current,
                                                     reply->value(QStringLiteral("parent_path")),
                                                     reply->value(QStringLiteral("current_fullname"))));
                    expansionAllowed = true;
                } else {
                    level = getRootFolderInfoWithInfo(*reply);
                }
            }
            if (!level) continue;
            if (!rootKnown) {
                std::lock_guard guard(mapsLock_);
                // Later placeholders in this same loop are read as lower levels from here on.
                rootFolderInfo = *level;
            }
            if (cache && level->exService()) {
                std::lock_guard guard(mapsLock_);
                dictCacheFolderInfo.insert(*cache, *level);
            }
            QList<int> expansion;
            // The configured folder is opened for the first column only, and after the service has
            // confirmed it. All levels on the way are stored before the result is posted, so the
            // rows can be selected without further loading.
            if (column == 0 && !folderID.isEmpty() && expansionAllowed && isFolderIDValid())
                expansion = preloadAllLevels(*level);
            const FolderInfo shown = *level;
            acc::PerformOnMainThreadAsync([self, job, column, placeholder, shown, expansion] {
                if (self && self->job_ == job) self->applyLevel(job, column, placeholder, shown, expansion);
            });
        }
        // Every way out of the loop ends here; leaving earlier would keep the sheet disabled and
        // the destructor waiting.
        finish();
    });
}

// Runs on the main thread with a level from the worker or the cache. expansion lists the rows to
// select afterwards, or is empty.
void QVMCFolderInfoWndController::applyLevel(const std::shared_ptr<Job>& job, int column,
                                             const std::optional<Category>& placeholder,
                                             const FolderInfo& level, const QList<int>& expansion) {
    if (job->cancelled) return;
    loadingCategory = placeholder;
    {
        std::lock_guard guard(mapsLock_);
        const QString key = getColumnKeyWithColumn(column);
        // The owner is carried over from the placeholder; numberOfRowsInColumn needs it to tell
        // whether the level still fits the selection.
        const std::optional<Category> owner = dictColumns.value(key).owner;
        dictColumns.insert(key, Entry{level, owner});
    }
    // Comes after the insert: with the placeholder still in the map, this call would find no
    // level.
    reloadColumn(column);
    if (!expansion.isEmpty()) expandToRows(expansion, 0);
}

// Selects one row per column, each in its own turn of the event loop. Selecting in column 0 adds
// column 1 through userSelected, and the next step then works in that new list. It stops when a
// list or row does not exist.
void QVMCFolderInfoWndController::expandToRows(const QList<int>& rows, int index) {
    if (index >= rows.size()) return;
    QListWidget* list = columns_.value(index);
    if (!list || rows[index] >= list->count()) return;
    list->setCurrentRow(rows[index]);
    if (index + 1 < rows.size()) {
        const QPointer<QVMCFolderInfoWndController> self(this);
        QTimer::singleShot(0, this, [self, rows, index] {
            if (self) self->expandToRows(rows, index + 1);
        });
    }
}

void QVMCFolderInfoWndController::setLoadingData(bool on) {
    loading_->store(on);
    const bool rowSelected = selectedColumn() >= 0;
    const std::optional<Category> folder = getSelectedItem();
    // Needs a selected row, no running load and a folder that may be chosen. A row whose category
    // is not known does not block the button here.
    selectButton->setEnabled(rowSelected && !on && (!folder || folder->childSelectable));
    cancelButton->setEnabled(!on);
    // Disabling the browser keeps the user from changing the selection during a load. It also
    // takes the focus away, which is why a list gets it back below.
    browserScroll_->setEnabled(!on);
    if (!on) {
        const int column = selectedColumn();
        // Falls back to column 0 without a selection; if there is no column at all, the pointer is
        // null and nothing happens.
        if (QListWidget* list = columns_.value(column < 0 ? 0 : column)) list->setFocus();
    }
    accessorialIndicator->setVisible(on);
}

void QVMCFolderInfoWndController::setSelectedPath(const QString& path) {
    selectedPath_ = path;
    pathField->setText(path);
    pathField->setToolTip(path);
}

// Called by the timer every 300 ms. Comparing with the last pair means a selection is reported
// once, up to 300 ms after it was made.
void QVMCFolderInfoWndController::trackSelection() {
    const int column = selectedColumn();
    const int row = column < 0 ? -1 : selectedRowInColumn(column);
    if (row == trackTempRow && column == trackTempColumn) return;
    trackTempRow = row;
    trackTempColumn = column;
    selectionDidChange(row, column);
}

void QVMCFolderInfoWndController::selectionDidChange(int row, int column) {
    qv::logInfo(kFile, "selectionDidChange", __LINE__,
                "selected, row = " + std::to_string(row) + ", column = " + std::to_string(column));
    // During a load the button belongs to setLoadingData, which sets it again when the load ends.
    if (!loadingData()) selectButton->setEnabled(row >= 0);
    if (row < 0 || column < 0) {
        setSelectedPath(QString());
        return;
    }
    const std::optional<Category> folder = getSelectedItem();
    if (!folder) {
        selectButton->setEnabled(false);
        return;
    }
    // The path is shown if there is one, else the title; a full name, where given, replaces both.
    QString path =
        filled(folder->childPath()) ? *folder->childPath() : folder->childTitle().value_or(QString());
    if (!folder->childFullname().isEmpty()) path = folder->childFullname();
    setSelectedPath(path);
    if (!loadingData()) selectButton->setEnabled(folder->childSelectable);
    qv::logInfo(kFile, "selectionDidChange", __LINE__,
                "selected folder:\nfolderID: " + folder->childID().value_or(QString()).toStdString() +
                    "\nfolderName: " + folder->childTitle().value_or(QString()).toStdString() +
                    "\nfolderPath: " + folder->childPath().value_or(QString()).toStdString());
}

} // namespace qv::cloud::dialogs
