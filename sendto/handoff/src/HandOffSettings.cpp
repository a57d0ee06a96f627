#include "sendto/handoff/HandOffSettings.h"

#include "sendto/handoff/HandOffFiles.h"
#include "sendto/handoff/HandOffTypes.h"

#include "QVCustomInstallChk/QVCustomInstallChk.h"
#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/plist/QtPlist.h"
#include "sendto/shared/SendKitShared.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace qv::sendto::handoff {

namespace {

constexpr HandOffSettingsIdentity kBundles[] = {
    {"HandOffSharePointOnlineSettings", "runHandOffSharePointOnlineSettings", "HandOffSharePointSetting",
     "HandOffSharePointOnline", ".HandOffSharePointOnlineSetting.plist", "DTS", true},
    {"HandOffAppSettings", "runHandOffAppSettings", "HandOffAppSetting", "HandOffApp",
     ".HandOffAppSetting.plist", "DTA", false},
    {"HandOffOneNoteSettings", "runHandOffOneNoteSettings", "HandOffOneNoteSetting", "HandOffOneNote",
     ".HandOffOneNoteSetting.plist", "DTO", false},
    {"HandOffTeamsSettings", "runHandOffTeamsSettings", "HandOffTeamsSetting", "HandOffTeams",
     ".HandOffMicrosoftTeamsSetting.plist", "DTT", false},
    {"HandOffNotionSettings", "runHandOffNotionSettings", "HandOffNotionSetting", "HandOffNotion",
     ".HandOffNotionSetting.plist", "DTN", false},
};

constexpr char kLaunchMode[] = "LaunchMode";
constexpr char kShowSetting[] = "ShowSetting";

bool same(const QString& a, const char* b) {
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

QString preferencesFile(const QString& name) {
    const std::string prefs = qv::paths::preferencesDir();
    return prefs.empty() ? QString() : QDir(QString::fromStdString(prefs)).filePath(name);
}

// A number of the dictionary as an integer (a Boolean reads as 0 or 1); `fallback` when absent.
int integerOf(const QVariant& value, int fallback) {
    if (!value.isValid() || !qv::plist::variantIsNumber(value)) return fallback;
    return int(value.toLongLong());
}

} // namespace

const HandOffSettingsIdentity* settingsIdentityForBundle(const QString& bundle) {
    for (const HandOffSettingsIdentity& identity : kBundles)
        if (bundle == QLatin1String(identity.bundle)) return &identity;
    return nullptr;
}

QString helperApplicationPath(const HandOffSettingsIdentity& identity) {
    const std::string share = qv::paths::shareDir();
    if (share.empty()) return {};
    const QString path = QDir(QString::fromStdString(share))
                             .filePath(QStringLiteral("QuvindraDazuMain.app/Contents/Helpers/%1.app")
                                           .arg(QLatin1String(identity.program)));
    return QFileInfo(path).isDir() ? path : QString();
}

QString GetQUVNInfoFilePath(const HandOffSettingsIdentity& identity) {
    const QString helper = helperApplicationPath(identity);
    const QString path =
        helper.isEmpty() ? QString() : helper + QStringLiteral("/Contents/Resources/QuvindraInfo.plist");
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        QVLOG_INFO("GetQUVNInfoFilePath: file QuvindraInfo.plist not exist");
        return {};
    }
    return path;
}

// ---- the settings record

DTAPlistInfo::DTAPlistInfo(const HandOffSettingsIdentity& identity) : identity_(identity) {}

bool DTAPlistInfo::readSettingPlistConfig() {
    // The helper is looked for only at its place among the home application's helpers: no other
    // program registers the bundle's own identifier.
    const QString helper = helperApplicationPath(identity_);
    if (helper.isEmpty()) return false;
    const QVariant info =
        qv::plist::readPlist(helper + QStringLiteral("/Contents/Resources/QuvindraInfo.plist"));
    const QString named = info.toMap()
                              .value(QStringLiteral("Application"))
                              .toMap()
                              .value(QStringLiteral("SettingFile"))
                              .toString();
    // Only a bare file name is taken from the information file: it names a file of the preferences
    // folder, nothing elsewhere.
    const bool bare = !named.isEmpty() && !named.contains(u'/') && named != QLatin1String(".") &&
                      named != QLatin1String("..");
    strSettingPlistPath_ = preferencesFile(
        bare ? named : QString::fromLatin1(kSuitePrefix) + QLatin1String(identity_.settingFile));
    if (strSettingPlistPath_.isEmpty()) return false;

    const QVariant loaded = qv::plist::readPlist(strSettingPlistPath_);
    hasSettings_ = loaded.typeId() == QMetaType::QVariantMap;
    dictSettingPlistInfo_ = hasSettings_ ? loaded.toMap() : QVariantMap();
    if (!hasSettings_) return false;
    const QVariant mode = dictSettingPlistInfo_.value(QLatin1String(kLaunchMode));
    if (!mode.isValid()) return false;
    nLaunchMode_ = integerOf(mode, nLaunchMode_);
    if (identity_.sharePoint) {
        const QVariant show = dictSettingPlistInfo_.value(QLatin1String(kShowSetting));
        if (!show.isValid()) return false;
        nShowSetting_ = integerOf(show, nShowSetting_);
    }
    const QVariant group = dictSettingPlistInfo_.value(QLatin1String(kSettingsGroup));
    if (group.typeId() != QMetaType::QVariantMap) return false;
    if (identity_.sharePoint && !group.toMap().contains(QLatin1String(kLaunchURL))) return false;
    return group.toMap().contains(QLatin1String(kDeleteScanFiles));
}

