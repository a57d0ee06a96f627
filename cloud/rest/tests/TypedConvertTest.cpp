/*
 * Checks how data for the cloud service changes form in both directions: replies get numbers and
 * defaults in place of texts, requests get texts in place of numbers, and scan settings and save
 * folders go out and come back. The second argument of the dictionary functions selects the rules,
 * so the same map can come out differently under 58 and 60. The round trips feed the output of one
 * direction to the other, so a change made to one side alone shows up as a value that does not
 * return. The tests share no state.
 */
#include "QCInternal.h"

#include <gtest/gtest.h>

#include "qv/testing/TestEnv.h"

#include <QJsonDocument>

using qc::getNumberEntriesDictionaryForFuncType;
using qc::getStringEntriesDictionaryForFuncType;

namespace {

// A type without rules, here 0, must hand its map back unchanged. Type 3 does have defaults, but
// an empty reply must not gain them.
TEST(TypedReply, TypesWithoutRulesAndEmptyRepliesPassThrough) {
    const QVariantMap batch{{"status", "complete"}};
    EXPECT_EQ(getNumberEntriesDictionaryForFuncType(batch, 0), batch);
    EXPECT_TRUE(getNumberEntriesDictionaryForFuncType({}, 3).isEmpty());
}

TEST(TypedReply, DocumentsAndSettingsBecomeNumbersWithDefaults) {
    const QVariantMap list = getNumberEntriesDictionaryForFuncType({{"QC_RestFunc_Type", 2}}, 2);
    EXPECT_EQ(list.value("documents").toList(), QVariantList());
    const QVariantMap withOne = getNumberEntriesDictionaryForFuncType(
        {{"documents",
          QVariantList{QVariantMap{{"status", "release_hold"}, {"image_count", "12 pages"}}, QVariantMap()}}},
        44);
    const QVariantList documents = withOne.value("documents").toList();
    // The lines below index elements 0 and 1, so a list of another size has to end the test here.
    ASSERT_EQ(documents.size(), 2);
    // The status word becomes its number, release_hold giving 9, and a count is read from its
    // leading digits, "12 pages" giving 12. An entry that was not sent, such as deleted, must read
    // as 0.
    EXPECT_EQ(documents[0].toMap().value("status").toULongLong(), 9u);
    EXPECT_EQ(documents[0].toMap().value("image_count").toLongLong(), 12);
    EXPECT_EQ(documents[0].toMap().value("deleted").toInt(), 0);
    EXPECT_EQ(documents[1].toMap().size(), 9) << "an empty element gains the nine entries";

    // One entry is enough to bring in the defaults: a map of one goes in and nine entries come
    // out.
    const QVariantMap one = getNumberEntriesDictionaryForFuncType({{"status", "complete"}}, 3);
    EXPECT_EQ(one.size(), 9);

    const QVariantMap services =
        getNumberEntriesDictionaryForFuncType({{"external_services", QVariantList{QVariantMap()}}}, 8);
    EXPECT_TRUE(services.value("external_services").toList().value(0).toMap().isEmpty());

    struct Camera {
        const char* text;
        int value;
    };
    // A camera switch comes out as 0 or 1. Blanks around the word and its case do not matter, and
    // a number other than 0 counts as on, so "2" gives 1.
    for (const Camera& c : {Camera{" TRUE ", 1}, Camera{"0", 0}, Camera{"2", 1}})
        EXPECT_EQ(
            getNumberEntriesDictionaryForFuncType({{"use_camera", c.text}}, 49).value("use_camera").toInt(),
            c.value)
            << c.text;
    // The default of a missing result depends on the type, true for 58 and false for 60. Under 57
    // a result that was sent is kept as a number.
    EXPECT_EQ(getNumberEntriesDictionaryForFuncType({{"x", 1}}, 58).value("result"), QVariant(true));
    EXPECT_EQ(getNumberEntriesDictionaryForFuncType({{"x", 1}}, 60).value("result"), QVariant(false));
    EXPECT_EQ(getNumberEntriesDictionaryForFuncType({{"result", "3"}}, 57).value("result").toLongLong(), 3);
}

// Wraps one profile in the list that type 92 works on and unwraps the converted element. An empty
// list would give an empty map here, not an access out of range.
QVariantMap profileReply(const QVariantMap& profile) {
    const QVariantMap out = getNumberEntriesDictionaryForFuncType({{"profiles", QVariantList{profile}}}, 92);
    return out.value("profiles").toList().value(0).toMap();
}

TEST(TypedReply, CloudProfileGeometryGivesThePaperSize) {
    EXPECT_EQ(
        profileReply({{"sc_length", "0x00001B50"}, {"sc_width", "0x00001360"}}).value("paper_size").toUInt(),
        3u);
    // The length is the same as above and only the width differs: 0x1360 gives size 3 and 0x1280
    // gives 6, so the size cannot be told from the length alone.
    EXPECT_EQ(
        profileReply({{"sc_length", "0x00001B50"}, {"sc_width", "0x00001280"}}).value("paper_size").toUInt(),
        6u);
    // A length without a width, like no geometry at all, gives size 0.
    EXPECT_EQ(profileReply({{"sc_length", "0x000045A4"}}).value("paper_size").toUInt(), 0u);
    EXPECT_EQ(profileReply({{"x", 1}}).value("paper_size").toUInt(), 0u);
    EXPECT_EQ(profileReply({{"sc_mode_select_params", "0x30"}}).value("mode_select_params").toUInt(), 1u);
    const QVariantMap plain = profileReply({{"x", 1}});
    EXPECT_EQ(plain.value("pdf_searchable"), QVariant(true));
    // Not every missing entry has a default: pdf_searchable is filled in, while size_limit must
    // stay absent.
    EXPECT_FALSE(plain.contains("size_limit"));
    EXPECT_EQ(profileReply({{"pdf_searchable", "false"}}).value("pdf_searchable").toInt(), 0);
}

TEST(TypedRequest, ProfileGeometryOutAndBackForEveryPaperSize) {
    // The request replaces paper_size with sc_ geometry, and the reply rules must find the same
    // number in it again. This holds for 0 as well, so two sizes must not share one geometry.
    for (uint paper = 0; paper <= 9; ++paper) {
        const QVariantMap sent =
            getStringEntriesDictionaryForFuncType({{"paper_size", paper}, {"paper_handling", 0}}, 93);
        EXPECT_FALSE(sent.contains("paper_size"));
        EXPECT_EQ(profileReply(sent).value("paper_size").toUInt(), paper);
    }
    const QVariantMap sent = getStringEntriesDictionaryForFuncType(
        {{"paper_size", 7}, {"paper_handling", 1}, {"auto_rotation", 1}}, 93);
    const QVariantMap expected{
        {"sc_paper_handling", "0x01"},     {"sc_over_scan", "0x00"},   {"sc_auto_length", "0x02"},
        {"sc_auto_size", "0x00"},          {"sc_width", "0x000028D0"}, {"sc_length", "0x00001274"},
        {"sc_mode_select_params", "0x30"}, {"auto_rotation", "true"},  {"paper_handling", "single"}};
    // Only the listed entries are compared, so further entries in the request do not fail the
    // test.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(sent.value(it.key()), it.value()) << it.key().toStdString();
}

TEST(TypedRequest, SettingsAndCameraGetTheirTextsAndDefaults) {
    const QVariantMap sent = getStringEntriesDictionaryForFuncType(
        {{"feed", 1},
         {"card", QVariantMap{{"color_mode", 3}, {"reduce_bleed_through", "true"}}},
         {"photo", QVariantMap()}},
        7);
    EXPECT_EQ(sent.value("feed"), QVariant("1"));
    const QVariantMap card = sent.value("card").toMap();
    EXPECT_EQ(card.value("filename_date_option"), QVariant("false"));
    EXPECT_EQ(card.value("filename_datetype"), QVariant("0"));
    EXPECT_EQ(card.value("filename_fixed"), QVariant(""));
    EXPECT_EQ(card.value("color_mode"), QVariant("monochrome"));
    EXPECT_EQ(card.value("filename_date_format"), QVariant("2")) << "the default country";
    // Defaults go into a group that has content, as in card; an empty group stays empty.
    EXPECT_TRUE(sent.value("photo").toMap().isEmpty());
    // A 0/1 entry goes out as a JSON number.
    EXPECT_EQ(QJsonDocument::fromVariant(card)
                  .toJson(QJsonDocument::Compact)
                  .contains("\"reduce_bleed_through\":1"),
              true);

    const QVariantMap camera = getStringEntriesDictionaryForFuncType({{"other", 1}}, 50);
    EXPECT_EQ(camera.value("use_camera"), QVariant("false"));
    EXPECT_EQ(camera.value("upload_only_wifi"), QVariant("true"));
    // Type 132 has no request rules, so even the number 1 stays a number.
    const QVariantMap through{{"k", 1}};
    EXPECT_EQ(getStringEntriesDictionaryForFuncType(through, 132), through);
}

} // namespace

