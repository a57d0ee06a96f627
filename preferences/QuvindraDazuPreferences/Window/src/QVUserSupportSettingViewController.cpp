#include "qv/preferences/window/QVUserSupportSettingViewController.h"

#include "qv/preferences/state/PreferencesMainActionCreator.h"
#include "qv/preferences/state/PreferencesTypes.h"
#include "qv/preferences/window/PreferencesAppState.h"
#include "qv/preferences/window/PreferencesViewUtilities.h"
#include "qv/profiles/ComSetting.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVLog/QVLog.h"
#include "qv/appkit/Appearance.h"
#include "qv/strings/LocalizedString.h"

#include <QVBoxLayout>

#include <exception>

namespace qv::preferences {

using qv::profiles::QVComSetting;
using qv::strings::localizedString;

namespace {

constexpr char kInfo[] = "InfoAutoHosei";
constexpr char kTitle[] = "TitleAutoHosei";
constexpr char kTitleMsg[] = "ShowTitleAutoHoseiMsg";

std::optional<QVComSetting> commonIn(const QVariant& slice) {
    return qv::profiles::comSettingFrom(slice.toMap().value(QLatin1String(PREFERENCESINFO_KEY_COMMON)));
}

void dispatch(const qv::redux::ActionPtr& action, const char* operation) {
    const auto store = qv::profiles::ProfileStore::shared();
    if (!store) return;
    try {
        store->dispatch(action);
    } catch (const std::exception& e) {
        QVLOG_ERROR("%s: the change could not be dispatched (%s)", operation, e.what());
    }
}

qint64 stateOf(const QCheckBox* box) {
    return box->isChecked() ? 1 : 0;
}

} // namespace

QVUserSupportSettingViewController::QVUserSupportSettingViewController(QWidget* parent)
    : QVProfileBaseViewController(parent) {
    setObjectName(QStringLiteral("userSupportSettingView"));
    auto* page = new QVBoxLayout(this);
    boxUserSupport = new QGroupBox(localizedString("IDS_SETTING_CHANGECORRECTION"), this);
    auto* rows = new QVBoxLayout(boxUserSupport);
    btnHoseiInfo = new QCheckBox(localizedString("IDS_SETTING_CORRECTION_INFO"), boxUserSupport);
    btnHoseiInfo->setObjectName(QStringLiteral("btnHoseiInfo"));
    btnHoseiTitle = new QCheckBox(localizedString("IDS_SETTING_CORRECTION_TITLE"), boxUserSupport);
    btnHoseiTitle->setObjectName(QStringLiteral("btnHoseiTitle"));
    btnHoseiTitleMsg = new QCheckBox(localizedString("IDS_SETTING_CORRECTION_TITLE_MSG"), boxUserSupport);
    btnHoseiTitleMsg->setObjectName(QStringLiteral("btnHoseiTitleMsg"));
    // In Arabic the information switch reads from the right: its box on the right of its title, at
    // the box's trailing edge. The other two keep their layout.
    if (qv::appkit::isArabicOC()) {
        btnHoseiInfo->setLayoutDirection(Qt::RightToLeft);
        rows->addWidget(btnHoseiInfo, 0, Qt::AlignRight | Qt::AlignAbsolute);
    } else {
        rows->addWidget(btnHoseiInfo);
    }
    rows->addWidget(btnHoseiTitle);
    rows->addWidget(btnHoseiTitleMsg);
    page->addWidget(boxUserSupport);
    page->addStretch();
    setBtnsToolTip({btnHoseiInfo, btnHoseiTitle, btnHoseiTitleMsg});

    connect(btnHoseiInfo, &QCheckBox::clicked, this, &QVUserSupportSettingViewController::changeHoseiInfo);
    connect(btnHoseiTitle, &QCheckBox::clicked, this, &QVUserSupportSettingViewController::changeHoseiTitle);
    connect(btnHoseiTitleMsg, &QCheckBox::clicked, this,
            &QVUserSupportSettingViewController::changeHoseiTitleMsg);
}

void QVUserSupportSettingViewController::showEvent(QShowEvent* event) {
    viewWillAppear();
    QVProfileBaseViewController::showEvent(event);
}

void QVUserSupportSettingViewController::viewWillAppear() {
    const bool ae = isCondorEZRAdd();
    boxUserSupport->setTitle(
        localizedString(ae ? "IDS_PREFERENCEWND_CHANGECORRECTION_AE" : "IDS_SETTING_CHANGECORRECTION"));
    btnHoseiInfo->setText(
        localizedString(ae ? "IDS_PREFERENCEWND_CHANGECORRECTION_INFO_AE" : "IDS_SETTING_CORRECTION_INFO"));
}

void QVUserSupportSettingViewController::changeHoseiInfo() {
    dispatch(PreferencesMainActionCreator::changeCommonData(QLatin1String(kInfo), stateOf(btnHoseiInfo), 0),
             "changeHoseiInfo");
}

void QVUserSupportSettingViewController::changeHoseiTitleMsg() {
    dispatch(PreferencesMainActionCreator::changeCommonData(QLatin1String(kTitleMsg),
                                                            stateOf(btnHoseiTitleMsg), 0),
             "changeHoseiTitleMsg");
}

void QVUserSupportSettingViewController::changeHoseiTitle() {
    const qint64 state = stateOf(btnHoseiTitle);
    if (state == 1) {
        // On stores 1, as the other two switches store their state.
        dispatch(PreferencesMainActionCreator::changeCommonData(QLatin1String(kTitle), state, 0),
                 "changeHoseiTitle");
        return;
    }
    // Off also turns the title-correction message off, in one save.
    const auto store = qv::profiles::ProfileStore::shared();
    const auto current = store ? store->currentState() : std::nullopt;
    if (!current) return;
    auto common = commonIn(current->value(QLatin1String(kPreferenceCommonKey)));
    if (!common) return;
    common->setValue(state, QLatin1String(kTitle));
    common->setValue(state, QLatin1String(kTitleMsg));
    dispatch(PreferencesMainActionCreator::changeCommon(*common), "changeHoseiTitle");
}

std::pair<QVariant, QVariant> QVUserSupportSettingViewController::pickState(const QVariant& oldState,
                                                                            const QVariant& newState) {
    const auto slice = [](const QVariant& s) { return s.toMap().value(QLatin1String(kPreferenceCommonKey)); };
    return {slice(oldState), slice(newState)};
}

void QVUserSupportSettingViewController::updateOnMain(const QVariant& oldValue, const QVariant& newValue) {
    const auto now = commonIn(newValue);
    if (!now) return;
    const auto before = commonIn(oldValue);
    if (before && before->InfoAutoHosei == now->InfoAutoHosei &&
        before->TitleAutoHosei == now->TitleAutoHosei &&
        before->ShowTitleAutoHoseiMsg == now->ShowTitleAutoHoseiMsg)
        return;
    btnHoseiInfo->setChecked(now->InfoAutoHosei != 0);
    btnHoseiTitle->setChecked(now->TitleAutoHosei != 0);
    btnHoseiTitleMsg->setChecked(now->ShowTitleAutoHoseiMsg != 0);
}

} // namespace qv::preferences
