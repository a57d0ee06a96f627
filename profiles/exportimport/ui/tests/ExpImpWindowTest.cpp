// The export and import window as the scan window opens it, under a private X server, over the real
// profile store: the chooser, an export typed into the file panel and read back with unzip, and the
// same archive imported again. A recording runner stands in for the scan daemon's save; a recording
// presenter answers the messages.
#include "qv/profiles/exportimport/QVProfileExpImpWndController.h"

#include "../../tests/ExportImportFixture.h"

#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/profiles/ManagementCodes.h"
#include "qv/profiles/settingform/CloudRequestService.h"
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
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QToolTip>

#include <cerrno>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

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

// A window on the screen and active. The activation gives the focused profile list its first row as
// the current one when it has none, and the page's next reload selects that row: a click before the
// activation has come in would see a row selected later, or not, as the machine's load has it.
bool shownAndActive(QWidget* window) {
    return QTest::qWaitForWindowExposed(window) && QTest::qWaitForWindowActive(window, 20000);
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
        QVProfileExpImpBaseViewController::freeBytesQuery() = {};
        settingform::QVCloudRequestService::setShared(nullptr);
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

    void seed(const QList<QVDevice>& devices, const QVDevice& selected, const QList<QVProfile>& all,
              QVComSetting common = {}) {
        QVariantList d, p;
        for (const auto& x : devices)
            d << x.toDict();
        for (const auto& x : all)
            p << x.toDict();
        QVariantMap slice{{"Devices", d},
                          {"SelectDevice", selected.toDict()},
                          {"Profiles", p},
                          {"Common", common.toDict()}};
        ProfileStore::shared()->dispatch(qv::redux::makeAction<qv::redux::BaseAction>(
            QString(kSeed), QStringLiteral("ProfileCommon"), slice));
        ProfileStore::registry().queue()->sync([] {});
    }
    static QVDevice scanner(const char* serial, const char* name, qint64 type, const QList<QVProfile>& own,
                            const char* firmware = "0A00") {
        QVDevice d;
        d.DeviceSerialNo = QString::fromLatin1(serial);
        d.DeviceName = QString::fromLatin1(name);
        d.DeviceType = type;
        d.FirmwareVersion = QString::fromLatin1(firmware);
        for (const auto& p : own) {
            QVProfileSimple s;
            s.ID = p.ProfileID;
            d.Profiles << s;
        }
        return d;
    }
    // The import-from-scanner page of a window, with `source` chosen in its pop-up.
    QVImpProfileFDeviceViewController* devicePage(const QString& source) {
        window_ = new QVProfileExpImpWndController;
        window_->runFromScanWindow(profiles_, other_);
        EXPECT_TRUE(shownAndActive(window_));
        window_->viewChanged(PROFILE_IMPFROMDEVICEVIEW_ID);
        auto* page = window_->impProfileFDeviceViewController;
        EXPECT_EQ(page->popSelDevice->currentIndex(), -1);
        const int index = page->popSelDevice->findData(source);
        EXPECT_GE(index, 0);
        page->popSelDevice->setCurrentIndex(index);
        page->getProfileListFromDevice();
        return page;
    }
    void clickRow(QVProfileExpImpBaseViewController* page, int row) {
        auto* view = page->profileTableView;
        const QRect r = view->visualRect(page->model->index(row, 0));
        // The check box leads the row: on its left, or its right when mirrored.
        const int x = view->layoutDirection() == Qt::RightToLeft ? r.right() - 10 : r.left() + 10;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(x, r.center().y()));
        QApplication::processEvents();
        QTest::qWait(20);
    }
    qint64 other_ = 0;

    QVProfileExpImpWndController* open() {
        seedState();
        window_ = new QVProfileExpImpWndController;
        window_->runFromScanWindow(profiles_, 0);
        EXPECT_TRUE(shownAndActive(window_));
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

// A file whose opening for reading the system refuses to every user, root included: a write-only
// attribute of the kernel's device tree. Empty when none is found.
QString refusedFile() {
    for (const char* path : {"/sys/bus/pci/rescan", "/sys/devices/system/memory/probe"}) {
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0) {
            ::close(fd);
            continue;
        }
        if (errno == EACCES) return QString::fromLatin1(path);
    }
    return {};
}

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
    qv::testing::compareWithGoldenOnceSettled([&] { return w->grab().toImage(); }, QV_GOLDEN_DIR,
                                              "expimp-chooser");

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
    qv::testing::compareWithGoldenOnceSettled([&] { return w->grab().toImage(); }, QV_GOLDEN_DIR,
                                              "expimp-export");

    // Exported into a folder typed into the panel.
    const QString folder = QString::fromStdString(qv::testing::makeTempDir("out"));
    const QString file = folder + "/profiles.qvmp";
    // The first export starts in Documents and proposes the scanner's name.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(QDir().mkpath(documents));
    QTest::mouseClick(page->btnImpProfile, Qt::LeftButton);
    ASSERT_TRUE(page->panel);
    EXPECT_EQ(page->panel->directory().absolutePath(), QDir(documents).absolutePath());
    EXPECT_EQ(QFileInfo(page->panel->selectedFiles().value(0)).fileName(), "Desk scanner.qvmp");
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
    ASSERT_TRUE(shownAndActive(w));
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
    // A folder is no archive to open.
    EXPECT_FALSE(imp->filePathCheck(folder));
    EXPECT_EQ(alerts_->alerts().last().key, "IDS_PROFILE_IMP_MSG_FILENOTEXIST");
    // A file the system refuses to open for reading, even to root (a write-only kernel attribute),
    // chosen in the panel: its message, and the field is cleared.
    const QString refused = refusedFile();
    if (refused.isEmpty()) {
        std::fprintf(stderr, "no write-only kernel attribute here: the refused file is not tried\n");
    } else {
        QTest::mouseClick(imp->btnFolderSetting, Qt::LeftButton);
        typeIntoPanel(imp->panel, refused);
        EXPECT_EQ(alerts_->alerts().last().key, "IDS_PROFILE_IMP_MSG_FILENOACCESS");
        EXPECT_EQ(alerts_->alerts().size(), before + 4);
        EXPECT_TRUE(imp->txtImportFile->text().isEmpty());
        EXPECT_TRUE(imp->profileData.isEmpty());
    }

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

