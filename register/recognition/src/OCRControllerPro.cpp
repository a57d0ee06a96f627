// The recognition queue: the ordered list of entries, the two monitors of the image-processing server
// that take them one at a time, the completion of each content and the end of a run. Everything
// that touches the list, its counters and the monitors runs on the serial queue "ExtractOCRResult".

#include "OCRControllerPro.h"

#include "AIController.h"
#include "ContentPDFReplace.h"
#include "DBContentHandle.h"
#include "DBController.h"
#include "FileNames.h"
#include "LanguageCodes.h"
#include "NoticeFiles.h"
#include "NotificationController.h"
#include "SettingsLookups.h"

#include "Connection/ProcessController.h"

#include "register/files/ContentLock.h"

#include "QVDBManager/Entities.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/Paths.h"
#include "qv/fs/Fs.h"
#include "qv/plist/Archive.h"
#include "qv/plist/QtPlist.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <future>
#include <thread>

namespace qv::reg {

using namespace qv::xpc;

namespace {

// launchSlot gives up after this many failed starts in a row; takeWork then fails the content it
// had picked and goes on with the rest of the list.
constexpr int kLaunchTries = 5;
// endSlots sleeps this long between two looks at a program that is still ending. The deadline,
// kEndBound ahead, is taken once before its loop, so the time spent on the first slot is gone for
// the second.
constexpr auto kEndPoll = std::chrono::milliseconds(50);
constexpr auto kEndBound = std::chrono::seconds(10);
// The three delivery values multiply: a message that gets no verdict costs 3 x (15 s + 0.2 s) =
// 45.6 s. deliverToSlot is called on the recognition queue, so the list stands still for that
// time; weigh this before raising one of them.
constexpr int kDeliveryTries = 3;
constexpr auto kDeliveryBound = std::chrono::seconds(15);
constexpr auto kDeliveryPause = std::chrono::milliseconds(200);
// How long a slot may hold a content without an answer: a base and a share per page.
constexpr int kResultBaseMs = 120000;
// One page gets 120000 + 60000 = 180000 ms, three minutes; ten pages get 720000 ms, twelve
// minutes. watchForResult does the sum.
constexpr int kResultPerPageMs = 60000;

const QStringList& dazu() {
    static const QStringList names{QString::fromLatin1(QVXPC_PROCESS_DAZU)};
    return names;
}

// Read from the file again on each call, so a changed value counts from the next call on. A result
// that is no map turns into an empty one, in which no key is found.
QVariantMap bundleInfo() {
    return qv::plist::readPlist(engineBundleInfoPath()).toMap();
}

// Hands a message to a slot's program and waits for the bus's verdict; a message the bus could not
// deliver is sent again a few times. False when it never arrived.
bool deliverToSlot(const char* name, const QVariantMap& message) {
    for (int attempt = 0; attempt < kDeliveryTries; ++attempt) {
        // Held by shared pointers, because the verdict may come after this attempt has timed out
        // and its local variables are gone; the callback then still has a live promise to write
        // to.
        auto done = std::make_shared<std::promise<int>>();
        auto answered = std::make_shared<std::atomic<bool>>(false);
        std::future<int> result = done->get_future();
        QVXPCService::sharedXPCService()->sendInfo(QLatin1String(name), message,
                                                   [done, answered](const QVXPCError& e) {
                                                       // A promise takes its value once and throws on a
                                                       // second set_value. The exchange lets just the first
                                                       // call through, should the callback be called more
                                                       // than once.
                                                       if (!answered->exchange(true)) done->set_value(e.code);
                                                   });
        // The wait must have reported ready before get is called, since get alone would block
        // without a bound. A timeout and an error code are treated alike: both lead to the next
        // attempt.
        if (result.wait_for(kDeliveryBound) == std::future_status::ready && result.get() == kCodeSuccess)
            return true;
        std::this_thread::sleep_for(kDeliveryPause);
    }
    QVLOG_ERROR("message %s to %s not delivered",
                qUtf8Printable(message.value(QStringLiteral("EventID")).toString()), name);
    return false;
}

qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

QString sourceText(const OCRInfo& info) {
    return info._ocrSource == OCRSource::FromScan ? QStringLiteral("From scan")
                                                  : QStringLiteral("Not from scan");
}

std::optional<int64_t> numberAt(const QVariantMap& m, const char* key) {
    return qv::plist::variantAsInteger(m.value(QLatin1String(key)));
}

} // namespace

// The working state of one monitor. A pid of 0 means that no program runs, and an empty contentID
// that the slot holds no content; a program may well run without a content between two jobs.
// Fields marked queue only have no lock and must be touched on the recognition queue alone, while
// contentID is also read from the threads that call startOCR.
struct OCRControllerPro::Slot {
    int number = 1; // 1 or 2: the launcher's slot of the same number
    const char* name = QVXPC_PROCESS_IMGPROCESS_DB;
    std::mutex lock; // guards contentID and completeCount
    std::optional<QString> contentID;
    // Answers taken from the program, failed ones included. terminateImgMonitor compares it with
    // the task limit at the end of a run and sets it back to 0 when the limit is reached.
    int64_t completeCount = 0;
    bool launching = false;
    pid_t pid = 0;        // the running program (queue only)
    bool ending = false;  // its end was asked for (queue only)
    // Grows by one per hand-off and is not reset when a program is replaced, so a timer set for an
    // earlier job can be told from the present one even when both concern the same content.
    uint64_t handOff = 0; // the contents handed to the program so far (queue only)

