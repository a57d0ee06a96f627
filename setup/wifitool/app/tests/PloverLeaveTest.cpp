// Leaving the Plover's set-up network, against the NetworkManager stand-in on a private system bus.
#include "wifitool/QueltApp.h"
#include "wifitool/QueltAppContext.h"

#include <qv/testing/DBusFixture.h>
#include <qv/testing/FakeSystemServices.h>

#include <gtest/gtest.h>

#include <QApplication>

namespace {

using Network = qv::testing::FakeNetworkManager::Network;

Network open(const char* ssid) {
    Network n;
    n.ssid = ssid;
    return n;
}

TEST(PloverLeave, OnlyTheSetUpNetworkIsLeft) {
    // The bus calls need the application object; the other tests of the program need it to be
    // a widget application.
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "wifitool_app_tests";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
    std::string error;
    ASSERT_TRUE(qv::testing::ensureSystemBus(&error)) << error;
    qv::testing::FakeNetworkManager nm;
    ASSERT_TRUE(nm.isValid());
    QueltAppContext::reset();

    // No set-up network was joined: the computer's own network stays.
    nm.setVisible({open("Home"), open("Plover#Setup!")}, "Home");
    QueltApp::disassociatePloverSetUp();
    EXPECT_EQ(nm.leaves(), 0);
    // Joined, but the computer is back home already.
    QueltAppContext::setGStrPloverSSID(QStringLiteral("Plover#Setup!"));
    QueltApp::disassociatePloverSetUp();
    EXPECT_EQ(nm.leaves(), 0);
    // Still on it: left.
    nm.setVisible({open("Home"), open("Plover#Setup!")}, "Plover#Setup!");
    QueltApp::disassociatePloverSetUp();
    EXPECT_EQ(nm.leaves(), 1);
    EXPECT_TRUE(nm.joinedSsid().isEmpty());
    QueltAppContext::reset();
}

} // namespace