TEST_F(ExpImpWindow, ImportFromScannerKeepsTheTargetsLimit) {
    // A Falcon target with 28 profiles of its own; the source offers three folder profiles and a
    // network-folder one, which a Falcon cannot take.
    QList<QVProfile> own, offered = {named("A", 0), named("B", 0), named("C", 0), named("Net", 4)};
    for (int i = 0; i < 28; ++i)
        own << qv::profiles::exportimport::testing::profileNamed(QStringLiteral("Own %1").arg(i));
    const QVDevice falcon = scanner("FA0001", "Front desk", model::Falcon, own);
    const QVDevice kestrel = scanner("KS0002", "Travel scanner", model::Kestrel, offered);
    seed({falcon, kestrel}, falcon, own + offered);
    profiles_ = own;
    auto* page = devicePage("KS0002");
    EXPECT_EQ(page->txtSelDevice->text(), "Front desk");
    EXPECT_EQ(page->popSelDevice->itemText(0), "Travel scanner-KS0002");
    ASSERT_EQ(page->profileData.size(), 3);
    EXPECT_EQ(page->deviceProfiles.size(), 28);
    // 3 + 28 is over 30: nothing starts checked.
    EXPECT_EQ(page->checkedCount(), 0);
    EXPECT_FALSE(page->btnImpProfile->isEnabled());

    clickRow(page, 0);
    clickRow(page, 1);
    EXPECT_EQ(page->checkedCount(), 2);
    EXPECT_TRUE(alerts_->alerts().isEmpty());
    clickRow(page, 2);
    ASSERT_FALSE(alerts_->alerts().isEmpty());
    EXPECT_EQ(alerts_->alerts().last().key, "IDS_PROFILE_IMP_MSG_OUTOFCOUNT");
    // Room for 2 more, and 2 checked.
    EXPECT_TRUE(alerts_->alerts().last().message.contains("room for 2 more, and 2 are checked"))
        << alerts_->alerts().last().message.toStdString();
    EXPECT_FALSE(page->profileData[2].checkState);
    EXPECT_EQ(page->checkedCount(), 2);
    EXPECT_TRUE(page->btnImpProfile->isEnabled());
    qv::testing::compareWithGoldenOnceSettled([&] { return window_->grab().toImage(); }, QV_GOLDEN_DIR,
                                              "expimp-from-scanner-limit");

    // The all-check over the limit keeps the rows and says how much room is left.
    const qsizetype before = alerts_->alerts().size();
    QTest::mouseClick(page->btnAllCheck, Qt::LeftButton);
    EXPECT_FALSE(page->btnAllCheck->isChecked());
    EXPECT_EQ(page->checkedCount(), 2);
    ASSERT_EQ(alerts_->alerts().size(), before + 1);
    EXPECT_TRUE(alerts_->alerts().last().message.contains("room for 2 more, and 2 are checked"));

    // Import: the two checked profiles are converted for the target and handed on.
    QTest::mouseClick(page->btnImpProfile, Qt::LeftButton);
    ASSERT_EQ(requests_.size(), 1);
    EXPECT_EQ(requests_[0].selectDevice.DeviceSerialNo, "FA0001");
    EXPECT_EQ(requests_[0].selectDevice.Profiles.size(), 30);
    EXPECT_EQ(requests_[0].allProfiles.size(), own.size() + offered.size() + 2);
    EXPECT_TRUE(page->progressBar->bSheetShowing);
    qv::NotificationCenter::defaultCenter().post(kImportProfileResult, nullptr, {{"Error Code", qint64(3)}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->progressBar->bSheetShowing; }, 5000));
    EXPECT_EQ(alerts_->alerts().last().key, "IDS_PROFILE_IMP_MSG_FAILED");
    EXPECT_TRUE(page->btnImpProfile->isEnabled()); // the rows are kept for another try
}