    // Returns a copy made under the lock, so the caller can compare it without holding anything;
    // off the queue the answer may be outdated at once.
    std::optional<QString> content() {
        std::lock_guard g(lock);
        return contentID;
    }
    void setContent(const std::optional<QString>& id) {
        std::lock_guard g(lock);
        contentID = id;
    }
};

// What the controller keeps between queue blocks. An entry stays in the list while a slot works on
// it and leaves when it is finished, failed or removed, so an empty list means that the run is
// over. The two counters cover one run and go back to 0 in allOCRFinished; errors has its own
// lock.
struct OCRControllerPro::State {
    std::deque<OCRInfoPtr> list;
    int64_t completeCount = 0;
    int64_t totalCount = 0;
    // When the batch was last seen empty after a content had ended, in milliseconds. 0 lies so far
    // back that the next check in doOCRForNextContent finds the five seconds passed.
    qint64 recordTime = 0;
    bool shuttingDown = false; // the engine ends: no program is started or handed work
    std::mutex errorLock;
    std::vector<OCRErrorInfo> errors;
    Slot monitors[2];
    qv::SerialQueue queue{"ExtractOCRResult"};
    // Starts, watches, ends and reaps the slots' programs.
    ProcessController processes;
    // Hears the launcher's check timers.
    struct Ends : ProcessControllerDelegate {
        // Takes the slot's number, 1 or 2, not its index in monitors; the constructor's lambda
        // subtracts one.
        std::function<void(int number)> ended;
        void processIsTerminatedAccident() override { ended(1); }
        void process2IsTerminatedAccident() override { ended(2); }
        // The quick menu's run hears its program's end from the reaping itself.
        void process3IsTerminatedAccident() override {}
    } ends;
};

namespace {
std::atomic<OCRControllerPro*> gShared{nullptr};
}

OCRControllerPro& OCRControllerPro::shared() {
    // Kept for the whole run: its queue and the monitors' watchers may still be at work at exit.
    static OCRControllerPro* instance = [] {
        auto* c = new OCRControllerPro;
        // Published for shutdownIfMade, which must not go through shared(): that would build a
        // controller at exit merely to end it.
        gShared = c;
        return c;
    }();
    return *instance;
}

void OCRControllerPro::shutdownIfMade() {
    if (OCRControllerPro* c = gShared.load()) c->endSlots();
}

OCRControllerPro::OCRControllerPro() : d(std::make_unique<State>()) {
    // A Slot starts out with the number and program name of the first one, so just the second
    // needs its own values.
    d->monitors[1].number = 2;
    d->monitors[1].name = QVXPC_PROCESS_IMGPROCESS_DB2;
    // A slot's program is known to have ended as soon as it is reaped; the launcher's check timer
    // tells the same later, for a program whose end was not heard.
    QObject::connect(&ChildTerminations::shared(), &ChildTerminations::terminated,
                     &ChildTerminations::shared(), [this](pid_t pid, int) {
                         // The signal brings the pid of whichever child ended. The comparison is
                         // moved to the queue because slot.pid belongs there; a pid that fits
                         // neither slot has no effect.
                         d->queue.async([this, pid] {
                             for (Slot& slot : d->monitors)
                                 if (slot.pid == pid) slotEnded(slot, pid);
                         });
                     });
    d->ends.ended = [this](int number) {
        d->queue.async([this, number] {
            Slot& slot = d->monitors[number - 1];
            // The timer may fire for a program whose reaping was already handled, or after a new
            // one has taken the slot. The first leaves pid at 0 and the second is found running,
            // so slotEnded does not run twice for one end.
            if (slot.pid > 0 && !ChildTerminations::isRunning(slot.pid)) slotEnded(slot, slot.pid);
        });
    };
    d->processes.setDelegate(&d->ends);
}

// Defaulted here and not in the class, because the unique_ptr can only delete State where its
// definition is complete.
OCRControllerPro::~OCRControllerPro() = default;

ProcessController& OCRControllerPro::launcher() {
    return d->processes;
}

void OCRControllerPro::flush() {
    // An empty block on the serial queue returns once the blocks queued before it have run. Work
    // that those blocks queue in turn, such as the continueRun of doOCRForNextContent, may still
    // be waiting then.
    d->queue.sync([] {});
}

// ---- list ----

void OCRControllerPro::appendOCRInfoToOCRList(const std::vector<OCRInfoPtr>& ocrInfos) {
    std::vector<OCRInfoPtr> entries;
    for (const OCRInfoPtr& info : ocrInfos) {
        // An entry without a content ID could not be found again in the list or matched with a
        // slot, since both go by that ID.
        if (!info || !info->_contentID) continue;
        const std::optional<QString> settings = DBController::getScanDataPathByContentID(*info->_contentID);
        const QString format =
            settings
                ? Common::getDateFormat(*settings, int64_t(info->_contentType), false).value_or(QString())
                : QString();
        const QDateTime date =
            DBController::getScanDateByContentID(*info->_contentID).value_or(QDateTime::currentDateTime());
        // The fixed locale keeps the names of months and days from following the user's system.
        // Without a date format the entry keeps the _scanDate it came with; a content without a
        // stored scan date is given the present time.
        if (!format.isEmpty())
            info->_scanDate = QLocale(QStringLiteral("en_US_POSIX")).toString(date.toLocalTime(), format);
        entries.push_back(info);
    }
    d->queue.async([this, entries, given = int64_t(ocrInfos.size())] {
        for (const OCRInfoPtr& info : entries) {
            // A content is listed at most once: a new entry for the same ID takes the place of the
            // old one and goes to the end. Since this is the one place that adds to the list, the
            // search can stop at the first hit.
            for (size_t i = d->list.size(); i-- > 0;) {
                const OCRInfoPtr& old = d->list[i];
                if (old->_contentID != info->_contentID) continue;
                // A waiting scan keeps its rank when it is queued again for another reason.
                // Without this the second slot would pass it by, and its result would go into the
                // batch instead of being sent at once.
                if (old->_ocrSource == OCRSource::FromScan) {
                    info->_ocrSource = OCRSource::FromScan;
                    if (old->_isFromManager) info->_isFromManager = true;
                }
                // old refers to an element of the list, so it must be read before this call erases
                // that element.
                removeOCRInfoAndTerminateImgMonitor(i);
                break;
            }
            d->list.push_back(info);
        }
        // Works together with the count in the removal above. With 2 of 5 done, queuing a waiting
        // content again takes the total to 4 and back to 5; queuing one that is being worked on
        // ends that work as done and gives 3 of 6.
        d->totalCount += given;
        if (!d->list.empty()) sendOCRProgress(*d->list.front());
    });
}

void OCRControllerPro::startOCR() {
    // May be called from another thread, hence the locked look at the content. It merely saves a
    // needless block: takeWork checks again on the queue, so calling this twice starts nothing
    // twice.
    for (Slot& slot : d->monitors)
        if (!slot.content()) d->queue.async([this, &slot] { takeWork(slot); });
}

void OCRControllerPro::ocrShouldCanceled(const std::optional<QString>& sessionID) {
    d->queue.async([this, sessionID] {
        // continueRun on an empty list would go through the end of a run, with its messages and
        // reports, although none was in progress.
        if (d->list.empty()) return;
        QVLOG_INFO("ocrShouldCanceled");
        // Runs from the back, because each removal shifts the entries behind it; the indices still
        // to be visited stay valid.
        for (size_t i = d->list.size(); i-- > 0;)
            if (d->list[i]->_sessionID == sessionID) removeOCRInfoAndTerminateImgMonitor(i);
        continueRun();
    });
}

void OCRControllerPro::removeOCRInfo(const QStringList& contentIDs) {
    for (const QString& id : contentIDs)
        if (batchCount() > 0) {
            QVLOG_NOTICE("OCRBatch========Remove BatchSend data");
            putInBatch(id, std::nullopt);
        }
    d->queue.async([this, contentIDs] {
        if (d->list.empty()) return;
        for (qsizetype k = contentIDs.size(); k-- > 0;)
            for (size_t i = d->list.size(); i-- > 0;) {
                const OCRInfo& e = *d->list[i];
                if (e._contentID != contentIDs[k]) continue;
                // The presence of the key alone keeps the entry in the list, whatever value is
                // stored under it.
                if (e._setting && e._setting->contains(QStringLiteral("isAIContentBeforeRemove"))) continue;
                removeOCRInfoAndTerminateImgMonitor(i);
                break;
            }
        continueRun();
    });
}

void OCRControllerPro::removeOCRInfoAndTerminateImgMonitor(size_t index) {
    QVLOG_INFO("removeOCRInfoAndTerminateImgMonitor");
    if (index >= d->list.size()) return;
    // The copy of the pointer keeps the entry alive for the calls below, whatever happens to its
    // place in the list.
    const OCRInfoPtr entry = d->list[index];
    const bool first = d->monitors[0].content() == entry->_contentID;
    const bool second = d->monitors[1].content() == entry->_contentID;
    // A waiting entry leaves the total, while one in a slot counts as done, so that the progress
    // can still reach its total. From 2 of 5, removing a waiting content gives 2 of 4, and
    // removing one in work gives 3 of 5.
    if (!first && !second) --d->totalCount;
    if (first) {
        forceTerminate(d->monitors[0], *entry);
        ++d->completeCount;
    }
    if (second) {
        forceTerminate(d->monitors[1], *entry);
        ++d->completeCount;
    }
    d->list.erase(d->list.begin() + qsizetype(index));
}

// ---- monitors ----

bool OCRControllerPro::launchSlot(Slot& slot) {
    QVLOG_INFO("OCR高速化-launchImgMonitor%d", slot.number);
    // Runs on the queue and blocks it through all tries and the delivery of the start message.
    // True means that the program is registered and has received ocrStartInfo, which must reach it
    // before any page information.
    slot.launching = true;
    ProcessController& p = d->processes;
    const int index = slot.number - 1;
    bool launched = false;
    // Each try ends and reaps the program of the try before it.
    for (int attempt = 0; attempt < kLaunchTries && !launched; ++attempt) {
        launched = index == 0 ? p.launchOCRProcess() : p.launchOCRProcess2();
        if (!launched) QVLOG_ERROR("image monitor %d could not be started", slot.number);
    }
    // A program that ended right after it registered has left the slot already.
    const pid_t pid = launched ? p.slotPid(index) : 0;
    // The pid decides and not the launcher's word, so a program that has already gone again is
    // treated as a failed start.
    launched = pid > 0;
    if (launched) {
        slot.pid = pid;
        slot.ending = false;
        QVLOG_INFO("OCR高速化-launchImgMonitor%dSuccess", slot.number);
        if (!deliverToSlot(slot.name, ocrStartInfo())) {
            // A program that never heard its start would never answer.
            slot.ending = true;
            ::kill(slot.pid, SIGKILL);
            // slot.pid stays set until the reaping reaches slotEnded. Until then takeWork sees an
            // ending program and leaves the slot alone; afterwards slotEnded calls takeWork again
            // for what waits.
            launched = false;
        }
    } else if (index == 0) {
        // A try clears up after the one before it, but nothing follows the last try, so its
        // remains are ended here.
        p.terminateProcess();
    } else {
        p.terminateProcess2();
    }
    slot.launching = false;
    return launched;
}

void OCRControllerPro::takeWork(Slot& slot) {
    // These checks make the method harmless to call at any moment on the queue: a busy slot, an
    // empty list or a shutdown ends it without effect. Callers therefore need not know which slot
    // is free.
    if (d->shuttingDown || d->list.empty() || slot.content()) return;
    Slot& other = d->monitors[slot.number == 1 ? 1 : 0];
    const std::optional<QString> otherContent = other.content();
    OCRInfoPtr entry;
    for (const OCRInfoPtr& e : d->list) {
        // An entry in work is still in the list and must not be given out a second time. When the
        // other slot is free, otherContent is empty and equals no entry, because listed entries
        // have an ID.
        if (e->_contentID == otherContent) continue;
        // With a type change A followed by the scans B and C, the first slot takes A and the
        // second skips it and takes B; C waits for whichever is free first. With A alone the
        // second slot stays idle.
        if (slot.number == 2 && e->_ocrSource != OCRSource::FromScan) continue;
        entry = e;
        break;
    }
    // The second slot's program runs only for a scanned content that waits.
    if (!entry) return;
    // A program on its way out takes nothing more; its end starts the next one.
    if (slot.pid > 0 && slot.ending) return;
    if (slot.pid == 0 && !slot.launching && !launchSlot(slot)) {
        // No program to hand the content to: it fails, and the run goes on.
        QVLOG_ERROR("image monitor %d could not be launched", slot.number);
        setOCRProcessStatusWhenOCRFailed(*entry);
        addOcrErrorInfo(*entry, QStringLiteral("Image monitor launch failed!"));
        // A failed content counts as done too, otherwise the progress would stop short of its
        // total. doOCRForNextContent then takes the entry off the list.
        ++d->completeCount;
        doOCRForNextContent(entry->_contentID);
        return;
    }
    const std::optional<QVariantMap> pageInfo = prepareForStartOCR(entry);
    // prepareForStartOCR has already recorded the failure, counted the content and moved on, so
    // doing any of that here would count it twice.
    if (!pageInfo) return;
    slot.setContent(entry->_contentID);
    if (!deliverToSlot(slot.name, *pageInfo)) {
        // The program did not take the content: it is stopped, and the content fails.
        forceTerminate(slot, *entry);
        // forceTerminate has marked the program as ending and emptied the slot. When its end is
        // heard, slotEnded therefore just looks for new work and does not close this content
        // again.
        setOCRProcessStatusWhenOCRFailed(*entry);
        addOcrErrorInfo(*entry, QStringLiteral("OCR Image Process Error!(Page information not delivered)"));
        ++d->completeCount;
        doOCRForNextContent(entry->_contentID);
        return;
    }
    // The time allowed starts after the delivery, so slow attempts to hand the job over do not
    // shorten it.
    watchForResult(slot, *entry);
    QVLOG_INFO("OCR start with ImgMonitor%d, SessionID : %sOCRSource : %s", slot.number,
               qUtf8Printable(entry->_contentID.value_or(QString())), qUtf8Printable(sourceText(*entry)));
}

std::optional<QVariantMap> OCRControllerPro::prepareForStartOCR(const OCRInfoPtr& info) {
    // The content's files are read and copied for the job while no move or removal changes them.
    const ContentLock contentLock(info->_contentID.value_or(QString()));
    // Gives up the cloud recognition that was to follow and notes this in the entry's metadata. It
    // acts for scans and type changes whose flag is set; entries from other sources are left as
    // they are.
    auto clearCloud = [&] {
        if ((info->_ocrSource == OCRSource::FromTypeChange || info->_ocrSource == OCRSource::FromScan) &&
            info->_isNeedAIOCRAfterReg) {
            info->_isNeedAIOCRAfterReg = false;
            info->_metaInfoFromDazuOCR.insert(QStringLiteral("AIERROR"), 4);
        }
    };
    // An office file that arrives with a list of files keeps it. In the other cases the list is
    // gathered afresh from the content, also when the entry brought one along.
    if (!info->_isOCROfOfficeFile || info->_fileList.isEmpty()) {
        const QStringList files = getOCRFilePathList(*info);
        if (files.isEmpty()) {
            clearCloud();
            setOCRProcessStatusWhenOCRFailed(*info);
            addOcrErrorInfo(*info, QStringLiteral("There is no file to do OCR!"));
            QVLOG_ERROR("No files to do OCR!!");
            ++d->completeCount;
            doOCRForNextContent(info->_contentID);
            return std::nullopt;
        }
        info->_fileList = files;
    }
    // Made only after there are files to work on, so the early return above leaves no folder
    // behind. From here on a failure has to remove it.
    info->_workingPath = createOCRWorkingFolder();
    // The server drops, without an answer, a job whose settings lack one of the values it needs;
    // such a job is never started, so that nothing waits for it.
    bool complete = info->_setting.has_value();
    // The test starts from has_value and && stops at the first false, so an absent _setting is not
    // dereferenced. Only the presence of each key is checked, and with the spelling used here,
    // "Title Ressult" included.
    for (const char* key :
         {"OCR Mode", "Searchable OCR Lang", "OCR Lang", "Locale Info", "Resolution", "Title Ressult"})
        complete = complete && info->_setting->contains(QLatin1String(key));
    if (!complete)
        QVLOG_ERROR("recognition settings of %s incomplete",
                    qUtf8Printable(info->_contentID.value_or(QString())));
    // Incomplete settings and a settings file that could not be written share the failure path
    // below, with the same entry in the error log.
    const std::optional<QString> settings = complete ? createOCRSettingFile(*info) : std::nullopt;
    if (!settings) {
        QVLOG_ERROR("Create OCR setting file failed!!");
        removeWorkingPath(*info);
        ++d->completeCount;
        clearCloud();
        setOCRProcessStatusWhenOCRFailed(*info);
        addOcrErrorInfo(*info, QStringLiteral("Create OCR setting file failed!"));
        doOCRForNextContent(info->_contentID);
        return std::nullopt;
    }
    return ocrPageInfo(*info, settings);
}

void OCRControllerPro::watchForResult(Slot& slot, const OCRInfo& info) {
    const uint64_t handOff = ++slot.handOff;
    const std::optional<QString> id = info._contentID;
    // An unknown or zero page count is taken as one page, so the bound does not fall below three
    // minutes.
    const int64_t pages =
        std::max<int64_t>(1, DBController::getTotalPagesByContentID(id.value_or(QString())));
    // The sum is made in 64 bits and capped, because the timer takes an int: 35789 pages still
    // fit, and from 35790 on the cap applies.
    const int bound = int(std::min<int64_t>(kResultBaseMs + kResultPerPageMs * pages, INT32_MAX));
    // The timer needs a thread with an event loop, which the queue does not offer, so it is set on
    // the main thread; its firing goes back to the queue, where the slot may be read.
    qv::mainQueueAsync([this, &slot, handOff, id, bound] {
        QTimer::singleShot(bound, QCoreApplication::instance(), [this, &slot, handOff, id] {
            d->queue.async([this, &slot, handOff, id] {
                // The number matters besides the ID: a content that was cancelled and queued again
                // can be in the same slot under the same ID, and the old timer must not cut its
                // new job short. ending is left unset, so slotEnded closes the content instead of
                // merely looking for work.
                if (slot.handOff != handOff || slot.content() != id || slot.pid <= 0) return;
                // No answer in time: the program is ended, and its end closes the content as failed.
                QVLOG_ERROR("no recognition result of %s in time: image monitor %d ended",
                            qUtf8Printable(id.value_or(QString())), slot.number);
                ::kill(slot.pid, SIGKILL);
            });
        });
    });
}

void OCRControllerPro::forceTerminate(Slot& slot, const OCRInfo& info) {
    QVLOG_INFO("forceTerminateImgMonitor%d", slot.number);
    if (slot.pid > 0) {
        // Its reaping, heard afterwards, starts the next program for what waits.
        slot.ending = true;
        // slot.pid is not cleared here. slotEnded does that when the end is heard, and until then
        // takeWork starts no second program in the slot.
        if (slot.number == 1)
            d->processes.terminateProcess();
        else
            d->processes.terminateProcess2();
    }
    slot.launching = false;
    removeWorkingPath(info);
    // An emptied slot makes a late answer of the stopped program find no entry in
    // oneContentFinished. The list and the counters are left to the callers, which treat a removal
    // and a failure differently.
    slot.setContent(std::nullopt);
}

void OCRControllerPro::slotEnded(Slot& slot, pid_t pid) {
    if (slot.pid != pid) return; // a try that never registered, or a program already replaced
    // Cleared before anything else, since takeWork starts a new program only when pid is 0.
    slot.pid = 0;
    if (slot.number == 1)
        d->processes.processIsTerminated();
    else
        d->processes.process2IsTerminated();
    // The flag stays set until launchSlot starts the next program; with pid at 0 nobody acts on it
    // in between. The content is not closed here, because whoever asked for the end has taken care
    // of it.
    if (slot.ending) {
        // A program told to finish or stopped: the next one starts for what waits.
        takeWork(slot);
        return;
    }
    QVLOG_INFO("processIsTerminatedAccident%s", slot.number == 2 ? "2" : "");
    const std::optional<QString> id = slot.content();
    if (!d->list.empty()) {
        // Read before finishOCRProcessStatus runs, so the test for the scan bit below sees the
        // status as it was until then.
        const std::optional<int64_t> status =
            id ? DBController::getProcessStatusByContentID(*id) : std::nullopt;
        try {
            const std::optional<QVariantMap> info =
                id ? DBContentHandle::finishOCRProcessStatus(*id) : std::optional<QVariantMap>();
            if (!info) {
                QVLOG_ERROR("content is deleted!");
                NotificationController::sendMessage(dazu(), convertInfoToDazuDictionary(std::nullopt));
            } else if (status && (*status & db::QVContentProcessStatus::fromScan)) {
                QVLOG_NOTICE(slot.number == 2 ? "OCRBatch========Terminate2, FromScan, Send"
                                              : "OCRBatch========Terminate, FromScan, Send");
                NotificationController::sendMessage(dazu(), convertInfoToDazuDictionary(info));
            } else {
                QVLOG_NOTICE(slot.number == 2 ? "OCRBatch========Terminate2, Not FromScan, Append to dic"
                                              : "OCRBatch========Terminate, Not FromScan, Append to dic");
                // id can be dereferenced here: without one, info is empty and the first branch has
                // run.
                putInBatch(*id, info);
            }
        } catch (const std::exception&) {
            QVLOG_ERROR("update OCR process status error");
        }
    } else {
        NotificationController::sendMessage(
            dazu(), {{QStringLiteral("ACTION"), QStringLiteral("ACTION_CONTENT_INFO_CHANGE")},
                     {QStringLiteral("FROMSCAN"), 0}});
    }
    for (auto it = d->list.begin(); it != d->list.end(); ++it)
        if ((*it)->_contentID == id) {
            // The folder's path is in the entry, so it has to be removed before the entry is
            // erased.
            removeWorkingPath(**it);
            d->list.erase(it);
            break;
        }
    slot.setContent(std::nullopt);
    ++d->completeCount;
    {
        // The count belonged to the program that has gone; its successor starts from 0 towards the
        // task limit.
        std::lock_guard g(slot.lock);
        slot.completeCount = 0;
    }
    slot.launching = false;
    if (d->list.empty()) {
        allOCRFinished();
        return;
    }
    sendOCRProgress(*d->list.front());
    // pid is 0 by now, so this starts a new program if something suitable waits.
    takeWork(slot);
}

void OCRControllerPro::receiveSlotMessage(const QString& source, const QVariantMap& message) {
    int index = -1;
    for (int i = 0; i < 2; ++i)
        if (source == QLatin1String(d->monitors[i].name)) index = i;
    // Messages under other names, of other kinds or without a byte array are ignored before the
    // queue is bothered with them.
    if (index < 0) return;
    if (message.value(QStringLiteral("EventID")).toString() != QLatin1String("spsf")) return;
    const QVariant data = message.value(QStringLiteral("spck"));
    if (data.typeId() != QMetaType::QByteArray) return;
    // Only the program this engine started for the slot reports its results.
    const pid_t sender = QVXPCService::registeredProcessID(source);
    // The sender's pid is looked up on arrival, because by the time this block runs the name may
    // be registered to a later program. The comparison has to wait for the queue, where slot.pid
    // belongs.
    d->queue.async([this, index, sender, bytes = data.toByteArray()] {
        Slot& slot = d->monitors[index];
        if (slot.pid == 0 || sender != slot.pid) {
            QVLOG_ERROR("recognition result from a program this engine did not start: dropped");
            return;
        }
        oneContentFinished(slot, bytes);
    });
}

// ---- completion ----

void OCRControllerPro::oneContentFinished(Slot& slot, const QByteArray& data) {
    // The content is taken from the slot and not from the answer, which is why a slot holds one
    // job at a time and is emptied when that job is stopped.
    const std::optional<QString> id = slot.content();
    OCRInfoPtr entry;
    for (const OCRInfoPtr& e : d->list)
        if (e->_contentID == id) {
            entry = e;
            break;
        }
    // Reached when the content was removed while its answer was on the way. There is nothing to
    // store, but the slot must be freed and the run carried on.
    if (!entry || !id) {
        slot.setContent(std::nullopt);
        QVLOG_INFO("OCR高速化-doOCRForNextContent");
        continueRun();
        return;
    }
    if (entry->_isNeedAIOCRAfterReg)
        QVLOG_WARN("cloud recognition after registration is not available: the local result is kept");
    // The slot counts as free from here, yet no new content gets in before this block is done,
    // since takeWork runs on the same queue.
    slot.setContent(std::nullopt);
    doOCRFinishedHandling(*entry, data);
    ++d->completeCount;
    {
        std::lock_guard g(slot.lock);
        ++slot.completeCount;
    }
    QVLOG_INFO("OCR finished with ImgMonitor%d, SessionID : %sOCRSource : %s", slot.number,
               qUtf8Printable(*id), qUtf8Printable(sourceText(*entry)));
    doOCRForNextContent(id);
}

void OCRControllerPro::doOCRFinishedHandling(OCRInfo& info, const QByteArray& data) {
    // The checks run from the outside in: a readable reply, its status, the place of its files,
    // then their contents. Each failing one marks the content as failed and removes the working
    // folder; counting and moving on are left to oneContentFinished.
    const std::optional<QVariantMap> reply =
        qv::plist::unarchiveRecord(data, QStringList{QStringLiteral("NSDictionary")});
    if (!reply) {
        QVLOG_ERROR("Failed to create NSKeyedUnarchiver from data");
        setOCRProcessStatusWhenOCRFailed(info);
        addOcrErrorInfo(info, QStringLiteral("Failed to create NSKeyedUnarchiver from data"));
        removeWorkingPath(info);
        return;
    }
    const std::optional<int64_t> status = numberAt(*reply, "ENDSTATUS");
    // A reply without a status is a failure as well; only an explicit 0 goes on.
    if (!status || *status != 0) {
        setOCRProcessStatusWhenOCRFailed(info);
        if (status)
            addOcrErrorInfo(info,
                            QString::asprintf("OCR Image Process Error!(Status Code: %d)", int(*status)));
        QVLOG_ERROR("OCR Error!");
        removeWorkingPath(info);
        return;
    }
    // Must come before the extraction, which works with the files that the reply names.
    if (!resultFilesInPlace(info, *reply)) {
        setOCRProcessStatusWhenOCRFailed(info);
        addOcrErrorInfo(info,
                        QStringLiteral("OCR Image Process Error!(Result File Outside The Job's Folder)"));
        QVLOG_ERROR("OCR Error!");
        removeWorkingPath(info);
        return;
    }
    std::optional<ExtractResult> result = extractTheOCRResultData(info, data);
    const std::optional<int64_t> lang = numberAt(*reply, "LANG");
    if (!result) {
        // A default title needs the content rename, which this engine does not have yet.
        setOCRProcessStatusWhenOCRFailed(info);
        addOcrErrorInfo(info, QStringLiteral("OCR Image Process Error!(Extract OCR Result Is Nil)"));
        QVLOG_ERROR("OCR Error!");
        removeWorkingPath(info);
        return;
    }
    const int64_t aiLanguage = convertOCRCodeToAILangCode(lang.value_or(99));
    // Made before the content lock below is taken, so a move or removal does not have to wait for
    // the summary. When none is generated, the one from the extraction stays.
    if (info._contentType == QVContentType::Doc) {
        QString title = result->_titleStringNoDate;
        if (title.isEmpty() && info._contentID)
            title = DBController::getTitleByContentID(*info._contentID).value_or(QString());
        if (const auto summary =
                AIController::shared().generateSummary(result->_textString, title, aiLanguage))
            result->_summaryString = *summary;
    }
    // The results go into the content's files and record as they are now: a move, rename or
    // removal of the content waits, or has ended, until they are in place.
    const ContentLock contentLock(info._contentID.value_or(QString()));
    if (info._contentType != QVContentType::Photo && !result->_searchablePDFFilePath.isEmpty()) {
        const auto [replaced, error] =
            replaceContentPDFFile(info._contentID.value_or(QString()), result->_searchablePDFFilePath);
        // The path is taken over on failure too, so that the save below stores what the
        // replacement reported. A failed replacement is logged, but text and title are still
        // saved.
        result->_searchablePDFFilePath = replaced;
        if (error != ActErr_OK) addOcrErrorInfo(info, QStringLiteral("Searchable PDF replace failed!"));
    }
    // The title and the receipt type are put into the result before saveOCRResultDataToDB, which
    // stores it; anything added later would miss the record.
    setGeneratedTitle(info, *result);
    if (info._contentType == QVContentType::recepit)
        if (const auto type = numberAt(*reply, "RECEIPTTYPE"))
            result->_metaDataInfo.insert(QStringLiteral("RECEIPTTYPE"), qint64(*type));
    std::optional<QVariantMap> saved = saveOCRResultDataToDB(*result, lang, info);
    if (!saved) addOcrErrorInfo(info, QStringLiteral("OCR Result DB Update failed!"));
    // Learning is limited to documents with text, and leaves out an edit that follows a cloud
    // recognition. An edited document updates its learned text, while the other sources add one.
    if (info._contentType == QVContentType::Doc && !result->_textString.isEmpty() &&
        !(info._ocrSource == OCRSource::FromEdit && info._isfromEditAfterAIOCR) && info._contentID) {
        if (info._ocrSource == OCRSource::FromEdit) {
            AIController::shared().updateLearningText(*info._contentID, result->_textString, aiLanguage);
        } else {
            AIController::shared().addLearningText(*info._contentID, result->_textString, aiLanguage);
            info._hasAddLearningText = true;
        }
        // The folder's learned naming rules propose title candidates for scanned documents, and
        // learn from documents filed into user folders.
        if (info._ocrSource == OCRSource::FromScan || info._ocrSource == OCRSource::FromTypeChange) {
            // When titles were proposed, the record returned by that update replaces saved, so the
            // message below carries the newer state. Otherwise the record of the first save is
            // sent.
            if (const auto names = updateContent_DocumentTitle123(*info._contentID);
                names && !names->isEmpty())
                saved = names;
        } else if (info._ocrSource == OCRSource::FromUserFolder) {
            const DocumentNamingInfo naming = DBContentHandle::getDocumentInfo(*info._contentID);
            if (naming.document && naming.folderId)
                AIController::shared().analyzeFileNames(*naming.folderId, *naming.document);
        }
    }
    // The search assistant's metadata text of the content follows what recognition stored: its
    // title and the fields read from a card or receipt.
    if (info._contentID) AddOrUpdateMetaInfo(int64_t(info._contentType), *info._contentID, false);
    // A scan's result goes out at once; the others are gathered under their content ID until
    // doOCRForNextContent or allOCRFinished sends the batch.
    if (info._ocrSource == OCRSource::FromScan) {
        QVLOG_NOTICE("OCRBatch========FromScan, Send");
        NotificationController::sendMessage(dazu(), convertInfoToDazuDictionary(saved));
    } else {
        QVLOG_NOTICE("OCRBatch========Not FromScan, Append to dic");
        putInBatch(info._contentID.value_or(QString()), saved);
    }
    // Comes last because the steps above may still need the result files lying in the folder.
    removeWorkingPath(info);
}

void OCRControllerPro::doOCRForNextContent(const std::optional<QString>& contentID) {
    // Erases the finished entry if it is still listed, which a removed one is not. Callers must
    // have counted the content before, as the counters are not touched here.
    if (contentID)
        for (auto it = d->list.begin(); it != d->list.end(); ++it)
            if ((*it)->_contentID == contentID) {
                d->list.erase(it);
                break;
            }
    if (contentID && !d->list.empty()) {
        // With a scan next, the gathered results are sent before its own message can go out, and
        // the zero time lets the next check after it send without waiting.
        if (d->list.front()->_ocrSource == OCRSource::FromScan) {
            QVLOG_NOTICE("OCRBatch========Next is FromScan, ForceSend");
            sendBatchResultInfo();
            d->recordTime = 0;
        } else {
            const qint64 now = nowMs();
            // With recordTime at 10000, a content ending at 14000 keeps the batch back (4000) and
            // one ending at 16000 sends it (6000). No timer is involved: the check happens when a
            // content ends, and allOCRFinished sends what is left.
            if (now - d->recordTime <= 5000) {
                QVLOG_NOTICE("OCRBatch========Time < 5, Not Send, Batch Count: %zu", batchCount());
            } else {
                QVLOG_NOTICE("OCRBatch========Time > 5, BatchSend");
                sendBatchResultInfo();
            }
            // The time moves on only when nothing is held back, so that further results do not
            // keep postponing those already waiting.
            if (batchCount() == 0) d->recordTime = now;
        }
    }
    // Queued and not called directly, because callers are in the middle of takeWork or of
    // prepareForStartOCR, which holds the content's lock. A direct call would enter takeWork again
    // from within itself, once more for each failing content.
    d->queue.async([this] { continueRun(); });
}

void OCRControllerPro::continueRun() {
    // The slots are tried in order, so the first one gets the earliest entry and the second looks
    // for a scan among the rest.
    if (d->list.empty()) {
        allOCRFinished();
        return;
    }
    sendOCRProgress(*d->list.front());
    for (Slot& slot : d->monitors)
        takeWork(slot);
}

// ---- end of a run, failures and progress ----

void OCRControllerPro::addOcrErrorInfo(const OCRInfo& info, const QString& cause) {
    OCRErrorInfo e;
    e._contentID = info._contentID.value_or(QString());
    e._ocrDate = QDateTime::currentDateTime();
    e._contentType = info._contentType;
    e._title = DBController::getTitleByContentID(e._contentID).value_or(QString());
    e._cause = cause;
    e._isInvoice = info._isInvoice;
    // Taken after the title lookup, so the lock covers nothing but the append.
    std::lock_guard g(d->errorLock);
    d->errors.push_back(std::move(e));
}

void OCRControllerPro::sendOCRProgress(const OCRInfo& info) {
    // Documents and photos share the last state; cards and receipts have their own.
    const DrowoutState state = info._contentType == QVContentType::Card ? DrowoutState::BusinessCardDrowout
                               : info._contentType == QVContentType::recepit ? DrowoutState::ReceiptDrowout
                                                                             : DrowoutState::SummaryDrowout;
    const QVariantMap progress{
        {QStringLiteral("ACTION"), QStringLiteral("ACTION_FILE_DROWOUT_DEAL")},
        {QStringLiteral("FROMSCAN"), 0},
        {QStringLiteral("DROWOUT_STATE_TYPE"), qint64(state)},
        {QStringLiteral("INFO"),
         QVariantList{QVariantMap{{QStringLiteral("COMPLETE_COUNT"), qint64(d->completeCount)},
                                  {QStringLiteral("TOTAL_COUNT"), qint64(d->totalCount)}}}}};
    NotificationController::sendProgressMessage(progress);
    // The same map is also kept in a file, which is overwritten with each step and removed by
    // allOCRFinished.
    if (!writeProgressPlist(getOCRProgressPlistPath(), progress)) QVLOG_ERROR("progress file not written");
}

void OCRControllerPro::allOCRFinished() {
    // Goes first, so that the results still held back are on their way before the run is reported
    // as finished. The counters are needed for that report and are reset further down.
    sendBatchResultInfo();
    NotificationController::sendProgressMessage(
        {{QStringLiteral("ACTION"), QStringLiteral("ACTION_FILE_DROWOUT_DEAL")},
         {QStringLiteral("FROMSCAN"), 0},
         {QStringLiteral("DROWOUT_STATE_TYPE"), qint64(DrowoutState::Finished)},
         {QStringLiteral("INFO"),
          QVariantList{QVariantMap{{QStringLiteral("COMPLETE_COUNT"), qint64(d->completeCount)},
                                   {QStringLiteral("TOTAL_COUNT"), qint64(d->totalCount)}}}}});
    // The run's failures: a log, a notice naming it, and the message that has the home
    // application show the notice. A failed write drops the report, never the end of the run.
    if (const auto logPath = createOcrErrorDataFile())
        if (createOcrErrorPlist(*logPath))
            NotificationController::sendMessage(
                {QString::fromLatin1(qv::xpc::QVXPC_PROCESS_DAZU)},
                {{QStringLiteral("ACTION"), QStringLiteral("ACTION_DAZU_OCR_ERROR")}});
    {
        // Cleared only now, since the log and the notice above both read the list for themselves.
        std::lock_guard g(d->errorLock);
        d->errors.clear();
    }
    d->completeCount = d->totalCount = 0;
    // Done with the list empty, so a program that has reached its limit is not told to finish
    // while it holds a content.
    terminateImgMonitor();
    QFile::remove(getOCRProgressPlistPath());
}

QByteArray ocrErrorLogData(const std::vector<OCRErrorInfo>& errors) {
    const QLocale posix(QStringLiteral("en_US_POSIX"));
    QByteArray data;
    for (const OCRErrorInfo& e : errors) {
        QString docType;
        switch (e._contentType) {
        case QVContentType::Doc:
            docType = QStringLiteral("Document");
            break;
        case QVContentType::Card:
            docType = QStringLiteral("Card");
            break;
        case QVContentType::recepit:
            docType = e._isInvoice != 0 ? QStringLiteral("Invoice") : QStringLiteral("Receipt");
            break;
        case QVContentType::Photo:
            docType = QStringLiteral("Photo");
            break;
        }
        // The four values are filled in by one call of arg. Chained calls would also replace a
        // "%1" that happens to be part of a title.
        data += QStringLiteral("OcrTime=%1, DocType=%2, Title=%3, Cause=%4\n")
                    .arg(posix.toString(e._ocrDate.toLocalTime(), QStringLiteral("yyyy/MM/dd HH:mm:ss")),
                         docType, e._title, e._cause)
                    .toUtf8();
    }
    return data;
}

std::optional<QString> OCRControllerPro::createOcrErrorDataFile() {
    std::vector<OCRErrorInfo> errors;
    {
        // Copied under the lock, so that formatting and writing the log do not hold it. A run
        // without failures gives no path, and allOCRFinished then sends no notice.
        std::lock_guard g(d->errorLock);
        errors = d->errors;
    }
    if (errors.empty()) return std::nullopt;
    return writeOcrErrorLog(ocrErrorLogData(errors));
}

std::optional<QString> OCRControllerPro::createOcrErrorPlist(const QString& logPath) {
    QVariantList contentIDs;
    {
        std::lock_guard g(d->errorLock);
        for (const OCRErrorInfo& e : d->errors)
            contentIDs << e._contentID;
    }
    // An empty list yields no notice, so the message to the home application is not sent either.
    if (contentIDs.isEmpty()) return std::nullopt;
    return writeNoticeErrorPlist(
        {{QStringLiteral("OCR_Error"),
          QVariantMap{{QStringLiteral("contentIDs"), contentIDs}, {QStringLiteral("logPath"), logPath}}}});
}

void OCRControllerPro::terminateImgMonitor() {
    QVLOG_INFO("terminateImgMonitor");
    const std::optional<int64_t> limit = numberAt(bundleInfo(), "OCR task limit");
    // Without a positive limit the programs are kept from one run to the next.
    if (!limit || *limit <= 0) return;
    for (Slot& slot : d->monitors) {
        std::lock_guard g(slot.lock);
        // With a limit of 3, a slot that has answered 2 contents keeps its program and count for
        // the next run; at 3 the program is asked to finish and the count returns to 0.
        if (slot.completeCount < *limit) continue;
        NotificationController::sendMessage({QLatin1String(slot.name)}, ocrFinishInfo());
        slot.completeCount = 0;
        // Makes takeWork hold back new contents until the program has gone, and makes slotEnded
        // treat its end as expected.
        slot.ending = true;
    }
}

void OCRControllerPro::endSlots() {
    // The engine ends: the programs drop what they hold (a result would find no one to take it),
    // and one that does not end in time is stopped. Nothing new is started from here on.
    d->queue.sync([this] {
        // Set before the programs are told to end: their reaping runs slotEnded, whose takeWork
        // would otherwise start new ones.
        d->shuttingDown = true;
        for (Slot& slot : d->monitors)
            if (slot.pid > 0) {
                slot.ending = true;
                NotificationController::sendMessage({QLatin1String(slot.name)},
                                                    {{QStringLiteral("EventClass"), QStringLiteral("smec")},
                                                     {QStringLiteral("EventID"), QStringLiteral("smei")},
                                                     {QStringLiteral("smok"), 2}});
            }
    });
    // The messages must be out before the wait begins, or the programs would use up the time
    // without knowing that they should end.
    NotificationController::flush();
    // Each program gets the bound to end by itself; one still there is ended and reaped.
    const auto deadline = std::chrono::steady_clock::now() + kEndBound;
    for (Slot& slot : d->monitors) {
        pid_t pid = 0;
        // The pid is fetched through the queue, but the waiting is done outside it, so that
        // slotEnded can run meanwhile. For the same reason this method must not be called from the
        // queue.
        d->queue.sync([&] { pid = slot.pid; });
        while (pid > 0 && ChildTerminations::isRunning(pid) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(kEndPoll);
    }
    d->processes.terminateProcess();
    d->processes.terminateProcess2();
    // The working folders of the contents the programs held.
    d->queue.sync([this] {
        // The slots still name their contents, because slotEnded leaves them in place for a
        // program that was asked to end.
        for (Slot& slot : d->monitors)
            for (const OCRInfoPtr& e : d->list)
                if (slot.content() && e->_contentID == slot.content()) removeWorkingPath(*e);
    });
}

// ---- working folder ----

namespace {

// The working folders this run made, so that the removal of an earlier run's never takes one.
std::mutex gWorkingFoldersLock;
QSet<QString> gWorkingFoldersMade;

} // namespace

QString OCRControllerPro::createOCRWorkingFolder() {
    const QString base = QString::fromStdString(qv::paths::workDir());
    std::lock_guard lock(gWorkingFoldersLock);
    for (int n = 1; n < 1000; ++n) {
        const QString path = base + QString::asprintf("/OCRProc%03d", n);
        // mkdir itself is the test: it fails for a name that exists, so there is no gap between
        // looking and creating. With OCRProc001 and OCRProc002 present, the result is OCRProc003.
        if (QDir().mkdir(path)) {
            gWorkingFoldersMade.insert(path);
            return path;
        }
        // The failure was not due to a taken name, so the base folder itself is the obstacle and
        // higher numbers would fail in the same way.
        if (!QFileInfo::exists(path)) break;
    }
    QVLOG_ERROR("create ocr working path failed");
    return base + QStringLiteral("/OCRProc000");
}

void OCRControllerPro::removeLeftWorkingFolders() {
    const QString base = QString::fromStdString(qv::paths::workDir());
    // Held for the whole pass, so that no folder can be created between the check against the set
    // and the removal.
    std::lock_guard lock(gWorkingFoldersLock);
    int removed = 0;
    for (const QString& name :
         QDir(base).entryList({QStringLiteral("OCRProc*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString path = base + u'/' + name;
        // Links to folders are listed as folders too; they are left alone, so only real folders
        // are removed.
        if (gWorkingFoldersMade.contains(path) || QFileInfo(path).isSymLink()) continue;
        if (const qv::fs::Error e = qv::fs::removeTree(path.toStdString()))
            QVLOG_ERROR("recognition working folder %s of an earlier run not removed: %s",
                        qUtf8Printable(path), e.message().c_str());
        else
            ++removed;
    }
    if (removed > 0) QVLOG_NOTICE("recognition working folders of an earlier run removed: %d", removed);
}

void OCRControllerPro::removeWorkingPath(const OCRInfo& info) {
    if (!needRemoveWorkingPath()) return;
    // The test for an empty path matters because QDir takes one as the current directory. A folder
    // that is already gone is no error, so calling this again for the same entry does no harm.
    if (info._workingPath && !info._workingPath->isEmpty() && QFileInfo::exists(*info._workingPath) &&
        !QDir(*info._workingPath).removeRecursively()) {
        QVLOG_ERROR("remove ocr working path failed");
        return;
    }
}

std::optional<QVariantMap> OCRControllerPro::updateContent_DocumentTitle123(const QString& contentId) {
    const DocumentNamingInfo naming = DBContentHandle::getDocumentInfo(contentId);
    // Without a document or folder there are no naming rules to ask. The caller takes an empty
    // return as no change and keeps the record it already has.
    if (!naming.document || !naming.folderId) return std::nullopt;
    const auto names = AIController::shared().getProposedFileNames(*naming.folderId, *naming.document);
    if (!names) return std::nullopt;
    return DBContentHandle::updateContent_DocumentTitle123(contentId, *names);
}

} // namespace qv::reg
