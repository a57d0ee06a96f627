// The third slot of the image-processing server: one re-processing run at a time for the quick menu.
// The program is started with its mode, told the run's settings file, reports each finished
// content and the last page; at the end the collected contents' files are saved into the profile's
// save folder, the run's callback gets them and the quick menu hears the outcome
// ("QMDoImgProcess_RE"). Everything here runs on the main thread except the program's start, which
// waits for its registration on a thread of its own.

#include "OCRControllerPro.h"

#include "Connection/ProcessController.h"
#include "ScanContentOperate.h"

#include "register/files/FileUtility.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/Archive.h"
#include "qv/plist/QtPlist.h"

#include <QObject>

#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

namespace qv::reg {

using namespace qv::xpc;

namespace {

constexpr int kLaunchTries = 5;
constexpr int64_t kNoResults = 97;

struct Tamarack {
    bool canceled = false;
    std::vector<ActionInfoScanPtr> actions;
    OCRControllerPro::TamarackCallback callback;
    QVariantMap isvSetting;
    QString saveFolderPath;
    pid_t pid = 0;          // the running program, 0 when none
    pid_t released = 0;     // the program of an earlier run, ended before the next one starts
    uint64_t run = 0;       // the run the program belongs to
    bool finishing = false; // its end was asked for
    std::unique_ptr<QObject> ends;

