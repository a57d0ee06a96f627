#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace qv::device {

class QVDevCtl;

// What the overhead scanner needs of the scan session beyond the common host: the page-turn option,
// the page-turn scan start and the monitor notifications. A host without it has the option off.
class QVGannetHost {
public:
    virtual ~QVGannetHost() = default;
    virtual bool checkTurnedPage() { return false; }
    virtual uint32_t scanClickFromPageMekuri(QVDevCtl* device) = 0;
    virtual void postMonitorNotification(const std::string& name,
                                         const std::map<std::string, int64_t>& info) = 0;
    // The stop button while the continuous-scan window is open: its scan setting of type 12.
    virtual bool continueScanWindowOpen() { return false; }
    virtual int scanIntValueWithType(int /*type*/) { return 0; }
    virtual bool autoSleepNotification() { return false; }
    virtual int autoSleepDeviceType() { return 0; }
};

} // namespace qv::device
