#pragma once
// Serialises the work on one content's files and records between the engine's threads: the
// recognition taking a content's files and putting its results in place, and a move, rename, trash
// or removal of the same content from the home application's queue. Contents that differ never wait
// for each other. A thread that holds a content's lock may take it again (nested steps).
//
// A lock is taken outside any store transaction and held only for file and store work that ends by
// itself, never while waiting for another queue.

#include <QString>

namespace qv::reg {

class ContentLock {
public:
    // Waits until no other thread holds `contentID`; an empty id locks nothing.
    explicit ContentLock(const QString& contentID);
    ~ContentLock();
    ContentLock(const ContentLock&) = delete;
    ContentLock& operator=(const ContentLock&) = delete;

    // Whether any thread holds `contentID` now, and how many threads wait for it (for logs and
    // tests).
    static bool isHeld(const QString& contentID);
    static int waiting(const QString& contentID);

private:
    QString contentID_;
};

} // namespace qv::reg