TEST_F(ExpImpWindow, FalconPairTakesTheCloudsServiceProfiles) {
    auto cloud = std::make_unique<settingform::ScriptedCloudRequestService>();
    auto* script = cloud.get();
    settingform::QVCloudRequestService::setShared(std::move(cloud));
    QVProfile fromCloud = named("Cloud mail", 2);
    settingform::ScriptedCloudRequestService::Answer answer;
    answer.reply.success = true;
    answer.reply.userInfo = {{"code", 0}, {"profiles", QVariantList{fromCloud.toDict()}}};
    script->script(settingform::cloud_requests::kCloudProfiles, answer);

    const QList<QVProfile> offered = {named("Folder", 0), named("Shared drive", 4)};
    const QVDevice condor = scanner("CD0001", "Desk scanner", model::Condor, {}, "0P10");
    const QVDevice harrier = scanner("HR0003", "Harrier office", model::Harrier, offered);
    seed({condor, harrier}, condor, offered);
    auto* page = devicePage("HR0003");
    EXPECT_TRUE(page->isImpFrmDeviceViewAndFalconSeries());
    // While the cloud answers, the source cannot change and nothing can be imported.
    EXPECT_FALSE(page->popSelDevice->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->profileData.size() == 3; }, 10000))
        << page->profileData.size();
    EXPECT_TRUE(page->popSelDevice->isEnabled());
    EXPECT_EQ(page->profileData[2].displayProfile.SettingName, "Cloud mail");
    EXPECT_TRUE(page->profileData[2].checkState);  // a service profile is supported on the pair
    EXPECT_FALSE(page->profileData[1].checkState); // network-folder rows start unchecked
    ASSERT_EQ(script->requests().size(), 1);
    EXPECT_EQ(script->requests()[0].second.value("DeviceSerialNo").toString(), "HR0003");

    // Checking a service row asks the account; a signed-out account unchecks it with the reason.
    {
        settingform::ScriptedCloudRequestService::Answer signedOut;
        signedOut.reply.userInfo = {{"code", 1}};
        script->script(settingform::cloud_requests::kAccountInfo, signedOut);
        clickRow(page, 2); // off
        ASSERT_FALSE(page->profileData[2].checkState);
        const qsizetype before = alerts_->alerts().size();
        clickRow(page, 2); // on: the account is asked
        ASSERT_TRUE(QTest::qWaitFor([&] { return alerts_->alerts().size() > before; }, 10000));
        EXPECT_TRUE(page->popSelDevice->isEnabled());
        EXPECT_FALSE(page->profileData[2].checkState);
        EXPECT_FALSE(page->profileData[2].toolTip.isEmpty());
        ASSERT_EQ(alerts_->alerts().size(), before + 1);
        EXPECT_TRUE(alerts_->alerts().last().key.contains("Sign in"));
        // Unreachable: one plain alert, the row unchecked again.
        signedOut.reply.userInfo = {{"code", 3}};
        script->script(settingform::cloud_requests::kAccountInfo, signedOut);
        clickRow(page, 2);
        ASSERT_TRUE(QTest::qWaitFor([&] { return alerts_->alerts().size() > before + 1; }, 10000));
        EXPECT_FALSE(page->profileData[2].checkState);
        EXPECT_EQ(alerts_->alerts().size(), before + 2);
        EXPECT_TRUE(page->popSelDevice->isEnabled());
    }

    // A mail-service profile on a Falcon target whose firmware cannot run it: unchecked, told once.
    {
        QVProfile mailA = named("Mail A", 2), mailB = named("Mail B", 2);
        mailA.QCloudConfig.ExternalService = mailB.QCloudConfig.ExternalService = kMailServiceName;
        answer.reply.userInfo = {{"code", 0}, {"profiles", QVariantList{mailA.toDict(), mailB.toDict()}}};
        script->script(settingform::cloud_requests::kCloudProfiles, answer);
        const QVDevice oldFalcon = scanner("FA0009", "Old front desk", model::Falcon, {}, "0Y99");
        seed({oldFalcon, harrier}, oldFalcon, offered);
        const qsizetype before = alerts_->alerts().size();
        page->refreshUI();
        page->popSelDevice->setCurrentIndex(0);
        page->getProfileListFromDevice();
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->profileData.size() == 3; }, 10000));
        EXPECT_FALSE(page->profileData[1].checkState);
        EXPECT_FALSE(page->profileData[2].checkState);
        EXPECT_FALSE(page->profileData[1].toolTip.isEmpty());
        int told = 0;
        for (qsizetype i = before; i < alerts_->alerts().size(); ++i)
            told += alerts_->alerts()[i].key.contains("firmware", Qt::CaseInsensitive) ? 1 : 0;
        EXPECT_EQ(told, 1);
        seed({condor, harrier}, condor, offered);
    }

    // Unreachable: only folder and network-folder profiles stay, and the user is told.
    answer.reply.userInfo = {{"code", 0x30001}};
    script->script(settingform::cloud_requests::kCloudProfiles, answer);
    page->refreshUI();
    page->popSelDevice->setCurrentIndex(0);
    page->getProfileListFromDevice();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->popSelDevice->isEnabled(); }, 10000));
    EXPECT_EQ(page->profileData.size(), 2);
    ASSERT_FALSE(alerts_->alerts().isEmpty());
    EXPECT_EQ(alerts_->alerts().last().key, "IDS_PROFILE_IMP_MSG_CP_NETWORK_CONNECTION_FAILED_TEXT");

    // An unusable account without a listed service profile: the user is told, the list stays.
    answer.reply.userInfo = {{"code", 0x20003}};
    script->script(settingform::cloud_requests::kCloudProfiles, answer);
    page->refreshUI();
    page->popSelDevice->setCurrentIndex(0);
    page->getProfileListFromDevice();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->popSelDevice->isEnabled(); }, 10000));
    EXPECT_EQ(page->profileData.size(), 2);
    // A message of two texts is recorded by its finished text.
    EXPECT_TRUE(alerts_->alerts().last().key.contains("Sign in"))
        << alerts_->alerts().last().key.toStdString();

    // An answer for a page shown anew is dropped.
    answer.reply.userInfo = {{"code", 0}, {"profiles", QVariantList{fromCloud.toDict()}}};
    script->script(settingform::cloud_requests::kCloudProfiles, answer);
    page->refreshUI();
    page->popSelDevice->setCurrentIndex(0);
    page->getProfileListFromDevice();
    page->refreshUI();
    QTest::qWait(200);
    EXPECT_TRUE(page->profileData.isEmpty());
    EXPECT_TRUE(page->popSelDevice->isEnabled());
}

