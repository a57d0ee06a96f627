// The form written back into the stored profile: only what takes part in the profile, the locked
// fields kept, the secrets sealed, and what the form never showed carried through.

#include "RulesFixture.h"

#include "qv/keychain/SuiteSecret.h"

using namespace qv::profiles;
using namespace qv::profiles::testing;

namespace {

class BackConversion : public RulesTest {
protected:
    QSharedPointer<QVDisplayObject> formOf(const QVProfile& p, qint64 deviceType = 16) {
        return engine().profileST2DisplayObject(deviceType, p, false, false);
    }
    static QString open(const QString& sealed) {
        return QString::fromStdString(qv::keychain::openSuiteSecret(sealed.toStdString()).value_or("?"));
    }
};

} // namespace

TEST_F(BackConversion, LockedControlsKeepTheStoredValues) {
    QVProfile p = profileWith({1});
    p.Configs[0].ColorMode = 2;
    auto o = formOf(p);
    auto d = o->DocDetails[0];
    for (const auto& f : QVDisplayModeDetail::controlFields())
        ((*d).*f.member)->canSave = false;
    d->ColorMode->value = 3;
    d->DocType->value = 1;
    d->EScanMode->value = 1;
    d->EScanMode->isHidden = false;
    d->SavePassword2->value = 1;
    QVProfile out = p;
    engine().DisplayObject2ProfileST(*o, out);
    EXPECT_EQ(out.Configs[0].ColorMode, 2);
    EXPECT_EQ(out.Configs[0].EScanMode, 0);
    EXPECT_EQ(out.Configs[0].SavePassword2, 0);
    // A hidden v-ozav control is written all the same; so is a fixed password locked at 2.
    d->EScanMode->isHidden = true;
    d->SavePassword2->value = 2;
    engine().DisplayObject2ProfileST(*o, out);
    EXPECT_EQ(out.Configs[0].EScanMode, 1);
    EXPECT_EQ(out.Configs[0].SavePassword2, 2);
    EXPECT_EQ(out.Configs[0].ColorMode, 2);
}

TEST_F(BackConversion, PasswordsAreSealedOnlyWhenConfirmed) {
    QVProfile p = profileWith({1});
    p.Configs[0].Password2 = QString::fromStdString(*qv::keychain::sealSuiteSecret("stored"));
    struct Case {
        std::optional<QString> password, confirmation;
        bool locked;
        QString expected; // the clear text of the stored password, "" for none
    };
    const Case cases[] = {
        {"new", "new", false, "new"},           {"new", "other", false, "stored"},
        {"new", std::nullopt, false, "stored"}, {"", "", false, ""},
        {"new", "new", true, "stored"},
    };
    for (const Case& c : cases) {
        auto o = formOf(p);
        auto d = o->DocDetails[0];
        d->Password2->strValue = c.password;
        d->PDFPassword->strValue = c.confirmation;
        d->Password2->canSave = !c.locked;
        QVProfile out = p;
        engine().DisplayObject2ProfileST(*o, out);
        const QString stored = out.Configs[0].Password2;
        EXPECT_EQ(stored.isEmpty() ? QString() : open(stored), c.expected);
    }
    // A keyring that refuses keeps the stored password.
    auto o = formOf(p);
    o->DocDetails[0]->Password2->strValue = o->DocDetails[0]->PDFPassword->strValue = QStringLiteral("new");
    keyring->failWith(qv::keychain::kAuthorizationDenied);
    QVProfile out = p;
    engine().DisplayObject2ProfileST(*o, out);
    EXPECT_EQ(out.Configs[0].Password2, p.Configs[0].Password2);
}

