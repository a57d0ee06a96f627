// The wizard's system queries against stand-ins of the Bluetooth daemon and NetworkManager on the
// test's private system bus, and the support page by region through a recording opener.

#include "qv/wizard/SystemQueries.h"

#include "qv/defaults/Defaults.h"
#include "qv/profiles/main/QVHelp.h"
#include "qv/testing/DBusFixture.h"
#include "qv/testing/FakeSystemServices.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

using namespace qv::wizard;

namespace {

// GoogleTest sets up global environments before the first test runs, so the private bus is in
// place before a query can connect to it. Failing here is fatal for the run, because none of the
// D-Bus tests would mean anything without that bus.
class SystemBus : public ::testing::Environment {
public:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(qv::testing::ensureSystemBus(&error)) << error;
        // QCoreApplication keeps a reference to argc and the argv pointer for as long as it lives,
        // so these have to be static; locals of SetUp would be gone by the first test.
        static int argc = 1;
        static char name[] = "qvwizardshared_queries_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }
};
::testing::Environment* const kSystemBus = ::testing::AddGlobalTestEnvironment(new SystemBus);

// Swaps the default locale for one block. The member is default-constructed before the constructor
// body runs, and a default-constructed QLocale is a copy of the default in force, so it holds the
// old locale by the time setDefault replaces it.
class LocaleScope {
public:
    explicit LocaleScope(const char* name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
    ~LocaleScope() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

} // namespace

TEST(WizardQueries, TheNetworkNameIsADashWithoutAJoinedWifi) {
    EXPECT_EQ(getPcSsid(), QStringLiteral("-")); // no NetworkManager at all
    qv::testing::FakeNetworkManager nm;
    ASSERT_TRUE(nm.isValid());
    EXPECT_EQ(getPcSsid(), QStringLiteral("-")); // a wired device only
    nm.setWifi(false, "office");
    EXPECT_EQ(getPcSsid(), QStringLiteral("-")); // radio off
    nm.setWifi(true, QByteArray());
    EXPECT_EQ(getPcSsid(), QStringLiteral("-")); // on, joined to nothing
    // The two queries differ when nothing is joined: getPcSsid gives a dash to show, getSSIDInfo
    // an empty string.
    EXPECT_EQ(getSSIDInfo(), QString());
    // A network name travels as raw bytes. The pair C3 A9 is one letter in UTF-8, so a Latin-1
    // reading would give two characters and fail here.
    nm.setWifi(true, "Caf\xc3\xa9 2.4G");
    EXPECT_EQ(getPcSsid(), QString::fromUtf8("Caf\xc3\xa9 2.4G"));
    EXPECT_EQ(getSSIDInfo(), QString::fromUtf8("Caf\xc3\xa9 2.4G"));
}

TEST(WizardQueries, BluetoothIsOnOnlyWithAPoweredAdapter) {
    EXPECT_FALSE(checkBluetoothIsOnByCommand()); // no daemon
    qv::testing::FakeBluez bluez;
    ASSERT_TRUE(bluez.isValid());
    EXPECT_TRUE(checkBluetoothIsOnByCommand());
    bluez.setAdapter(false);
    EXPECT_FALSE(checkBluetoothIsOnByCommand());
    bluez.setAdapter(std::nullopt);
    EXPECT_FALSE(checkBluetoothIsOnByCommand());
}

TEST(WizardQueries, SystemVersionsCountByTheirLeadingDigits) {
    struct Case {
        const char* text;
        int32_t major, minor;
    };
    // Each part counts up to its first non-digit and a missing part is 0: "12.7b.9" gives 12 and
    // 7, "15" gives 15 and 0. A bad major part does not stop the minor one, so "x.3" gives 0 and
    // 3.
    for (const Case& c : {Case{"14.4.1", 14, 4}, Case{"15", 15, 0}, Case{"", 0, 0}, Case{"12.7b.9", 12, 7},
                          Case{"x.3", 0, 3}, Case{"0.0", 0, 0}})
        EXPECT_EQ(productVersionFromText(QString::fromLatin1(c.text)), std::make_pair(c.major, c.minor))
            << c.text;
    // The value may come with or without quotes; both are read to the bare number.
    EXPECT_EQ(versionIdFromOsRelease("NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nID=debian\n"),
              QStringLiteral("12"));
    EXPECT_EQ(versionIdFromOsRelease("VERSION_ID=14.4.1\n"), QStringLiteral("14.4.1"));
    // Without a VERSION_ID line the answer is "0.0", which productVersionFromText turns into the
    // pair 0, 0.
    EXPECT_EQ(versionIdFromOsRelease("ID=rolling\n"), QStringLiteral("0.0"));
    // This asks the machine the test runs on, so only a nonzero major number can be expected.
    EXPECT_GT(getNewOSProductVersion().first, 0);
}

TEST(WizardQueries, ScannerTypesOfTheCloudClient) {
    EXPECT_EQ(getQCScannerType(0), 0);
    EXPECT_EQ(getQCScannerType(17), 3);
    EXPECT_EQ(getQCScannerType(32), 1);
    EXPECT_EQ(getQCScannerType(52), 12);
    // A number outside the table gives 0, the same answer as for type 0, so callers cannot tell
    // the two apart.
    EXPECT_EQ(getQCScannerType(99), 0);
}

TEST(WizardQueries, TheSupportPageFollowsTheRegion) {
    QStringList opened;
    // The opener holds a reference to the local list, so it has to be replaced before this test
    // returns; the last line does that.
    qv::profiles::QVHelp::setEnvironment({{}, [&opened](const QString& url) { opened << url; }});
    const QString main = QStringLiteral("https://www.quelt.example");
    const QString contact = main + QStringLiteral("/global/scanners/contacts/qv/qv-contact.html");
    struct Case {
        const char* locale;
        QString url;
    };
    // The locale's region picks the page. Germany and Korea share the contact page with different
    // anchors, France gets it without one, and "C" has no region and so no page.
    const Case cases[] = {
        {"ja_JP", main + QStringLiteral("/quvindra/support/chat/")},
        {"en_US", QStringLiteral("https://us.quelt.example/support")},
        {"fr_CA", QStringLiteral("https://ca.quelt.example/en/support/")},
        {"de_DE", contact + QStringLiteral("#europe")},
        {"ko_KR", contact + QStringLiteral("#asia")},
        {"fr_FR", contact},
        {"C", QString()},
    };
    for (const Case& c : cases) {
        LocaleScope scope(c.locale);
        opened.clear();
        openURLInBrowserByAskForUseMethod();
        // An empty address means the opener is not called at all, hence an empty list rather than
        // a list holding one empty string.
        EXPECT_EQ(opened, c.url.isEmpty() ? QStringList() : QStringList{c.url}) << c.locale;
    }
    // Japan with another first language gets the contact form; the region and the language are
    // separate settings of the user, which one locale of the toolkit cannot hold.
    EXPECT_EQ(supportInquiryUrl(QStringLiteral("JP"), QStringLiteral("en-US")),
              main + QStringLiteral("/registration/qvseries/after-contact/form.html"));
    EXPECT_EQ(supportInquiryUrl(QStringLiteral("JP"), QStringLiteral("ja")),
              main + QStringLiteral("/quvindra/support/chat/"));
    EXPECT_EQ(supportInquiryUrl(QStringLiteral("GB"), QString()), contact + QStringLiteral("#europe"));
    EXPECT_EQ(supportInquiryUrl(QStringLiteral("TW"), QString()), contact + QStringLiteral("#asia"));
    // Without a region there is no page, even when the language is Japanese.
    EXPECT_EQ(supportInquiryUrl(QString(), QStringLiteral("ja")), QString());
    // Only https sites are opened.
    qv::Defaults::standard()->setValue(QLatin1String(kUSSiteKey), QStringLiteral("http://us.quelt.example"));
    {
        LocaleScope scope("en_US");
        opened.clear();
        openURLInBrowserByAskForUseMethod();
        EXPECT_TRUE(opened.isEmpty()) << opened.join(u' ').toStdString();
    }
    // The defaults object is shared beyond this test, so the http address is overwritten here and
    // cannot reach a later lookup.
    qv::Defaults::standard()->setValue(QLatin1String(kUSSiteKey), QVariant());
    qv::profiles::QVHelp::setEnvironment({});
}

TEST(WizardQueries, OnceRunsEachTokenOnceAcrossThreads) {
    std::atomic<int> first{0}, second{0};
    std::vector<std::thread> threads;
    // Eight threads each try both tokens, sixteen calls in all, and two bodies may run. The second
    // token shows that using up one does not block another.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            dispatchOnce(QStringLiteral("first"), [&] { ++first; });
            dispatchOnce(QStringLiteral("second"), [&] { ++second; });
        });
    // The threads use the counters by reference, so they must end before the counters are read or
    // destroyed.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}
