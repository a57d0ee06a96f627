// The internet pane's and the cloud menu's decisions, as tables.
#include "qv/profiles/settingform/InternetPaneRules.h"

#include <gtest/gtest.h>

using namespace qv::profiles::settingform;

namespace {
const QString kUnselected = QStringLiteral("Not selected");
// The first string is the name a profile stores and the second is the one shown, so a lookup that
// returned the wrong one would be caught. The mail service is left out of the list on purpose of
// the rows below, which expect its name to be shown all the same.
const QList<CloudService> kServices{
    {QStringLiteral("Drawer"), QStringLiteral("Drawer Cloud"), false, false},
    {QStringLiteral("QuickBooks Online"), QStringLiteral("QuickBooks"), false, false},
    {QStringLiteral("freee"), QStringLiteral("freee accounting"), false, false}};
} // namespace

TEST(InternetPaneRules, StateTable) {
    struct Case {
        const char* name;
        InternetPaneFacts facts;
        QString display;
        // Optional because a row may be left undecided: nullopt expects no instruction, which is
        // not the same as false, an instruction to hide.
        std::optional<bool> folderRow, mailRow, notice;
        bool disconnect, folderDisabled, office;
    };
    // "none", an absent name and a name not in the list give the same view: the unselected text
    // and a disabled folder button. Mail replaces the folder row with the mail row only when the
    // fourth fact is 1; with 3 the same name counts as unselected. The notice also needs the
    // address to be missing. Without a detail the three row values stay empty.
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
         {2, true, QStringLiteral("Drawer"), 1, 0, "Inbox"},
         "Drawer Cloud",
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
         {3, false, QStringLiteral("Drawer"), 0, 0, "x"},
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
        // Grey has no column of its own because it must agree with the disabled state of the
        // folder button.
        EXPECT_EQ(v.grey, c.folderDisabled) << c.name;
        EXPECT_EQ(v.officeCaption, c.office) << c.name;
    }
    EXPECT_EQ(internetPaneView({2, true, QStringLiteral("Drawer"), 1, 0, "Inbox"}, kServices, kUnselected)
                  .folderText,
              "Inbox");
    // The folder "x" is not shown when the detail is missing, even though the facts carry it.
    EXPECT_EQ(
        internetPaneView({3, false, QStringLiteral("Drawer"), 0, 0, "x"}, kServices, kUnselected).folderText,
        "");
    // Destination kind 0 does not belong to this pane, so the view reports no change to apply.
    EXPECT_FALSE(
        internetPaneView({0, true, QStringLiteral("Drawer"), 1, 0, ""}, kServices, kUnselected).changes);
}

TEST(InternetPaneRules, ColumnsAndFolderPaths) {
    // Label and field move together by 6 points, which keeps them 160 apart in both layouts: 4 to
    // 164 and -2 to 158. The width differs by 4.
    const auto es = internetRowColumns(true), en = internetRowColumns(false);
    EXPECT_EQ(es.labelX, 4);
    EXPECT_EQ(es.fieldX, 164);
    EXPECT_EQ(es.width, 239);
    EXPECT_EQ(en.labelX, -2);
    EXPECT_EQ(en.fieldX, 158);
    EXPECT_EQ(en.width, 243);
    // An empty path normally becomes the root "/". The three services named below keep it empty,
    // and a path that is not empty comes back unchanged even for one of them.
    EXPECT_EQ(folderResultPath("", "Drawer"), "/");
    EXPECT_EQ(folderResultPath("", "freee"), "");
    EXPECT_EQ(folderResultPath("", "DummyIsvArm"), "");
    EXPECT_EQ(folderResultPath("", QStringLiteral("スマート証憑管理")), "");
    EXPECT_EQ(folderResultPath("/a", "freee"), "/a");
}

