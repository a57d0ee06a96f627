// The page on which the user types the scanner's IPv4 address (page 2): four fields of one number
// each, every number checked against its field's range while it is typed and corrected after the
// user was told, so that only four numbers in range are ever sent.

#include "QVLog/QVLog.h"
#include "QVWizardPages.h"
#include "QVWizardWindowController.h"
#include "qv/appkit/AppKit.h"
#include "qv/profiles/FormatterValidator.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/main/QVHelp.h"
#include "qv/strings/LocalizedString.h"
#include "qv/wizard/Messages.h"
#include "qv/wizard/SettingsFiles.h"
#include "qv/wizard/WizardConstants.h"
#include "qv/wizard/controls/ButtonStyling.h"
#include "qv/wizard/controls/QVWizardFormatters.h"
#include "qv/wizard/controls/TextFields.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QLocale>

namespace qv::wizard {

namespace {

QString text(const char* key) {
    return qv::strings::localizedString(key);
}

} // namespace

QVIpAddressSetController* QVWizardWindowController::qvIpAddressSetViewController() const {
    return static_cast<QVIpAddressSetController*>(page(WindowIndex::IpAddressSetView));
}

QString QVWizardWindowController::getIpAddress2String() const {
    QVIpAddressSetController* ip = qvIpAddressSetViewController();
    return ip ? ip->getIpAddress2String() : QString();
}

QVIpAddressSetController::QVIpAddressSetController(QObject* parent)
    : QVWizardPage(WindowIndex::IpAddressSetView, parent) {}

QWidget* QVIpAddressSetController::loadView() {
    QWidget* view = QVWizardPage::loadView();
    txtSubTitle = addText("txtSubTitle");
    auto* row = new QHBoxLayout;
    // One formatter for the four fields: at most three digits, numbers only.
    const auto formatter = std::make_shared<QVTextFormatter>(3, 3, 0, true);
    for (int i = 0; i < 4; ++i) {
        if (i > 0) row->addWidget(new QLabel(QStringLiteral("."), view));
        auto* field = new QLineEdit(view);
        field->setObjectName(QStringLiteral("txtIpInput%1").arg(i + 1));
        field->setAccessibleName(QStringLiteral("txtIpInput%1").arg(i + 1));
        field->setMaximumWidth(60);
        new qv::profiles::FormatterValidator(field, formatter);
        connect(field, &QLineEdit::textEdited, this, [this, i] { controlTextDidChange(i); });
        row->addWidget(field);
        txtIpInput[i] = field;
    }
    row->addStretch(1);
    content()->addLayout(row);
    ipAddrURL = addLink("ipAddrURL");
    connect(btnNext, &QAbstractButton::clicked, this, [this] { nextButtonAction(); });
    connect(btnBack, &QAbstractButton::clicked, this, [this] { backButtonAction(); });
    ipAddrURL->action = [this](auto*) {
        QVWizardWindowController* w = wnd();
        if (!w) return;
        const bool plover = w->willConnectDevice == DeviceType::Device_PLOVER;
        qv::profiles::QVHelp::openURLInBrowser(qint64(w->willConnectDevice),
                                               plover ? QStringLiteral("wf_wifitool_ip")
                                                      : QStringLiteral("wf_info_ip"),
                                               0, true, QString(), QStringLiteral("QVDazu104"));
    };
    return view;
}

void QVIpAddressSetController::initView() {
    view();
    txtTitle->setText(text(IDS_HELP_LINK_IP_ADDRESS_SET));
    txtSubTitle->setText(text("IDS_TITLE_IP_ADDRESS_SET"));
    ipAddrURL->setStringValue(text("IDS_CHECK_IP_ADDRESS_OF_QUVINDRA"));
    btnBack->setText(text(IDS_BTN_BACK));
    btnCancel->setText(text(IDS_BTN_CANCEL));
    btnNext->setText(text(IDS_BTN_NEXT));
    btnNext->setEnabled(false);
    qvGaryButtons = {btnCancel, btnBack};
    qvBlueButtons = {btnNext};
    qvLinkUrls = {ipAddrURL};
    QVBaseViewController::initView();
    emptyIpTextInput();
    editTag = QVIPSELECT::none;
}

void QVIpAddressSetController::viewWillAppear() {
    bool all = true;
    for (const auto& field : txtIpInput)
        all = all && !field->text().isEmpty();
    btnNext->setEnabled(all);
    QWidget::setTabOrder(txtIpInput[0], txtIpInput[1]);
    QWidget::setTabOrder(txtIpInput[1], txtIpInput[2]);
    QWidget::setTabOrder(txtIpInput[2], txtIpInput[3]);
    QWidget::setTabOrder(txtIpInput[3], ipAddrURL);
    QWidget::setTabOrder(ipAddrURL, btnCancel);
    QWidget::setTabOrder(btnCancel, btnBack);
    QWidget::setTabOrder(btnBack, btnNext);
    btnCancel->setFocus(Qt::OtherFocusReason);
    makeDefaultButton(btnNext, true);
}

void QVIpAddressSetController::emptyIpTextInput() {
    view();
    for (const auto& field : txtIpInput)
        field->clear();
}

QString QVIpAddressSetController::getIpAddress2String() {
    view();
    QStringList parts;
    for (const auto& field : txtIpInput) {
        if (field->text().isEmpty()) return {};
        bool ok = false;
        const int value = switchArabicToLocalY(field->text()).toInt(&ok);
        // The formatter lets only digits in; anything else is no address.
        if (!ok) return {};
        parts << QString::number(value);
    }
    for (int i = 0; i < 4; ++i)
        txtIpInput[i]->setText(parts.at(i));
    return parts.join(u'.');
}

std::optional<int> QVIpAddressSetController::correctedValue(int field, int value) {
    switch (field) {
    case 0:
        if (value <= 0) return 1;
        if (value == 127) return 126;
        if (value >= 224) return 223;
        return std::nullopt;
    case 3:
        if (value <= 0) return 1;
        if (value >= 255) return 254;
        return std::nullopt;
    default:
        if (value < 0 || value > 255) return 255;
        return std::nullopt;
    }
}

void QVIpAddressSetController::controlTextDidChange(int field) {
    editTag = QVIPSELECT(field + 1);
    bool all = true;
    for (const auto& f : txtIpInput)
        all = all && !f->text().isEmpty();
    btnNext->setEnabled(all);
    OnTextChangedAction(field);
}

void QVIpAddressSetController::OnTextChangedAction(int field) {
    const QString value = txtIpInput[field]->text();
    if (value.isEmpty()) return;
    if (!correctedValue(field, switchArabicToLocalY(value).toInt())) return;
    QVWizardWindowController* w = wnd();
    if (!w) return;
    MessageMode mode = MessageMode::make(IDS_BTN_OK);
    mode.strTxt = text("IDS_MSG_IP_INPUT_SHEET_MSG_ERROR_TXT");
    mode.strInfo = text("IDS_MSG_IP_INPUT_SHEET_MSG_ERROR");
    showComfirmMessage(nullptr, w->window(), mode, [this](qint64 response) { insertMsgCallBack(response); });
}

void QVIpAddressSetController::insertMsgCallBack(qint64) {
    if (editTag == QVIPSELECT::none) return;
    const int field = int(editTag) - 1;
    const auto corrected = correctedValue(field, switchArabicToLocalY(txtIpInput[field]->text()).toInt());
    if (!corrected) return;
    txtIpInput[field]->setText(qv::appkit::isArabicOC() ? QLocale().toString(*corrected)
                                                        : QString::number(*corrected));
}

void QVIpAddressSetController::nextButtonAction() {
    QVWizardWindowController* w = wnd();
    if (!w || getIpAddress2String().isEmpty()) return;
    w->setWizardWinodw(WindowIndex::ConnectWattingView);
    w->qvConnectWaittingController()->wattingConnectType = WattingMode::WattingMode_Wifi;
    w->qvConnectWaittingController()->initView();
    w->performConnectAfter(ConnectMode::IpAddressConnectMode, 0);
}

void QVIpAddressSetController::backButtonAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    const bool fromBluetooth = w->bBleForIP;
    emptyIpTextInput();
    if (fromBluetooth) {
        w->bBleForIP = false;
        w->jumpToBlueSearchView();
        return;
    }
    w->setWizardWinodw(WindowIndex::BrackenSelectView);
    QVBrackenSelectViewController* list = w->qvBrackenSelectViewController();
    list->viewStatus = BrackenConnectViewStatus::BrackenDevicesFound;
    list->reloadView();
    list->hideHeaderGuruGuru();
}

void QVIpAddressSetController::cancelButtonAction() {
    showWizardCancelQuestion(wnd());
}

} // namespace qv::wizard
