// The export and import window as the scan window opens it, under a private X server, over the real
// profile store: the chooser, an export typed into the file panel and read back with unzip, and the
// same archive imported again. A recording runner stands in for the scan daemon's save; a recording
// presenter answers the messages.
#include "qv/profiles/exportimport/QVProfileExpImpWndController.h"

#include "../../tests/ExportImportFixture.h"

#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/TestEnv.h"
#include "qv/volumes/Volumes.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVReduxKit/Action.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QToolTip>

using namespace qv::profiles;
using namespace qv::profiles::exportimport;
using qv::testing::VirtualDisplay;

namespace {

QApplication* app() {
    static QApplication* a = [] {
        qputenv("QV_NONNATIVE_PANELS", "1");
        static int argc = 1;
        static char name[] = "qvprofiles_expimp_window_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}

constexpr char kSeed[] = "test-seed-common";

// The common slice, seeded whole.
qv::redux::ReducerPtr<qv::redux::StateDict> seedReducer() {
    return qv::redux::Reducer<qv::redux::StateDict>::make(
        QStringLiteral("ProfileCommon"),
        [](const std::optional<qv::redux::StateDict>& s,
           const qv::redux::Action& a) -> std::optional<qv::redux::StateDict> {
            qv::redux::StateDict d = s.value_or(qv::redux::StateDict{});
            if (a.type() == kSeed) d[QStringLiteral("ProfileCommon")] = a.payload();
            return d;
        });
}

QVProfile named(const char* name, qint64 destination) {
    QVProfile p = qv::profiles::exportimport::testing::profileNamed(QString::fromLatin1(name));
    p.Destination = destination;
    return p;
}

class ExpImpWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        app();
        QApplication::setStyle(QStringLiteral("Fusion"));
        qv::testing::useGoldenFont();
        static bool installed = false;
        if (!installed) {
            installed = true;
            ProfileStore::appendProfileReducers(ProfileStore::shared().get(), {seedReducer()});
        }
        auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>(QString(), 0);
        alerts_ = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
        QVImpProfileFFileViewController::importRunner() = [this](const ImportRequest& r) { requests_ << r; };
        qv::Defaults::standard()->remove(PROFILE_KEY_IMPEXPBTNSTATE);
    }
    void TearDown() override {
        delete window_;
        qv::appkit::AlertPresenter::setCurrent(nullptr);
    }

    // Two scanners; the selected Condor holds a folder, a cloud-service and a network-folder profile.
    void seedState() {
        profiles_ = {named("Invoices", 0), named("Cloud receipts", 2), named("Shared drive", 4)};
        QVDevice condor;
        condor.DeviceSerialNo = QStringLiteral("CD0001");
        condor.DeviceName = QStringLiteral("Desk scanner");
        condor.DeviceType = model::Condor;
        condor.FirmwareVersion = QStringLiteral("0P10");
        for (const auto& p : profiles_) {
            QVProfileSimple s;
            s.ID = p.ProfileID;
            condor.Profiles << s;
        }
        QVDevice kestrel;
        kestrel.DeviceSerialNo = QStringLiteral("KS0002");
        kestrel.DeviceName = QStringLiteral("Travel scanner");
        kestrel.DeviceType = model::Kestrel;
        target_ = condor;
        QVariantList devices{condor.toDict(), kestrel.toDict()}, all;
        for (const auto& p : profiles_)
            all << p.toDict();
        QVariantMap slice{{"Devices", devices},
                          {"SelectDevice", condor.toDict()},
                          {"Profiles", all},
                          {"Common", QVComSetting().toDict()}};
        ProfileStore::shared()->dispatch(qv::redux::makeAction<qv::redux::BaseAction>(
            QString(kSeed), QStringLiteral("ProfileCommon"), slice));
        ProfileStore::registry().queue()->sync([] {});
    }

    QVProfileExpImpWndController* open() {
        seedState();
        window_ = new QVProfileExpImpWndController;
        window_->runFromScanWindow(profiles_, 0);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_));
        return window_;
    }

    // Types a path into the open file panel and chooses it. The panel under a private X server does not
    // confirm by itself, so the typed name is handed on as its confirmation would.
    void typeIntoPanel(QFileDialog* panel, const QString& path) {
        ASSERT_TRUE(panel);
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isVisible(); }, 10000));
        auto* edit = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(edit);
        edit->selectAll();
        QTest::keyClicks(edit, path);
        ASSERT_TRUE(edit->text().contains(QFileInfo(path).fileName())) << edit->text().toStdString();
        panel->hide();
        Q_EMIT panel->fileSelected(path);
        panel->close();
    }

    qv::appkit::RecordingAlertPresenter* alerts_ = nullptr;
    QPointer<QVProfileExpImpWndController> window_;
    QList<QVProfile> profiles_;
    QVDevice target_;
    QList<ImportRequest> requests_;
};

} // namespace

