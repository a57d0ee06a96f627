#pragma once

// The tax settings of receipts on the OCR page: up to five taxes, each a switch and a name of at most
// ten characters. A change is saved in the scan daemon at once and reaches the preferences slice
// when the daemon has accepted it; names must differ from the other taxes' saved names.

#include "qv/profiles/ComSetting.h"
#include "qv/profiles/store/QVProfileBaseControllers.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <functional>
#include <optional>
#include <utility>

namespace qv::preferences {

class QVMultiTaxViewController : public qv::profiles::QVProfileBaseViewController {
    Q_OBJECT
public:
    explicit QVMultiTaxViewController(QWidget* parent = nullptr);

    static constexpr int kRows = 5;

    void updateTaxGroup(int index, const qv::profiles::QVTaxSettings& tax);
    void changeTaxChk(QCheckBox* sender);
    void changeTax(QLineEdit* sender);
    bool isDuplicateTaxName(const QString& name, const QLineEdit* currentTextField) const;
    void saveCommonSetting(const QList<qv::profiles::QVTaxSettings>& taxSetting, int atindex);
    void sameErrMsgCallBack(int response);
    // The last edit checked when the preferences window closes: false keeps the window open (a
    // duplicate name, whose message is shown); true with the list to save.
    std::pair<bool, QList<qv::profiles::QVTaxSettings>> isValidDataChanged();
    // Whether a name field differs from the saved taxes.
    bool hasUnsavedName() const;

    // Sends the common settings to the scan daemon; `done` gets its answer, or none when the
    // request failed. By default the daemon's settings save over the bus.
    using SaveDone = std::function<void(std::optional<qint64> result)>;
    std::function<void(const qv::profiles::QVComSetting& common, SaveDone done)> saveCommon;

    QLabel* txtMultiTax = nullptr;
    QLabel* txtMultiTaxDes = nullptr;
    QList<QCheckBox*> taxCheckboxes;
    QList<QLineEdit*> taxTextFields;
    QPointer<QLineEdit> errorTextField;

protected:
    std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState) override;
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;
};

} // namespace qv::preferences
