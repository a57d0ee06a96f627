#pragma once

// The window that asks for the password of password-protected PDF output during a scan. The
// password reaches the image-processing server over the bus only, sealed with the suite's secret; it
// is never written into the scan-settings file. Main thread only.

#include "QVMonitorWndController.h"

#include <QValidator>
#include <QVariantMap>

#include <functional>

namespace qv::resident::scan {

class QVSecureTextField;

// A PDF password: at most 16 printable ASCII characters.
inline constexpr int kPdfPasswordMaxLength = 16;
bool pdfPasswordEditValid(const QString& text, int cursor);

class QVPDFPasswordFormatter : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// The send row and message that hand the password to the image-processing server ("" = none).
inline constexpr int kRowPdfPassword = 75;
QVariantMap pdfPasswordMessage(const QString& password);

class QVPDFPasswordWndController : public QVMonitorWndController {
    Q_OBJECT
public:
    using Sender = std::function<void(int row, const QVariantMap& message)>;
    // `given` hears the password the user gave (empty on Cancel), for the running scan.
    QVPDFPasswordWndController(Sender send, std::function<void(const QString&)> given,
                               QWidget* parent = nullptr);
    int64_t openWindow();
    int64_t closeWindow() override;
    void okAction();
    void cancelAction();
    QVSecureTextField* passwordInput() const { return m_password; }
    QVSecureTextField* confirmInput() const { return m_confirm; }

protected:
    bool loadLayout(const QString& name) override;
    void reject() override;

private:
    void sendPasswordToImg(const QString& password);
    Sender m_send;
    std::function<void(const QString&)> m_given;
    QVSecureTextField* m_password = nullptr;
    QVSecureTextField* m_confirm = nullptr;
    bool m_closing = false;
};

} // namespace qv::resident::scan
