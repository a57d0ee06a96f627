// The internet pane's and the cloud menu's decisions, as tables.
#include "qv/profiles/settingform/InternetPaneRules.h"

#include <gtest/gtest.h>

using namespace qv::profiles::settingform;

namespace {
const QString kUnselected = QStringLiteral("Not selected");
const QList<CloudService> kServices{
    {QStringLiteral("Box"), QStringLiteral("Box Drive"), false, false},
    {QStringLiteral("QuickBooks Online"), QStringLiteral("QuickBooks"), false, false},
    {QStringLiteral("freee"), QStringLiteral("freee accounting"), false, false}};
} // namespace

TEST(InternetPaneRules, StateTable) {
    struct Case {
        const char* name;
        InternetPaneFacts facts;
        QString display;
        std::optional<bool> folderRow, mailRow, notice;
        bool disconnect, folderDisabled, office;
    };
    const Case cases[] = {
        {"no service",
         {2, true, QStringLiteral("none"), 1, 0, ""},
         kUnselected,
         true,
         false,
         false,
         false,
         true,
         false},
        {"absent service",
         {2, true, std::nullopt, 1, 0, ""},
         kUnselected,
         true,
         false,
         false,
         false,
         true,
         false},
        {"not in the list",
         {2, true, QStringLiteral("Gone"), 1, 0, ""},
         kUnselected,
         true,
         false,
         false,
         false,
         true,
         false},
        {"service with folder",
         {2, true, QStringLiteral("Box"), 1, 0, "Inbox"},
         "Box Drive",
         true,
         false,
         false,
         false,
         false,
         false},
        {"disconnect",
         {2, true, QStringLiteral("QuickBooks Online"), 1, 0, ""},
         "QuickBooks",
         true,
         false,
         false,
         true,
         false,
         false},
        {"office caption",
         {3, true, QStringLiteral("freee"), 0, 0, "Books"},
         "freee accounting",
         true,
         false,
         false,
         false,
         false,
         true},
        {"mail, address missing",
         {2, true, QStringLiteral("Quvindra Mail"), 1, 0, ""},
         "Quvindra Mail",
         false,
         true,
         true,
         false,
         false,
         false},
        {"mail, address known",
         {2, true, QStringLiteral("Quvindra Mail"), 1, 1, ""},
         "Quvindra Mail",
         false,
         true,
         false,
         false,
         false,
         false},
        {"mail, other type",
         {2, true, QStringLiteral("Quvindra Mail"), 3, 0, ""},
         kUnselected,
         true,
         false,
         false,
         false,
         true,
         false},
        {"cloud without detail",
         {3, false, QStringLiteral("Box"), 0, 0, "x"},
         kUnselected,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         false,
         true,
         false},
    };
    for (const Case& c : cases) {
        const InternetPaneView v = internetPaneView(c.facts, kServices, kUnselected);
        EXPECT_TRUE(v.changes) << c.name;
        EXPECT_EQ(v.displayName, c.display) << c.name;
        EXPECT_EQ(v.folderRowShown, c.folderRow) << c.name;
        EXPECT_EQ(v.mailRowShown, c.mailRow) << c.name;
        EXPECT_EQ(v.noticeShown, c.notice) << c.name;
        EXPECT_EQ(v.disconnect, c.disconnect) << c.name;
        EXPECT_EQ(v.folderButtonDisabled, c.folderDisabled) << c.name;
        EXPECT_EQ(v.grey, c.folderDisabled) << c.name;
        EXPECT_EQ(v.officeCaption, c.office) << c.name;
    }
    EXPECT_EQ(
        internetPaneView({2, true, QStringLiteral("Box"), 1, 0, "Inbox"}, kServices, kUnselected).folderText,
        "Inbox");
    EXPECT_EQ(
        internetPaneView({3, false, QStringLiteral("Box"), 0, 0, "x"}, kServices, kUnselected).folderText,
        "");
    EXPECT_FALSE(
        internetPaneView({0, true, QStringLiteral("Box"), 1, 0, ""}, kServices, kUnselected).changes);
}