TEST_F(ExpImpWindow, ChooserRemembersItsChoice) {
    auto* w = open();
    EXPECT_EQ(w->viewID, 0);
    auto* chooser = w->profileExpImpViewController;
    EXPECT_EQ(w->stack->currentWidget(), chooser);
    // First run with two scanners: nothing chosen, Next off, the hint shown.
    EXPECT_FALSE(chooser->btnNext->isEnabled());
    EXPECT_FALSE(chooser->btnRadioImpExp->isVisible());
    EXPECT_TRUE(chooser->btnClickDevice->isVisible());
    w->resize(560, 480);
    QTest::qWait(50);
    qv::testing::compareWithGolden(w->grab().toImage(), QV_GOLDEN_DIR, "expimp-chooser");

    QTest::mouseClick(chooser->btnClickFile, Qt::LeftButton, {},
                      QPoint(6, chooser->btnClickFile->height() / 2));
    EXPECT_TRUE(chooser->btnNext->isEnabled());
    QTest::mouseClick(chooser->btnExp, Qt::LeftButton, {}, QPoint(6, chooser->btnExp->height() / 2));
    EXPECT_EQ(chooser->profileClick, PROFILE_EXP);
    QTest::keyClick(w, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 5000));
    EXPECT_EQ(qv::Defaults::standard()->value(PROFILE_KEY_IMPEXPBTNSTATE).toInt(), PROFILE_EXP);

    // Reopened: the export choice is selected again.
    auto* again = new QVProfileExpImpWndController;
    again->runFromEditWindow(profiles_);
    EXPECT_EQ(again->viewID, -1);
    EXPECT_EQ(again->profileExpImpViewController->profileClick, PROFILE_EXP);
    EXPECT_TRUE(again->profileExpImpViewController->btnExp->isChecked());
    EXPECT_TRUE(again->profileExpImpViewController->btnClickFile->isChecked());
    again->close();
    delete again;
}

