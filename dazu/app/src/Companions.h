#pragma once

// The companion programs of the home application: their bundle identifiers, where they are found,
// and the watch on the scan daemon and the registration engine.

#include "dazu/common/BundleIds.h"
#include "qv/launch/Launch.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <functional>

namespace qv::dazu::app {

// Adds the eight programs and the three send-to launchers, next to this program's executable, to the
// shared registry unless an entry exists, after the entries of QV_LAUNCH_REGISTRY.
void registerCompanionPrograms(const QString& programDir);

// Watches the daemon (or, while it is away, the tool that took over) and the engine; reports an
// invalid environment through `report` (queued to the main thread) when one ends with nothing to
// switch to.
class CompanionWatch : public QObject {
    Q_OBJECT
public:
    explicit CompanionWatch(std::function<void()> report, QObject* parent = nullptr);

    void watchResident(pid_t pid);
    void watchRegister(pid_t pid);
    // Support-log collection: while it runs and expects the daemon to restart, a daemon that ends
    // with no tool running is not reported.
    void changeResidentObserverByCollectLog(bool start);

    // What is watched now, for tests and logs: "resident", "register", one tool's bundle id.
    QStringList watched() const;

private:
    enum Slot { Resident, Register, Wizard, Converter, WifiTool, FirmwareUpdate, SlotCount };
    void watch(Slot slot, pid_t pid);
    void drop(Slot slot);
    void ended(Slot slot);
    pid_t runningPidOf(Slot slot) const;

    std::function<void()> report_;
    std::array<QPointer<qv::launch::TerminationWatcher>, SlotCount> slots_;
    bool isLogCollectRunning_ = false;
    bool needsCheckResidentRunning_ = false;
};

} // namespace qv::dazu::app
