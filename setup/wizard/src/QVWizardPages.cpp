#include "QVWizardPages.h"

#include "qv/strings/LocalizedString.h"
#include "qv/wizard/WizardConstants.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace qv::wizard {

namespace {

constexpr const char* kClassNames[kWindowIndexCount] = {
    "QVDeviceSelectViewController",
    "QVBrackenSelectViewController",
    "QVIpAddressSetController",
    "QVConnectWaittingController",
    "QVFirmUpErrorController",
    "QVConnectSuccessedController",
    "QVUSBConnectViewController",
    "QVConnectCompleteController",
    "QVUSBDisconnectViewController",
    "QVWifiSettingErrorViewController",
    "QVUSBConnectPCViewController",
    "QVOpenQuvindraViewController",
    "QVWifiConnectViewController",
    "QVUSBConfirmViewController",
    "QVUSBConfirmFinalErrorViewController",
    "QVVideoTutorialController",
    "QVSelectStartupModeController",
    "QVSettingTouchPanelController",
    "QVSettingPanelCompleteController",
    "QVInitialSettingInstructionsController",
    "QVAPConnectionInstructionsController",
    "QVDeviceDazuScreenDisplayController",
    "QVCheckPanelStatusController",
    "QVAPSettingInstructionsController",
    "QVWIFISettingIndicatorContorller",
    "QVQuvindraConnectStartController",
    "QVQuvindraWaittingConnectController",
    "QVAccountLogInWndController",
    "QVBlueConnectRingController",
    "QVBlueUSBConnectCableController",
    "QVUSBAcCableController",
    "QVBTSwitchRecommendContorller",
    "QVProfileInProcessController",
    "QVProfileImportFromOtherScannerController",
    "QVInitializeQuvindraController",
    "QVQuvindraNotFoundController",
    "QVInitializeSetController",
    "QVREDDeviceAuthenController",
    "QVREDModeSettingController",
    "QVSelectionMethodController",
};

QVColorButton* makeButton(QWidget* parent, const char* name, const char* key) {
    auto* button = new QVColorButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(qv::strings::localizedString(key));
    button->setMinimumSize(110, 32);
    return button;
}

} // namespace

QString pageClassName(WindowIndex index) {
    const auto i = qint64(index);
    return i >= 0 && i < kWindowIndexCount ? QString::fromLatin1(kClassNames[i]) : QString();
}

QVWizardPage::QVWizardPage(WindowIndex index, QObject* parent) : QVBaseViewController(parent), index_(index) {
    setObjectName(pageClassName(index));
}

QWidget* QVWizardPage::loadView() {
    auto* view = new QWidget;
    view->setObjectName(pageClassName(index_));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(30, 24, 30, 20);
    txtTitle = new QLabel(view);
    txtTitle->setObjectName(QStringLiteral("txtTitle"));
    txtTitle->setWordWrap(true);
    QFont font = txtTitle->font();
    font.setPointSizeF(font.pointSizeF() * 1.4);
    font.setBold(true);
    txtTitle->setFont(font);
    column->addWidget(txtTitle);
    column->addStretch(1);
    auto* buttons = new QHBoxLayout;
    btnBack = makeButton(view, "btnBack", IDS_BTN_BACK);
    btnCancel = makeButton(view, "btnCancel", IDS_BTN_CANCEL);
    btnNext = makeButton(view, "btnNext", IDS_BTN_NEXT);
    btnEnd = makeButton(view, "btnEnd", IDS_BTN_END);
    btnEnd->hide();
    buttons->addWidget(btnBack);
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnNext);
    buttons->addWidget(btnEnd);
    column->addLayout(buttons);
    qvGaryButtons << btnBack << btnCancel;
    qvBlueButtons << btnNext << btnEnd;
    QObject::connect(btnCancel, &QAbstractButton::clicked, this, [this] {
        if (onCancel) onCancel();
    });
    return view;
}

QVDeviceSelectViewController::QVDeviceSelectViewController(QObject* parent)
    : QVWizardPage(WindowIndex::DeviceSelectView, parent) {}

QVBrackenSelectViewController::QVBrackenSelectViewController(QObject* parent)
    : QVWizardPage(WindowIndex::BrackenSelectView, parent) {}

void QVBrackenSelectViewController::reloadView() {
    view();
    if (btnNext) btnNext->setEnabled(selectedBracken.has_value());
}

QVConnectWaittingController::QVConnectWaittingController(QObject* parent)
    : QVWizardPage(WindowIndex::ConnectWattingView, parent) {}

void QVConnectWaittingController::initView() {
    view();
    QVBaseViewController::initView();
    // A USB connection counts its seconds while the daemon tries.
    if (wattingConnectType == WattingMode::WattingMode_USB)
        startTextChangeAction();
    else
        stopTextChangeAction();
}

QWidget* QVConnectWaittingController::loadView() {
    QWidget* view = QVWizardPage::loadView();
    auto* column = static_cast<QVBoxLayout*>(view->layout());
    txtWattingInfo = new QLabel(view);
    txtWattingInfo->setObjectName(QStringLiteral("txtWattingInfo"));
    txtWattingInfo->setWordWrap(true);
    txtCount = new QLabel(view);
    txtCount->setObjectName(QStringLiteral("txtCount"));
    column->insertWidget(1, txtWattingInfo);
    column->insertWidget(2, txtCount);
    return view;
}

void QVConnectWaittingController::startTextChangeAction() {
    view();
    stopTextChangeAction();
    timerCount = 1;
    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &QVConnectWaittingController::tick);
    timer_->start();
    txtCount->setText(
        QStringLiteral("%1 / 60 %2").arg(timerCount).arg(qv::strings::localizedString("IDS_TITLE_SECOND")));
}

void QVConnectWaittingController::tick() {
    if (timerCount + 1 > 60 || view()->isHidden()) {
        stopTextChangeAction();
        return;
    }
    ++timerCount;
    txtCount->setText(
        QStringLiteral("%1 / 60 %2").arg(timerCount).arg(qv::strings::localizedString("IDS_TITLE_SECOND")));
}

void QVConnectWaittingController::stopTextChangeAction() {
    if (timer_) {
        timer_->stop();
        timer_->deleteLater();
        timer_ = nullptr;
    }
    if (txtCount) txtCount->clear();
    if (txtWattingInfo) txtWattingInfo->clear();
}

QVConnectSuccessedController::QVConnectSuccessedController(QObject* parent)
    : QVWizardPage(WindowIndex::ConnectSuccessedView, parent) {}

QVConnectCompleteController::QVConnectCompleteController(QObject* parent)
    : QVWizardPage(WindowIndex::ConnectCompleteView, parent) {}

QVOpenQuvindraViewController::QVOpenQuvindraViewController(QObject* parent)
    : QVWizardPage(WindowIndex::OpenQuvindraView, parent) {}

QVUSBConfirmViewController::QVUSBConfirmViewController(QObject* parent)
    : QVWizardPage(WindowIndex::UsbConfirmView, parent) {}

QVUSBConfirmFinalErrorViewController::QVUSBConfirmFinalErrorViewController(QObject* parent)
    : QVWizardPage(WindowIndex::UsbConfirmFinalErrorView, parent) {}

QVFirmUpErrorController::QVFirmUpErrorController(QObject* parent)
    : QVWizardPage(WindowIndex::FirmUpErrorView, parent) {}

} // namespace qv::wizard