bool DTAPlistInfo::resetSettingPlistConfig() {
    QVariantMap group{{QLatin1String(kDeleteScanFiles), true}};
    dictSettingPlistInfo_ = QVariantMap{{QLatin1String(kLaunchMode), nLaunchMode_}};
    if (identity_.sharePoint) {
        dictSettingPlistInfo_.insert(QLatin1String(kShowSetting), nShowSetting_);
        group.insert(QLatin1String(kLaunchURL), sharePointStartPage());
    }
    dictSettingPlistInfo_.insert(QLatin1String(kSettingsGroup), group);
    hasSettings_ = true;
    return true;
}

bool DTAPlistInfo::saveSettingPlistConfig() const {
    if (strSettingPlistPath_.isEmpty() || !hasSettings_) return false;
    const bool written = writePlistAtomically(strSettingPlistPath_, dictSettingPlistInfo_);
    QVLOG_INFO("Save setting plist result = %d", written ? 1 : 0);
    return written;
}

QVariant DTAPlistInfo::getConfigForKey(const QString& key) const {
    if (!hasSettings_) return plistInfo().value(key);
    if (same(key, kLaunchMode) || (identity_.sharePoint && same(key, kShowSetting)))
        return dictSettingPlistInfo_.value(same(key, kLaunchMode) ? QLatin1String(kLaunchMode)
                                                                  : QLatin1String(kShowSetting));
    const bool grouped = same(key, kDeleteScanFiles) || (identity_.sharePoint && same(key, kLaunchURL));
    if (grouped) {
        const QVariant group = dictSettingPlistInfo_.value(QLatin1String(kSettingsGroup));
        if (group.typeId() != QMetaType::QVariantMap) return plistInfo().value(key);
        return group.toMap().value(same(key, kLaunchURL) ? QLatin1String(kLaunchURL)
                                                         : QLatin1String(kDeleteScanFiles));
    }
    return plistInfo().value(key);
}

void DTAPlistInfo::setSettingPlistConfig(const QVariant& value, const QString& key) {
    if (!hasSettings_) return;
    if (identity_.sharePoint && same(key, kShowSetting)) {
        dictSettingPlistInfo_.insert(QLatin1String(kShowSetting), value);
        return;
    }
    const bool grouped = same(key, kDeleteScanFiles) || (identity_.sharePoint && same(key, kLaunchURL));
    if (!grouped) return;
    const QVariant group = dictSettingPlistInfo_.value(QLatin1String(kSettingsGroup));
    if (group.typeId() != QMetaType::QVariantMap) return;
    QVariantMap options = group.toMap();
    options.insert(same(key, kLaunchURL) ? QLatin1String(kLaunchURL) : QLatin1String(kDeleteScanFiles),
                   value);
    dictSettingPlistInfo_.insert(QLatin1String(kSettingsGroup), options);
}

// ---- the window

