#include "qv/preferences/window/QVBasicSettingViewController.h"

#include "qv/preferences/state/PreferencesMainActionCreator.h"
#include "qv/preferences/state/PreferencesTypes.h"
#include "qv/preferences/window/PreferencesViewUtilities.h"
#include "qv/profiles/FixedNames.h"
#include "qv/profiles/main/QVProfileMessage.h"
#include "qv/profiles/main/QVTaskController.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVLog/QVLog.h"
#include "dazu/common/BundleIds.h"
#include "qv/defaults/Defaults.h"
#include "qv/launch/Launch.h"
#include "qv/strings/LocalizedString.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace qv::preferences {

using qv::profiles::QVComSetting;
using qv::strings::localizedString;

namespace {

constexpr char kShowMenuBar[] = "ShowMenuBar";

QCheckBox* checkBox(const char* title, QWidget* parent) {
    return new QCheckBox(localizedString(title), parent);
}

std::optional<QVComSetting> commonOf(const QVariant& tree) {
    const QVariantMap slice = tree.toMap().value(QLatin1String(kPreferenceCommonKey)).toMap();
    return qv::profiles::comSettingFrom(slice.value(QLatin1String(PREFERENCESINFO_KEY_COMMON)));
}

// The folder as the user reads it: the home folder spelled out.
QString shownFolder(const QString& path) {
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

} // namespace

QVBasicSettingViewController::QVBasicSettingViewController(QWidget* parent)
    : QVProfileBaseViewController(parent) {
    setObjectName(QStringLiteral("basicSettingView"));
    auto* page = new QVBoxLayout(this);

    boxFolder = new QGroupBox(localizedString("IDS_SETTING_FOLDER_TITLE"), this);
    auto* folderRow = new QHBoxLayout(boxFolder);
    txtFolderEx = new QLabel(localizedString("IDS_SETTING_FOLDER_EX"), boxFolder);
    txtFolder = new QLabel(boxFolder);
    txtFolder->setObjectName(QStringLiteral("txtFolder"));
    // A long path is cut at the box's edge; its tool tip then shows it whole.
    txtFolder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    btnChange = new QPushButton(localizedString("IDS_SETTING_TITLE_CHANGE"), boxFolder);
    btnChange->setObjectName(QStringLiteral("QVPBasicBtnChange"));
    folderRow->addWidget(txtFolderEx);
    folderRow->addWidget(txtFolder, 1);
    folderRow->addWidget(btnChange);
    page->addWidget(boxFolder);

    boxShowScan = new QGroupBox(localizedString("IDS_SETTING_SHOWSCANWINDOW_TITLE"), this);
    auto* scan = new QVBoxLayout(boxShowScan);
    btnAutoStart = checkBox("IDS_SETTING_AUTOSTART", boxShowScan);
    btnShowDazuAfterScan = checkBox("IDS_SETTING_SHOWSCANWINDOW", boxShowScan);
    btnShowDazuAfterScan->setObjectName(QStringLiteral("QVPBasicCheckShowDazuAfterScan"));
    btnShowScanWindow = checkBox("IDS_BASIC_SHOWSCANWINDOW", boxShowScan);
    btnNoticeResult = checkBox("IDS_SETTING_NOTICERESULT", boxShowScan);
    btnNoticeResult->setObjectName(QStringLiteral("QVPBasicNoticeResult"));
    btnShowMsgAfterEscan = checkBox("IDS_BASIC_ESCANMODE", boxShowScan);
    btnRAWDataSave = checkBox("IDS_SETTING_RAWDATASAVE", boxShowScan);
    btnDelRAWData = new QPushButton(localizedString("IDS_TITLE_DELETE"), boxShowScan);
    btnShowMenuBar = checkBox("IDS_BASIC_SHOWMENUBA", boxShowScan);
    for (QCheckBox* b :
         {btnAutoStart, btnShowDazuAfterScan, btnShowScanWindow, btnNoticeResult, btnShowMsgAfterEscan})
        scan->addWidget(b);
    auto* raw = new QHBoxLayout;
    raw->addWidget(btnRAWDataSave);
    raw->addStretch();
    raw->addWidget(btnDelRAWData);
    scan->addLayout(raw);
    scan->addWidget(btnShowMenuBar);
    page->addWidget(boxShowScan);

    boxAutoStartup = new QGroupBox(localizedString("IDS_PREFERENCEWND_TITLE_AUTOSTARTUP"), this);
    auto* startup = new QVBoxLayout(boxAutoStartup);
    txtAutoStartup = new QLabel(localizedString("IDS_PREFERENCEWND_DESCRIPTION_AUTOSTARTUP"), boxAutoStartup);
    btnAutoStartup = checkBox("IDS_PREFERENCEWND_BASIC_BTN_AUTOSTARTUP", boxAutoStartup);
    startup->addWidget(txtAutoStartup);
    startup->addWidget(btnAutoStartup);
    page->addWidget(boxAutoStartup);
    page->addStretch();

    const std::pair<const char*, QCheckBox*> boxes[] = {
        {"AutoStart", btnAutoStart},
        {"ShowDazuAfterScan", btnShowDazuAfterScan},
        {"ShowProgressWindow", btnShowScanWindow},
        {"NoticeResult", btnNoticeResult},
        {"ShowEscanMsg", btnShowMsgAfterEscan},
        {"RAWDataSave", btnRAWDataSave},
        {"AutoStartUp", btnAutoStartup},
    };
    for (const auto& [name, box] : boxes)
        connect(box, &QCheckBox::clicked, this, [this, name = name, box = box] { changeCommon(name, box); });
    connect(btnShowMenuBar, &QCheckBox::clicked, this, [this] {
        setMenuBarShown(btnShowMenuBar->isChecked());
        ensureMenuBarRunning();
    });

    saveCommon = [](const QVComSetting& common, SaveDone done) {
        using Result = qv::profiles::EnvsettingSaveResult;
        qv::profiles::QVTaskController::shared().XPCEnvsettingSave(
            common, 0, std::nullopt, std::nullopt, std::nullopt,
            [done](const Result& r) {
                if (const auto* code = std::get_if<qint64>(&r)) return done(*code);
                if (const auto* p = std::get_if<qv::profiles::EnvsettingSaveProfiles>(&r))
                    return done(p->ERROR_CODE.value_or(0));
                if (const auto* u = std::get_if<qv::profiles::EnvsettingSaveUSB>(&r))
                    return done(u->ERROR_CODE.value_or(0));
                done(0);
            },
            [done](const auto& error) {
                QVLOG_ERROR("the settings could not be sent to the daemon (%d)", error.code);
                done(std::nullopt);
            });
    };
    // The data-folder change and the deletion of kept raw data have no flow behind them yet: their
    // buttons stay off rather than do nothing.
    btnChange->setEnabled(false);
    btnDelRAWData->setEnabled(false);
    showCommon(QVComSetting{});
    btnShowMenuBar->setChecked(menuBarShown());
}

QString QVBasicSettingViewController::menuBarSuiteName() {
    return qv::profiles::menuBarSuiteName().chopped(int(sizeof(".plist") - 1));
}

bool QVBasicSettingViewController::menuBarShown() {
    // Absent, of another kind or in a damaged file: shown.
    const QVariant v = qv::Defaults(menuBarSuiteName()).value(QLatin1String(kShowMenuBar));
    if (v.typeId() != QMetaType::Bool && v.typeId() != QMetaType::LongLong && v.typeId() != QMetaType::Int)
        return true;
    return v.toLongLong() != 0;
}

void QVBasicSettingViewController::setMenuBarShown(bool shown) {
    qv::Defaults suite(menuBarSuiteName());
    if (!suite.setValue(QLatin1String(kShowMenuBar), shown))
        QVLOG_ERROR("cannot store the menu-bar choice: %s", qPrintable(suite.lastError()));
}

void QVBasicSettingViewController::ensureMenuBarRunning() {
    // The menu-bar program reads the choice itself; it is started when it does not run, without
    // waiting here for it to come up.
    const auto program =
        qv::launch::Registry::shared().program(QString::fromLatin1(qv::dazu::QVMENUBAR_BUNDLEID));
    if (!program) {
        QVLOG_ERROR("the menu-bar program is not known to the launcher");
        return;
    }
    if (qv::launch::runningPid(*program) > 0) return;
    QString error;
    if (!qv::launch::launch(*program, {}, &error))
        QVLOG_ERROR("cannot start the menu-bar program: %s", qPrintable(error));
}

void QVBasicSettingViewController::showCommon(const QVComSetting& common) {
    shown_ = common;
    btnAutoStart->setChecked(common.AutoStart == 1);
    btnShowDazuAfterScan->setChecked(common.ShowDazuAfterScan == 1);
    btnShowScanWindow->setChecked(common.ShowProgressWindow == 1);
    btnNoticeResult->setChecked(common.NoticeResult == 1);
    btnShowMsgAfterEscan->setChecked(common.ShowEscanMsg == 1);
    btnRAWDataSave->setChecked(common.RAWDataSave == 1);
    btnAutoStartup->setChecked(common.AutoStartUp == 1);
    txtFolder->setText(shownFolder(common.Folder.RootFolder));
    decorate();
}

void QVBasicSettingViewController::decorate() {
    setTxtToolTip(txtFolder);
    setBtnsToolTip({btnChange, btnDelRAWData, btnAutoStart, btnShowDazuAfterScan, btnShowScanWindow,
                    btnNoticeResult, btnShowMsgAfterEscan, btnRAWDataSave, btnShowMenuBar, btnAutoStartup});
}

void QVBasicSettingViewController::resizeEvent(QResizeEvent* event) {
    QVProfileBaseViewController::resizeEvent(event);
    decorate();
}

void QVBasicSettingViewController::changeCommon(const char* key, QCheckBox* box) {
    using qv::profiles::QVProfileError;
    using qv::profiles::QVProfileMessage;
    const qint64 value = box->isChecked() ? 1 : 0;
    // Turning raw-data keeping or start at login off is confirmed first; until then the box stays on.
    const bool rawOff = box == btnRAWDataSave && value == 0;
    if ((rawOff || (box == btnAutoStartup && value == 0)) && !confirmed_) {
        box->setChecked(true);
        QVProfileError e;
        e.value = rawOff ? QVProfileError::QVEnvErrorCode::rawDataSaveOFF
                         : QVProfileError::QVEnvErrorCode::autoStartupOff;
        QPointer<QVBasicSettingViewController> self(this);
        QVProfileMessage::showMessage(window(), e, {}, QVProfileMessage::AlertStyle::Warning,
                                      [self, key, box](int answer) {
                                          if (!self || answer != qv::profiles::kAlertFirstButtonReturn)
                                              return;
                                          box->setChecked(false);
                                          self->confirmed_ = true;
                                          self->changeCommon(key, box);
                                          self->confirmed_ = false;
                                      });
        return;
    }
    // A copy of the settings as stored now, with this one value changed.
    const auto store = qv::profiles::ProfileStore::shared();
    const auto state = store ? store->currentState() : std::nullopt;
    QVComSetting common =
        (state ? commonOf(QVariant(*state)) : std::nullopt).value_or(shown_.value_or(QVComSetting{}));
    const QString name = QString::fromLatin1(key);
    if (name == QLatin1String("AutoStart"))
        common.AutoStart = value;
    else if (name == QLatin1String("ShowDazuAfterScan"))
        common.ShowDazuAfterScan = value;
    else if (name == QLatin1String("ShowProgressWindow"))
        common.ShowProgressWindow = value;
    else if (name == QLatin1String("NoticeResult"))
        common.NoticeResult = value;
    else if (name == QLatin1String("ShowEscanMsg"))
        common.ShowEscanMsg = value;
    else if (name == QLatin1String("RAWDataSave"))
        common.RAWDataSave = value;
    else if (name == QLatin1String("AutoStartUp"))
        common.AutoStartUp = value;
    // The slice takes the value once the daemon has saved it; otherwise the page shows the stored
    // settings again and says the save failed.
    QPointer<QVBasicSettingViewController> self(this);
    saveCommon(common, [self, common](std::optional<qint64> result) {
        if (result == 0) {
            if (const auto s = qv::profiles::ProfileStore::shared())
                s->dispatch(PreferencesMainActionCreator::updateCommonSetting(common));
            return;
        }
        QMetaObject::invokeMethod(
            qApp,
            [self, result] {
                if (!self) return;
                QVLOG_ERROR("the settings save failed (%lld)", static_cast<long long>(result.value_or(-1)));
                const auto s = qv::profiles::ProfileStore::shared();
                const auto state = s ? s->currentState() : std::nullopt;
                self->showCommon(
                    (state ? commonOf(QVariant(*state)) : std::nullopt).value_or(QVComSetting{}));
                qv::profiles::QVProfileError e;
                e.value = qv::profiles::QVProfileError::QVManagerErrorCode::configSaveErr;
                qv::profiles::QVProfileMessage::showMessage(
                    self->window(), e, {}, qv::profiles::QVProfileMessage::AlertStyle::Warning, [](int) {});
            },
            Qt::QueuedConnection);
    });
}

std::pair<QVariant, QVariant> QVBasicSettingViewController::pickState(const QVariant& oldState,
                                                                      const QVariant& newState) {
    const auto slice = [](const QVariant& s) { return s.toMap().value(QLatin1String(kPreferenceCommonKey)); };
    return {QVariantMap{{QLatin1String(kPreferenceCommonKey), slice(oldState)}},
            QVariantMap{{QLatin1String(kPreferenceCommonKey), slice(newState)}}};
}

void QVBasicSettingViewController::updateOnMain(const QVariant& /*oldValue*/, const QVariant& newValue) {
    if (const auto common = commonOf(newValue)) showCommon(*common);
}

} // namespace qv::preferences
