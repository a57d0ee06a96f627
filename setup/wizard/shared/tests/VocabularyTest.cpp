// The wizard's vocabulary: codes from outside become cases only when they name one, the display data
// follows the locale's region, and every picture the data names is there.

#include "qv/wizard/WizardConstants.h"
#include "qv/wizard/WizardTypes.h"

#include "qv/profiles/UserColors.h"
#include "qv/strings/LocalizedString.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLocale>
#include <QTemporaryDir>

using namespace qv::wizard;

namespace {

// Holds a default locale for one block and puts the previous one back, also when an assertion
// leaves the block early. The saved copy is taken by the member's default construction, before the
// constructor body changes the default.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

// Builds the one application object on first use and hands out the same one afterwards. It is not
// deleted, so it stays valid for whichever test asks next.
QGuiApplication& app() {
    static int argc = 1;
    static char name[] = "wizardshared_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* a = [] {
        // Must come before the constructor, which reads the variable to choose the platform
        // plugin; offscreen lets the tests run without a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    return *a;
}

} // namespace

TEST(WizardVocabulary, OutsideCodesGiveCasesOnlyForTheirOwnValues) {
    EXPECT_EQ(fromRaw<DeviceType>(18), DeviceType::Device_KESTREL);
    EXPECT_EQ(fromRaw<DeviceType>(19), DeviceType::Device_CONDOR);
    // Numbers that name no device give an empty optional instead of an enum value outside the
    // list: 19 is a case, 20 is not.
    for (qint64 raw : {1, 20, 53})
        EXPECT_FALSE(fromRaw<DeviceType>(raw)) << raw;
    EXPECT_EQ(fromRawString<StartMode>(QStringLiteral("-DeviceType")), StartMode::DirectUSB_Mode);
    EXPECT_FALSE(fromRawString<StartMode>(QStringLiteral("-Wifi")));
    EXPECT_EQ(fromRawString<OldBundleStartMode>(QString()), OldBundleStartMode::StartModeNormal);
    // Zero is not a case of these enums, so a field left at zero does not turn into a connection
    // mode or a colour.
    EXPECT_FALSE(fromRaw<ConnectMode>(0));
    EXPECT_FALSE(fromRaw<UserColor>(0));
    EXPECT_FALSE(fromRaw<UserColor>(10));
    EXPECT_EQ(fromRaw<OldBundleLaunchedErrorCode>(-2),
              OldBundleLaunchedErrorCode::LaunchedErrorCode_DoNothing);
    EXPECT_FALSE(fromRaw<OldBundleLaunchedErrorCode>(-3));
    EXPECT_FALSE(fromRaw<QuvindraConnectionMethod>(3));
    // Negative numbers can be real cases, here -1 and above -2, so callers must test whether the
    // optional holds a value and not the sign of the number.
    EXPECT_TRUE(fromRaw<QuvindraConnectionMethod>(-1));
    EXPECT_FALSE(fromRaw<helpIconButtonTopic>(5));
}

TEST(WizardVocabulary, CertificateResultsShowTheirTextOrTheCommonErrorWithTheNumber) {
    // Codes 20 and 21 share one text. Code 22 has no key of its own, and its text is the common
    // error with the number 22 filled in.
    EXPECT_EQ(certificateResultKey(20), QStringLiteral("IDS_MSG_CERTIFICATE_SCANNER_NOT_FOUND"));
    EXPECT_EQ(certificateResultKey(21), QStringLiteral("IDS_MSG_CERTIFICATE_SCANNER_NOT_FOUND"));
    EXPECT_EQ(certificateResultKey(-3), QStringLiteral("IDS_MSG_CERTIFICATE_FILE_OVERSIZE"));
    EXPECT_FALSE(certificateResultKey(22));
    const QString common = certificateResultText(22);
    EXPECT_TRUE(common.contains(QStringLiteral("22"))) << common.toStdString();
    EXPECT_EQ(common, qv::strings::localizedString("IDS_MSG_ERROR_COMMON").arg(22));
}

