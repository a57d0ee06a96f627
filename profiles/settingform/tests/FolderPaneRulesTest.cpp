// The folder pane's, the tag popover's and the network-folder window's decisions, as tables.
#include "qv/profiles/settingform/FolderPaneRules.h"
#include "qv/profiles/settingform/ServerConnectRules.h"

#include "qv/profiles/DeviceCodes.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace qv::profiles;
using namespace qv::profiles::settingform;

namespace {

// Builds details for types 1 to 5 and gives the requested format only to the one matching docType;
// the others get format 1. With docType 0 no detail matches, so the requested format appears
// nowhere in the profile.
QSharedPointer<QVDisplayObject> profile(qint64 docType, qint64 format) {
    auto d = QSharedPointer<QVDisplayObject>::create();
    d->DocType->value = docType;
    for (qint64 t = 1; t <= 5; ++t) {
        auto detail = QSharedPointer<QVDisplayModeDetail>::create();
        detail->DocType->value = t;
        detail->FileFormat->value = t == docType ? format : 1;
        d->DocDetails << detail;
    }
    return d;
}

QVariantMap label(const QString& v, qint64 count) {
    return {{"value", v}, {"referenceCount", count}};
}

// The code is a QVariant so that a test can pass a value of the wrong type, such as the text "0".
QVariantMap reply(const QVariantList& labels, QVariant code = qint64(0)) {
    return {{"ERROR_CODE", code}, {"LABELS", labels}};
}

} // namespace

TEST(FolderPaneRules, SaveFolderTextAndOfficeMenu) {
    // An absent path and a null path differ: absent gives an empty text, null gives the fallback
    // "U" unless the flag is set. A real path is shown even with the flag set.
    EXPECT_EQ(savePathText(std::nullopt, false, "U"), "");
    EXPECT_EQ(savePathText(QString(), false, "U"), "U");
    EXPECT_EQ(savePathText(QString(), true, "U"), "");
    EXPECT_EQ(savePathText(QStringLiteral("/home/a"), true, "U"), "/home/a");

    struct Case {
        qint64 docType, format;
        bool office;
    };
    // Formats 7, 8 and 9 count only with document type 1. In the {3, 7} case the type 3 detail
    // does carry format 7, and the answer is still false.
    for (const Case c : {Case{1, 7, true}, Case{1, 8, true}, Case{1, 9, true}, Case{1, 1, false},
                         Case{0, 7, false}, Case{3, 7, false}, Case{1, 6, false}})
        EXPECT_EQ(isOfficeFormatProfile(*profile(c.docType, c.format)), c.office)
            << c.docType << "/" << c.format;

    // Only the difference between the two label origins is checked, 20 points, while the popup and
    // button rows are pinned to absolute values.
    const auto up = appRowOrigins(true), down = appRowOrigins(false);
    EXPECT_EQ(up.label - down.label, 20);
    EXPECT_EQ(up.popup, 32);
    EXPECT_EQ(down.button, 13);
}

TEST(FolderPaneRules, TagLimits) {
    QStringList nine;
    for (int i = 0; i < 9; ++i)
        nine << QStringLiteral("t%1").arg(i);
    // Nine tags leave room for a tenth. The next line passes ten, so one more is refused.
    EXPECT_TRUE(tagMayBeAdded("new", nine));
    EXPECT_FALSE(tagMayBeAdded("new", nine + QStringList{"t9"})); // an eleventh
    EXPECT_FALSE(tagMayBeAdded("  t3 ", nine));                   // a duplicate with spaces

    // Typed text: 32 plain units at most; each token is one unit of the current string.
    const QString tokens2 = QString(2, QChar(0xFFFC));
    EXPECT_EQ(tagInput(QString(33, 'a'), QString(), 0), QString(32, 'a'));
    EXPECT_EQ(tagInput(QString(32, 'a'), QString(), 0), QString(32, 'a'));
    EXPECT_EQ(tagInput("xyz", tokens2 + QString(30, 'b'), 2), "xy");
    EXPECT_EQ(tagInput("xyz", tokens2 + QString(32, 'b'), 2), "");
    // With ten tokens present the result is nullopt rather than an empty string, so callers can
    // tell refused input from input cut to nothing.
    EXPECT_FALSE(tagInput("x", QString(10, QChar(0xFFFC)), 10).has_value());
}