TEST(InternetPaneRules, DefaultProfileReply) {
    auto profiles = [](QVariantList list) { return QVariantMap{{"profiles", list}}; };
    // The id is free to be empty, which one of the cases below needs.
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
    // On success the first entry of type 1 decides and entries of type 0 are skipped. With Y
    // before P the answer is a restore, although P follows. Two empty ids do not count as the same
    // profile. On failure only a numeric code other than 66564 restores; a missing code or the
    // text "500" goes on. Absent user info only closes, even when success is set.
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
    // For 34, 51 and 68 the shift is 68 minus the height, so 51 gives 17. Heights outside these,
    // such as 17 and 69, give nullopt, meaning no shift is defined, whereas 68 gives a real shift
    // of 0.
    EXPECT_EQ(sendOnlyImageShift(17), std::nullopt);
    EXPECT_EQ(sendOnlyImageShift(34), 34);
    EXPECT_EQ(sendOnlyImageShift(51), 17);
    EXPECT_EQ(sendOnlyImageShift(68), 0);
    EXPECT_EQ(sendOnlyImageShift(69), std::nullopt);
    EXPECT_TRUE(sendOnlyImageHidden(false, false, QStringLiteral("Drawer"), 1)); // a preset profile
    EXPECT_TRUE(sendOnlyImageHidden(true, false, QStringLiteral("none"), 1));
    EXPECT_TRUE(sendOnlyImageHidden(true, false, QStringLiteral("Quvindra Mail"), 1));
    // The same service is hidden for type 3 and shown for type 2, so the type must be passed along
    // with the name.
    EXPECT_TRUE(sendOnlyImageHidden(true, false, QStringLiteral("Evernote"), 3));
    EXPECT_FALSE(sendOnlyImageHidden(true, false, QStringLiteral("Evernote"), 2));
    EXPECT_TRUE(sendOnlyImageHidden(true, true, QStringLiteral("Drawer"), 1));
    // An absent service name leaves the item visible, while the stored text "none" hides it.
    EXPECT_FALSE(sendOnlyImageHidden(true, false, std::nullopt, 1));
}

#include "qv/profiles/settingform/ServiceSelectionRules.h"

namespace {
// Gives a service whose shown name equals its stored name. It is unauthorised unless a test
// changes that, as the window step in ChoiceSteps expects.
ExternalService service(const char* name, qint64 availableType = 0, bool ai = false) {
    ExternalService s;
    s.name = QString::fromUtf8(name);
    s.displayName = s.name;
    s.availableProfileType = availableType;
    s.searchablePDFService = ai;
    return s;
}
// Reduces a list to its names so that membership and order are compared together.
QStringList names(const QList<ExternalService>& list) {
    QStringList out;
    for (const auto& s : list)
        out << s.name;
    return out;
}
} // namespace

TEST(ServiceSelectionRules, MailListsAndMasks) {
    // For types 17 and 19 the second argument must reach a limit: "0Z00" and "0E00" pass, while
    // "0Y99" and "0D99" just below them fail. Type 51 passes even with an empty code, and type 1
    // fails even with "9999".
    EXPECT_FALSE(mailCapable(17, "0Y99"));
    EXPECT_TRUE(mailCapable(17, "0Z00"));
    EXPECT_TRUE(mailCapable(17, " 0z01 ")); // codes are normalised
    EXPECT_FALSE(mailCapable(19, "0D99"));
    EXPECT_TRUE(mailCapable(19, "0E00"));
    EXPECT_TRUE(mailCapable(51, ""));
    EXPECT_FALSE(mailCapable(1, "9999"));

    // The number is the availability: 0 is offered to both kinds, 1 only to cloud profiles (kind
    // 3) and 2 only to service profiles (kind 2).
    const QList<ExternalService> list{service("Quvindra Mail"), service("Both", 0), service("CloudOnly", 1),
                                      service("ServiceOnly", 2)};
    auto plain = serviceSelection(2, list, 0, 1, false);
    EXPECT_EQ(names(plain.services), (QStringList{"Both", "ServiceOnly"}));
    // The mask has one bit per document type, 1 shifted left by the type less one, and 0 for Auto.
    // Kind 2 takes the type from the third argument, so 3 gives 4. Kind 3 takes it from the
    // fourth, so 5 gives 16.
    EXPECT_EQ(plain.mask, 0); // Auto
    auto mail = serviceSelection(3, list, 0, 5, true);
    // The mail service appears because the last argument is true. The plain selection above passed
    // false and left it out.
    EXPECT_EQ(names(mail.services), (QStringList{"Quvindra Mail", "Both", "CloudOnly"}));
    EXPECT_EQ(mail.mask, 16);
    EXPECT_EQ(serviceSelection(2, list, 3, 1, true).mask, 4);
    EXPECT_TRUE(serviceSelection(0, list, 1, 1, true).services.isEmpty());
}

