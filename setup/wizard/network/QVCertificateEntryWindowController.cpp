#include "QVCertificateEntryWindowController.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "qv/plist/QtPlist.h"
#include "qv/profiles/FormatterValidator.h"
#include "qv/strings/LocalizedString.h"
#include "qv/wizard/Messages.h"
#include "qv/wizard/WizardConstants.h"
#include "qv/wizard/controls/QVPasswordTextFormatter.h"
#include "qv/wizard/controls/QVWaitingController.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace qv::wizard {

namespace {

QString text(const char* key) {
    return qv::strings::localizedString(key);
}

} // namespace

QVCertificateEntryWindowController::QVCertificateEntryWindowController(QVCommunicationClient& client,
                                                                       QWidget* parent)
    : QDialog(parent), client_(client) {
    setObjectName(QStringLiteral("QVCertificateEntryWnd"));
    setWindowTitle(text("IDS_BTN_REGISTER_CERTIFACTE"));
    auto* grid = new QGridLayout(this);
    checkboxClient = new QRadioButton(text("IDS_CERTIFICATE_ENTRY_CLIENT"), this);
    checkboxCA = new QRadioButton(text("IDS_CERTIFICATE_ENTRY_CA"), this);
    auto* group = new QButtonGroup(this);
    group->addButton(checkboxClient);
    group->addButton(checkboxCA);
    txtDes = new QLabel(this);
    txtDes->setWordWrap(true);
    txtFile = new QLineEdit(this);
    txtFile->setObjectName(QStringLiteral("txtFile"));
    txtFile->setEnabled(false);
    txtFile->setMaxLength(255);
    txtPswEx = new QLabel(text("IDS_CERTIFICATE_ENTRY_PSWEX"), this);
    txtPsw = new QLineEdit(this);
    txtPsw->setObjectName(QStringLiteral("txtPsw"));
    txtPsw->setEchoMode(QLineEdit::Password);
    new qv::profiles::FormatterValidator(txtPsw, std::make_shared<QVPasswordTextFormatter>());
    btnChoose = new QPushButton(text("IDS_SETTING_TITLE_CHOOSE"), this);
    btnOk = new QPushButton(text(IDS_BTN_OK), this);
    btnCancel = new QPushButton(text(IDS_BTN_CANCEL), this);
    grid->addWidget(checkboxClient, 0, 0);
    grid->addWidget(checkboxCA, 0, 1);
    grid->addWidget(txtDes, 1, 0, 1, 3);
    grid->addWidget(new QLabel(text("IDS_CERTIFICATE_ENTRY_FILEEX"), this), 2, 0);
    grid->addWidget(txtFile, 2, 1);
    grid->addWidget(btnChoose, 2, 2);
    grid->addWidget(txtPswEx, 3, 0);
    grid->addWidget(txtPsw, 3, 1);
    grid->addWidget(btnCancel, 4, 1);
    grid->addWidget(btnOk, 4, 2);
    connect(checkboxClient, &QAbstractButton::clicked, this, [this] { changeState(checkboxClient); });
    connect(checkboxCA, &QAbstractButton::clicked, this, [this] { changeState(checkboxCA); });
    connect(btnChoose, &QAbstractButton::clicked, this, [this] { chooseFile(); });
    connect(btnOk, &QAbstractButton::clicked, this, [this] { doOk(); });
    connect(btnCancel, &QAbstractButton::clicked, this, [this] { doCancel(); });
    waiting = new QVWaitingController(this);
    btnCancel->setFocus(Qt::OtherFocusReason);
    checkboxClient->setChecked(true);
    changeState(checkboxClient);
}

void QVCertificateEntryWindowController::changeState(QRadioButton* sender) {
    const bool ca = sender == checkboxCA;
    txtDes->setText(text(ca ? "IDS_CERTIFICATE_ENTRY_CADES" : "IDS_CERTIFICATE_ENTRY_CLIENTDES"));
    txtPswEx->setVisible(!ca);
    txtPsw->setVisible(!ca);
    txtFile->setText(ca ? fileForCA : fileForClient);
}

