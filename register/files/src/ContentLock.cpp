/*
 * Lets one thread at a time work on a content, by id. The constructor waits until no other thread
 * holds the id and then raises its depth, so the owning thread may nest locks; the destructor
 * lowers the depth and erases the entry at zero, which keeps an id in gHeld only while it is held.
 * gMutex guards both maps, and an empty id takes no lock.
 */
#include "register/files/ContentLock.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace qv::reg {
namespace {

struct Holder {
    std::thread::id owner;
    int depth = 0;
};

std::mutex gMutex;
std::condition_variable gReleased;
std::map<QString, Holder> gHeld;
std::map<QString, int> gWaiting;

} // namespace

ContentLock::ContentLock(const QString& contentID) : contentID_(contentID) {
    if (contentID_.isEmpty()) return;
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock lock(gMutex);
    const auto free = [&] {
        const auto it = gHeld.find(contentID_);
        return it == gHeld.end() || it->second.owner == self;
    };
    if (!free()) {
        ++gWaiting[contentID_];
        gReleased.wait(lock, free);
        if (--gWaiting[contentID_] == 0) gWaiting.erase(contentID_);
    }
    Holder& h = gHeld[contentID_];
    h.owner = self;
    ++h.depth;
}

ContentLock::~ContentLock() {
    if (contentID_.isEmpty()) return;
    {
        std::lock_guard lock(gMutex);
        const auto it = gHeld.find(contentID_);
        if (it == gHeld.end() || --it->second.depth > 0) return;
        gHeld.erase(it);
    }
    // One condition variable serves all ids, so every waiter is woken to test its own; notify_one
    // could pick one that waits for another id.
    gReleased.notify_all();
}

bool ContentLock::isHeld(const QString& contentID) {
    std::lock_guard lock(gMutex);
    return gHeld.count(contentID) != 0;
}

int ContentLock::waiting(const QString& contentID) {
    std::lock_guard lock(gMutex);
    const auto it = gWaiting.find(contentID);
    return it == gWaiting.end() ? 0 : it->second;
}

} // namespace qv::reg
