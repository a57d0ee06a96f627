// The wizard window's states as the daemon receives them on a private bus: 2 when the wizard opens,
// 0 when it closes, once each, also over a second opening.
#include "dazu/exportimport/ViewControllers/QVHImportOrExportDataWindowCtl.h"

#include "dazu/QVCommunicationClient.h"

#include "qv/appkit/AppKit.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/DBusFixture.h"
#include "qv/testing/WaitUntil.h"
#include "qv/testing/WidgetApp.h"

#include <QDeadlineTimer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qv::dazu;

namespace {

// Runs the event loop until `done` holds, woken by events and a slow timer; bounded.
bool waitUntil(const std::function<bool()>& done, int ms = 20000) {
    return qv::testing::waitUntil(done, ms);
}

} // namespace

TEST(WizardWindowState, TheDaemonHearsTwoAtEachOpeningAndZeroAtEachClosing) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qv::testing::testApp("qvdazuexportimport_windowstate_tests");
    std::string busError;
    ASSERT_TRUE(qv::testing::ensureSessionBus(&busError)) << busError;
    int code = -1;
    qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
    ASSERT_EQ(code, 0);
    qv::testing::BusPeer daemon(QStringLiteral("QvhResident"),
                                {QStringLiteral("--name"), QLatin1String(qv::xpc::QVXPC_PROCESS_DEVICE),
                                 QStringLiteral("--on"),
                                 QStringLiteral("ACTION_PROFILE_WINDOW_STATE reply")});
    ASSERT_TRUE(daemon.ready());
    qv::appkit::AlertPresenter::setCurrent(
        std::make_unique<qv::appkit::RecordingAlertPresenter>(QString(), 0));

    auto states = [&] {
        QList<qint64> out;
        for (const QVariantMap& m : daemon.records(QStringLiteral("ACTION_PROFILE_WINDOW_STATE")))
            out.append(m.value(QStringLiteral("WindowState")).toLongLong());
        return out;
    };
    QVHImportOrExportDataWindowCtl* wizard = QVHImportOrExportDataWindowCtl::shareWndCtl();
    const QList<QList<qint64>> expected{{2}, {2, 0}, {2, 0, 2}, {2, 0, 2, 0}};
    for (int step = 0; step < expected.size(); ++step) {
        if (step % 2 == 0) {
            wizard->openWizard();
            wizard->openWizard(); // already open: nothing more is sent
        } else {
            wizard->close();
        }
        ASSERT_TRUE(waitUntil([&] { return states().size() >= expected.at(step).size(); })) << step;
        EXPECT_EQ(states(), expected.at(step)) << step;
    }
    qv::appkit::AlertPresenter::setCurrent(nullptr);
}
