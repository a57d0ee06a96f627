#pragma once
// Shared pieces of the opening, sending and deletion tests: the scripted engine on the private bus,
// the command context over a window of the test, and reads of the store's Error slice.

#include "ContentAreaSupport.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/contentlist/QVHSelectionChecks.h"
#include "dazu/state/SmallSlices.h"

#include "QVReduxKit/SharedStore.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/RealEngine.h"
#include "qv/testing/TestEnv.h"

#include <QFile>
#include <QWidget>

#include <gtest/gtest.h>

namespace opensupport {

using namespace qv::dazu;

// The registration engine: a scripted peer under its register name.
inline std::unique_ptr<qv::testing::BusPeer> startEngine(const QStringList& rules) {
    int code = -1;
    qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
    EXPECT_EQ(code, 0);
    QStringList args{"--name", QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE)};
    for (const QString& rule : rules)
        args << "--on" << rule;
    auto engine = std::make_unique<qv::testing::BusPeer>("QvhRegister", args);
    EXPECT_TRUE(engine->ready());
    return engine;
}

// A property-list file for the engine's "setfile" step.
inline QString plistFile(const QString& name, const QVariant& value) {
    const QString path =
        QString::fromStdString(qv::testing::testRoot()) + u'/' + name + QStringLiteral(".plist");
    EXPECT_TRUE(qv::plist::writePlist(path, value, qv::plist::Format::Xml));
    return path;
}

// The shared store with the Error slice (and the others a test names).
inline void installReducers(std::vector<qv::redux::ReducerPtr<qv::redux::StateDict>> more = {}) {
    more.push_back(QVHErrorReducer::reducer());
    ASSERT_TRUE(qv::redux::QVStore::shared()->replaceReducers(more));
}

inline std::optional<QVHErrorInfo> lastError() {
    qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
    const auto state = qv::redux::QVStore::shared()->currentState();
    if (!state) return std::nullopt;
    auto e = sliceAs<QVHErrorInfo>(*state, "Error");
    if (!e || !e->error) return std::nullopt;
    return e;
}

inline void clearError() {
    qv::redux::QVStore::shared()->dispatch(QVHErrorActionCreator::setError(QVHErrorInfo{}));
    qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
}

// The command context: the sidebar item type, a main window, recorded notices, folder kinds
// ("NET" network, "LOCAL" local, anything else unknown), no scan running.
struct Context {
    int sidebarType = 1;
    QWidget window;
    QStringList notices;
    bool scanning = false;
    QStringList held;

    void install() {
        CommandContext c;
        c.sidebarSelectedItem = [this] { return QVariant(QVariantMap{{"SelectedItemType", sidebarType}}); };
        c.isDataSync = [] { return false; };
        c.isCondorEZR = [] { return false; };
        c.mainWindow = [this] { return static_cast<QObject*>(&window); };
        c.windowShowsSheet = [](QObject*) { return false; };
        c.showNotice = [this](const QString& key) { notices << key; };
        c.folderKindOf = [](const QString& folder) {
            return folder == "NET" ? 1 : folder == "LOCAL" ? 0 : -1;
        };
        c.isScanning = [this] { return scanning; };
        c.askScanToHeld = [this](QStringList& out, bool, int) {
            out = held;
            return CheckAnswer::Granted;
        };
        setCommandContext(std::move(c));
    }
    ~Context() { setCommandContext({}); }
};

inline QStringList strings(const QVariant& v) {
    return v.toStringList();
}

} // namespace opensupport