    void clear() {
        actions.clear();
        isvSetting.clear();
        saveFolderPath.clear();
    }
};

Tamarack& tamarack() {
    static auto* t = new Tamarack; // lives for the whole run, like the recognition queue
    return *t;
}

void postOutcome(int64_t code) {
    QString error;
    if (!qv::notify::postNotification(QStringLiteral("QMDoImgProcess_RE"), {{"ERROR_CODE", qlonglong(code)}},
                                      &error))
        QVLOG_ERROR("QMDoImgProcess_RE not posted: %s", qUtf8Printable(error));
}

void sendToSlot3(const QVariantMap& message) {
    QVXPCService::sharedXPCService()->sendInfo(
        QLatin1String(QVXPC_PROCESS_IMGPROCESS_DB3), message, [](const QVXPCError& e) {
            if (e.code != 0) QVLOG_ERROR("message to slot 3 not delivered: %d", e.code);
        });
}

// Stops following the program; the message ends it. The launcher's slot lets it go as an expected end.
void releaseProgram(ProcessController& controller, std::optional<int64_t> smok) {
    Tamarack& t = tamarack();
    if (t.pid <= 0) return;
    t.finishing = true;
    t.released = t.pid;
    if (controller.slotPid(2) == t.pid) controller.process3IsTerminated();
    if (smok)
        sendToSlot3({{"EventClass", QStringLiteral("smec")},
                     {"EventID", QStringLiteral("smei")},
                     {"smok", qlonglong(*smok)}});
    t.pid = 0;
}

// Starts the program in the launcher's third slot and waits, off the main thread, until it is
// registered under the slot's name. Starts of overlapping runs take turns: each ends and reaps the
// program still in the slot before its own starts.
pid_t startProgram(ProcessController& controller) {
    static std::mutex oneAtATime;
    const std::lock_guard turn(oneAtATime);
    for (int attempt = 0; attempt < kLaunchTries; ++attempt) {
        if (controller.launchTAMARACKProcess()) return controller.slotPid(2);
        QVLOG_ERROR("slot 3 not started");
    }
    controller.terminateProcess3();
    return 0;
}

} // namespace

void OCRControllerPro::startTAMARACK(const QString& tamarackSettingPlist, TamarackCallback callback) {
    QVLOG_INFO("startTAMARACK %s", qUtf8Printable(tamarackSettingPlist));
    Tamarack& t = tamarack();
    t.canceled = false;
    t.callback = std::move(callback);
    // Nothing of an earlier run carries over.
    t.clear();
    releaseProgram(launcher(), 2); // an earlier run's program goes
    const uint64_t run = ++t.run;
    const pid_t earlier = std::exchange(t.released, 0);
    std::thread([this, run, earlier, tamarackSettingPlist] {
        // One program holds the slot's name at a time.
        if (earlier > 0) ChildTerminations::terminateAndReap(earlier, 2000);
        const pid_t pid = startProgram(launcher());
        qv::mainQueueAsync([run, pid, tamarackSettingPlist] {
            Tamarack& t = tamarack();
            if (run != t.run || t.canceled) {
                if (pid > 0) ChildTerminations::terminateAndReap(pid, 500);
                return;
            }
            if (pid <= 0) {
                postOutcome(TskErr_TAMARACKFailed);
                return;
            }
            t.pid = pid;
            t.finishing = false;
            t.ends = std::make_unique<QObject>();
            QObject::connect(&ChildTerminations::shared(), &ChildTerminations::terminated, t.ends.get(),
                             [pid](pid_t ended, int) {
                                 Tamarack& t = tamarack();
                                 if (ended != pid || t.pid != pid) return;
                                 // Ended without being asked: the run is lost.
                                 QVLOG_ERROR("slot 3 ended unexpectedly");
                                 t.pid = 0;
                                 t.canceled = true;
                                 t.clear();
                                 postOutcome(TskErr_TAMARACKFailed);
                             });
            sendToSlot3({{"EventClass", QStringLiteral("smec")},
                         {"EventID", QStringLiteral("smsi")},
                         {"smck", qv::plist::archiveRecord(QStringLiteral("NSDictionary"),
                                                           {{"PROCESSID", qlonglong(::getpid())},
                                                            {"SETTINGSPATH", tamarackSettingPlist}})}});
        });
    }).detach();
}

void OCRControllerPro::cancelTAMARACK() {
    Tamarack& t = tamarack();
    t.canceled = true;
    t.clear();
    releaseProgram(launcher(), 2);
}

bool OCRControllerPro::isTamarackProgram(pid_t pid) {
    return pid > 0 && tamarack().pid == pid;
}

void OCRControllerPro::oneContentFinishedWithImgMonitor3(const std::optional<QByteArray>& data) {
    Tamarack& t = tamarack();
    if (t.canceled) {
        t.clear();
        return;
    }
    const auto fail = [this](const char* line) {
        QVLOG_ERROR("%s", line);
        cancelTAMARACK();
        postOutcome(TskErr_TAMARACKFailed);
    };
    const std::optional<QVariantMap> reply =
        data ? qv::plist::unarchiveRecord(*data, QStringList{QStringLiteral("NSDictionary")}) : std::nullopt;
    if (!reply) return fail("Failed to create NSKeyedUnarchiver from data");
    const QVariant statusValue = reply->value(QStringLiteral("ENDSTATUS"));
    // Without an end status the run can never end: the quick menu is told it failed.
    if (!qv::plist::variantIsNumber(statusValue)) return fail("TAMARACK failed!");
    const int64_t status = qv::plist::variantAsInteger(statusValue).value_or(-1);
    const auto finishJob = [this, &t] {
        if (t.callback) t.callback(t.actions);
        releaseProgram(launcher(), 1);
    };
    if (status == kNoResults) {
        finishJob();
        postOutcome(TskErr_OK);
        return;
    }
    if (status != 0) {
        QVLOG_ERROR("TAMARACK failed!");
        t.clear();
        releaseProgram(launcher(), std::nullopt);
        postOutcome(status);
        return;
    }
    const QVariant lastValue = reply->value(QStringLiteral("LASTPAGE"));
    if (!qv::plist::variantIsNumber(lastValue)) return fail("read plist failed!");
    const int64_t last = qv::plist::variantAsInteger(lastValue).value_or(-1);
    if (last == 1) {
        finishJob();
        QStringList saved;
        for (const auto& a : t.actions) {
            a->_saveFolderPath = t.saveFolderPath;
            if (ContentOperate::saveFileFromScan(*a) != ActErr_OK) {
                QVLOG_ERROR("file copy failed!");
                for (const QString& p : saved)
                    try {
                        FileUtility::deleteItem(p);
                    } catch (const FileError&) {
                    }
                t.clear();
                postOutcome(TskErr_TAMARACKFailed);
                return;
            }
            saved << a->imagePaths();
        }
        t.clear();
        postOutcome(TskErr_OK);
        return;
    }
    if (last != 0) return;
    const QVariant pathValue = reply->value(QStringLiteral("PAGERESULTPATH"));
    if (pathValue.typeId() != QMetaType::QString) return fail("read plist failed!");
    const QVariant page = qv::plist::readPlist(pathValue.toString());
    if (page.typeId() != QMetaType::QVariantMap) return fail("read plist failed!");
    const TaskInfo_SCAN task(page.toMap());
    if (task._actionInfoList.empty()) return fail("read plist failed!");
    const auto& first = task._actionInfoList.front();
    if (t.isvSetting.isEmpty()) {
        const QVariant profile =
            first->_profileSetting ? qv::plist::readPlist(*first->_profileSetting) : QVariant();
        const QVariant folder = profile.toMap().value(QStringLiteral("Save Folder"));
        if (profile.typeId() != QMetaType::QVariantMap || folder.typeId() != QMetaType::QString)
            return fail("read plist failed!");
        t.isvSetting = profile.toMap();
        t.saveFolderPath = folder.toString();
    }
    const char* key = first->_contentType == 1   ? "Document Settings"
                      : first->_contentType == 2 ? "Card Settings"
                      : first->_contentType == 3 ? "Receipt Settings"
                      : first->_contentType == 4 ? "Photo Settings"
                                                 : nullptr;
    if (!key) return fail("plist info error!");
    const QVariant figure =
        t.isvSetting.value(QLatin1String(key)).toMap().value(QStringLiteral("CustomFigure"));
    const int64_t custom =
        qv::plist::variantIsNumber(figure) ? qv::plist::variantAsInteger(figure).value_or(-1) : -1;
    for (const auto& a : task._actionInfoList) {
        a->_customFigure = custom;
        t.actions.push_back(a);
    }
}

} // namespace qv::reg