TEST_F(BackConversion, ProfileFields) {
    QVProfile p = profileWith({1, 3});
    p.Explanation = QStringLiteral("kept");
    p.Labels = {"a"};
    p.Destination = 0;
    auto o = formOf(p);
    o->ApplicationID->value = 0;
    o->Explanation->strValue.reset();
    o->SaveFolder->strValue.reset();
    o->Labels->content = qint64(3);
    o->ExtensionAppSettings->content = std::monostate{};
    o->TemporaryScanInfo->content = QStringList();
    o->QCloudConfig->ExternalService->strValue.reset();
    o->QCloudConfig->FolderTitle->strValue.reset();
    o->QCloudConfig->Destination->strValue.reset();
    o->Destination->canSave = false;
    o->Destination->value = 4;
    QVPageSize size;
    size.Width = 100;
    size.Height = 150;
    size.Unit = 1;
    o->CustomPagesize->content = size;
    o->CustomPagesize->canSave = false;
    QVProfile out = p;
    out.ExtensionAppSettings = {{"k", 1}};
    out.TemporaryScanInfo = {{"t", 2}};
    engine().DisplayObject2ProfileST(*o, out);
    EXPECT_EQ(out.NonViewer, 1);
    EXPECT_EQ(out.Explanation, "kept");
    EXPECT_EQ(out.SaveFolder, p.SaveFolder);
    EXPECT_EQ(out.Labels, QStringList{"a"});
    EXPECT_EQ(out.ExtensionAppSettings, (QVariantMap{{"k", 1}}));
    EXPECT_EQ(out.TemporaryScanInfo, (QVariantMap{{"t", 2}}));
    EXPECT_EQ(out.QCloudConfig.ExternalService, "none");
    EXPECT_EQ(out.QCloudConfig.FolderTitle, "default");
    EXPECT_EQ(out.QCloudConfig.Destination, "");
    EXPECT_EQ(out.Destination, 0);
    ASSERT_TRUE(out.CustomPagesize);
    EXPECT_EQ(out.CustomPagesize->Width, 100);
    // The configurations' kind still follows the form's destination: a network folder takes its
    // searchable-PDF language from its own control.
    o->DocDetails[0]->PDFLagOcr->value = 5;
    o->DocDetails[0]->PaperLagOcr->value = 10;
    engine().DisplayObject2ProfileST(*o, out);
    EXPECT_EQ(out.Configs[0].PDFLagOcr, 5);
    o->Destination->value = 0;
    engine().DisplayObject2ProfileST(*o, out);
    EXPECT_EQ(out.Configs[0].PDFLagOcr, 10);
    o->ApplicationID->value = 304;
    engine().DisplayObject2ProfileST(*o, out);
    EXPECT_EQ(out.NonViewer, 0);
}

TEST_F(BackConversion, ConfigurationsAreRewrittenNeverAdded) {
    QVProfile p = profileWith({1, 3});
    auto o = formOf(p);
    auto automatic = QSharedPointer<QVDisplayModeDetail>::create();
    automatic->DocType->value = 0;
    o->DocDetails.prepend(automatic);
    for (const auto& d : o->DocDetails)
        d->Resolutions->value = 3;
    QVProfile out = p;
    engine().DisplayObject2ProfileST(*o, out);
    ASSERT_EQ(out.Configs.size(), 2);
    EXPECT_EQ(out.Configs[0].DocType, 1);
    EXPECT_EQ(out.Configs[0].Resolutions, 3);
    EXPECT_EQ(out.Configs[1].Resolutions, 3);

    // A service profile's configurations go through the cloud conversion.
    int cloudCalls = 0;
    env.displayModeDetail2ConfigForCloud = [&](const QVDisplayModeDetail&, QVConfig&) { ++cloudCalls; };
    o->Destination->value = 2;
    out = p;
    engine().DisplayObject2ProfileST(*o, out);
    EXPECT_EQ(cloudCalls, 2);
    EXPECT_EQ(out.Configs[0].Resolutions, 5);
}

TEST_F(BackConversion, NetworkFolderCredentialsAreNeverStoredInClear) {
    QVProfile p = profileWith({1});
    p.Destination = 4;
    auto o = formOf(p, 19);
    o->SNetworkFolderInfo->User = QStringLiteral("alice");
    o->SNetworkFolderInfo->Password = QStringLiteral("pw");
    o->SNetworkFolderInfo->Domain.clear();
    QVProfile out = p;
    engine().DisplayObject2ProfileST(*o, out);
    EXPECT_TRUE(out.SNetworkFolderInfo.User.startsWith("v2:"));
    EXPECT_EQ(open(out.SNetworkFolderInfo.User), "alice");
    EXPECT_EQ(open(out.SNetworkFolderInfo.Password), "pw");
    EXPECT_EQ(out.SNetworkFolderInfo.Domain, "");
    EXPECT_FALSE(out.toDict().value("SNetworkFolderInfo").toMap().values().contains(QVariant("pw")));
    // The form shows them again.
    const auto again = formOf(out, 19);
    EXPECT_EQ(again->SNetworkFolderInfo->User, "alice");
    EXPECT_EQ(again->SNetworkFolderInfo->Password, "pw");
}