TEST(WizardVocabulary, NamesAndPicturesFollowTheRegion) {
    EXPECT_EQ(getDeviceName(DeviceType::Device_ROBIN), QStringLiteral("Auklet/Robin"));
    struct Case {
        const char* locale;
        const char* finch;
        const char* kestrelClosed;
        const char* merlinOpen;
    };
    // The name and the picture follow different groups of regions: Germany takes the name "Finchi"
    // but keeps the plain pictures, while the United States and Peru take "Finchi" and the "_b"
    // pictures. Japan and a locale without a region get the plain form of both.
    const Case cases[] = {
        {"ja_JP", "Finch", "Kestrel-Close", "Merlin-Open"},
        {"de_DE", "Finchi", "Kestrel-Close", "Merlin-Open"},
        {"en_US", "Finchi", "Kestrel-Close_b", "Merlin-Open_b"},
        {"es_PE", "Finchi", "Kestrel-Close_b", "Merlin-Open_b"},
        {"C", "Finch", "Kestrel-Close", "Merlin-Open"}, // no region
    };
    for (const Case& c : cases) {
        LocaleScope scope{QLocale(QString::fromLatin1(c.locale))};
        EXPECT_EQ(getDeviceName(DeviceType::Device_Finch), QLatin1String(c.finch)) << c.locale;
        EXPECT_EQ(getDeviceIcon(DeviceType::Device_KESTREL), QLatin1String(c.kestrelClosed)) << c.locale;
        EXPECT_EQ(getDeviceOpen(DeviceType::Device_MERLIN), QLatin1String(c.merlinOpen)) << c.locale;
        // Not every model has a regional picture; this one stays the same in all five rows.
        EXPECT_EQ(getDeviceIcon(DeviceType::Device_CONDOR), QStringLiteral("Condor-Close")) << c.locale;
    }
    // A model may have an open picture and no closed one; the missing one is an empty name, which
    // callers must expect.
    EXPECT_EQ(getDeviceIcon(DeviceType::Device_Osprey), QString());
    EXPECT_EQ(getDeviceOpen(DeviceType::Device_Osprey), QStringLiteral("Osprey"));
    EXPECT_EQ(getDeviceName(DeviceType::Device_Finchi), QStringLiteral("Finchi"));
    EXPECT_EQ(getVedioTutorialDeviceName(DeviceType::Device_Finchi), QString());
    EXPECT_EQ(getVedioTutorialDeviceName(DeviceType::Device_HARRIER), QStringLiteral("HRR"));
    EXPECT_EQ(languageCode(Languages::LAN_IT), QStringLiteral("al"));
    // These codes carry a region too, in lower case after a hyphen.
    EXPECT_EQ(languageCodeForTb(Languages::LAN_EN), QStringLiteral("en-us"));
    EXPECT_EQ(languageCodeForTb(Languages::LAN_ZT), QStringLiteral("zh-tw"));
}

TEST(WizardVocabulary, EveryNamedPictureLoads) {
    app();
    const QStringList names = wizardPictureNames();
    // Without these two names an empty list would let the loop below pass without loading a
    // picture.
    EXPECT_TRUE(names.contains(QStringLiteral("Kestrel-Open_b")));
    EXPECT_TRUE(names.contains(QStringLiteral("ico_signal-4")));
    for (const QString& name : names)
        EXPECT_FALSE(wizardImage(name).isNull())
            << name.toStdString() << " in " << wizardImageFolder().toStdString();
    EXPECT_FALSE(rssiIconImage(RssiSignal::RssiSignal_Level1).isNull());
    // A name that climbs out of the picture folder gives a null image.
    EXPECT_TRUE(wizardImage(QStringLiteral("../images/Osprey")).isNull());
}

TEST(WizardVocabulary, DevicesAreEqualWhateverTheirModelNumber) {
    QVDevice a;
    a.DeviceSerialNo = QStringLiteral("SN-0001");
    a.DeviceType = 17;
    a.PingInfo = {QStringLiteral("office"), 3, 1};
    QVDevice b = a;
    // The model number is left out of the comparison, so 17 and 19 still make equal devices when
    // the rest matches.
    b.DeviceType = 19;
    EXPECT_EQ(a, b);
    // The comparison does reach into the nested ping data.
    b.PingInfo.ConnectStatus = 2;
    EXPECT_NE(a, b);
    // Starts again from an equal copy, so that the colour is the only difference the next check
    // can see.
    b = a;
    b.ModelColor = QStringLiteral("black");
    EXPECT_NE(a, b);

    QVScannerList x{
        {QVProfile{{1, 2}, {QStringLiteral("One"), QStringLiteral("Two")}, {QStringLiteral("001")}}},
        17,
        QStringLiteral("Falcon"),
        QStringLiteral("SN")};
    QVScannerList y = x;
    EXPECT_EQ(x, y);
    // Changes the second colour from 2 to 3 in the copy alone. The lists then differ, so equality
    // goes down to the single entries of each profile.
    y.Profile[0].ProfileColor[1] = 3;
    EXPECT_NE(x, y);
}

