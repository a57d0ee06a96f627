#pragma once

// The modal window in which the user enters a receipt currency code of their own: at most three
// letters A to Z, kept in upper case. Saving a code makes it the receipts' default currency; saving
// an empty one removes it, after asking. The preferences core shows the window and closes it once
// the daemon has saved the code or the user cancels.

#include "qv/profiles/store/QVProfileBaseControllers.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace qv::profiles {
class FormatterValidator;
}

namespace qv::preferences {

class QVCustomCurrencyWindowController : public qv::profiles::QVProfileBaseWindowController {
    Q_OBJECT
public:
    explicit QVCustomCurrencyWindowController(QWidget* parentWindow = nullptr, QObject* parent = nullptr);
    ~QVCustomCurrencyWindowController() override;

    QWidget* window() const override { return dialog_.get(); }
    QDialog* dialog() const { return dialog_.get(); }
    // Before each showing: Cancel takes the focus.
    void prepareShowWindow();

    void doOk();
    void doCancel();
    void cancelCallBack(int response);
    void saveCustomCurrecy(const QString& strCustomCurrency);
    void closeWindow();

    QLabel* customCurrencyDesc = nullptr;
    QLineEdit* customCurrencyInput = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    // The saved code, as last taken from the state: what Cancel puts back and OK compares with.
    QString customCurrencyOpen;

    std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState) override;

protected:
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;

private:
    std::unique_ptr<QDialog> dialog_;
    qv::profiles::FormatterValidator* formatter_ = nullptr;
    // The first state after subscribing always fills the field.
    bool taken_ = false;
};

} // namespace qv::preferences