void QVCertificateEntryWindowController::chooseFile() {
    auto* panel = new QFileDialog(this);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setNameFilter(checkboxClient->isChecked() ? QStringLiteral("*.p12 *.pfx")
                                                     : QStringLiteral("*.cer *.crt *.der *.pem"));
    connect(panel, &QFileDialog::fileSelected, this, [this](const QString& path) { chosen(path); });
    panel->open();
}

void QVCertificateEntryWindowController::chosen(const QString& path) {
    if (path.isEmpty()) return;
    txtFile->setText(path);
    (checkboxClient->isChecked() ? fileForClient : fileForCA) = path;
}

QString QVCertificateEntryWindowController::messageKeyOf(qint64 code) {
    switch (code) {
    case 0:
        return QStringLiteral("IDS_MSG_CERTIFICATE_SUCCESS");
    case -1:
        return QStringLiteral("IDS_MSG_CERTIFICATE_FILE_NOT_EXIST");
    case -2:
        return QStringLiteral("IDS_MSG_CERTIFICATE_FILE");
    case -3:
        return QStringLiteral("IDS_MSG_CERTIFICATE_FILE_OVERSIZE");
    case 20:
    case 21:
        return QStringLiteral("IDS_MSG_CERTIFICATE_SCANNER_NOT_FOUND");
    case 32:
        return QStringLiteral("IDS_MSG_CERTIFICATE_PASSWORD");
    default:
        return QStringLiteral("IDS_MSG_ERROR_COMMON");
    }
}

void QVCertificateEntryWindowController::showMessage(const QString& informative, bool closeOnOk) {
    MessageMode mode = MessageMode::make(IDS_BTN_OK);
    mode.strInfo = informative;
    showComfirmMessage(nullptr, this, mode, [this, closeOnOk](qint64 response) {
        if (closeOnOk && response == kAlertFirstButtonReturn) accept();
    });
}

void QVCertificateEntryWindowController::doOk() {
    const QString path = txtFile->text();
    if (path.isEmpty()) {
        showMessage(text("IDS_MSG_CERTIFICATE_FILE_CHOOSE"), false);
        return;
    }
    // Only a regular file the user can read goes to the daemon.
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable()) {
        showMessage(text("IDS_MSG_CERTIFICATE_FILE_NOT_EXIST"), false);
        return;
    }
    const bool client = checkboxClient->isChecked();
    const QVariantMap certificate{{QStringLiteral("type"), qint64(client ? 1 : 2)},
                                  {QStringLiteral("Password"), client ? txtPsw->text() : QString()},
                                  {QStringLiteral("Path"), file.absoluteFilePath()}};
    // The password leaves the window with the request.
    txtPsw->clear();
    // The user waits under the turning sheet until the daemon answers.
    waiting->showSheet(this);
    const std::weak_ptr<int> alive = alive_;
    client_.XPCDeviceCertRegister(
        deviceSerialNo, certificate,
        [this, alive](const QVariantMap& reply) {
            qv::mainQueueAsync([this, alive, reply] {
                if (!alive.lock()) return;
                waiting->closeWaitingSheet();
                const qint64 code =
                    qv::plist::variantAsInteger(reply.value(QString::fromLatin1(ERROR_CODE))).value_or(0);
                const QString key = messageKeyOf(code);
                QString message = qv::strings::localizedString(key.toLatin1().constData());
                if (key == QLatin1String("IDS_MSG_ERROR_COMMON")) message = message.arg(code);
                showMessage(message, code == 0);
            });
        },
        [this, alive](const QVXPCError& error) {
            QVLOG_ERROR("doOk(_:): the certificate was not sent: %d", error.code);
            qv::mainQueueAsync([this, alive] {
                if (alive.lock()) waiting->closeWaitingSheet();
            });
        });
}

void QVCertificateEntryWindowController::doCancel() {
    txtFile->clear();
    txtPsw->clear();
    reject();
}

} // namespace qv::wizard