TEST(FolderPaneRules, LocalAndNetworkFolderChoices) {
    // The slash counts towards the length: 1 + 179 gives 180 characters, the longest path
    // accepted, and 1 + 180 is one too many.
    const QString p180 = u'/' + QString(179, 'a'), p181 = u'/' + QString(180, 'a');
    auto all = [](const QString&, int) { return true; };
    EXPECT_EQ(checkLocalFolder(p180, "", all), LocalFolder::Accept);
    EXPECT_EQ(checkLocalFolder(p181, "", all), LocalFolder::TooLong);
    EXPECT_EQ(checkLocalFolder("/x", "/x", all), LocalFolder::Same);
    // This probe refuses only when asked for exactly W_OK, so the expected NoAccess depends on
    // write access being tested by itself.
    EXPECT_EQ(checkLocalFolder("/x", "", [](const QString&, int m) { return m != W_OK; }),
              LocalFolder::NoAccess);

    auto readable = [](const QString&) { return true; };
    auto unreadable = [](const QString&) { return false; };
    EXPECT_EQ(checkNetworkFolder("/mnt/s/a", "smb://srv/s/a", "", readable), NetworkFolder::Accept);
    EXPECT_EQ(checkNetworkFolder("/mnt/s/a", "smb://srv/s/a", "smb://srv/s/a", readable),
              NetworkFolder::Same);
    // An empty address, or one equal to the path, marks the folder as local. The readable probe
    // then picks the message: LocalFail if the folder can be read, AccessFail if it can't.
    EXPECT_EQ(checkNetworkFolder("/home/a", "", "", readable), NetworkFolder::LocalFail);
    EXPECT_EQ(checkNetworkFolder("/mnt/n", "/mnt/n", "", readable), NetworkFolder::LocalFail);
    EXPECT_EQ(checkNetworkFolder("/mnt/n", "/mnt/n", "", unreadable), NetworkFolder::AccessFail);
    // A readable folder with a real address is still refused when that address is not an smb one.
    EXPECT_EQ(checkNetworkFolder("/mnt/d", "afp://srv/d", "", readable), NetworkFolder::NetworkFail);
}

