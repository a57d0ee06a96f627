/*
 * Builds the common frame of a wizard page: a title, an empty column for content, and a bottom row
 * of buttons. The page index picks a name from a fixed table, and both the controller and its view
 * carry that name as object name. loadView has to run before the add helpers, because they put
 * their widgets into the column it creates. Of the four buttons only Cancel is wired here, and it
 * ends in the onCancel callback.
 */
#include "QVWizardPages.h"

#include "QVWizardWindowController.h"
#include "qv/strings/LocalizedString.h"
#include "qv/wizard/WizardConstants.h"
#include "qv/wizard/controls/ButtonStyling.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace qv::wizard {

namespace {

// Indexed by the numeric value of WindowIndex, so the order must match that enum. The strings
// become object names exactly as spelled, so altering one changes the name a page and its view are
// found by.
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

// The size is a minimum only, so a longer translated label can still widen the button.
QVColorButton* makeButton(QWidget* parent, const char* name, const char* key) {
    auto* button = new QVColorButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(qv::strings::localizedString(key));
    button->setMinimumSize(110, 32);
    return button;
}

} // namespace

// Widening to a signed 64-bit value lets one range check reject negative and too large indexes
// alike; both give an empty string instead of a read outside the table.
QString pageClassName(WindowIndex index) {
    const auto i = qint64(index);
    return i >= 0 && i < kWindowIndexCount ? QString::fromLatin1(kClassNames[i]) : QString();
}

QVWizardPage::QVWizardPage(WindowIndex index, QObject* parent) : QVBaseViewController(parent), index_(index) {
    setObjectName(pageClassName(index));
}

// The view is created without a parent, so whoever receives it must take ownership. The labels and
// buttons are its children and are deleted with it.
QWidget* QVWizardPage::loadView() {
    auto* view = new QWidget;
    view->setObjectName(pageClassName(index_));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(30, 24, 30, 20);
    txtTitle = new QLabel(view);
    txtTitle->setObjectName(QStringLiteral("txtTitle"));
    txtTitle->setWordWrap(true);
    // The title is scaled from the label's own font: 10 pt becomes 14 pt, while 13 px becomes 18
    // px because the cast drops the fraction of 18.2.
    QFont font = txtTitle->font();
    // A font given in pixels (a desktop's or the golden font) has no point size to scale.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 1.4);
    else
        font.setPixelSize(int(font.pixelSize() * 1.4));
    font.setBold(true);
    txtTitle->setFont(font);
    column->addWidget(txtTitle);
    content_ = new QVBoxLayout;
    content_->setSpacing(10);
    // Nesting content_ in the view's layout is what lets content_->parentWidget() return the view
    // in the add helpers.
    column->addLayout(content_);
    // Takes up the spare height, keeping content at the top and the buttons at the bottom.
    column->addStretch(1);
    auto* buttons = new QHBoxLayout;
    btnBack = makeButton(view, "btnBack", IDS_BTN_BACK);
    btnCancel = makeButton(view, "btnCancel", IDS_BTN_CANCEL);
    btnNext = makeButton(view, "btnNext", IDS_BTN_NEXT);
    btnEnd = makeButton(view, "btnEnd", IDS_BTN_END);
    // An explicitly hidden widget stays hidden when its parent is shown, so a page that wants this
    // button must show it itself.
    btnEnd->hide();
    buttons->addWidget(btnCancel);
    buttons->addStretch(1);
    buttons->addWidget(btnBack);
    buttons->addWidget(btnNext);
    buttons->addWidget(btnEnd);
    column->addLayout(buttons);
    qvGaryButtons << btnBack << btnCancel;
    qvBlueButtons << btnNext << btnEnd;
    QObject::connect(btnCancel, &QAbstractButton::clicked, this, [this] { cancelButtonAction(); });
    return view;
}

// Does nothing while no callback is set.
void QVWizardPage::cancelButtonAction() {
    if (onCancel) onCancel();
}

// Gives null when no window controller is set or it is of another type, so callers need to check
// the result.
QVWizardWindowController* QVWizardPage::wnd() const {
    return qobject_cast<QVWizardWindowController*>(baseWizardWndCtr.data());
}

// Text is shown literally, markup included. A pointSize of zero or less keeps the label's default
// font.
QLabel* QVWizardPage::addText(const char* name, int pointSize) {
    auto* label = new QLabel(content_->parentWidget());
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    if (pointSize > 0) {
        QFont font = label->font();
        font.setPointSize(pointSize);
        label->setFont(font);
    }
    content_->addWidget(label);
    return label;
}

QLabel* QVWizardPage::addPicture(const char* name) {
    auto* label = new QLabel(content_->parentWidget());
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    content_->addWidget(label, 0, Qt::AlignHCenter);
    return label;
}

LinkedTextField* QVWizardPage::addLink(const char* name) {
    auto* link = new LinkedTextField(content_->parentWidget());
    link->setObjectName(QString::fromLatin1(name));
    link->awakeFromNib();
    content_->addWidget(link, 0, Qt::AlignLeft);
    return link;
}

// A failed load clears both the pixmap and the pictureName property, so an earlier picture never
// lingers and the property names only an image that was really loaded.
void QVWizardPage::showPicture(QLabel* label, const QString& name) {
    if (!label) return;
    const QImage image = wizardImage(name);
    label->setProperty("pictureName", image.isNull() ? QString() : name);
    label->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

void QVWizardPage::setDefault(QVColorButton* button) {
    if (!button) return;
    makeDefaultButton(button, true);
    button->setFocus(Qt::OtherFocusReason);
}

} // namespace qv::wizard