TEST_F(ExpImpWindow, ServiceProfilesArePostedBeforeTheImport) {
    auto cloud = std::make_unique<settingform::ScriptedCloudRequestService>();
    auto* script = cloud.get();
    settingform::QVCloudRequestService::setShared(std::move(cloud));
    const QVProfile service = named("Cloud mail", 2);
    settingform::ScriptedCloudRequestService::Answer list, account, post;
    list.reply.userInfo = {{"code", 0}, {"profiles", QVariantList{service.toDict()}}};
    account.reply.userInfo = {{"code", 0}};
    post.reply.userInfo = {{"cloud_error_code", kPostCloudProfilesTimeOut}};
    script->script(settingform::cloud_requests::kCloudProfiles, list);
    script->script(settingform::cloud_requests::kAccountInfo, account);
    script->script(kPostCloudProfilesRequest, post);

    const QList<QVProfile> offered = {named("Folder", 0)};
    const QVDevice condor = scanner("CD0001", "Desk scanner", model::Condor, {}, "0P10");
    const QVDevice falcon = scanner("FA0003", "Front desk", model::Falcon, offered);
    seed({condor, falcon}, condor, offered);
    auto* page = devicePage("FA0003");
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->profileData.size() == 2; }, 10000));
    ASSERT_TRUE(page->btnImpProfile->isEnabled());
    QTest::mouseClick(page->btnImpProfile, Qt::LeftButton);
    EXPECT_FALSE(page->btnImpProfile->isEnabled());
    // The post timed out: the import goes on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return requests_.size() == 1; }, 10000));
    bool posted = false;
    for (const auto& [name, parameters] : script->requests())
        if (name == kPostCloudProfilesRequest) {
            posted = true;
            EXPECT_EQ(parameters.value("DeviceSerialNo").toString(), "CD0001");
            EXPECT_EQ(parameters.value("profiles").toList().size(), 1);
        }
    EXPECT_TRUE(posted);
    EXPECT_TRUE(page->checkPostCPTimeOut);
    // After the success message the time-out notice comes, then the window closes.
    qv::NotificationCenter::defaultCenter().post(kImportProfileResult, nullptr, {{"Error Code", qint64(0)}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->isVisible(); }, 5000));
    QStringList keys;
    for (const auto& a : alerts_->alerts())
        keys << a.key;
    ASSERT_GE(keys.size(), 2);
    EXPECT_TRUE(keys[keys.size() - 2].startsWith("IDS_PROFILE_IMP_MSG_SUCCESS"))
        << keys.join(',').toStdString();
    EXPECT_EQ(keys.last(), "IDS_PROFILE_IMP_MSG_POST_CLOUD_PROFILES_TIMEOUT_TEXT");
}

