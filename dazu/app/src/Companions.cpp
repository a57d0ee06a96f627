/*
 * Registers where the companion programs are found and watches the running ones for their end.
 * CompanionWatch keeps one termination watcher per slot; ended() decides whether the watch moves
 * to another program or the report callback is queued. The two log-collection flags hold that
 * report back while a collection expects the daemon to restart. The process lookups go through the
 * shared registry, so a program without an entry there counts as not running.
 */
#include "Companions.h"

#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCKeys.h"

#include <QTimer>

#include <cstdio>

namespace qv::dazu::app {

using namespace qv::xpc;

namespace {

// Indexed by CompanionWatch::Slot, so the order must match the enum: index 0 is Resident, index 2
// Wizard, index 5 FirmwareUpdate.
const char* const kSlotBundleIds[] = {QVHRESIDENT_BUNDLEID,     QVHREGISTER_BUNDLEID,
                                      QVHOMEWIZARD_BUNDLEID,    QVHCONVERTER_BUNDLEID,
                                      QUELTQVWIFITOOL_BUNDLEID, QUELTQVFIRMWAREUPDATE_BUNDLEID};

} // namespace

void registerCompanionPrograms(const QString& programDir) {
    struct Entry {
        const char* bundleId;
        const char* executable;
        const char* registerName;
    };
    static const Entry entries[] = {
        {QVHRESIDENT_BUNDLEID, "QvhResident", QVXPC_PROCESS_DEVICE},
        {QVHREGISTER_BUNDLEID, "QvhRegister", QVXPC_PROCESS_DBREGISTE},
        {QVMENUBAR_BUNDLEID, "QVMenuBar", QVXPC_PROCESS_MENUBAR},
        {QVHQCLOUDWATCH_BUNDLEID, "QCloudWatch", QVXPC_PROCESS_QCLOUD},
        {QVHOMEWIZARD_BUNDLEID, "QVDazuWizard", QVXPC_PROCESS_DAZU_WIZARD},
        {QVHCONVERTER_BUNDLEID, "QvhConverter", QVXPC_PROCESS_DATA_CONVERT},
        {QUELTQVWIFITOOL_BUNDLEID, "QueltQvWifiTool", ""},
        {QUELTQVFIRMWAREUPDATE_BUNDLEID, "QueltQvFirmwareUpdate", ""},
        {RKXUPDATER_BUNDLEID, "RKXUpdater", ""},
        {RKXSETTING_BUNDLEID, "RKXSetting", ""},
    };
    auto& registry = qv::launch::Registry::shared();
    QString error;
    // The environment's entries are loaded first and win over the table, because the loop skips
    // identifiers already present. A failed load is only logged, and the table still fills the
    // gaps.
    if (!registry.loadFromEnvironment(&error)) QVLOG_ERROR("%s", qPrintable(error));
    for (const Entry& entry : entries) {
        if (registry.program(QString::fromLatin1(entry.bundleId))) continue;
        registry.setProgram({QString::fromLatin1(entry.bundleId),
                             programDir + u'/' + QString::fromLatin1(entry.executable),
                             {},
                             QString::fromLatin1(entry.registerName)});
    }
    // The folder, mail and print launchers: the print command and the send-to menu's applications.
    qv::launch::addSendLaunchers(registry, programDir);
}

// The callback must not be empty: report_() is called without a test.
CompanionWatch::CompanionWatch(std::function<void()> report, QObject* parent)
    : QObject(parent), report_(std::move(report)) {}

void CompanionWatch::watchResident(pid_t pid) {
    watch(Resident, pid);
}
void CompanionWatch::watchRegister(pid_t pid) {
    watch(Register, pid);
}

void CompanionWatch::drop(Slot slot) {
    // Possibly the sender of the signal being handled: deleted once it has returned.
    if (slots_[slot]) slots_[slot]->deleteLater();
    // Cleared at once, because a QPointer would keep pointing at the old watcher until its
    // deferred deletion.
    slots_[slot] = nullptr;
}

void CompanionWatch::watch(Slot slot, pid_t pid) {
    drop(slot);
    auto* watcher = new qv::launch::TerminationWatcher(pid, this);
    slots_[slot] = watcher;
    connect(watcher, &qv::launch::TerminationWatcher::terminated, this, [this, slot] { ended(slot); });
    const QString name = slot == Resident   ? QStringLiteral("QvhResident")
                         : slot == Register ? QStringLiteral("QvhRegister")
                                            : QString::fromLatin1(kSlotBundleIds[slot]);
    std::printf("watching %s %d\n", qPrintable(name), int(pid));
    std::fflush(stdout);
}

// Returns 0 when the registry has no entry, which callers treat as not running by testing for a
// pid above 0.
pid_t CompanionWatch::runningPidOf(Slot slot) const {
    const auto program = qv::launch::Registry::shared().program(QString::fromLatin1(kSlotBundleIds[slot]));
    return program ? qv::launch::runningPid(*program) : 0;
}

void CompanionWatch::ended(Slot slot) {
    // Queued so that the report runs after the watcher's signal has returned; with this object as
    // context, it is discarded if the watch is destroyed first.
    auto reportLater = [this] { QTimer::singleShot(0, this, [this] { report_(); }); };
    if (slot == Register) {
        QVLOG_ERROR("QvhRegister is terminated!");
        reportLater();
        return;
    }
    if (slot == Resident) {
        // Every tool is asked first; the first running one in this order takes the watch.
        std::array<pid_t, 4> tools{};
        for (int i = 0; i < 4; ++i)
            tools[i] = runningPidOf(static_cast<Slot>(Wizard + i));
        bool switched = false;
        // With the converter and the Wi-Fi tool both running, Converter comes first in the enum
        // and takes the watch; the Wi-Fi tool is not watched.
        for (int i = 0; i < 4 && !switched; ++i)
            if (tools[i] > 0) {
                watch(static_cast<Slot>(Wizard + i), tools[i]);
                switched = true;
            }
        if (!switched && !(isLogCollectRunning_ && needsCheckResidentRunning_)) {
            QVLOG_ERROR("QvhResident is terminated!");
            reportLater();
        }
        drop(Resident);
        return;
    }
    // A tool has ended: the watch goes back to the daemon if it runs, otherwise the end is
    // reported. Only the tool's own slot is dropped afterwards, so the new daemon watch stays.
    if (const pid_t resident = runningPidOf(Resident); resident > 0)
        watch(Resident, resident);
    else
        reportLater();
    drop(slot);
}

void CompanionWatch::changeResidentObserverByCollectLog(bool start) {
    if (start) {
        isLogCollectRunning_ = true;
        // A restart is expected only if the daemon runs when the collection starts; otherwise the
        // end of the collection checks nothing.
        if (runningPidOf(Resident) > 0) needsCheckResidentRunning_ = true;
        return;
    }
    isLogCollectRunning_ = false;
    if (!needsCheckResidentRunning_) return;
    needsCheckResidentRunning_ = false;
    const pid_t resident = runningPidOf(Resident);
    if (resident <= 0) {
        // Called directly here, not queued as in ended().
        report_();
        return;
    }
    // If the daemon restarted from pid 410 to 522, the slot is empty or still holds 410, and 522
    // is watched; an unchanged pid keeps its watcher.
    if (!slots_[Resident] || slots_[Resident]->pid() != resident) watch(Resident, resident);
}

QStringList CompanionWatch::watched() const {
    QStringList names;
    // An ended engine keeps its watcher in the slot, so the isTerminated() test is what leaves it
    // out.
    for (int i = 0; i < SlotCount; ++i)
        if (slots_[i] && !slots_[i]->isTerminated())
            names << (i == Resident   ? QStringLiteral("resident")
                      : i == Register ? QStringLiteral("register")
                                      : QString::fromLatin1(kSlotBundleIds[i]));
    return names;
}

} // namespace qv::dazu::app
