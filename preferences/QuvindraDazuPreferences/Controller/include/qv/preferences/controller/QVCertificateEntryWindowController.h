#pragma once

// The window that registers a certificate in a network scanner: a client certificate (a PKCS #12
// file with its password) or a CA certificate. Each kind keeps the file chosen for it while the
// window is open; OK sends the kind, the path and, for a client certificate, the password to the
// scan daemon under a waiting sheet, and the preferences core shows the daemon's answer. The
// password stays in the secure field and in the request; it is cleared on Cancel and at every opening.

#include "qv/profiles/store/QVProfileBaseControllers.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include <memory>

namespace qv::dazu {
class QVWaitingController;
}

namespace qv::preferences {

class QVCertificateEntryWindowController : public QObject {
    Q_OBJECT
public:
    explicit QVCertificateEntryWindowController(QWidget* parentWindow = nullptr, QObject* parent = nullptr);
    ~QVCertificateEntryWindowController() override;

    QWidget* window() const { return dialog_.get(); }
    QDialog* dialog() const { return dialog_.get(); }

    void prepareShowWindow(const QVariant& param);
    void endWaiting();
    void changeState(QAbstractButton* sender);
    void chooseFile();
    void doOk();
    void doCancel();
    bool isClientKind() const { return checkboxClient->isChecked(); }
    bool isWaiting() const;

    // The file types the panel offers for the kind selected now.
    QStringList allowedFileTypes() const;
    // Takes the path chosen in the panel for the kind selected now.
    void fileChosen(const QString& path);
    // The panel's stand-in for tests: given the allowed types, it answers a path or nothing.
    std::function<std::optional<QString>(const QStringList&)> runPanel;

    QRadioButton* checkboxClient = nullptr;
    QRadioButton* checkboxCA = nullptr;
    QLabel* txtDes = nullptr;
    QLabel* txtFileEx = nullptr;
    QLineEdit* txtFile = nullptr;
    QLabel* txtPswEx = nullptr;
    QLineEdit* txtPsw = nullptr;
    QPushButton* btnChoose = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QString deviceSerialNo;
    QString fileForClient;
    QString fileForCA;
    qv::dazu::QVWaitingController* cerWaitingCtl = nullptr;

private:
    std::unique_ptr<QDialog> dialog_;
};

} // namespace qv::preferences