TEST_F(ExpImpWindow, ArabicMirrorsThePages) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    QList<QVProfile> own, offered = {named("A", 0), named("B", 0), named("C", 0)};
    for (int i = 0; i < 28; ++i)
        own << qv::profiles::exportimport::testing::profileNamed(QStringLiteral("Own %1").arg(i));
    const QVDevice falcon = scanner("FA0001", "Front desk", model::Falcon, own);
    const QVDevice kestrel = scanner("KS0002", "Travel scanner", model::Kestrel, offered);
    seed({falcon, kestrel}, falcon, own + offered);
    profiles_ = own;
    auto* page = devicePage("KS0002");
    EXPECT_EQ(window_->layoutDirection(), Qt::RightToLeft);
    // The help button stands on the right, the main button on the left.
    EXPECT_GT(page->btnHelp->mapTo(window_, QPoint()).x(), page->btnImpProfile->mapTo(window_, QPoint()).x());
    clickRow(page, 0);
    clickRow(page, 1);
    clickRow(page, 2);
    ASSERT_FALSE(alerts_->alerts().isEmpty());
    EXPECT_EQ(alerts_->alerts().last().key, "IDS_PROFILE_IMP_MSG_OUTOFCOUNT");
    // The numbers are formatted for the interface's language.
    EXPECT_TRUE(alerts_->alerts().last().message.contains(QLocale().toString(2)))
        << alerts_->alerts().last().message.toStdString();
    EXPECT_FALSE(alerts_->alerts().last().message.contains("for 2 more"));
    qv::testing::compareWithGoldenOnceSettled([&] { return window_->grab().toImage(); }, QV_GOLDEN_DIR,
                                              "expimp-from-scanner-limit-arabic");
    window_->viewChanged(PROFILE_IMPEXPVIEW_ID);
    QTest::qWait(50);
    qv::testing::compareWithGoldenOnceSettled([&] { return window_->grab().toImage(); }, QV_GOLDEN_DIR,
                                              "expimp-chooser-arabic");

    // The export page mirrored, reached by the chooser's choices.
    delete window_;
    auto* w = open();
    auto* chooser = w->profileExpImpViewController;
    QTest::mouseClick(chooser->btnClickFile, Qt::LeftButton, {},
                      QPoint(chooser->btnClickFile->width() - 6, chooser->btnClickFile->height() / 2));
    QTest::mouseClick(chooser->btnExp, Qt::LeftButton, {},
                      QPoint(chooser->btnExp->width() - 6, chooser->btnExp->height() / 2));
    ASSERT_EQ(chooser->profileClick, PROFILE_EXP);
    QTest::mouseClick(chooser->btnNext, Qt::LeftButton);
    auto* exportPage = w->expProfileViewController;
    ASSERT_EQ(w->stack->currentWidget(), exportPage);
    EXPECT_EQ(exportPage->layoutDirection(), Qt::RightToLeft);
    ASSERT_EQ(exportPage->profileData.size(), 2);
    // The help button on the right, Export on the left.
    EXPECT_GT(exportPage->btnHelp->mapTo(w, QPoint()).x(), exportPage->btnImpProfile->mapTo(w, QPoint()).x());
    QTest::qWait(50);
    qv::testing::compareWithGoldenOnceSettled([&] { return w->grab().toImage(); }, QV_GOLDEN_DIR,
                                              "expimp-export-arabic");
    QLocale::setDefault(before);
}

