#pragma once
// What the main window's tests share: a bounded wait that serves events, and a pane's factories of
// stand-in sidebars.

#include "dazu/mainwindow/QVHFolderListViewCtl.h"

#include "../../state/tests/StoreDrainAtEnd.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>
#include <memory>

namespace window_test {

inline bool waitUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(20000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

inline qv::dazu::SidebarFactories standIns() {
    using namespace qv::dazu;
    SidebarFactories f;
    for (SidebarKind kind :
         {SidebarKind::document, SidebarKind::cloud, SidebarKind::dataSync, SidebarKind::inquiry})
        f[kind] = [kind] { return std::unique_ptr<SidebarSlot>(new StandInSidebar(kind)); };
    return f;
}

} // namespace window_test
