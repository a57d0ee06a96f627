#pragma once

// The window in which the user registers a certificate in the scanner: a client certificate with its
// password, or a CA certificate without one. The scan daemon checks and registers the file; the
// window shows what it answers.

#include "QVCommunicationClient.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv::wizard {

class QVWaitingController;

class QVCertificateEntryWindowController : public QDialog {
    Q_OBJECT
public:
    explicit QVCertificateEntryWindowController(QVCommunicationClient& client, QWidget* parent = nullptr);
    QString deviceSerialNo;
    QString fileForClient;
    QString fileForCA;
    QPointer<QRadioButton> checkboxClient;
    QPointer<QRadioButton> checkboxCA;
    QPointer<QLabel> txtDes;
    QPointer<QLineEdit> txtFile;
    QPointer<QLabel> txtPswEx;
    QPointer<QLineEdit> txtPsw;
    QPointer<QPushButton> btnChoose;
    QPointer<QPushButton> btnOk;
    QPointer<QPushButton> btnCancel;
    // Shown while the registration runs.
    QPointer<QVWaitingController> waiting;

    void changeState(QRadioButton* sender);
    // The open panel; `chosen` takes its path (tests hand a path to it directly).
    void chooseFile();
    void chosen(const QString& path);
    void doOk();
    void doCancel();
    // The daemon's answer's message key for a result code.
    static QString messageKeyOf(qint64 code);

private:
    void showMessage(const QString& informative, bool closeOnOk);
    QVCommunicationClient& client_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace qv::wizard
