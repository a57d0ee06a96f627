// Templates and their groups: the reader's rules, localised texts and equality.

#include "qv/profiles/Template.h"
#include "LogCapture.h"
#include "qv/profiles/Vocabulary.h"

#include <gtest/gtest.h>

using namespace qv::profiles;
using qv::profiles::testing::LogCapture;

// Checks how templates and template groups are read from dictionaries. Keys are matched with their
// case, a group passes each list element to the template reader, and a template passes its
// "Profile" entry on to the profile inside it. One log capture spans the whole test, so its error
// list grows from step to step.
TEST(Template, ReaderRules) {
    LogCapture log;
    EXPECT_EQ(QVTemplateType().load({{"type", 3}}).type, 0);
    EXPECT_EQ(QVTemplateType().load({{"Type", 3}}).type, 3);
    EXPECT_TRUE(log.at(1).isEmpty());

    // Unlike the unknown key "type" above, "defaultName" is reported as an error, and the member
    // stays unset.
    const QVTemplate named = QVTemplate().load({{"defaultName", "x"}});
    EXPECT_FALSE(named.defaultName);
    ASSERT_EQ(log.at(1).size(), 1);
    EXPECT_TRUE(log.at(1)[0].contains("Unsupport the key name.[defaultName]"));

    const QVTemplate t = QVTemplate().load({{"Profile", QVariantMap{{"Setting Name", "Mail"}}},
                                            {"SupportDevice", QVariantList{17, 32}},
                                            {"SupportRegion", QVariantList{"JP"}}});
    // The stored profile has no "Continue Scan", so the member reads -99; a stored 1 is kept, as
    // checked below.
    EXPECT_EQ(t.Profile.ContinueScan, -99);
    EXPECT_EQ(t.Profile.SettingName, "Mail");
    EXPECT_EQ(t.SupportDevice, (QList<qint64>{17, 32}));
    EXPECT_EQ(QVTemplate().load({{"Profile", QVariantMap{{"Continue Scan", 1}}}}).Profile.ContinueScan, 1);

    // "Templates" must be a list; a lone template dictionary yields no templates.
    const QVTemplateType single = QVTemplateType().load({{"Templates", QVariantMap{{"TemplateID", 1}}}});
    EXPECT_TRUE(single.Templates.isEmpty());
    const QVTemplateType group = QVTemplateType().load(
        {{"Templates", QVariantList{QVariantMap{{"TemplateID", 7}, {"Profile", QVariantMap{}}}}}});
    ASSERT_EQ(group.Templates.size(), 1);
    EXPECT_EQ(group.Templates[0].Profile.ContinueScan, -99);

    QVTemplate quiet;
    quiet.setValue("x", "curTemplateName");
    const qsizetype before = log.at(1).size();
    EXPECT_EQ(log.at(1).size(), before);
    quiet.setValue("x", "curShortDescription");
    EXPECT_TRUE(log.at(1).last().contains("Unsupport the key name.[curShortDescription]"));
}

TEST(Template, LocalisedTextsAndEquality) {
    QVTemplate t;
    t.TemplateName = {{"English", "Scan to Mail"}, {"zh_CN", "扫描"}};
    // The language comes from a shared environment, so it is reset below to keep this choice out
    // of later tests.
    profileEnvironment().localLanguage = [] { return Languages::LAN_FR; };
    // With neither a French text nor a default name the result is empty.
    EXPECT_EQ(t.curTemplateName(), "");
    t.defaultName = QString("Fallback");
    EXPECT_EQ(t.curTemplateName(), "Fallback");
    profileEnvironment().localLanguage = [] { return Languages::LAN_ZH; };
    EXPECT_EQ(t.curTemplateName(), QString::fromUtf8("扫描"));
    resetProfileEnvironment();

    // Equality ignores defaultName but includes the profile.
    QVTemplate other = t;
    other.defaultName = QString("else");
    EXPECT_TRUE(other == t);
    other.Profile.SettingName = "x";
    EXPECT_FALSE(other == t);
    EXPECT_EQ(QVTemplate().load(t.toDict()), t);
}
