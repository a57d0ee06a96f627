// Control identifiers, key codes, profile icons, the user colours and the icons tinted in them.

#include "qv/profiles/UserColors.h"
#include "qv/profiles/PopupFillers.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "qv/testing/TestEnv.h"

using namespace qv::profiles;

namespace {

// Creates the application on the first call without looking for an existing one, so it must be the
// only place in this program that makes one. It is never deleted, which keeps it alive for all
// tests.
QApplication& app() {
    static int argc = 1;
    static char arg0[] = "qvprofiles_vocabulary_ui_tests";
    static char* argv[] = {arg0, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// A 4x4 image: the left half opaque red, the right half transparent.
QImage halfImage(QColor c = Qt::red) {
    // The format needs an alpha channel for the transparent half, and the fill comes first because
    // a new QImage starts with undefined pixels.
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            image.setPixelColor(x, y, c);
    return image;
}

// Gives each test an image folder of its own, so a test sees only the pictures it has put there
// and can also check what happens when one is absent.
class Images : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        m_folder = QString::fromStdString(qv::testing::makeTempDir("images"));
        setNamedImageFolder(m_folder);
    }
    // The folder setting lives outside the fixture and would otherwise carry over into later
    // tests.
    void TearDown() override { setNamedImageFolder({}); }
    // A failed save is recorded, but the assertion leaves only this helper; the calling test goes
    // on.
    void put(const QString& name, const QImage& image) {
        ASSERT_TRUE(image.save(m_folder + '/' + name + ".png"));
    }
    QString m_folder;
};

} // namespace

TEST(Identifiers, ControlsKeysAndIcons) {
    // 127 cases with 126 valid and 127 not fits a numbering from 0. A new control changes both the
    // count and the first free number.
    EXPECT_EQ(enumCases<QVControlID>().size(), 127u);
    EXPECT_EQ(fromRaw<QVControlID>(126), QVControlID::kDocMode);
    EXPECT_FALSE(fromRaw<QVControlID>(127));
    EXPECT_EQ(UIIdentifier(QVControlID::kColorMode), "kColorMode");
    EXPECT_EQ(UIIdentifier(QVControlID::kProfileID), "kProfileID");
    for (const auto& c : enumCases<QVControlID>())
        EXPECT_TRUE(UIIdentifier(c.value).startsWith('k'));

    // Key codes have gaps, and a number in a gap gives no value instead of a nearby key.
    EXPECT_FALSE(fromRaw<EventKeyCode>(10));
    // Two keys that are easily confused: 117 is delete_ and 51 is backspace, and the Qt keys below
    // must map the same way.
    EXPECT_EQ(fromRaw<EventKeyCode>(117), EventKeyCode::delete_);
    EXPECT_EQ(fromRaw<EventKeyCode>(51), EventKeyCode::backspace);
    EXPECT_EQ(eventKeyCode(Qt::Key_Delete), EventKeyCode::delete_);
    EXPECT_EQ(eventKeyCode(Qt::Key_Backspace), EventKeyCode::backspace);
    EXPECT_EQ(eventKeyCode(Qt::Key_Enter, Qt::KeypadModifier), EventKeyCode::enter);
    EXPECT_EQ(rawValue(*eventKeyCode(Qt::Key_Up)), 126);
    // A Qt key without a counterpart gives an empty optional.
    EXPECT_FALSE(eventKeyCode(Qt::Key_F13));

    // Raw values are strings whose leading zeros count: 054 is found, while 8 is not, although 008
    // is in the invalid list. The two sets stay apart, so 026 is known only as an invalid icon.
    EXPECT_EQ(fromRawString<QVProfileIcons>("054"), QVProfileIcons::ProfileIcon_54);
    EXPECT_FALSE(fromRawString<QVProfileIcons>("026"));
    EXPECT_FALSE(fromRawString<QVInvalidProfileIcons>("8"));
    EXPECT_EQ(fromRawString<QVInvalidProfileIcons>("026"), QVInvalidProfileIcons::invalidProfileIcon_26);
    EXPECT_EQ(PROFILEICON_VALUES().size(), 49);
    EXPECT_EQ(INVALID_PROFILEICON_VALUES(), (QStringList{"008", "010", "011", "018", "026"}));
    // The raw name has a blank where the constant has an underscore, so one cannot be derived from
    // the other.
    EXPECT_EQ(rawString(QVImageName::icn_Version_info), "icn_Version info");
}

