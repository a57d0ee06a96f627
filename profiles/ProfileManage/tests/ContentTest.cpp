// The values a profile puts into its form and the full choice lists by scanner model, destination
// and document type.

#include "RulesFixture.h"

#include "qv/keychain/SuiteSecret.h"

using namespace qv::profiles;
using namespace qv::profiles::testing;

namespace {

QList<qint64> identifiers(const ControlContent& content) {
    QList<qint64> out;
    for (const UIInfo& i : std::get<QList<UIInfo>>(content))
        out << i.identifier;
    return out;
}

class Content : public RulesTest {
protected:
};

} // namespace

TEST_F(Content, DestinationTextsAndShownDestination) {
    QVProfile p = profileWith({1});
    p.SaveFolder = QStringLiteral("~/Scans");
    auto o = filledForm(16, p);
    EXPECT_EQ(o->DestinationUI->value, 4);
    EXPECT_EQ(o->Destination->strValue, "/home/user/Scans");
    EXPECT_EQ(o->SaveFolder->strValue, "~/Scans");
    p.NotRegisterToDazu = 1;
    EXPECT_EQ(filledForm(16, p)->DestinationUI->value, 0);
    p.Destination = 4;
    p.SaveFolder = QStringLiteral("//server/share");
    o = filledForm(19, p);
    EXPECT_EQ(o->DestinationUI->value, 5);
    EXPECT_EQ(o->DestinationUI->strValue, "//server/share");
    EXPECT_FALSE(o->Destination->strValue);
}

TEST_F(Content, NetworkFolderCredentialsAreOpenedOnlyWhenStored) {
    QVProfile p = profileWith({1});
    p.SNetworkFolderInfo.User = QString::fromStdString(*qv::keychain::sealSuiteSecret("alice"));
    p.SNetworkFolderInfo.Password = QStringLiteral("not a stored text");
    int opened = 0;
    const auto real = rules::defaultEnvironment().openCredential;
    env.openCredential = [&](const QString& s) {
        ++opened;
        return real(s);
    };
    const auto o = filledForm(19, p);
    EXPECT_EQ(o->SNetworkFolderInfo->User, "alice");
    EXPECT_EQ(o->SNetworkFolderInfo->Password, ""); // unreadable: empty
    EXPECT_EQ(o->SNetworkFolderInfo->Domain, "");
    EXPECT_EQ(opened, 2); // the empty domain was never deciphered
}