HandOffSettingWindow::HandOffSettingWindow(const HandOffSettingsIdentity& identity, QWidget* parent)
    : QDialog(parent), identity_(identity) {
    setObjectName(QLatin1String(identity.windowClass));
    const HandOffIdentity* helper = identityForProgram(QLatin1String(identity.program));
    setWindowTitle(getLocalString(QStringLiteral("HandOffIDS_SETTING_TITLE"))
                       .arg(helper ? titleOf(*helper) : QString::fromLatin1(identity.program)));

    // The load step.
    m_nCloseMode = 2;
    qvDTSPlistInfo = std::make_unique<DTAPlistInfo>(identity);
    if (!qvDTSPlistInfo->readSettingPlistConfig()) qvDTSPlistInfo->resetSettingPlistConfig();

    btnIsDelete = new QCheckBox(getLocalString(QStringLiteral("IDS_BTN_DELETEDATA")), this);
    btnIsDelete->setObjectName(QStringLiteral("btnIsDelete"));
    btnIsDelete->setChecked(integerOf(qvDTSPlistInfo->getConfigForKey(QLatin1String(kDeleteScanFiles)), 0) !=
                            0);

    auto* buttons = new QDialogButtonBox(this);
    okCWnd = buttons->addButton(getLocalString(QStringLiteral("QVMC_ALERT_OK_BUTTON")),
                                QDialogButtonBox::AcceptRole);
    okCWnd->setObjectName(QStringLiteral("okCWnd"));
    okCWnd->setDefault(true);
    cancelCwnd =
        buttons->addButton(getLocalString(QStringLiteral("IDS_BTN_CANCEl")), QDialogButtonBox::RejectRole);
    cancelCwnd->setObjectName(QStringLiteral("cancelCwnd"));
    connect(okCWnd, &QPushButton::clicked, this, [this] { okClick(); });
    connect(cancelCwnd, &QPushButton::clicked, this, [this] { cancelClick(); });

    auto* layout = new QVBoxLayout(this);
    if (identity.sharePoint) {
        m_headerLab = new QLabel(getLocalString(QStringLiteral("HandOffIDS_SETTING_URL")), this);
        m_headerLab->setObjectName(QStringLiteral("m_headerLab"));
        m_input = new QLineEdit(this);
        m_input->setObjectName(QStringLiteral("m_input"));
        m_input->setMinimumWidth(360);
        m_input->setText(qvDTSPlistInfo->getConfigForKey(QLatin1String(kLaunchURL)).toString());
        m_input->setToolTip(m_input->text());
        m_settingLab = new QLabel(getLocalString(QStringLiteral("HandOffIDS_SETTING_FIRSTUSE")), this);
        m_settingLab->setObjectName(QStringLiteral("m_settingLab"));
        m_settingLab->setWordWrap(true);
        m_settingLab->setVisible(integerOf(qvDTSPlistInfo->getConfigForKey(QLatin1String(kShowSetting)), 0) ==
                                 1);
        connect(m_input, &QLineEdit::textChanged, this, [this](const QString& text) { textDidChange(text); });
        textDidChange(m_input->text());
        layout->addWidget(m_settingLab);
        layout->addWidget(m_headerLab);
        layout->addWidget(m_input);
        m_input->setFocus();
    } else {
        btnIsDelete->setFocus();
    }
    layout->addWidget(btnIsDelete);
    layout->addWidget(buttons);
}

void HandOffSettingWindow::textDidChange(const QString& text) {
    m_input->setToolTip(text);
    okCWnd->setEnabled(!text.isEmpty());
}

void HandOffSettingWindow::okClick() {
    if (identity_.sharePoint) {
        if (m_input->text().isEmpty()) return;
        qvDTSPlistInfo->setSettingPlistConfig(m_input->text(), QLatin1String(kLaunchURL));
        qvDTSPlistInfo->setSettingPlistConfig(0, QLatin1String(kShowSetting));
    }
    qvDTSPlistInfo->setSettingPlistConfig(btnIsDelete->isChecked() ? 1 : 0, QLatin1String(kDeleteScanFiles));
    qvDTSPlistInfo->saveSettingPlistConfig();
    m_nCloseMode = 1;
    done(QDialog::Accepted);
}

void HandOffSettingWindow::cancelClick() {
    if (identity_.sharePoint &&
        integerOf(qvDTSPlistInfo->getConfigForKey(QLatin1String(kShowSetting)), 0) == 1) {
        // The prompt has been seen: it is not shown again; the window's edits are not kept.
        qvDTSPlistInfo->setSettingPlistConfig(0, QLatin1String(kShowSetting));
        qvDTSPlistInfo->saveSettingPlistConfig();
    }
    m_nCloseMode = 2;
    done(QDialog::Rejected);
}

void HandOffSettingWindow::done(int result) {
    QDialog::done(result);
    windowShouldClose();
}

void HandOffSettingWindow::windowShouldClose() {
    if (reported_) return;
    reported_ = true;
    const int mode = integerOf(qvDTSPlistInfo->getConfigForKey(QLatin1String(kLaunchMode)), 0);
    const int32_t rc = sendkit::STOHandleCloseSetting(GetQUVNInfoFilePath(identity_), mode, m_nCloseMode);
    QVLOG_INFO("windowShouldClose : %d", mode);
    if (rc != 0)
        QVLOG_ERROR("%sSetting, %sHandleCloseSetting failed. errCode:[%d]", identity_.logPrefix,
                    identity_.logPrefix, int(rc));
}

unsigned runHandOffSettings(const HandOffSettingsIdentity& identity, void** controller) {
    const QString name =
        identity.sharePoint ? QStringLiteral("HandOffSharePoint") : QString::fromLatin1(identity.windowClass);
    QVLOG_INFO("%s Setting Open", qUtf8Printable(name));
    auto* window = new HandOffSettingWindow(identity);
    window->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->show();
    if (controller) *controller = window;
    QVLOG_INFO("%s Setting Open success", qUtf8Printable(name));
    return 0;
}

} // namespace qv::sendto::handoff
