// The record and the decisions of writing a profile to the cloud after a service change.
#include "qv/profiles/settingform/ServiceChangeRules.h"

#include <gtest/gtest.h>

using namespace qv::profiles;
using namespace qv::profiles::settingform;

TEST(ServiceChangeRules, PostedRecord) {
    QVProfile p;
    p.ProfileID = QStringLiteral("ABC");
    p.SettingName = QStringLiteral("Receipts");
    p.Explanation = QStringLiteral("Weekly");
    p.ProfileIcon = QStringLiteral("12");
    p.QCloudCommon.ProfileRevision = 4;
    struct Case {
        qint64 kind, docType, classification, type;
    };
    // prof_type follows the kind alone: 3 gives 1, 2 gives 2 and 0 gives 0. The classification
    // depends on the document type as well: type 0 is sent as 0 for kind 3 but as 6 for kind 2,
    // and type 2 is sent as 5 for kind 3.
    for (const Case c :
         {Case{3, 0, 0, 1}, Case{3, 2, 5, 1}, Case{2, 0, 6, 2}, Case{2, 3, 3, 2}, Case{0, 3, 0, 0}}) {
        p.DocType = c.docType;
        const QVariantMap r = cloudProfileRecord(p, c.kind, QStringLiteral("SN1"));
        EXPECT_EQ(r.value("classification_type").toLongLong(), c.classification)
            << c.kind << "/" << c.docType;
        EXPECT_EQ(r.value("prof_type").toLongLong(), c.type) << c.kind << "/" << c.docType;
    }
    const QVariantMap r = cloudProfileRecord(p, 2, QStringLiteral("SN1"));
    // The record's version is 1 although the profile's revision is 4; the two are separate keys
    // and must not be filled from one another.
    EXPECT_EQ(r.value("version").toLongLong(), 1);
    EXPECT_EQ(r.value("icon_id").typeId(), QMetaType::LongLong); // an integer, not the text
    EXPECT_EQ(r.value("icon_id").toLongLong(), 12);
    EXPECT_EQ(r.value("prof_revision").toLongLong(), 4);
    EXPECT_EQ(r.value("serial_No").toString(), "SN1");
    EXPECT_EQ(r.value("prof_name").toString(), "Receipts");
}

TEST(ServiceChangeRules, PreparedProfileAndScanSetting) {
    QVDisplayObject d;
    d.ProfileID->strValue = QString();
    d.SettingName->strValue = QStringLiteral("  Name ");
    d.Explanation->strValue = QStringLiteral("\tText  ");
    prepareForServiceChange(d, 2);
    // An empty ID is replaced by a new one of 32 characters, the length of a UUID without its four
    // hyphens (36 - 4).
    EXPECT_EQ(d.ProfileID->strValue->size(), 32);
    EXPECT_FALSE(d.ProfileID->strValue->contains(u'-'));
    EXPECT_EQ(d.SettingName->strValue, "Name");
    EXPECT_EQ(d.Explanation->strValue, "Text");
    QVDisplayObject folder;
    folder.ProfileID->strValue = QString();
    // With destination 0 the same call leaves the empty ID empty, so a caller cannot count on an
    // ID being there afterwards.
    prepareForServiceChange(folder, 0);
    EXPECT_EQ(folder.ProfileID->strValue, QString()); // only service and cloud profiles

    QVProfile p;
    p.ProfileID = QStringLiteral("P1");
    p.PageSizeCode = 7;
    p.RPP = 3;
    const QVariantMap reply{{"scanner_setting", QVariantMap{{"color", 1}, {"paper_size", 0}}}};
    // The copy starts from the reply's scanner_setting map and lays the profile's values over it.
    // The reply's paper_size 0 becomes 7, RPP 3 arrives as mode_select_params, and color, which
    // the profile does not replace, stays 1.
    const auto copy = scanSettingCopy(reply, p);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->value("paper_size").toLongLong(), 7);
    EXPECT_EQ(copy->value("prof_id").toString(), "P1");
    EXPECT_EQ(copy->value("mode_select_params").toLongLong(), 3);
    EXPECT_EQ(copy->value("color").toLongLong(), 1);
    // A scanner_setting that is text rather than a map, or a reply with no value at all, gives an
    // empty result, so callers have to test it before use.
    EXPECT_FALSE(scanSettingCopy(QVariantMap{{"scanner_setting", "x"}}, p));
    EXPECT_FALSE(scanSettingCopy(QVariant(), p));
}

TEST(ServiceChangeRules, FailureOtherTypesAndLog) {
    const QVariantMap reset{{"cloud_error_code", 0x10406}};
    // All four conditions must hold together: this error code, the edit window, kind 3 and a last
    // argument of 0. The four calls below change one of them at a time, and each change alone is
    // enough for a refusal.
    EXPECT_TRUE(keepsServiceAfterImageFailure(reset, true, 3, 0));
    EXPECT_FALSE(keepsServiceAfterImageFailure(reset, false, 3, 0)); // add window
    EXPECT_FALSE(keepsServiceAfterImageFailure(reset, true, 2, 0));  // service profile
    EXPECT_FALSE(keepsServiceAfterImageFailure(reset, true, 3, 1));
    EXPECT_FALSE(keepsServiceAfterImageFailure(QVariantMap{{"cloud_error_code", 500}}, true, 3, 0));

    const QList<DetailService> details{{1, QStringLiteral("Drawer")},
                                       {2, QStringLiteral("none")},
                                       {3, QStringLiteral("none")},
                                       {4, QStringLiteral("Other")},
                                       {5, QStringLiteral("none")}};
    // The changed type 1 is left out, type 4 already has another service, and type 5 is not
    // offered although it holds "none". That leaves 2 and 3.
    EXPECT_EQ(otherDocTypeTargets(3, 1, "none", details), (QList<qint64>{2, 3}));
    // Starting from type 2 gives nothing, even though type 3 still holds "none". The same happens
    // with "Drawer" as the third argument, or with kind 2 in place of 3.
    EXPECT_TRUE(otherDocTypeTargets(3, 2, "none", details).isEmpty());
    EXPECT_TRUE(otherDocTypeTargets(3, 1, "Drawer", details).isEmpty());
    EXPECT_TRUE(otherDocTypeTargets(2, 1, "none", details).isEmpty());

    QVProfile a;
    a.SettingName = QStringLiteral("A");
    QVProfile b = a;
    // Equal profiles ask for no log entry; a changed name is enough to want one.
    EXPECT_FALSE(operationLogWanted(a, b));
    b.SettingName = QStringLiteral("B");
    EXPECT_TRUE(operationLogWanted(a, b));
}
