#pragma once
// A sidebar that records the persistence calls of its smart-group rebuilds, for the smart-group
// tests.

#include "SidebarTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

namespace sidebartest {

using namespace qv::dazu;

// Records the persistence calls (their bodies belong to the sidebar's persistence) and whether
// each ran on the GUI thread.
class SmartSidebar : public QVHSidebarViewCtl {
public:
    explicit SmartSidebar(Environment env) : QVHSidebarViewCtl(std::move(env)) {}
    ~SmartSidebar() override { unsubscribeFromStore(); }
    void expandSmartViewItems(const SidebarNodeList& rows) override {
        calls << QStringLiteral("expand:%1").arg(rows.size());
        onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
    }
    void selectDefaultSidebarItem() override { calls << QStringLiteral("default"); }
    void _selectSidebarItem(const SidebarNodeList&, const QVariantMap& remembered) override {
        calls << QStringLiteral("select:%1:%2")
                     .arg(remembered.value("SelectedItemType").toInt())
                     .arg(remembered.value("SelectedItemObjID").toString());
    }
    void load() {
        resize(218, 600);
        show();
        loadViewIfNeeded();
    }
    QStringList calls;
    bool onGuiThread = true;
};

// Runs the event loop until `done` holds (generously bounded).
inline bool waitFor(const std::function<bool()>& done) {
    QDeadlineTimer deadline(20000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return done();
}

// The shown names and kinds of the rows below `parent`.
inline QStringList childNames(const SidebarModel& model, const QModelIndex& parent) {
    QStringList out;
    for (int r = 0; r < model.rowCount(parent); ++r)
        out << model.index(r, 0, parent).data().toString();
    return out;
}
inline QList<int> childKinds(const SidebarModel& model, const QModelIndex& parent) {
    QList<int> out;
    for (int r = 0; r < model.rowCount(parent); ++r)
        out << model.index(r, 0, parent).data(SidebarModel::KindRole).toInt();
    return out;
}

} // namespace sidebartest
