#pragma once
// Scripted applications for the open-with submenu in the view tests: the gathers wait in a queue
// until the test runs them.

#include "dazu/contentlist/QVHOpenWithMenuBuilder.h"

#include "QVDBManager/ItemKeys.h"

#include <deque>
#include <functional>

namespace qv::dazu::openwithtest {

inline AppInfo app(const QString& name, const QString& id) {
    AppInfo a;
    a.appName = name;
    a.appBundleID = id;
    return a;
}

// Services over a content's "fullPath" that offer `apps` for every file; each gather's job goes to
// `jobs`.
inline QVHOpenWithMenuBuilder::Services scriptedServices(std::deque<std::function<void()>>& jobs,
                                                         const QList<AppInfo>& apps) {
    namespace K = db::ItemKey::Text;
    QVHOpenWithMenuBuilder::Services s;
    s.localize = [](const QString& key) { return key; };
    s.openablePaths = [](const QVariantMap& c) {
        return QStringList{c.value(QLatin1String(K::fullPathKey)).toString()};
    };
    s.fileUrl = [](const QVariantMap& c) {
        return QUrl::fromLocalFile(c.value(QLatin1String(K::fullPathKey)).toString());
    };
    s.appsForFile = [apps](const QUrl&) { return apps; };
    s.iconOf = [](const AppInfo&) { return QString(); };
    s.runInBackground = [&jobs](std::function<void()> job) { jobs.push_back(std::move(job)); };
    return s;
}

} // namespace qv::dazu::openwithtest