TEST_F(ExpImpWindow, ExportsAndImportsBack) {
    auto* w = open();
    auto* chooser = w->profileExpImpViewController;
    QTest::mouseClick(chooser->btnClickFile, Qt::LeftButton, {},
                      QPoint(6, chooser->btnClickFile->height() / 2));
    QTest::mouseClick(chooser->btnExp, Qt::LeftButton, {}, QPoint(6, chooser->btnExp->height() / 2));
    QTest::mouseClick(chooser->btnNext, Qt::LeftButton);
    auto* page = w->expProfileViewController;
    ASSERT_EQ(w->stack->currentWidget(), page);
    // Only the current user's profiles: a service profile needs a signed-in account, and there is none.
    ASSERT_EQ(page->profileData.size(), 2);
    EXPECT_EQ(page->profileData[0].displayProfile.SettingName, "Invoices");
    EXPECT_EQ(page->profileData[1].displayProfile.SettingName, "Shared drive");
    EXPECT_EQ(page->popSelDevice->itemText(0), "Desk scanner");
    EXPECT_EQ(page->popSelDevice->itemText(1), "Travel scanner-KS0002");
    EXPECT_TRUE(page->btnAllCheck->isChecked());
    QTest::qWait(50);
    qv::testing::compareWithGolden(w->grab().toImage(), QV_GOLDEN_DIR, "expimp-export");

    // Exported into a folder typed into the panel.
    const QString folder = QString::fromStdString(qv::testing::makeTempDir("out"));
    const QString file = folder + "/profiles.qvmp";
    QTest::mouseClick(page->btnImpProfile, Qt::LeftButton);
    typeIntoPanel(page->panel, file);
    const bool shown = QTest::qWaitFor([&] { return !alerts_->alerts().isEmpty(); }, 20000);
    ASSERT_TRUE(shown) << "panel " << (page->panel ? page->panel->isVisible() : -1) << " file "
                       << QFile::exists(file);
    EXPECT_EQ(alerts_->alerts().last().key, "IDS_PROFILE_EXP_MSG_SUCCESS");
    EXPECT_EQ(qv::Defaults::standard()->value(PROFILE_KEY_EXPSAVEFILE).toString(), folder);
    const auto listing = qv::profiles::exportimport::testing::runTool("unzip", {"-l", file});
    ASSERT_EQ(listing.status, 0) << listing.out.toStdString();
    EXPECT_TRUE(listing.out.contains("QuvindraDazuExportProfile/Mac/ProfileInfo/"))
        << listing.out.toStdString();
    EXPECT_EQ(qv::profiles::exportimport::testing::runTool("unzip", {"-tq", file}).status, 0);
    // The success message closed the window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 5000));

    // The same archive imported into the scanner from the import-from-file page.
    alerts_->setAnswer(0);
    w->runFromScanWindow({}, 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QTest::mouseClick(chooser->btnImpFile, Qt::LeftButton, {}, QPoint(6, chooser->btnImpFile->height() / 2));
    QTest::mouseClick(chooser->btnNext, Qt::LeftButton);
    auto* imp = w->impProfileFFileViewController;
    ASSERT_EQ(w->stack->currentWidget(), imp);
    EXPECT_FALSE(imp->btnImpProfile->isEnabled());
    // A missing archive is refused with its message.
    const qsizetype before = alerts_->alerts().size();
    EXPECT_FALSE(imp->filePathCheck(folder + "/none.qvmp"));
    EXPECT_EQ(alerts_->alerts().last().key, "IDS_PROFILE_IMP_MSG_FILENOTEXIST");
    // An unreadable one, as the access check answers for the effective user.
    auto saved = qv::volumes::accessCheck();
    qv::volumes::accessCheck() = [](const std::string&, int mode) { return mode != R_OK; };
    EXPECT_FALSE(imp->filePathCheck(file));
    qv::volumes::accessCheck() = saved;
    EXPECT_EQ(alerts_->alerts().last().key, "IDS_PROFILE_IMP_MSG_FILENOACCESS");
    EXPECT_EQ(alerts_->alerts().size(), before + 2);

    QTest::mouseClick(imp->btnFolderSetting, Qt::LeftButton);
    typeIntoPanel(imp->panel, file);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !imp->profileData.isEmpty(); }, 20000));
    EXPECT_EQ(imp->txtImportFile->text(), file);
    EXPECT_EQ(qv::Defaults::standard()->value(PROFILE_KEY_IMPSAVEFILE).toString(), folder);
    ASSERT_TRUE(imp->btnImpProfile->isEnabled());
    QTest::mouseClick(imp->btnImpProfile, Qt::LeftButton);
    ASSERT_EQ(requests_.size(), 1);
    EXPECT_TRUE(imp->progressBar->bSheetShowing);
    EXPECT_FALSE(imp->btnImpProfile->isEnabled());
    const ImportRequest& r = requests_.first();
    EXPECT_EQ(r.selectDevice.DeviceSerialNo, target_.DeviceSerialNo);
    EXPECT_GT(r.allProfiles.size(), profiles_.size());
    EXPECT_GT(r.selectDevice.Profiles.size(), 0);
    EXPECT_TRUE(r.bFromScan);

    // The daemon's answer comes back as the notice; the page shows success and closes.
    qv::NotificationCenter::defaultCenter().post(kImportProfileResult, nullptr, {{"Error Code", qint64(0)}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !imp->progressBar->bSheetShowing; }, 5000));
    const QString key = alerts_->alerts().last().key;
    EXPECT_TRUE(key == "IDS_PROFILE_IMP_MSG_SUCCESS" || key == "IDS_PROFILE_IMP_MSG_SUCCESS_MODIFY")
        << key.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 5000));
}

TEST_F(ExpImpWindow, ExportChecksTheFolderAgain) {
    auto* w = open();
    w->viewChanged(PROFILE_EXPVIEW_ID);
    auto* page = w->expProfileViewController;
    const QString folder = QString::fromStdString(qv::testing::makeTempDir("gone"));
    auto expectMessage = [&](const char* key) {
        ASSERT_FALSE(alerts_->alerts().isEmpty());
        EXPECT_EQ(alerts_->alerts().last().key, key);
    };
    EXPECT_FALSE(page->exportTargetCheck(folder + "/vanished"));
    expectMessage("IDS_PROFILE_EXP_MSG_FOLDERNOTEXIST");
    auto saved = qv::volumes::accessCheck();
    qv::volumes::accessCheck() = [](const std::string&, int mode) { return mode != W_OK; };
    EXPECT_FALSE(page->exportTargetCheck(folder));
    expectMessage("IDS_PROFILE_EXP_MSG_FOLDERNOACCESS");
    qv::volumes::accessCheck() = saved;
    auto& query = QVProfileExpImpBaseViewController::freeBytesQuery();
    query = [](const QString&) { return std::optional<std::uint64_t>(10 * 1048576 - 1); };
    EXPECT_FALSE(page->exportTargetCheck(folder));
    expectMessage("IDS_PROFILE_IMP_MSG_DISKFULL");
    query = [](const QString&) { return std::optional<std::uint64_t>(); };
    EXPECT_FALSE(page->exportTargetCheck(folder));
    expectMessage("IDS_MSG_EXPORTPROFILE_IOERROR");
    query = {};
    EXPECT_TRUE(page->exportTargetCheck(folder));
}
