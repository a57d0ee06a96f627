#pragma once
// Shared pieces of the sidebar's tests: the widget application, a localiser that marks its texts,
// and a controller that records what it observes and refreshes.

#include "dazu/sidebar/QVHSidebarViewCtl.h"

#include "../../state/tests/StoreDrainAtEnd.h"

#include <QApplication>
#include <QStringList>

namespace sidebartest {

inline QApplication& app() {
    // Made before the test main's set-up when a test needs it first; a test on the virtual display
    // has chosen its platform already.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "qvdazusidebar_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv); // lives to the end of the program
    return *a;
}

// "T:" and the key, so that a test sees which texts were localised.
inline QString marked(const QString& key) {
    return QStringLiteral("T:") + key;
}

// The store's thread calls into a sidebar until it leaves the store, so every class derived from
// this one leaves it first thing in its own destructor, before any of its parts go.
class RecordingSidebar : public qv::dazu::QVHSidebarViewCtl {
public:
    explicit RecordingSidebar(Environment env = {marked, {}, {}, {}}) : QVHSidebarViewCtl(std::move(env)) {}
    ~RecordingSidebar() override { unsubscribeFromStore(); }
    void handleObservation(qv::dazu::SidebarObservation which, const qv::Notification& n) override {
        observed << int(which);
        QVHSidebarViewCtl::handleObservation(which, n);
    }
    void refreshFolderItems(const std::optional<qv::dazu::QVFoldersModel>& o,
                            const std::optional<qv::dazu::QVFoldersModel>& n) override {
        refreshes << QStringLiteral("Folders");
        if (runFolderRefresh) QVHSidebarViewCtl::refreshFolderItems(o, n);
    }
    void refreshTagSmartViewItem(const std::optional<qv::dazu::QVMetasModel>&,
                                 const std::optional<qv::dazu::QVMetasModel>&) override {
        refreshes << QStringLiteral("Labels");
    }
    void refreshHistorySmartViewItem(const std::optional<qv::dazu::QVMetasModel>&,
                                     const std::optional<qv::dazu::QVMetasModel>&) override {
        refreshes << QStringLiteral("Historys");
    }
    void refreshDocTypeSmartViewItem(const std::optional<qv::dazu::QVMetasModel>&,
                                     const std::optional<qv::dazu::QVMetasModel>&) override {
        refreshes << QStringLiteral("DocTypes");
    }
    void refreshImHistorySmartViewItem(const std::optional<qv::dazu::QVMetasModel>&,
                                       const std::optional<qv::dazu::QVMetasModel>&) override {
        refreshes << QStringLiteral("ImportHistorys");
    }
    // Loads the view by showing it (offscreen), as the main window's pane does.
    void load() {
        resize(218, 600);
        show();
        loadViewIfNeeded();
    }

    QList<int> observed;
    QStringList refreshes;
    bool runFolderRefresh = true;
};

} // namespace sidebartest