TEST_F(ExpImpWindow, ImportResultMessages) {
    seedState();
    using M = QVManagerErrorCode;
    const struct {
        qint64 code;
        bool changed;
        const char* key; // nullptr: nothing shown
        bool link, closes;
    } cases[] = {
        {qint64(M::noErr), true, "IDS_PROFILE_IMP_MSG_SUCCESS_MODIFY", true, true},
        {qint64(M::noErr), false, "IDS_PROFILE_IMP_MSG_SUCCESS", false, true},
        {qint64(M::deviceInUseSyncErr), false, "IDS_MSG_DEVICEINUSESYNCERRFOREDIT", false, true},
        {qint64(M::profileSync), false, "IDS_MSG_PROFILESYNC", false, true},
        {qint64(M::smErrDazuVersionLow), false, "IDS_MSG_ERR_DAZU_VERSION_LOW", false, false},
        {4242, false, nullptr, false, false},
        {qint64(M::configSaveErr), true, "IDS_PROFILE_IMP_MSG_FAILED", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The second button: the version message's first would start the updater.
        alerts_->setAnswer(1);
        auto* w = new QVProfileExpImpWndController;
        w->runFromScanWindow(profiles_, 0);
        ASSERT_TRUE(shownAndActive(w));
        w->viewChanged(PROFILE_IMPFROMFILEVIEW_ID);
        auto* page = w->impProfileFFileViewController;
        if (c.changed) {
            page->modifiedProfiles = {{{"SettingName", "Receipts"}, {"ModifyType", 2}}};
            page->createProfilelogFile();
            ASSERT_TRUE(QFileInfo::exists(page->strOutFilepath));
        }
        page->progressBar->strLabel = "Importing";
        page->progressBar->showWaitingSheetOnParent(w);
        const qsizetype before = alerts_->alerts().size();
        // Posted from another thread, as the store's reducer may.
        std::thread([code = c.code] {
            qv::NotificationCenter::defaultCenter().post(kImportProfileResult, nullptr,
                                                         {{"Error Code", code}});
        }).join();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page->progressBar->bSheetShowing; }, 5000));
        QTest::qWait(20);
        // Only the page shown answers.
        ASSERT_EQ(alerts_->alerts().size(), before + (c.key ? 1 : 0));
        if (c.key) {
            const auto& alert = alerts_->alerts().last();
            EXPECT_EQ(alert.key, c.key);
            EXPECT_EQ(alert.linkAccessory, c.link);
            EXPECT_EQ(alert.hasHelp(), c.link);
        }
        EXPECT_EQ(!w->isVisible(), c.closes);
        // The change log goes with the dismissed success message.
        if (c.changed && c.closes) EXPECT_FALSE(QFileInfo::exists(page->strOutFilepath));
        w->close();
        delete w;
    }
}