TEST(InternetPaneRules, ColumnsAndFolderPaths) {
    const auto es = internetRowColumns(true), en = internetRowColumns(false);
    EXPECT_EQ(es.labelX, 4);
    EXPECT_EQ(es.fieldX, 164);
    EXPECT_EQ(es.width, 239);
    EXPECT_EQ(en.labelX, -2);
    EXPECT_EQ(en.fieldX, 158);
    EXPECT_EQ(en.width, 243);
    EXPECT_EQ(folderResultPath("", "Box"), "/");
    EXPECT_EQ(folderResultPath("", "freee"), "");
    EXPECT_EQ(folderResultPath("", "DummyIsvArm"), "");
    EXPECT_EQ(folderResultPath("", QStringLiteral("スマート証憑管理")), "");
    EXPECT_EQ(folderResultPath("/a", "freee"), "/a");
}

TEST(InternetPaneRules, DefaultProfileReply) {
    auto profiles = [](QVariantList list) { return QVariantMap{{"profiles", list}}; };
    auto entry = [](qint64 type, const char* id) {
        return QVariantMap{{"prof_type", type}, {"prof_id", id}};
    };
    using A = DefaultProfileAnswer;
    struct Case {
        const char* name;
        std::optional<QVariantMap> info;
        bool success;
        QString id;
        A answer;
    };
    const Case cases[] = {
        {"no user info", std::nullopt, true, "P", A::CloseOnly},
        {"no type-1 profile", profiles({entry(0, "X")}), true, "P", A::GoOn},
        {"absent list", QVariantMap{}, true, "P", A::GoOn},
        {"same id", profiles({entry(0, "X"), entry(1, "P"), entry(1, "Y")}), true, "P", A::GoOn},
        {"another id", profiles({entry(1, "Y"), entry(1, "P")}), true, "P", A::RestoreAlreadyExisted},
        {"no id of its own", profiles({entry(1, "")}), true, "", A::RestoreAlreadyExisted},
        {"not found code", QVariantMap{{"cloud_error_code", 66564}}, false, "P", A::GoOn},
        {"no code", QVariantMap{}, false, "P", A::GoOn},
        {"code as text", QVariantMap{{"cloud_error_code", "500"}}, false, "P", A::GoOn},
        {"another code", QVariantMap{{"cloud_error_code", 500}}, false, "P", A::RestoreCommunicationFailed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(defaultProfileAnswer(c.info, c.success, c.id), c.answer) << c.name;
}

TEST(InternetPaneRules, CloudMenu) {
    EXPECT_EQ(sendOnlyImageShift(17), std::nullopt);
    EXPECT_EQ(sendOnlyImageShift(34), 34);
    EXPECT_EQ(sendOnlyImageShift(51), 17);
    EXPECT_EQ(sendOnlyImageShift(68), 0);
    EXPECT_EQ(sendOnlyImageShift(69), std::nullopt);
    EXPECT_TRUE(sendOnlyImageHidden(false, false, QStringLiteral("Box"), 1)); // a preset profile
    EXPECT_TRUE(sendOnlyImageHidden(true, false, QStringLiteral("none"), 1));
    EXPECT_TRUE(sendOnlyImageHidden(true, false, QStringLiteral("Quvindra Mail"), 1));
    EXPECT_TRUE(sendOnlyImageHidden(true, false, QStringLiteral("Evernote"), 3));
    EXPECT_FALSE(sendOnlyImageHidden(true, false, QStringLiteral("Evernote"), 2));
    EXPECT_TRUE(sendOnlyImageHidden(true, true, QStringLiteral("Box"), 1));
    EXPECT_FALSE(sendOnlyImageHidden(true, false, std::nullopt, 1));
}
