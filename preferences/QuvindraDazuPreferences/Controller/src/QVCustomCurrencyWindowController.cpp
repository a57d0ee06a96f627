/*
 * Lets the user type a custom currency code and sends it to the preferences state. State changes
 * reach updateOnMain, which fills the field and keeps the same code in customCurrencyOpen as the
 * value to compare with and to go back to. OK closes the window when nothing changed, asks first
 * when the field is empty, and otherwise hands the text to saveCustomCurrecy. Saving and closing
 * are both requested by dispatching actions, so the controller itself changes no stored setting.
 */
#include "qv/preferences/controller/QVCustomCurrencyWindowController.h"

#include "PreferenceWindowParts.h"

#include "qv/preferences/state/PreferencesMainActionCreator.h"
#include "qv/preferences/state/PreferencesTypes.h"
#include "qv/preferences/window/PreferencesViewUtilities.h"
#include "qv/profiles/ComSetting.h"
#include "qv/profiles/FormatterValidator.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/main/QVProfileMessage.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVLog/QVLog.h"
#include "qv/appkit/Appearance.h"
#include "qv/strings/LocalizedString.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace qv::preferences {

using qv::profiles::QVReceiptSetting;
using qv::strings::localizedString;

namespace {

// At most three letters A to Z, whatever their case when typed, shown in upper case.
class UpperCaseLetters : public qv::profiles::QVTextFormatterForFullWidth {
public:
    UpperCaseLetters() : QVTextFormatterForFullWidth(withMaxLengthHasOtherCharacter(3)) {}
    // The base class judges the edit first; only a replacement it proposes is raised to upper
    // case. An answer without a replacement goes back as it came.
    qv::profiles::TextEditAnswer check(const qv::profiles::TextEdit& edit) const override {
        qv::profiles::TextEditAnswer answer = QVTextFormatterForFullWidth::check(edit);
        if (answer.replacement) *answer.replacement = answer.replacement->toUpper();
        return answer;
    }
};

// No value means that the slice holds no common settings. An empty string is a real answer: no
// custom code is set.
std::optional<QString> customCodeIn(const QVariant& slice) {
    const auto common =
        qv::profiles::comSettingFrom(slice.toMap().value(QLatin1String(PREFERENCESINFO_KEY_COMMON)));
    if (!common) return std::nullopt;
    return common->ReceiptSetting.CustomCurrency;
}

} // namespace

QVCustomCurrencyWindowController::QVCustomCurrencyWindowController(QWidget* parentWindow, QObject* parent)
    : QVProfileBaseWindowController(parent) {
    auto* dialog = new PreferenceDialog(parentWindow);
    dialog_.reset(dialog);
    // Closing the dialog takes the same path as Cancel, so the typed text is put back there too.
    dialog->onClose = [this] { doCancel(); };
    dialog->setObjectName(QStringLiteral("QVCustomCurrencyWnd"));
    dialog->setWindowTitle(localizedString("IDS_SETTING_CUSTOM_TITLE"));
    dialog->setModal(true);
    auto* layout = new QVBoxLayout(dialog);
    customCurrencyDesc = new QLabel(localizedString("IDS_SETTING_CUSTOM_DES"), dialog);
    customCurrencyDesc->setWordWrap(true);
    customCurrencyInput = new QLineEdit(dialog);
    customCurrencyInput->setObjectName(QStringLiteral("QVPOCRCustomTxtCurrency"));
    btnOk = new QPushButton(localizedString("IDS_TITLE_OK"), dialog);
    btnOk->setObjectName(QStringLiteral("QVPOCRCustomBtnOk"));
    // An auto-default button in a dialog can be pressed by Return; with this off on both buttons,
    // Return in the field neither saves nor cancels.
    btnOk->setAutoDefault(false);
    btnCancel = new QPushButton(localizedString("IDS_TITLE_CANCEL"), dialog);
    btnCancel->setObjectName(QStringLiteral("QVPOCRCustomBtnCancel"));
    btnCancel->setAutoDefault(false);
    layout->addWidget(customCurrencyDesc);
    layout->addWidget(customCurrencyInput);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnOk);
    layout->addLayout(buttons);
    dialog->setFixedWidth(360);
    // In Arabic the texts and buttons read from the right.
    if (qv::appkit::isArabicOC()) dialog->setLayoutDirection(Qt::RightToLeft);

    // Three letters A to Z at most, shown in upper case as they are typed or pasted.
    formatter_ =
        new qv::profiles::FormatterValidator(customCurrencyInput, std::make_shared<UpperCaseLetters>());
    connect(btnOk, &QPushButton::clicked, this, &QVCustomCurrencyWindowController::doOk);
    connect(btnCancel, &QPushButton::clicked, this, &QVCustomCurrencyWindowController::doCancel);
    btnCancel->setFocus();
    // Comes last, when the field and buttons that the other methods use exist.
    windowDidLoad();
}

