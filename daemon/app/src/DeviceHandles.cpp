/*
 * Pairs live device pointers with numeric handles in two maps that one mutex keeps in step; a
 * pointer is registered when its handle is first asked for, and must be forgotten before its
 * address can be reused.
 */
#include "DeviceHandles.h"

#include <map>
#include <mutex>

namespace qv::resident {

namespace {

struct Registry {
    std::mutex mutex;
    uint64_t lastHandle = 0;
    std::map<device::QVDevCtl*, uint64_t> handleOf;
    std::map<uint64_t, device::QVDevCtl*> deviceOf;
};

Registry& registry() {
    static Registry r;
    return r;
}

} // namespace

uint64_t deviceHandleOf(device::QVDevCtl* device) {
    if (!device) return 0;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto it = r.handleOf.find(device);
    if (it != r.handleOf.end()) return it->second;
    // Counting starts at 1, which keeps 0 free for null. Forgetting a device does not rewind the
    // counter, so a new object at an old address gets a new number.
    const uint64_t handle = ++r.lastHandle;
    r.handleOf.emplace(device, handle);
    r.deviceOf.emplace(handle, device);
    return handle;
}

device::QVDevCtl* deviceOfHandle(const QVariant& handle) {
    bool ok = false;
    const qulonglong h = handle.toULongLong(&ok);
    if (!ok || h == 0) return nullptr;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto it = r.deviceOf.find(h);
    return it == r.deviceOf.end() ? nullptr : it->second;
}

void forgetDevice(device::QVDevCtl* device) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto it = r.handleOf.find(device);
    if (it == r.handleOf.end()) return;
    r.deviceOf.erase(it->second);
    r.handleOf.erase(it);
}

} // namespace qv::resident
