// The outside services' icons against the cloud stand-in: fetched, replaced by a placeholder with
// the name where the service has none, one set for two services of one name, kept inside the icon
// folder whatever the name, and recorded with the list in the information file.

#include "qv/cloud/account/QVDazuQCloudAccount.h"
#include "qv/cloud/account/QVServiceIcons.h"

#include "qv/cloud/QCRestFrmwk.h"
#include "qv/cloud/api/QVDazuQCloudController.h"
#include "qv/cloud/info/QVDazuQCloudDefines.h"
#include "qv/cloud/info/QVDazuQCloudUtil.h"
#include "qv/cloudserver/CloudServer.h"
#include "qv/keychain/Keychain.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/ProgramBounds.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <atomic>
#include <thread>

namespace c = qv::cloud;
namespace a = qv::cloud::account;

namespace {

// The placeholders are drawn with text, which in Qt needs a QGuiApplication. It is made once,
// before the first test, and the thread that makes it becomes Qt's main thread, on which the
// information file is later written.
struct GuiEnvironment : ::testing::Environment {
    void SetUp() override {
        // QGuiApplication keeps a reference to `argc` and uses `argv` for its whole life, so both
        // have to be static like the application itself.
        static int argc = 1;
        static char name[] = "icons_tests";
        static char* argv[] = {name, nullptr};
        static QGuiApplication* app = new QGuiApplication(argc, argv); // lives to the end of the program
        (void)app;
    }
};
::testing::Environment* const kGui = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

// The server and CloudInfo.plist are given this same pair; change it here and both follow.
constexpr char kClientId[] = "00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF";
constexpr char kClientSecret[] = "FFEEDDCCBBAA99887766554433221100FFEEDDCCBBAA99887766554433221100";

QByteArray png(const QSize& size, QColor colour) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// Looks for one nearly opaque pixel of exactly this colour, with the alpha masked off before
// comparing. The alpha test matters for black: a fully transparent pixel is 0x00000000, whose
// colour bits equal black's, so an empty image would otherwise pass.
bool hasPixel(const QImage& image, QRgb colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 200 && (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                return true;
    return false;
}

TEST(ServiceIcons, EachNameGetsOneIconSetInsideTheFolder) {
    // Started first because the configuration below needs its address and its certificate
    // authority.
    qv::cloudsim::CloudServer server({qv::testing::makeTempDir("cloud"), kClientId, kClientSecret});
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    qv::keychain::setDefaultStore(std::make_shared<qv::keychain::InMemoryStore>());
    const QString config =
        QString::fromStdString(qv::testing::testRoot()) + "/xdg-data/Quelt/Quvindra/Zove/Config";
    QDir().mkpath(config);
    ASSERT_TRUE(
        qv::plist::writePlist(config + "/CloudInfo.plist",
                              QVariantMap{{"CloudURL", QString::fromStdString(server.baseUrl())},
                                          {"UseTestCertificate", true},
                                          {"TestAuthority", QString::fromStdString(server.authorityPem())},
                                          {"ClientID", kClientId},
                                          {"ClientSecret", kClientSecret}},
                              qv::plist::Format::Xml));
    const auto [access, refresh] = server.issueTokens();
    const QString base = QString::fromStdString(server.baseUrl());
    ASSERT_TRUE(c::QVDazuQCloudUtil::getQCloudInfoPlist(c::QCLOUDINFO_KEY_ACTIVATIONID).has_value());
    ASSERT_TRUE(c::QVDazuQCloudUtil::setQCloudInfoPlist(
        QVariantMap{{c::QCLOUDINFO_KEY_ACCOUNTSIGNIN, true},
                    {c::QCLOUDINFO_KEY_QCLOUDURL, base},
                    {c::QCLOUDINFO_KEY_USERLOCALE, "en_US"},
                    {c::QCLOUDINFO_KEY_ACCESSTOKEN, QString::fromStdString(access)},
                    {c::QCLOUDINFO_KEY_REFRESHTOKEN, QString::fromStdString(refresh)},
                    {c::QCLOUDINFO_KEY_REGIONURL, base},
                    {c::QCLOUDINFO_KEY_AUTHURL, base}}));
    // The build has to be chosen before the first controller is made, so this precedes
    // `initRestFrmwk`, which returns 0 when the client is ready.
    a::useHomeApplicationBuild();
    ASSERT_EQ(a::initRestFrmwk(1, {}), 0);

    // Where the service keeps an icon by its id.
    QVariantMap probeError;
    // Only the path of this request matters, not its answer: it shows where an id sits in the
    // address, so the test needn't repeat the client's path format.
    getThumbImage("probe", &probeError);
    ASSERT_FALSE(server.requests().empty());
    std::string probe = server.requests().back().path;
    const auto at = probe.find("probe");
    ASSERT_NE(at, std::string::npos) << probe;
    // Swaps the id into the recorded path; 5 is the length of "probe". A path "/x/probe/y" becomes
    // "/x/icon-ok/y" for "icon-ok".
    const auto pathOf = [&](const std::string& id) {
        return probe.substr(0, at) + id + probe.substr(at + 5);
    };
    server.setReply("GET", pathOf("icon-ok"), 200, png(QSize(4, 4), Qt::red));
    server.setReply("GET", pathOf("icon-huge"), 200, png(QSize(2000, 10), Qt::red));
    // Drops the probe, leaving only the loader's own requests for the check further down.
    server.clearRequests();

    // One case each: a light icon that exists with a dark one that has no reply set, a repeated
    // name with another id, a name that climbs out of the folder with an oversized icon, and a
    // service without settings.
    const QVariantList list{
        QVariantMap{
            {"name", "Drive"},
            {"Settings", QVariantMap{{"service_icon_id", "icon-ok"}, {"service_dark_icon_id", "icon-none"}}}},
        QVariantMap{{"name", "Drive"}, {"Settings", QVariantMap{{"service_icon_id", "icon-other"}}}},
        QVariantMap{{"name", "../outside"}, {"Settings", QVariantMap{{"service_icon_id", "icon-huge"}}}},
        QVariantMap{{"name", "Plain"}},
    };
    // The main thread is blocked in `join` while the icons load, so the loader must not wait for
    // it. The information file can therefore only be written afterwards, during the wait below.
    std::thread loader([&] { a::loadExServiceIcons(list); });
    loader.join();
    ASSERT_TRUE(qv::testing::waitUntil([] { return QFileInfo::exists(a::isvServiceInfoPath()); },
                                       qv::testing::programBoundMs(10000)))
        << "the information file, written on the main thread";

    const QString folder = *a::getSavePath();
    const QImage fetched(folder + "/Drive.exse_icon");
    EXPECT_EQ(fetched.size(), QSize(4, 4));
    const QImage darkPlaceholder(folder + "/Drive_d.exse_icon");
    EXPECT_EQ(darkPlaceholder.size(), QSize(150, 56));
    EXPECT_TRUE(hasPixel(darkPlaceholder, qRgb(255, 255, 255))) << "the name in white";
    // The leading dot and the slash are escaped, so "../outside" turns into the single file name
    // "%2E.%2Foutside".
    const QImage lightPlaceholder(folder + "/%2E.%2Foutside.exse_icon");
    EXPECT_EQ(lightPlaceholder.size(), QSize(150, 56)) << "an icon over the size cap is not taken";
    EXPECT_TRUE(hasPixel(lightPlaceholder, qRgb(0, 0, 0))) << "the name in black";
    // The three are Drive's light and dark icons and the light one for "../outside", which has no
    // dark id and so gets no dark file.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3) << "nothing for the service without settings";
    // Where the unescaped name would have landed, one level above the icon folder.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(folder).path() + "/outside.exse_icon"));
    for (const auto& r : server.requests())
        EXPECT_EQ(r.path.find("icon-other"), std::string::npos) << "the second Drive asks for nothing";

    const QVariantMap info = qv::plist::readPlist(a::isvServiceInfoPath()).toMap();
    const QVariantList services = info.value("Service").toList();
    // Every service in the list is recorded, the repeated name included. The indexing below relies
    // on this count.
    ASSERT_EQ(services.size(), 4);
    EXPECT_EQ(services[0].toMap().value("iconPath"), services[1].toMap().value("iconPath"));
    // The path is recorded even though no such file was made, so a reader of the list has to check
    // that the icon exists.
    EXPECT_EQ(services[3].toMap().value("darkIconPath").toString(), folder + "/Plain_d.exse_icon");
    // Matches the region part of the "en_US" locale stored above.
    EXPECT_EQ(info.value("CountryCode").toString(), "US");
    EXPECT_EQ(info.value("isAccountLess"), QVariant(false));
    EXPECT_EQ(info.value("CloudURL").toString(), base);
    // Releases the shared controller while the server, a local destroyed on return, and the
    // keyring are still in place.
    c::QVDazuQCloudController::setQCloudShareManager(nullptr);
    qv::keychain::setDefaultStore(nullptr);
}

} // namespace
