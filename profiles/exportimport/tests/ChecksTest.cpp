// The check and reset of a profile for its target scanner, and the free names.

#include "ExportImportFixture.h"

#include <QRegularExpression>

namespace qv::profiles::exportimport::testing {

namespace {

// The AE flag and the mode default to 0, so a plain deviceOf(17) is a non-AE scanner in single
// mode; deviceOf(51, 0, 2) is the shared Harrier of the cases below.
QVDevice deviceOf(qint64 type, qint64 ae = 0, qint64 mode = 0) {
    QVDevice d;
    d.DeviceType = type;
    d.AEDevice = ae;
    d.DeviceMode = mode;
    return d;
}

class ChecksTest : public ExportImportTest {
protected:
    // Takes the profile by value and returns the changed copy, so a caller can compare it with its
    // own original. The defaults describe an import from a type 17 source with no known archive
    // version and no other profiles; sync is handed over because the call needs it and is not
    // looked at afterwards.
    QVProfile check(QVProfile p, const QVDevice& target, qint64 srcType = 17, qint64 srcAE = 0,
                    const std::optional<QString>& version = std::nullopt,
                    const QList<QVProfile>& existing = {}) {
        bool sync = false;
        methods().profileInfoCheckAndReset(target, srcType, srcAE, existing, p, std::nullopt, sync, version);
        return p;
    }
};

TEST_F(ChecksTest, TheTwelveSteps) {
    // The base starts with values that the steps do not produce, so a reset can be told from a
    // field left alone: tilt 5 becomes 0 or 1, long page 7 becomes 0 or 1, and the owner other/Bob
    // differs from the fixture's me/Ann.
    const QVProfile base = [] {
        QVProfile p = profileNamed(QStringLiteral("Base"));
        p.UserID = QStringLiteral("other");
        p.UserName = QStringLiteral("Bob");
        p.PaperTiltCorrection = 5;
        p.LongPageSizeScan = 7;
        p.FixedPositionUnite = 1;
        p.DocumentUnitePosition = 1;
        return p;
    }();
    // Set for the whole table, so the local case also proves that cloud information does not leak
    // into a profile that is not a cloud one.
    cloudInfo = QVariantMap{{"UserName", "Cloud Cat"}, {"UserColor", 9}, {"AccountID", "acc-1"}};
    struct Case {
        const char* what;
        QVDevice target;
        qint64 srcType, srcAE;
        std::optional<QString> version;
        // Edits a fresh copy of base before the check runs; expect then sees only the returned
        // profile.
        std::function<void(QVProfile&)> given;
        std::function<void(const QVProfile&)> expect;
    };
    const QList<Case> cases{
        {"owner of a local profile",
         deviceOf(17),
         17,
         0,
         {},
         [](QVProfile&) {},
         [](const QVProfile& p) {
             // All three owner fields come from the fixture's common settings, replacing
             // other/Bob.
             EXPECT_EQ(p.UserID, QStringLiteral("me"));
             EXPECT_EQ(p.UserName, QStringLiteral("Ann"));
             EXPECT_EQ(p.UserColor, 3);
         }},
        {"cloud profile, shared Harrier: the account colour",
         deviceOf(51, 0, 2),
         17,
         0,
         {},
         [](QVProfile& p) { p.Destination = 2; },
         [](const QVProfile& p) {
             // The user id stays as imported. The name comes from the common settings, and the
             // colour is AccountColor 5, neither UserColor 3 nor the 9 of the cloud information.
             EXPECT_EQ(p.UserID, QStringLiteral("other"));
             EXPECT_EQ(p.UserName, QStringLiteral("Ann"));
             EXPECT_EQ(p.UserColor, 5);
         }},
        {"cloud profile, single mode: the cloud information",
         deviceOf(17),
         17,
         0,
         {},
         [](QVProfile& p) { p.Destination = 2; },
         [](const QVProfile& p) {
             // With mode 0 the cloud information wins over the common settings: Cloud Cat and 9
             // instead of Ann and 3.
             EXPECT_EQ(p.UserName, QStringLiteral("Cloud Cat"));
             EXPECT_EQ(p.UserColor, 9);
         }},
        {"Falcon cloud profile to Harrier unites documents",
         deviceOf(51),
         19,
         0,
         {},
         [](QVProfile& p) {
             // Continuous scan with automatic page size, coming from type 19 and going to type 51,
             // turns DocumentUnite from 0 to 1.
             p.Destination = 2;
             p.ContinueScan = 2;
             p.PageSizeCode = 0;
             p.DocumentUnite = 0;
         },
         [](const QVProfile& p) { EXPECT_EQ(p.DocumentUnite, 1); }},
        {"icon 093 on a scanner of the other kind",
         deviceOf(17, 0),
         17,
         0,
         {},
         [](QVProfile& p) {
             // Same profile as in the next case; only the AE flag of the target differs, and it
             // decides between the fallback 001 and keeping 093.
             p.Destination = 2;
             p.ProfileIcon = QStringLiteral("093");
         },
         [](const QVProfile& p) { EXPECT_EQ(p.ProfileIcon, QStringLiteral("001")); }},
        {"icon 093 kept on an AE scanner",
         deviceOf(17, 1),
         17,
         0,
         {},
         [](QVProfile& p) {
             p.Destination = 2;
             p.ProfileIcon = QStringLiteral("093");
         },
         [](const QVProfile& p) { EXPECT_EQ(p.ProfileIcon, QStringLiteral("093")); }},
        {"new id of 32 hexadecimal digits",
         deviceOf(17),
         17,
         0,
         {},
         [](QVProfile&) {},
         [&base](const QVProfile& p) {
             // Both checks are needed: the fixture's own ids already have the 32-digit form, so
             // the pattern alone would also pass for an id that was not replaced.
             EXPECT_NE(p.ProfileID, base.ProfileID);
             EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(p.ProfileID).hasMatch());
         }},
        {"a missing save folder becomes the root folder",
         deviceOf(17),
         17,
         0,
         {},
         [](QVProfile& p) { p.SaveFolder = QStringLiteral("/nowhere/at/all"); },
         [this](const QVProfile& p) { EXPECT_EQ(p.SaveFolder, home() + QStringLiteral("/Root")); }},
        {"custom size within the limits",
         deviceOf(19),
         17,
         0,
         {},
         [](QVProfile& p) {
             // 216 is the last accepted value here: the next case changes nothing but this number
             // to 217 and loses the size, so the upper limit is inclusive.
             p.PageSizeCode = 99;
             p.CustomPagesize = QVPageSize{{}, 360, 1, 216};
         },
         [](const QVProfile& p) {
             // A failed ASSERT leaves just this lambda; the loop still goes on to the remaining
             // cases.
             ASSERT_TRUE(p.CustomPagesize);
             EXPECT_EQ(p.PageSizeCode, 99);
         }},
        {"custom size outside the limits (-12)",
         deviceOf(19),
         17,
         0,
         {},
         [](QVProfile& p) {
             p.PageSizeCode = 99;
             p.CustomPagesize = QVPageSize{{}, 360, 1, 217};
         },
         [](const QVProfile& p) {
             // The size and its code have to go together: code 99 stands for a custom size, so
             // with the size gone it falls back to 0, the automatic size.
             EXPECT_FALSE(p.CustomPagesize);
             EXPECT_EQ(p.PageSizeCode, 0);
         }},
        {"custom size for a model without limits (-13)",
         deviceOf(77),
         17,
         0,
         {},
         [](QVProfile& p) {
             // Both numbers lie well below those accepted for type 19, so the size is dropped for
             // want of limits and not for being too large.
             p.PageSizeCode = 99;
             p.CustomPagesize = QVPageSize{{}, 100, 1, 100};
         },
         [](const QVProfile& p) { EXPECT_FALSE(p.CustomPagesize); }},
        {"paper tilt below 3.4.0, automatic size", deviceOf(51), 17, 0, QStringLiteral("3.3.9"),
         [](QVProfile& p) { p.PageSizeCode = 0; },
         [](const QVProfile& p) { EXPECT_EQ(p.PaperTiltCorrection, 1); }},
        {"paper tilt below 3.4.0, fixed size", deviceOf(52), 17, 0, QStringLiteral("3.3.9"),
         [](QVProfile& p) { p.PageSizeCode = 1; },
         [](const QVProfile& p) { EXPECT_EQ(p.PaperTiltCorrection, 0); }},
        {"paper tilt kept for 3.10.0 (version order)", deviceOf(51), 17, 0, QStringLiteral("3.10.0"),
         [](QVProfile&) {}, [](const QVProfile& p) { EXPECT_EQ(p.PaperTiltCorrection, 5); }},
        {"paper tilt kept on other models", deviceOf(17), 17, 0, QStringLiteral("3.0.0"), [](QVProfile&) {},
         [](const QVProfile& p) { EXPECT_EQ(p.PaperTiltCorrection, 5); }},
        {"long page, AE receipt, old archive: rule R then E", deviceOf(51, 1), 51, 0, QStringLiteral("3.4.9"),
         [](QVProfile& p) {
             // Configurations are stored in order of document type, so type 3 uses Configs[2].
             // This case and the one for 3.5.0 differ in the version alone: 3.4.9 turns 7 into 1,
             // while 3.5.0 leaves the 7.
             p.DocType = 3;
             p.Configs[2].Resolutions = 5;
         },
         [](const QVProfile& p) { EXPECT_EQ(p.LongPageSizeScan, 1); }},
        {"long page, AE receipt, very high resolution: rule R gives 0",
         deviceOf(51, 1),
         17,
         0,
         {},
         [](QVProfile& p) {
             // ContinueScan 2 brings a plain document to 1 further below; for this receipt at
             // resolution 4 the result is 0 all the same.
             p.DocType = 3;
             p.Configs[2].Resolutions = 4;
             p.ContinueScan = 2;
         },
         [](const QVProfile& p) { EXPECT_EQ(p.LongPageSizeScan, 0); }},
        {"long page, AE receipt from a Harrier: rule E alone", deviceOf(51, 1), 51, 0,
         QStringLiteral("3.5.0"),
         [](QVProfile& p) {
             // Neither rule fires: resolution 5 is not the very high one, continuous scan is not
             // set and the archive is no longer an old one, so the 7 of the base survives.
             p.DocType = 3;
             p.Configs[2].Resolutions = 5;
         },
         [](const QVProfile& p) { EXPECT_EQ(p.LongPageSizeScan, 7); }},
        {"long page, document, continuous scan: rule E",
         deviceOf(51),
         17,
         0,
         {},
         [](QVProfile& p) { p.ContinueScan = 2; },
         [](const QVProfile& p) { EXPECT_EQ(p.LongPageSizeScan, 1); }},
        {"long page, automatic type with a very high resolution",
         deviceOf(51),
         17,
         0,
         {},
         [](QVProfile& p) {
             // Type 0 leaves the document type to the scan, so a very high resolution in one
             // configuration, here the last, is enough to stop the change to 1 that ContinueScan 2
             // would otherwise bring.
             p.DocType = 0;
             p.ContinueScan = 2;
             p.Configs[3].Resolutions = 4;
         },
         [](const QVProfile& p) { EXPECT_EQ(p.LongPageSizeScan, 7); }},
        {"unit layout below 4.0.0", deviceOf(17), 17, 0, QStringLiteral("3.9.9"), [](QVProfile&) {},
         [](const QVProfile& p) {
             // Both fields start at 1 and are reset to different values, 0 and 2. The next case
             // pins the boundary: 3.9.9 resets, 4.0.0 does not.
             EXPECT_EQ(p.FixedPositionUnite, 0);
             EXPECT_EQ(p.DocumentUnitePosition, 2);
         }},
        {"unit layout kept from 4.0.0", deviceOf(17), 17, 0, QStringLiteral("4.0.0"), [](QVProfile&) {},
         [](const QVProfile& p) { EXPECT_EQ(p.FixedPositionUnite, 1); }},
        {"OCR languages: receipt 1004 is language 2, 1007 is not there",
         deviceOf(17),
         17,
         0,
         {},
         [](QVProfile& p) {
             // The fixture offers languages 1, 2, 10 and 12. Receipt value 1004 maps to language 2
             // and stays; 5 is not offered, so both document fields take the default for type 1.
             // The 99 in Configs[1] is expected to stay although it is not offered either.
             p.Configs[2].PaperLagOcr = 1004;
             p.Configs[0].PaperLagOcr = 5;
             p.Configs[0].PDFLagOcr = 5;
             p.Configs[1].PaperLagOcr = 99;
         },
         [this](const QVProfile& p) {
             EXPECT_EQ(p.Configs[2].PaperLagOcr, 1004);
             EXPECT_EQ(p.Configs[0].PaperLagOcr, engine().getDefaultLagOCR(1));
             EXPECT_EQ(p.Configs[0].PDFLagOcr, engine().getDefaultLagOCR(1));
             EXPECT_EQ(p.Configs[1].PaperLagOcr, 99);
         }},
        {"OCR languages of cloud profiles are left",
         deviceOf(17),
         17,
         0,
         {},
         [](QVProfile& p) {
             // The same kind of unavailable language as above, but Destination 2 keeps the check
             // from touching it.
             p.Destination = 2;
             p.Configs[2].PaperLagOcr = 1007;
         },
         [](const QVProfile& p) { EXPECT_EQ(p.Configs[2].PaperLagOcr, 1007); }},
    };
    for (const Case& c : cases) {
        // The checks run inside the lambdas, so without this trace a failure would not name its
        // case.
        SCOPED_TRACE(c.what);
        // A new copy for each case keeps the edits of one from reaching the next.
        QVProfile p = base;
        c.given(p);
        c.expect(check(p, c.target, c.srcType, c.srcAE, c.version));
    }
}

// With UseAISettings 1 and AI not shown, method 2 of the configuration in force first becomes 1,
// then each 1 becomes 3, and the flag goes to 0. From 2,2,1,2 with type 1 this gives 3,2,3,2: the
// first by both steps, the third by the second step alone. With AI shown but the flag at 0, just
// the second step applies.
TEST_F(ChecksTest, AISettingsOffWhenNotOffered) {
    const struct {
        bool shown;
        qint64 docType, useAI;
        // One TextOCRMethod per configuration, in the order of document types 1 to 4.
        QList<qint64> before, after;
        qint64 useAIAfter;
    } cases[] = {
        {false, 1, 1, {2, 2, 1, 2}, {3, 2, 3, 2}, 0}, // the configuration in force 2 -> 1 -> 3
        {false, 0, 1, {2, 2, 2, 2}, {3, 3, 3, 2}, 0}, // the first three
        {false, 4, 1, {2, 1, 2, 2}, {2, 3, 2, 2}, 0}, // photo keeps its methods but loses AI
        {true, 1, 1, {2, 1, 1, 2}, {2, 1, 1, 2}, 1},  {true, 1, 0, {2, 1, 1, 2}, {2, 3, 3, 2}, 0},
        {false, 1, 2, {1, 1, 1, 1}, {1, 1, 1, 1}, 2}, // another value is left alone
    };
    for (const auto& c : cases) {
        // The engine is made once and kept for the test; its environment reads showAI at the time
        // of the call, so changing the member between cases takes effect.
        showAI = c.shown;
        QVProfile p = profileNamed(QStringLiteral("AI"), c.docType);
        p.UseAISettings = c.useAI;
        for (int i = 0; i < 4; ++i)
            p.Configs[i].TextOCRMethod = c.before[i];
        const QVProfile out = check(p, deviceOf(17));
        QList<qint64> methodsAfter;
        for (const QVConfig& cfg : out.Configs)
            methodsAfter.append(cfg.TextOCRMethod);
        EXPECT_EQ(methodsAfter, c.after) << c.shown << "/" << c.docType << "/" << c.useAI;
        EXPECT_EQ(out.UseAISettings, c.useAIAfter);
    }
}

// Without common settings neither variant may touch a field. Comparing whole dictionaries covers
// the steps that would otherwise always show, such as the new id and the new owner.
TEST_F(ChecksTest, WithoutCommonSettingsNothingChanges) {
    haveState = false;
    const QVProfile p = profileNamed(QStringLiteral("Same"));
    EXPECT_EQ(check(p, deviceOf(51)).toDict(), p.toDict());
    QVProfile np = p;
    methods().profileInfoCheckAndResetForNP(deviceOf(51), {}, np, std::nullopt);
    EXPECT_EQ(np.toDict(), p.toDict());
}

// Firmware and region decide together. On type 19, firmware from 0R00 on clears MukiHosei, and the
// bleed and E-scan settings survive there in Japan but not in the US; below 0R00 they are cleared
// even in Japan. On type 51, Japan moves CSProcessMode from 1 to 2 and ReduceStraightLine from 1
// to 0. The lower-case 0r00 shows that the comparison ignores case.
TEST_F(ChecksTest, NetworkFolderVariant) {
    const struct {
        const char* what;
        qint64 target;
        QString firmware, region;
        qint64 eScan, reduceBleed, button, muki;
        qint64 eScanAfter, reduceBleedAfter, mukiAfter, straightAfter, csAfter;
    } cases[] = {
        {"Condor below 0R00", 19, "0Q99", "JP", 1, 1, 3, 1, 0, 0, 1, 0, 1},
        {"Condor 0R00 in Japan", 19, "0r00", "JP", 1, 1, 1, 1, 1, 1, 0, 0, 1},
        {"Condor 0R00 elsewhere", 19, "0R00", "US", 1, 0, 2, 0, 0, 0, 0, 0, 1},
        {"Harrier v-ozav in Japan", 51, "", "JP", 1, 0, 1, 1, 1, 0, 1, 0, 2},
        {"Harrier v-ozav elsewhere", 51, "", "", 1, 0, 1, 1, 0, 0, 1, 1, 1},
        {"other models unchanged", 17, "", "US", 1, 1, 1, 1, 1, 1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        firmware = c.firmware;
        region = c.region;
        QVProfile p = profileNamed(QStringLiteral("NP"));
        p.Destination = 4;
        p.ReduceStraightLine = 1;
        p.CSProcessMode = 1;
        // All four configurations get the same input, so reading back the first is enough for the
        // comparisons below.
        for (QVConfig& cfg : p.Configs) {
            cfg.EScanMode = c.eScan;
            cfg.ReduceBleedThrough = c.reduceBleed;
            cfg.ButtonDefination = c.button;
            cfg.MukiHosei = c.muki;
        }
        // Kept aside because the call changes the profile in place.
        const QString oldID = p.ProfileID;
        methods().profileInfoCheckAndResetForNP(deviceOf(c.target), {}, p, std::nullopt);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(p.Configs[0].EScanMode, c.eScanAfter);
        EXPECT_EQ(p.Configs[0].ReduceBleedThrough, c.reduceBleedAfter);
        EXPECT_EQ(p.Configs[0].MukiHosei, c.mukiAfter);
        EXPECT_EQ(p.ReduceStraightLine, c.straightAfter);
        EXPECT_EQ(p.CSProcessMode, c.csAfter);
        // Owner and id are renewed for the type 17 row too; "unchanged" there means the scan
        // settings.
        EXPECT_EQ(p.UserID, QStringLiteral("me"));
        EXPECT_NE(p.ProfileID, oldID);
        EXPECT_EQ(p.SaveFolder, profileNamed("x").SaveFolder); // the scanner's own folder is not checked
    }
}

TEST_F(ChecksTest, FreeNamesWithinThirtyTwoUnits) {
    // Owned by "me", the user the check assigns to the imported profile, since names clash only
    // within one user.
    auto mine = [](const QString& name) {
        QVProfile p = profileNamed(name);
        p.UserID = QStringLiteral("me");
        return p;
    };
    // The suffix _(1) takes 4 of the 32 units, so 31 letters are cut to 28 before it is added.
    const QString thirtyOne(31, u'a');
    // The emoji is a surrogate pair in units 28 and 29. A cut after 28 units would split it, so 27
    // letters remain and the result has 31 units.
    const QString emojiAtCut =
        QString(27, u'b') + QStringLiteral("\U0001F600") + QStringLiteral("c"); // 30 units
    const struct {
        QString name;
        QList<QVProfile> existing;
        QString expected;
    } cases[] = {
        {"Scan", {mine("Scan"), mine("Scan_(1)")}, "Scan_(2)"},
        {"Scan", {mine("Scan")}, "Scan_(1)"},
        {thirtyOne, {mine(thirtyOne)}, QString(28, u'a') + "_(1)"},
        {emojiAtCut, {mine(emojiAtCut)}, QString(27, u'b') + "_(1)"}, // the emoji would be cut: dropped whole
    };
    for (const auto& c : cases) {
        QVProfile p = profileNamed(c.name);
        const QVProfile out = check(p, deviceOf(17), 17, 0, std::nullopt, c.existing);
        EXPECT_EQ(out.SettingName, c.expected) << qPrintable(c.name);
        // QString::size counts UTF-16 units, the measure the limit is kept in.
        EXPECT_LE(out.SettingName.size(), 32);
    }
    // Another user's profile of the same name is no clash.
    QVProfile theirs = profileNamed(QStringLiteral("Scan"));
    // The owner is the one difference from the clash cases above, and it leaves the name without a
    // suffix.
    theirs.UserID = QStringLiteral("other");
    EXPECT_EQ(
        check(profileNamed(QStringLiteral("Scan")), deviceOf(17), 17, 0, std::nullopt, {theirs}).SettingName,
        QStringLiteral("Scan"));
}

} // namespace

} // namespace qv::profiles::exportimport::testing
