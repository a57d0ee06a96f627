/*
 * Asks for the password of a PDF in two matching fields and hands the result on twice: in plain
 * form to the m_given callback, then sealed in a message through m_send. OK, Cancel, a dismissed
 * window and a layout that fails to open all take this route, with an empty string standing for no
 * password. Calling closeWindow alone closes the window without handing anything on.
 */
#include "QVPDFPasswordWndController.h"

#include "Alerts.h"
#include "DaemonControls.h"
#include "QVLog/QVLog.h"
#include "QVOCRProcess.h"
#include "qv/keychain/SuiteSecret.h"
#include "qv/plist/Archive.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::resident::scan {

// Accepts printable ASCII only, codes 32 to 126: a space passes, while a tab (9) or é (233) does
// not. Empty text is valid, so a field can be cleared, and the cursor may stand right after the
// last character.
bool pdfPasswordEditValid(const QString& text, int cursor) {
    if (text.size() > kPdfPasswordMaxLength) return false;
    if (cursor < 0 || cursor > text.size()) return false;
    for (const QChar c : text)
        if (c.unicode() < 32 || c.unicode() > 126) return false;
    return true;
}

// Never answers Intermediate, so the field refuses a bad edit outright and keeps its old text; a
// paste that is too long is dropped whole, not cut. Only excess length beeps.
QValidator::State QVPDFPasswordFormatter::validate(QString& input, int& pos) const {
    if (pdfPasswordEditValid(input, pos)) return Acceptable;
    if (input.size() > kPdfPasswordMaxLength) QApplication::beep();
    return Invalid;
}

QVariantMap pdfPasswordMessage(const QString& password) {
    QString sealed;
    if (!password.isEmpty()) {
        const std::optional<std::string> s = qv::keychain::sealSuiteSecret(password.toStdString());
        // When sealing fails the message still goes out with an empty PASSWORD, just as for no
        // password; the plain text is never put in its place.
        if (s)
            sealed = QString::fromStdString(*s);
        else
            QVLOG_ERROR("the PDF password could not be sealed; none is sent.");
    }
    const QVariantMap info{{QStringLiteral("PASSWORD"), sealed}};
    return {{QStringLiteral("EventClass"), QStringLiteral("smec")},
            {QStringLiteral("EventID"), QStringLiteral("smps")},
            {QStringLiteral("smpd"),
             qv::plist::archiveRecord(QLatin1String(kServerDictionaryArchiveType), info)}};
}

QVPDFPasswordWndController::QVPDFPasswordWndController(Sender send, std::function<void(const QString&)> given,
                                                       QWidget* parent)
    : QVMonitorWndController(parent, QStringLiteral("QVPDFPasswordWindow")), m_send(std::move(send)),
      m_given(std::move(given)) {}

bool QVPDFPasswordWndController::loadLayout(const QString& name) {
    // Builds only its own layout; any other name is refused. The widgets are children of the
    // window, which deletes them.
    if (name != QLatin1String("QVPDFPasswordWindow")) return false;
    auto* message = new QLabel(text(QStringLiteral("PDFMessage")), this);
    message->setObjectName(QStringLiteral("m_txtMessage"));
    message->setWordWrap(true);
    auto* formatter = new QVPDFPasswordFormatter(this);
    m_password = new QVSecureTextField(this);
    m_password->setObjectName(QStringLiteral("m_inputPassword"));
    m_confirm = new QVSecureTextField(this);
    m_confirm->setObjectName(QStringLiteral("m_inputConfirm"));
    for (QVSecureTextField* f : {m_password, m_confirm})
        f->setValidator(formatter);
    auto* form = new QFormLayout;
    form->addRow(text(QStringLiteral("PDFPassword")), m_password);
    form->addRow(text(QStringLiteral("PDFConfirm")), m_confirm);
    auto* cancel = new QPushButton(text(QStringLiteral("SheetWindowCancelText")), this);
    cancel->setObjectName(QStringLiteral("m_btnCancel"));
    // Buttons in a Qt dialog take Enter while they have the focus; with this off, Enter goes to
    // the default button, OK.
    cancel->setAutoDefault(false);
    auto* ok = new QPushButton(text(QStringLiteral("SheetWindowOkText")), this);
    ok->setObjectName(QStringLiteral("m_btnOK"));
    ok->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QVPDFPasswordWndController::cancelAction);
    connect(ok, &QPushButton::clicked, this, &QVPDFPasswordWndController::okAction);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setTabOrder(m_password, m_confirm);
    return true;
}

int64_t QVPDFPasswordWndController::openWindow() {
    const int64_t rc = openLayout();
    if (rc != 0) {
        QVLOG_ERROR("Input Password1 Window Failed to Open!");
        // The scan goes on as if the user had cancelled: no password.
        if (m_given) m_given(QString());
        sendPasswordToImg(QString());
        return rc;
    }
    setWindowTitle(text(QStringLiteral("PDFTitle")));
    // The window object can be opened again, so entries of an earlier use are removed before it is
    // shown.
    m_password->clear();
    m_confirm->clear();
    repositionWindow(nullptr);
    show();
    m_password->setFocus();
    setWindowOpened(true);
    return 0;
}

void QVPDFPasswordWndController::okAction() {
    const QString password = m_password->text();
    const QString confirm = m_confirm->text();
    // Only two empty fields count as no password. If one is filled, as with "abc" and "", the
    // comparison below reports a mismatch. In both cases the window stays open and nothing is
    // sent.
    if (password.isEmpty() && confirm.isEmpty()) {
        MsgAlert(text(QStringLiteral("errNoPassword")), QString(), 0);
        m_password->setFocus();
        return;
    }
    if (password != confirm) {
        MsgAlert(text(QStringLiteral("errSamePassword")), QString(), 0);
        m_password->setFocus();
        return;
    }
    if (m_given) m_given(password);
    sendPasswordToImg(password);
    closeWindow();
}

void QVPDFPasswordWndController::cancelAction() {
    if (m_given) m_given(QString());
    sendPasswordToImg(QString());
    closeWindow();
}

// Qt calls this for Escape and the close box, so dismissing the window also sends the empty
// password. While closeWindow is running it does nothing, which prevents a second message.
void QVPDFPasswordWndController::reject() {
    if (!m_closing) cancelAction();
}

void QVPDFPasswordWndController::sendPasswordToImg(const QString& password) {
    if (m_send) m_send(kRowPdfPassword, pdfPasswordMessage(password));
}

int64_t QVPDFPasswordWndController::closeWindow() {
    if (m_closing) return 0;
    // done() emits signals, and a slot may call back into closeWindow or reject; the flag makes
    // those calls return at once. It is cleared afterwards so that the window can be opened and
    // closed again.
    m_closing = true;
    setWindowOpened(false);
    done(-1001);
    m_closing = false;
    return 0;
}

} // namespace qv::resident::scan