namespace {

// convertScanSetting takes no direction: it tells the local form from the cloud form by the
// entries themselves. The resolution shows the change of form, 300 going out as 0x012C for both
// axes.
TEST(ScanSetting, LocalToCloudAndBack) {
    const QVariantMap local{{"color_mode", 3}, {"image_quality", 300}, {"paper_handling", 1},
                            {"paper_size", 3}, {"compression", 2},     {"mode_select_params", 1}};
    const QVariantMap cloud = *convertScanSetting(local);
    const QVariantMap expected{
        {"window_id", "0x02"},      {"compression_type", "0x03"}, {"x_resolution", "0x012C"},
        {"y_resolution", "0x012C"}, {"paper_handling", "0x01"},   {"over_scan", "0x00"},
        {"auto_size", "0x00"},      {"auto_length", "0x00"},      {"width", "0x00001360"},
        {"length", "0x00001B50"},   {"jpeg_quality", "0x10"},     {"mode_select_params", "0x30"}};
    EXPECT_EQ(cloud, expected);
    // The way back nests its result under scanner_setting, unlike the way out, which returns a
    // flat map.
    const QVariantMap back = convertScanSetting(cloud)->value("scanner_setting").toMap();
    for (auto it = local.begin(); it != local.end(); ++it)
        EXPECT_EQ(back.value(it.key()).toULongLong(), it.value().toULongLong()) << it.key().toStdString();
    // One unrelated entry is a local form of zeros; nothing gives nothing.
    const QVariantMap zeros = *convertScanSetting(QVariantMap{{"other", 1}});
    EXPECT_EQ(zeros.value("window_id"), QVariant("0x00"));
    EXPECT_EQ(zeros.value("auto_length"), QVariant("0x01"));
    EXPECT_TRUE(convertScanSetting(QVariantMap())->isEmpty());
    // No value stays no value, while the empty map above yields a map that is present but empty.
    EXPECT_FALSE(convertScanSetting(std::nullopt));
}

TEST(ScanSetting, SaveFolderFormsOutAndBack) {
    const QString home = qEnvironmentVariable("HOME"); // the test's own
    const QString root = "/srv/root folder";
    struct Case {
        QString local, cloud, back;
    };
    // A home such as /home/u splits into "", "home" and "u", so parts 1 and 2 rebuild it. HOME
    // therefore needs at least two levels, and with a deeper one the decoded path keeps just the
    // first two.
    const QStringList homeParts = home.split('/');
    const Case cases[] = {
        {root + "/Inbox", "<ALLPath>%QuvindraDazu%/Inbox", root + "/Inbox"},
        {home + "/Scans", "<ALLPath>%userfolder%/Scans", "/" + homeParts[1] + "/" + homeParts[2] + "/Scans"},
        {"/mnt/share/x", "<MacPath>/mnt/share/x", "/mnt/share/x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qc::encodeSaveFolder(c.local, root), c.cloud);
        EXPECT_EQ(qc::decodeSaveFolder(c.cloud, root), c.back);
    }
    // A Windows path has no counterpart here, so decoding falls back to the root folder.
    EXPECT_EQ(qc::decodeSaveFolder("<WinPath>C:\\Scans", root), root);
}

} // namespace