TEST(ServiceSelectionRules, ChoiceSteps) {
    using S = SelectionStep;
    ExternalService mjs = service("MJS");
    mjs.authorized = true;
    // Choosing the current service again is caught first, so being authorised does not lead to
    // Apply.
    EXPECT_EQ(selectionStep(mjs, std::nullopt, "MJS"), S::WarnSameAndAuthorise);
    EXPECT_EQ(selectionStep(mjs, std::nullopt, "Drawer"), S::Apply);
    // Mail is settled before the other tests: this service is neither authorised nor an e-document
    // service, yet it is not refused.
    EXPECT_EQ(selectionStep(service("Quvindra Mail"), 1, ""), S::Mail);
    // The value 1 refuses a service that is not an e-document one, even if it is authorised.
    // Without the value the same choice was applied above.
    EXPECT_EQ(selectionStep(mjs, 1, "Drawer"), S::RefuseNotEDoc); // a v-ozav detail
    ExternalService edoc = mjs;
    edoc.isEDocService = true;
    EXPECT_EQ(selectionStep(edoc, 1, "Drawer"), S::Apply);
    ExternalService browser = service("Web");
    browser.allowOnlyBrowsers = true;
    // An unauthorised service needs a sign-in first, and allowOnlyBrowsers alone decides between
    // the browser and the window.
    EXPECT_EQ(selectionStep(browser, 0, ""), S::AuthoriseInBrowser);
    EXPECT_EQ(selectionStep(service("Win"), 0, ""), S::AuthoriseInWindow);
}

TEST(ServiceSelectionRules, AIThreeTypeTestAndDefaultFolders) {
    const QList<ExternalService> list{service("Smart", 0, true), service("Plain")};
    const ExternalService plain = service("Plain"), smart = service("Smart", 0, true);
    // Fills types 1 to 3 from the arguments and fixes type 4 at "none", since only the first three
    // matter to the AI test.
    auto details = [](const char* doc, const char* card, const char* receipt) {
        return QList<TypeService>{{1, doc}, {2, card}, {3, receipt}, {4, "none"}};
    };
    // Service profiles: photo takes anything; otherwise the chosen one must serve AI.
    EXPECT_FALSE(aiMessageBeforeApplying(2, true, 4, 1, plain, {}, list));
    EXPECT_TRUE(aiMessageBeforeApplying(2, true, 1, 1, plain, {}, list));
    EXPECT_FALSE(aiMessageBeforeApplying(2, false, 1, 1, plain, {}, list));
    // Cloud profiles: one AI-capable type among the three is enough.
    EXPECT_FALSE(aiMessageBeforeApplying(3, true, 0, 1, plain, details("x", "none", "Smart"), list));
    EXPECT_TRUE(aiMessageBeforeApplying(3, true, 0, 1, plain, details("x", "none", "Plain"), list));
    // The chosen service counts for the type being set, so "Smart" is enough even though the
    // details still hold only "x" and "none".
    EXPECT_FALSE(aiMessageBeforeApplying(3, true, 0, 1, smart, details("x", "none", "none"), list));
    // A choice for type 4 with the three types unset gives no message. In the next line a choice
    // for type 5 does, although type 1 already holds "Smart".
    EXPECT_FALSE(aiMessageBeforeApplying(3, true, 0, 4, plain, details("none", "none", "none"), list));
    EXPECT_TRUE(aiMessageBeforeApplying(3, true, 5, 5, plain, details("Smart", "none", "none"), list));

    // The rule is optional and must exist before it is dereferenced. "freee" has a rule that does
    // not take the title from the reply, which differs from "Drawer", which has no rule.
    EXPECT_TRUE(defaultFolderRule("QuickBooks")->idFromReply);
    EXPECT_TRUE(defaultFolderRule("shoeboxed")->titleFromReply);
    EXPECT_FALSE(defaultFolderRule("Xero")->idFromReply);
    EXPECT_TRUE(defaultFolderRule("Xero")->titleFromReply);
    EXPECT_FALSE(defaultFolderRule("freee")->titleFromReply);
    EXPECT_FALSE(defaultFolderRule("Drawer").has_value());
}