TEST(WizardVocabulary, ProfileIconsAreTintedButTheSharedOne) {
    app();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage icon(8, 8, QImage::Format_ARGB32_Premultiplied);
    // One known opaque colour fills the icon, so any tint shows in a single pixel; 4, 4 lies well
    // inside the 8 by 8 square.
    icon.fill(QColor(10, 20, 30));
    // The file name is the icon number followed by the ending for the medium size, which is how
    // the calls below find it.
    ASSERT_TRUE(icon.save(dir.filePath(QStringLiteral("094_m.png"))));
    ASSERT_TRUE(icon.save(dir.filePath(QStringLiteral("012_m.png"))));
    setWizardImageFolder(dir.path());
    const auto medium = qv::profiles::ProfileIconSuffix::medium;

    // Icon 094 keeps its own pixels, even though it is asked for as selected and with a colour.
    const auto shared = qv::wizard::tintImage(UserColor::orange, QStringLiteral("094"), true, medium);
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->pixelColor(4, 4), QColor(10, 20, 30));
    // Icon 012 has the same pixels on disk, so the difference comes from the tinting alone: the
    // user colour when selected, white when not.
    const auto selected = qv::wizard::tintImage(UserColor::orange, QStringLiteral("012"), true, medium);
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->pixelColor(4, 4), QColor(241, 73, 26));
    const auto unselected = qv::wizard::tintImage(UserColor::orange, QStringLiteral("012"), false, medium);
    ASSERT_TRUE(unselected);
    EXPECT_EQ(unselected->pixelColor(4, 4), QColor(Qt::white));
    // The second palette ignores the selection.
    const auto tamarack =
        qv::wizard::tintImageTamarack(UserColor::orange, QStringLiteral("012"), false, medium);
    ASSERT_TRUE(tamarack);
    EXPECT_EQ(tamarack->pixelColor(4, 4), QColor(221, 0, 35));
    // Neither a missing icon number nor a number without a file is an error; both give an empty
    // optional.
    EXPECT_FALSE(qv::wizard::tintImage(UserColor::orange, std::nullopt, false, medium));
    EXPECT_FALSE(qv::wizard::tintImage(UserColor::orange, QStringLiteral("nothing-here"), false, medium));
    // The temporary folder is deleted at the end of this test, so the setting must not go on
    // pointing to it.
    setWizardImageFolder(QString());
}

TEST(WizardNames, FirmwareVersionsCompareInPlainCharacterOrder) {
    EXPECT_TRUE(
        firmwareOrdersBefore(QStringLiteral("0A00"), QLatin1String(NEW_FIRM_WIFITOOL_SUPPORT_VERSION)));
    EXPECT_FALSE(
        firmwareOrdersBefore(QStringLiteral("0V00"), QLatin1String(NEW_FIRM_WIFITOOL_SUPPORT_VERSION)));
    // The limit itself lies after "0A00" and no later than "0U00", because the latter no longer
    // orders before it.
    EXPECT_FALSE(
        firmwareOrdersBefore(QStringLiteral("0U00"), QLatin1String(NEW_FIRM_WIFITOOL_SUPPORT_VERSION)));
    // Lower case orders after upper case: no locale, no folding.
    EXPECT_FALSE(
        firmwareOrdersBefore(QStringLiteral("0a00"), QLatin1String(NEW_FIRM_WIFITOOL_SUPPORT_VERSION)));
    // The constant's name and the key it holds differ, so a search for the key does not lead to
    // the constant by name.
    EXPECT_STREQ(IDS_TITLE_USB_CONFIRM, "IDS_TITLE_USB_CABLE_CONNECTING");
    // This one holds a format for two numbers, not a key to look up.
    EXPECT_STREQ(IDS_LISTTITLE_CONNECT_STATUS_VALUE, "%d\n%d");
    EXPECT_FALSE(qv::strings::localizedString(IDS_BTN_NEXT).isEmpty());
}