QVCustomCurrencyWindowController::~QVCustomCurrencyWindowController() {
    removeReduxListener();
}

void QVCustomCurrencyWindowController::prepareShowWindow() {
    // The focus is set from the event loop, after the current call has returned. The guarded
    // pointer covers a controller deleted before then.
    QPointer<QVCustomCurrencyWindowController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) self->btnCancel->setFocus();
        },
        Qt::QueuedConnection);
}

void QVCustomCurrencyWindowController::doOk() {
    // Settles pending input before the text is read, so that the comparison and the save below see
    // the final text.
    if (formatter_) formatter_->commit();
    const QString text = customCurrencyInput->text();
    if (text == customCurrencyOpen) {
        closeWindow();
        return;
    }
    // Reached only if a code was stored before, as empty against empty has already closed the
    // window. Clearing it needs the user's answer, which comes later in cancelCallBack.
    if (text.isEmpty()) {
        qv::profiles::QVProfileError e;
        e.value = qv::profiles::QVProfileError::QVEnvErrorCode::customEmptyMessage;
        QPointer<QVCustomCurrencyWindowController> self(this);
        qv::profiles::QVProfileMessage::showMessage(
            dialog_.get(), e, {}, qv::profiles::QVProfileMessage::AlertStyle::Warning, [self](int response) {
                if (self) self->cancelCallBack(response);
            });
        return;
    }
    saveCustomCurrecy(text);
}

// The first button confirms the empty code and saves it; any other answer brings back the stored
// one.
void QVCustomCurrencyWindowController::cancelCallBack(int response) {
    if (response == qv::profiles::kAlertFirstButtonReturn) {
        saveCustomCurrecy(customCurrencyInput->text());
        return;
    }
    setStoredText(customCurrencyInput, customCurrencyOpen);
}

void QVCustomCurrencyWindowController::saveCustomCurrecy(const QString& strCustomCurrency) {
    // Built fresh, not copied from the stored setting. "usd" gives CustomCurrency "USD" and
    // DefaultCurrency "CUS"; an empty text leaves both empty, so "CUS" is never sent without a
    // code.
    QVReceiptSetting setting;
    setting.CustomCurrency = strCustomCurrency.toUpper();
    setting.DefaultCurrency = setting.CustomCurrency.isEmpty() ? QString() : QStringLiteral("CUS");
    dispatchPreferenceAction(PreferencesMainActionCreator::changeCustomCurrency(
                                 QStringLiteral("ReceiptSetting"), QVariant::fromValue(setting)),
                             "saveCustomCurrecy(strCustomCurrency:)");
}

void QVCustomCurrencyWindowController::doCancel() {
    // Needed because updateOnMain skips an unchanged code: without this line a dropped text would
    // stay in the field.
    setStoredText(customCurrencyInput, customCurrencyOpen);
    closeWindow();
}

void QVCustomCurrencyWindowController::closeWindow() {
    PreWndActionParam request;
    request.windowID = PreferenceState::customCurrencyWindow;
    request.beforeWindowID = PreferenceState::preferenceWindow;
    request.action = PreWndAction::close;
    request.modal = true;
    dispatchPreferenceAction(PreferencesMainActionCreator::windowAction(request), "closeWindow()");
}

std::pair<QVariant, QVariant> QVCustomCurrencyWindowController::pickState(const QVariant& oldState,
                                                                          const QVariant& newState) {
    return preferenceCommonSlices(oldState, newState);
}

void QVCustomCurrencyWindowController::updateOnMain(const QVariant& oldValue, const QVariant& newValue) {
    const auto now = customCodeIn(newValue);
    if (!now) return;
    // The first code is taken whatever the old state was. Later an unchanged code is skipped, so
    // an update about some other setting does not overwrite what is being typed: with "USD" stored
    // and "EU" in the field, "EU" stays.
    if (taken_ && customCodeIn(oldValue) == now) return;
    taken_ = true;
    setStoredText(customCurrencyInput, *now);
    customCurrencyOpen = *now;
}

} // namespace qv::preferences