// The window with the tool tip that shows over it, as the screen shows them (the tip may reach past
// the window's edge).
QImage windowWithToolTip(QWidget* window) {
    QList<QWidget*> tips;
    QRect area = window->geometry();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits("QTipLabel")) {
            tips << w;
            area |= w->geometry();
        }
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.drawPixmap(window->geometry().topLeft() - area.topLeft(), window->grab());
    for (QWidget* tip : tips)
        painter.drawPixmap(tip->pos() - area.topLeft(), tip->grab());
    return image;
}

// A Condor whose firmware cannot take network-folder profiles, the source offering one: the row is
// greyed, hovering it shows why, and it can still be chosen. English and mirrored for Arabic.
TEST_F(ExpImpWindow, AGreyedRowExplainsItself) {
    const QLocale before;
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        if (arabic) QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
        delete window_;
        const QList<QVProfile> offered = {named("Invoices", 0), named("Shared drive", 4)};
        const QVDevice condor = scanner("CD0001", "Desk scanner", model::Condor, {}, "0N00");
        const QVDevice kestrel = scanner("KS0002", "Travel scanner", model::Kestrel, offered);
        seed({condor, kestrel}, condor, offered);
        auto* page = devicePage("KS0002");
        ASSERT_EQ(page->profileData.size(), 2);
        EXPECT_FALSE(page->bSupportNP);
        auto* m = page->model;
        EXPECT_TRUE(m->data(m->index(1, 0), Qt::ForegroundRole).isValid());
        EXPECT_FALSE(m->data(m->index(0, 0), Qt::ForegroundRole).isValid());
        auto* view = page->profileTableView;
        const QRect r = view->visualRect(m->index(1, 0));
        QHelpEvent help(QEvent::ToolTip, r.center(), view->viewport()->mapToGlobal(r.center()));
        QApplication::sendEvent(view->viewport(), &help);
        ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 5000));
        EXPECT_EQ(QToolTip::text(), m->data(m->index(1, 0), Qt::ToolTipRole).toString());
        EXPECT_FALSE(QToolTip::text().isEmpty());
        qv::testing::compareWithGoldenOnceSettled([&] { return windowWithToolTip(window_); }, QV_GOLDEN_DIR,
                                                  arabic ? "expimp-from-scanner-greyed-arabic"
                                                         : "expimp-from-scanner-greyed");
        QToolTip::hideText();
        clickRow(page, 1);
        EXPECT_TRUE(page->profileData[1].checkState);
    }
    QLocale::setDefault(before);
}
