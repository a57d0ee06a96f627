/*
 * Collects a client or CA certificate file, with a password for the client kind, and dispatches
 * its registration for one device. Both kinds share one file field, while fileForClient and
 * fileForCA remember a path for each; changeState swaps the text and hides the password for CA.
 * prepareShowWindow has to run before each opening to set the serial number and clear earlier
 * input. doOk puts up a waiting sheet before it dispatches, and endWaiting takes it down.
 */
#include "qv/preferences/controller/QVCertificateEntryWindowController.h"

#include "PreferenceWindowParts.h"

#include "qv/preferences/state/PreferencesMainActionCreator.h"
#include "qv/preferences/state/PreferencesTypes.h"
#include "qv/profiles/FormatterValidator.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/main/QVProfileMessage.h"

#include "QVLog/QVLog.h"
#include "dazu/common/QVWaitingController.h"
#include "qv/appkit/Appearance.h"
#include "qv/strings/LocalizedString.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QUuid>
#include <QVBoxLayout>

namespace qv::preferences {

using qv::profiles::QVProfileError;
using qv::profiles::QVProfileMessage;
using qv::strings::localizedString;

QVCertificateEntryWindowController::QVCertificateEntryWindowController(QWidget* parentWindow, QObject* parent)
    : QObject(parent) {
    auto* dialog = new PreferenceDialog(parentWindow);
    dialog_.reset(dialog);
    // Closing the dialog is treated as Cancel, so the fields are cleared and the close action is
    // dispatched in that case too.
    dialog->onClose = [this] { doCancel(); };
    dialog->setObjectName(QStringLiteral("QVCertificateEntryWnd"));
    dialog->setWindowTitle(localizedString("IDS_CERTIFICATE_ENTRY_TITLE"));
    dialog->setModal(true);
    auto* layout = new QVBoxLayout(dialog);
    auto* kinds = new QHBoxLayout;
    checkboxClient = new QRadioButton(localizedString("IDS_CERTIFICATE_ENTRY_CLIENT"), dialog);
    checkboxClient->setObjectName(QStringLiteral("QVPCerClient"));
    checkboxCA = new QRadioButton(localizedString("IDS_CERTIFICATE_ENTRY_CA"), dialog);
    checkboxCA->setObjectName(QStringLiteral("QVPCerCA"));
    auto* group = new QButtonGroup(dialog);
    group->addButton(checkboxClient);
    group->addButton(checkboxCA);
    kinds->addWidget(checkboxClient);
    kinds->addWidget(checkboxCA);
    kinds->addStretch(1);
    layout->addLayout(kinds);
    txtDes = new QLabel(dialog);
    txtDes->setWordWrap(true);
    layout->addWidget(txtDes);
    auto* grid = new QGridLayout;
    txtFileEx = new QLabel(localizedString("IDS_CERTIFICATE_ENTRY_FILEEX"), dialog);
    txtFile = new QLineEdit(dialog);
    txtFile->setObjectName(QStringLiteral("QVPCerFile"));
    // Disabled for typing, so the path comes from the file panel through fileChosen or from
    // changeState.
    txtFile->setEnabled(false);
    txtFile->setMaxLength(255);
    btnChoose = new QPushButton(localizedString("IDS_SETTING_TITLE_CHOOSE"), dialog);
    btnChoose->setObjectName(QStringLiteral("QVPCerBtnChoose"));
    txtPswEx = new QLabel(localizedString("IDS_CERTIFICATE_ENTRY_PSWEX"), dialog);
    txtPsw = new QLineEdit(dialog);
    txtPsw->setObjectName(QStringLiteral("QVPCerPassword"));
    txtPsw->setEchoMode(QLineEdit::Password);
    new qv::profiles::FormatterValidator(txtPsw, std::make_shared<qv::profiles::QVPSWTextFormatter>());
    grid->addWidget(txtFileEx, 0, 0);
    grid->addWidget(txtFile, 0, 1);
    grid->addWidget(btnChoose, 0, 2);
    grid->addWidget(txtPswEx, 1, 0);
    grid->addWidget(txtPsw, 1, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnCancel = new QPushButton(localizedString("IDS_TITLE_CANCEL"), dialog);
    btnCancel->setObjectName(QStringLiteral("QVPCerBtnCancel"));
    btnOk = new QPushButton(localizedString("IDS_TITLE_OK"), dialog);
    btnOk->setObjectName(QStringLiteral("QVPCerBtnOk"));
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnOk);
    layout->addLayout(buttons);
    dialog->setMinimumWidth(460);
    cerWaitingCtl = new qv::dazu::QVWaitingController(this);
    // clicked is not emitted by setChecked, which is why code that checks a button itself also
    // calls changeState.
    connect(checkboxClient, &QRadioButton::clicked, this, [this] { changeState(checkboxClient); });
    connect(checkboxCA, &QRadioButton::clicked, this, [this] { changeState(checkboxCA); });
    connect(btnChoose, &QPushButton::clicked, this, &QVCertificateEntryWindowController::chooseFile);
    connect(btnOk, &QPushButton::clicked, this, &QVCertificateEntryWindowController::doOk);
    connect(btnCancel, &QPushButton::clicked, this, &QVCertificateEntryWindowController::doCancel);
    btnCancel->setFocus();
    checkboxClient->setChecked(true);
    changeState(checkboxClient);
    if (qv::appkit::isArabicOC()) dialog->setLayoutDirection(Qt::RightToLeft);
}

// Empties the password field before the members, dialog_ among them, are destroyed.
QVCertificateEntryWindowController::~QVCertificateEntryWindowController() {
    txtPsw->clear();
}

void QVCertificateEntryWindowController::prepareShowWindow(const QVariant& param) {
    // A param of another type leaves the earlier serial number in place.
    if (param.typeId() == QMetaType::QString) deviceSerialNo = param.toString();
    // Every opening starts on the client kind with nothing chosen or typed.
    btnCancel->setFocus();
    checkboxClient->setChecked(true);
    fileForCA.clear();
    fileForClient.clear();
    txtPsw->clear();
    // Has to come after the paths are cleared, because it copies fileForClient into the field;
    // called earlier, it would show the path from the last opening.
    changeState(checkboxClient);
}

bool QVCertificateEntryWindowController::isWaiting() const {
    return cerWaitingCtl->m_bSheetShowing();
}

// Can be called when no sheet is showing; it then does nothing.
void QVCertificateEntryWindowController::endWaiting() {
    if (cerWaitingCtl->m_bSheetShowing()) cerWaitingCtl->closeWaitingSheet();
}

// Any sender other than checkboxCA counts as the client kind. The password is hidden but not
// erased, so it is still there when the user switches back to client.
void QVCertificateEntryWindowController::changeState(QAbstractButton* sender) {
    const bool ca = sender == checkboxCA;
    txtDes->setText(localizedString(ca ? "IDS_CERTIFICATE_ENTRY_CADES" : "IDS_CERTIFICATE_ENTRY_CLIENTDES"));
    txtPswEx->setHidden(ca);
    txtPsw->setHidden(ca);
    txtFile->setText(ca ? fileForCA : fileForClient);
}

// Follows the kind selected at the time of the call, so chooseFile asks again for each panel.
QStringList QVCertificateEntryWindowController::allowedFileTypes() const {
    return isClientKind() ? QStringList{"p12", "pfx"} : QStringList{"cer", "crt", "der", "pem"};
}

// Stores the path under the current kind as well as in the field; without that, switching the kind
// and back would lose it.
void QVCertificateEntryWindowController::fileChosen(const QString& path) {
    txtFile->setText(path);
    (isClientKind() ? fileForClient : fileForCA) = path;
}

void QVCertificateEntryWindowController::chooseFile() {
    if (!dialog_) {
        QVLOG_ERROR("QVCertificateEntryWindowController is nil");
        return;
    }
    const QStringList types = allowedFileTypes();
    // When runPanel is set it replaces the file dialog: it receives the extensions and returns a
    // path, or nothing if no file was picked.
    if (runPanel) {
        if (const auto path = runPanel(types)) fileChosen(*path);
        return;
    }
    auto* panel = new QFileDialog(dialog_.get());
    panel->setObjectName(QStringLiteral("QVPCerFilePanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setFileMode(QFileDialog::ExistingFile);
    QStringList patterns;
    for (const QString& t : types)
        patterns << QStringLiteral("*.") + t;
    // The patterns are joined with spaces into one filter, for the client kind "*.p12 *.pfx".
    panel->setNameFilter(patterns.join(u' '));
    QPointer<QVCertificateEntryWindowController> self(this);
    connect(panel, &QFileDialog::accepted, this, [self, panel] {
        const QStringList picked = panel->selectedFiles();
        if (self && !picked.isEmpty()) self->fileChosen(picked.first());
    });
    // open() returns at once and makes the panel window-modal, so the result arrives later through
    // accepted. The kind cannot be clicked over in the dialog meanwhile, and the path is filed
    // under the kind it was picked for.
    panel->open();
}

// An empty file field ends in a warning before the sheet is shown or anything is dispatched.
void QVCertificateEntryWindowController::doOk() {
    if (txtFile->text().isEmpty()) {
        QVProfileError e;
        e.value = QVProfileError::QVEnvErrorCode::certRegisterFileEmpty;
        QVProfileMessage::showMessage(dialog_.get(), e, {}, QVProfileMessage::AlertStyle::Warning, {});
        return;
    }
    // Checked first so that a second call while the sheet is up does not open another one.
    if (!cerWaitingCtl->m_bSheetShowing()) cerWaitingCtl->showWaitingSheetOnParent(dialog_.get());
    qv::profiles::QVCertificate certificate;
    certificate.type = isClientKind() ? 1 : 2;
    certificate.Path = txtFile->text();
    // A password typed for the client kind survives a switch to CA in the hidden field, so it is
    // left out here explicitly.
    certificate.Password = isClientKind() ? txtPsw->text() : QString();
    const auto store = qv::profiles::ProfileStore::shared();
    if (!store) return;
    try {
        store->dispatch(PreferencesMainActionCreator::deviceCertRegister(deviceSerialNo, certificate));
    } catch (const std::exception& e) {
        // A failed dispatch must take the sheet down again, otherwise the dialog would stay
        // blocked by it.
        endWaiting();
        QVLOG_ERROR("doOk(_:): %s", e.what());
    }
}

// Clears the visible fields; the two remembered paths are cleared by prepareShowWindow at the next
// opening.
void QVCertificateEntryWindowController::doCancel() {
    txtFile->clear();
    txtPsw->clear();
    PreWndActionParam p;
    p.windowID = PreferenceState::certificateEntryWindow;
    p.beforeWindowID = PreferenceState::preferenceWindow;
    p.action = PreWndAction::close;
    p.modal = true;
    // A fresh UUID makes the param of each close action different from the one before.
    p.param = QVariantMap{{QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)}};
    dispatchPreferenceAction(PreferencesMainActionCreator::windowAction(p), "doCancel(_:)");
}

} // namespace qv::preferences