TEST_F(Content, ListsByScannerModel) {
    QVProfile p = profileWith({1, 2, 3, 4});
    auto o = filledForm(40, p);
    EXPECT_EQ(choiceValuesOf(o->DocType->content), (QList<qint64>{1, 2, 3, 4}));
    EXPECT_EQ(choiceValuesOf(o->PageSizeCode->content).size(), 14);
    EXPECT_EQ(identifiers(o->PageSizeCode->content), QList<qint64>(14, 64));
    EXPECT_EQ(choiceValuesOf(o->DocDetails[0]->ButtonDefination->content), QList<qint64>{2});

    o = filledForm(16, p);
    EXPECT_EQ(choiceValuesOf(o->DocType->content), (QList<qint64>{0, 1, 2, 3, 4}));
    EXPECT_EQ(choiceValuesOf(o->PageSizeCode->content), (QList<qint64>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(identifiers(o->PageSizeCode->content), QList<qint64>(10, 28));
    QVPageSize size;
    size.Height = 200;
    size.Unit = 1;
    size.Width = 100.5;
    p.CustomPagesize = size;
    o = filledForm(16, p);
    EXPECT_EQ(choiceValuesOf(o->PageSizeCode->content).last(), 99);
    EXPECT_EQ(std::get<QList<UIInfo>>(o->PageSizeCode->content).last().title,
              "IDS_TITLE_CUSTOMPAGESIZENAME (100.5 x 200.0IDS_PAGESIZEUNIT_MM)");
    EXPECT_EQ(choiceValuesOf(o->MixedPaperSizeScanwithMultifeed->content), (QList<qint64>{1, 0, 2}));
    EXPECT_EQ(choiceValuesOf(filledForm(50, p)->MixedPaperSizeScanwithMultifeed->content),
              (QList<qint64>{1, 0}));
    EXPECT_EQ(choiceValuesOf(o->DocDetails[0]->FileFormat->content), (QList<qint64>{5, 6, 2, 7, 8, 9}));

    // The simplex family offers both sides for business cards only, with the simplex rotations.
    o = filledForm(31, p);
    EXPECT_EQ(choiceValuesOf(o->DocDetails[1]->ButtonDefination->content), (QList<qint64>{1, 2}));
    EXPECT_EQ(choiceValuesOf(o->DocDetails[0]->ButtonDefination->content), QList<qint64>{2});
    EXPECT_EQ(identifiers(o->DocDetails[1]->MukiHosei->content), QList<qint64>(5, 65));
    // A photo's automatic rotation carries its own identifier, in both lists.
    o = filledForm(16, p);
    EXPECT_EQ(identifiers(o->DocDetails[3]->MukiHosei->content),
              (QList<qint64>{32, 87, 32, 32, 32, 32, 32, 32}));
    p.Configs[3].ButtonDefination = 2;
    EXPECT_EQ(identifiers(filledForm(16, p)->DocDetails[3]->MukiHosei->content),
              (QList<qint64>{65, 87, 65, 65, 65}));
}

TEST_F(Content, ContinuousScanOfHarrier) {
    QVProfile p = profileWith({1});
    EXPECT_EQ(choiceValuesOf(filledForm(51, p)->ContinueScan->content), (QList<qint64>{0, 1, 4, 3}));
    const auto keepOn = std::get<QList<UIInfo>>(filledForm(51, p)->ContinueScan->content)[1];
    EXPECT_EQ(keepOn.desc, "IDS_CONTINUE_KEEPONDESCTAMARACK");
    p.PageSizeCode = 1;
    EXPECT_EQ(choiceValuesOf(filledForm(51, p)->ContinueScan->content), (QList<qint64>{0, 1, 4}));
    p.PageSizeCode = 0;
    p.Destination = 4;
    EXPECT_EQ(choiceValuesOf(filledForm(51, p)->ContinueScan->content), (QList<qint64>{0, 1, 4}));
    p.Destination = 1;
    EXPECT_TRUE(choiceValuesOf(filledForm(51, p)->ContinueScan->content).isEmpty());
    EXPECT_EQ(choiceValuesOf(filledForm(19, p)->ContinueScan->content), (QList<qint64>{0, 1, 2}));
}

TEST_F(Content, CloudProfilesAndTheRegionCheck) {
    QVProfile p = profileWith({1});
    p.Destination = 3;
    EXPECT_EQ(choiceValuesOf(filledForm(17, p)->DocType->content), (QList<qint64>{0, 5}));
    p.Destination = 0;
    struct Case {
        qint64 device;
        CloudRegion region;
        bool noView;
        QList<qint64> destinations, shown;
    };
    const Case cases[] = {
        {17, {true, false}, false, {0, 2}, {0, 4, 2}}, {19, {true, false}, false, {0, 2}, {0, 4, 2, 5}},
        {51, {true, false}, true, {0}, {0, 4}},        {51, {false, false}, true, {0}, {0, 4, 5}},
        {19, {true, true}, false, {0}, {0, 4, 5}},     {16, {true, false}, false, {0}, {0, 4}},
    };
    for (const Case& c : cases) {
        env.checkRegion = [c] { return c.region; };
        env.accountNoView = [c] { return c.noView; };
        const auto o = filledForm(c.device, p);
        EXPECT_EQ(choiceValuesOf(o->Destination->content), c.destinations) << c.device;
        EXPECT_EQ(choiceValuesOf(o->DestinationUI->content), c.shown) << c.device;
    }
}

TEST_F(Content, TheAccountingApplicationOnlyWhileSelected) {
    QVComSetting common;
    QVExtApplication qbo;
    qbo.ApplicationCommand = 402;
    qbo.ApplicationBundle = rawString(QVApplicationBundle::AppBundle_QBOBridge);
    qbo.ApplicationLocation = "/opt/qbo";
    common.ExtensionAppList = {qbo};
    env.commonData = [common] { return std::optional<QVComSetting>(common); };
    env.applicationAt = [](const QString&) {
        return std::optional<InstalledApplication>(InstalledApplication{"Q", ""});
    };
    selectDevice(1);
    const auto has402 = [](const QVDisplayObject& o) {
        for (const auto& app : std::get<DisplayAppList>(o.ApplicationID->content))
            if (app->ApplicationCommand == 402) return true;
        return false;
    };
    QVProfile p = profileWith({1});
    EXPECT_FALSE(has402(*filledForm(16, p, false)));
    EXPECT_TRUE(has402(*filledForm(16, p, true)));
}