TEST(FolderPaneRules, AEReceiptRuleOverMergeResults) {
    // Builds a merge result in which the value of DocType and the list of used keys vary
    // separately, because the value counts only when "DocType" is among those keys.
    auto merge = [](QVariant docType, QVariant keys) {
        return QVariantMap{{"ProfileData", QVariantMap{{"DocType", docType}}},
                           {"UsedKeys", QVariantMap{{"CommonKeys", keys}}}};
    };
    const QVariant withDocType = QStringList{"DocType", "Color"};
    const QVariant without = QStringList{"Color"};
    struct Case {
        const char* name;
        std::optional<QVariantMap> merge;
        bool office;
        qint64 docType;
        bool canSave;
        std::optional<qint64> stored;
        bool holds;
    };
    // A merged receipt type (3) never holds back. With another merged type the office app holds,
    // while a different app holds only if it cannot save. If the merge did not use DocType, the
    // stored type decides: 3 lets go, 1 holds. Without a merge, canSave decides. The text "3" is
    // not taken as the number 3, so that row holds.
    const Case cases[] = {
        {"merge says receipt", merge(qint64(3), withDocType), true, 3, false, std::nullopt, false},
        {"office app, merge other type", merge(qint64(1), withDocType), true, 3, true, std::nullopt, true},
        {"other app, merge other type, can save", merge(qint64(1), withDocType), false, 3, true, std::nullopt,
         false},
        {"other app, merge other type, cannot save", merge(qint64(1), withDocType), false, 3, false, 3, true},
        {"merge without DocType, stored receipt", merge(qint64(1), without), false, 3, false, 3, false},
        {"merge without DocType, stored document", merge(qint64(1), without), false, 3, false, 1, true},
        {"no merge, cannot save", std::nullopt, true, 3, false, std::nullopt, true},
        {"no merge, can save", std::nullopt, true, 3, true, std::nullopt, false},
        {"mistyped DocType", merge(QStringLiteral("3"), withDocType), false, 3, false, std::nullopt, true},
        {"not a receipt profile", merge(qint64(1), withDocType), true, 1, false, std::nullopt, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(aeReceiptHoldsBack({c.merge, c.office, c.docType, c.canSave, c.stored}), c.holds) << c.name;
    // Either argument is enough: the identifier counts even with number 0, and 250 counts whatever
    // the identifier. 300 with an unknown identifier does not.
    EXPECT_TRUE(isOfficeConversion("jp.co.quelt.ExcelBridge", 0));
    EXPECT_TRUE(isOfficeConversion("any", 250));
    EXPECT_FALSE(isOfficeConversion("any", 300));
}

TEST(FolderPaneRules, SettingsButton) {
    QVDisplayAppObject app;
    app.AppSetting = 1;
    app.ApplicationCommand = 5;
    // Stands in for the file system: paths that begin with "/ok" exist, others don't.
    const auto exists = [](const QString& p) { return p.startsWith("/ok"); };
    const QVariantMap bundle{{"Launch", QVariantMap{{"Bundle", "/ok/b"}, {"BundleSetting", "S"}}}};
    // The bundle exists but has no BundleSetting, which is enough to keep the button disabled.
    const QVariantMap noEntry{{"Launch", QVariantMap{{"Bundle", "/ok/b"}}}};
    const QVariantMap exe{{"Application", QVariantMap{{"SettingExe", "/ok/e"}}}};
    const QVariantMap missing{{"Application", QVariantMap{{"SettingExe", "/gone/e"}}}};
    EXPECT_TRUE(appSettingEnabled(&app, bundle, exists));
    EXPECT_FALSE(appSettingEnabled(&app, noEntry, exists));
    EXPECT_TRUE(appSettingEnabled(&app, exe, exists));
    EXPECT_FALSE(appSettingEnabled(&app, missing, exists));
    EXPECT_FALSE(appSettingEnabled(&app, std::nullopt, exists));
    // Command 9999 enables the button without application info, where command 5 did not just
    // above. AppSetting 0 still overrides it, and a null application gives false instead of being
    // dereferenced.
    app.ApplicationCommand = 9999;
    EXPECT_TRUE(appSettingEnabled(&app, std::nullopt, exists));
    app.AppSetting = 0;
    EXPECT_FALSE(appSettingEnabled(&app, std::nullopt, exists));
    EXPECT_FALSE(appSettingEnabled(nullptr, bundle, exists));
}

TEST(FolderPaneRules, PopoverOrderAndFallback) {
    const QStringList local{"x10", "Zed", "x2", "kept"};
    const QStringList tokens{"kept", "busy"};
    const auto r = reply({label("busy", 9), label("a", 1), label("x10", 1), label("x2", 1), label("top", 5)});
    // "busy" and "kept" are dropped because they are tokens already. "top" leads with count 5. The
    // labels with count 1 follow in natural order, x2 before x10, and are not repeated from the
    // local list. "Zed", known only locally, comes last.
    EXPECT_EQ(popoverTags(r, local, tokens), (QStringList{"top", "a", "x2", "x10", "Zed"}));
    // Without a usable reply: the profiles' labels, plain order, without the tokens.
    const QStringList plain{"Zed", "x10", "x2"};
    EXPECT_EQ(popoverTags(std::nullopt, local, tokens), plain);
    // A non-zero code, a code that is text and a LABELS value that is not a list are treated like
    // no reply at all.
    EXPECT_EQ(popoverTags(reply({}, qint64(7)), local, tokens), plain);
    EXPECT_EQ(popoverTags(reply({}, QStringLiteral("0")), local, tokens), plain);
    EXPECT_EQ(popoverTags(QVariantMap{{"ERROR_CODE", 0}, {"LABELS", "no"}}, local, tokens), plain);

    // Completions are in plain order even with a usable reply, unlike the popover. The typed text
    // may match inside a word, as "e" in "Zed" and "o" in "top". "kept" also contains "e" but is a
    // token, so it is left out.
    EXPECT_EQ(tagCompletions(r, local, tokens, "x"), (QStringList{"x10", "x2"}));
    EXPECT_EQ(tagCompletions(std::nullopt, local, tokens, "e"), (QStringList{"Zed"}));
    EXPECT_EQ(tagCompletions(r, local, tokens, "o"), (QStringList{"top"}));

    // The height is 4 plus 20 per row: 3 rows give 64. Twelve rows would need 244 but stop at 164,
    // the height of eight rows.
    EXPECT_EQ(popoverListHeight(0, 20), 4);
    EXPECT_EQ(popoverListHeight(3, 20), 64);
    EXPECT_EQ(popoverListHeight(12, 20), 164);
}

TEST(ServerConnectRules, UserNamePerModel) {
    const qint64 condor = qint64(QVDeviceType::Condor), harrier = qint64(QVDeviceType::Harrier), other = 1;
    struct Case {
        const char* user;
        bool condor, harrier, other;
    };
    // A dot is refused only at the start or the end of the name. Condor alone refuses "@". The
    // space, semicolon, tilde, backslash and tab are refused by both Condor and Harrier but
    // accepted for the other type.
    const Case cases[] = {
        {".lead", false, false, false}, {"trail.", false, false, false}, {"mid.dle", true, true, true},
        {"a@b", false, true, true},     {"a b", false, false, true},     {"a_b`{}#!()-", true, true, true},
        {"a;b", false, false, true},    {"a~", false, false, true},      {"ü", true, true, true},
        {"a\\b", false, false, true},   {"a\tb", false, false, true},
    };
    for (const Case& c : cases) {
        // fromUtf8 keeps "ü" a single character; a Latin-1 conversion would turn its two bytes
        // into two characters.
        const QString u = QString::fromUtf8(c.user);
        // The check returns the offending field or nullopt, so the negation reads as "name
        // accepted". The domain is switched off to leave only the name under test.
        EXPECT_EQ(!serverCredentialsCheck(u, false, "", condor), c.condor) << c.user;
        EXPECT_EQ(!serverCredentialsCheck(u, false, "", harrier), c.harrier) << c.user;
        EXPECT_EQ(!serverCredentialsCheck(u, false, "", other), c.other) << c.user;
    }
}

TEST(ServerConnectRules, DomainAndLength) {
    const QString u40(40, 'u');
    // Name and domain share one limit: 40 + 23 = 63 passes and 40 + 24 = 64 fails. The error is
    // reported against the user name, although it is the domain that grew.
    EXPECT_EQ(serverCredentialsCheck(u40, true, QString(23, 'd'), 1), std::nullopt);
    EXPECT_EQ(serverCredentialsCheck(u40, true, QString(24, 'd'), 1), ServerField::UserName);
    EXPECT_EQ(serverCredentialsCheck("u", true, "a_b", 1), ServerField::Domain);
    EXPECT_EQ(serverCredentialsCheck("u", true, "corp-1.example", 1), std::nullopt);
    // With the box off the domain is not looked at.
    EXPECT_EQ(serverCredentialsCheck(u40, false, "a/b" + QString(30, 'd'), 1), std::nullopt);

    // Credentials are unnecessary only with an empty name, an empty password and no domain in
    // effect. "dom" is ignored while the box is off, but a password alone is enough to need them.
    EXPECT_TRUE(notNeedAuthInfo("", "", false, "dom"));
    EXPECT_TRUE(notNeedAuthInfo("", "", true, ""));
    EXPECT_FALSE(notNeedAuthInfo("", "", true, "dom"));
    EXPECT_FALSE(notNeedAuthInfo("", "p", false, ""));
}