TEST(Identifiers, UserColors) {
    // Valid raw values run from 1 to 9; both neighbours of that range are refused.
    EXPECT_FALSE(fromRaw<UserColor>(0));
    EXPECT_FALSE(fromRaw<UserColor>(10));
    EXPECT_EQ(fromRaw<UserColor>(9), UserColor::white);
    EXPECT_EQ(color(UserColor::skyBlue, false), QColor(45, 130, 220));
    // The flag replaces the user's own colour with white.
    EXPECT_EQ(color(UserColor::skyBlue, true), QColor(Qt::white));
    EXPECT_EQ(color(UserColor::white, false), QColor(Qt::white));
    EXPECT_EQ(colorTamarack(UserColor::mazenta, false), QColor(233, 56, 158));
    const auto sky = colorTamarackBound(UserColor::skyBlue);
    const auto white = colorTamarackBound(UserColor::white);
    // The two pairs differ clearly in their first colour but in the second only by green, 155
    // against 153, so they are not interchangeable.
    EXPECT_NE(sky.first, white.first);
    EXPECT_EQ(sky.second.red(), white.second.red());
    EXPECT_EQ(sky.second.blue(), white.second.blue());
    EXPECT_EQ(sky.second.green(), 155);
    EXPECT_EQ(white.second.green(), 153);
}

TEST_F(Images, TintedPixelsTakeTheColourWhereOpaque) {
    // The source is red, and none of it may show in the result: the shape comes from the alpha
    // channel and the colour from the argument.
    const QImage tinted = tintedImage(halfImage(), QColor(10, 200, 30));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const QColor c = tinted.pixelColor(x, y);
            // Columns 0 and 1 are the opaque half of halfImage, columns 2 and 3 the transparent
            // one.
            if (x < 2) {
                EXPECT_EQ(c, QColor(10, 200, 30)) << x << "," << y;
            } else {
                EXPECT_EQ(c.alpha(), 0) << x << "," << y;
            }
        }
}

TEST_F(Images, ProfileIconsFollowTheirRules) {
    // The small suffix turns icon 001 into the file 001_s. The scan icon is stored without a size
    // suffix and is still found when the large one is asked for.
    put("001_s", halfImage());
    put("094_s", halfImage(Qt::blue));
    put("icn_qvc_scan", halfImage());
    put("icn_qvc_scan_unSel", halfImage(Qt::green));

    // The accounting icon keeps its own colours, selected or not.
    for (bool selected : {true, false}) {
        const auto qbo = tintImage(UserColor::orange, QString("094"), selected, ProfileIconSuffix::small);
        ASSERT_TRUE(qbo);
        EXPECT_EQ(qbo->pixelColor(0, 0), QColor(Qt::blue));
    }
    // Unselected, the scan icon comes from its own _unSel picture and keeps that picture's green.
    const auto unselected =
        tintImage(UserColor::orange, QString("icn_qvc_scan"), false, ProfileIconSuffix::large);
    ASSERT_TRUE(unselected);
    EXPECT_EQ(unselected->pixelColor(0, 0), QColor(Qt::green));
    // Selected, the plain picture is tinted: its red (255, 0, 0) becomes the user's orange (241,
    // 73, 26).
    const auto selected =
        tintImage(UserColor::orange, QString("icn_qvc_scan"), true, ProfileIconSuffix::large);
    EXPECT_EQ(selected->pixelColor(0, 0), QColor(241, 73, 26));

    EXPECT_EQ(tintImage(UserColor::orange, QString("001"), true, ProfileIconSuffix::small)->pixelColor(0, 0),
              QColor(241, 73, 26));
    // An ordinary icon turns white when it is not selected, while the Tamarack variant below keeps
    // a colour.
    EXPECT_EQ(tintImage(UserColor::orange, QString("001"), false, ProfileIconSuffix::small)->pixelColor(0, 0),
              QColor(Qt::white));
    EXPECT_EQ(tintImageTamarack(UserColor::orange, QString("001"), false, ProfileIconSuffix::small)
                  ->pixelColor(0, 0),
              QColor(221, 0, 35));
    EXPECT_FALSE(tintImage(UserColor::orange, QString("001"), true, ProfileIconSuffix::large)); // no 001_L
    EXPECT_FALSE(tintImage(UserColor::orange, std::nullopt, true, ProfileIconSuffix::small));
    EXPECT_TRUE(imageForUser(UserColor::green).isNull()); // no "user" picture
    // Added after the failed request above, which shows that a missing picture is not remembered
    // as missing.
    put("user", halfImage());
    const QImage user = imageForUser(UserColor::green);
    EXPECT_EQ(user.size(), QSize(4, 4));
}

TEST(Identifiers, EveryNamedImageResolves) {
    app();
    // No test folder is set, so each name has to resolve without pictures made by a test.
    setNamedImageFolder({});
    for (const auto& c : QVStringEnumTraits<QVImageName>::cases)
        EXPECT_FALSE(imageIcon(c.raw).isNull()) << c.raw;
    for (const auto& c : QVStringEnumTraits<QVPImageName>::cases)
        EXPECT_FALSE(imageIcon(c.raw).isNull()) << c.raw;
    for (const QString& icon : PROFILEICON_VALUES())
        EXPECT_TRUE(tintImage(UserColor::green, icon, true, ProfileIconSuffix::medium)) << icon.toStdString();
    EXPECT_TRUE(tintImage(UserColor::green, QString(UseAIIconName), false, ProfileIconSuffix::large));
    EXPECT_FALSE(imageForUser(UserColor::green).isNull());
}
