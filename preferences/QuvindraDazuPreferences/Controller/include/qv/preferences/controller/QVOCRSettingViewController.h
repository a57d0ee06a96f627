#pragma once

// The preferences window's OCR page: the recognition language of newly scanned documents, business
// cards and receipts, and the receipts' default currency, which may be a code of the user's own.
// Every choice is saved in the scan daemon through the preferences actions at once; the pop-ups
// show what the preferences slice holds.

#include "qv/profiles/QVEnumBase.h"
#include "qv/profiles/store/QVProfileBaseControllers.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::preferences {

class QVMultiTaxViewController;

class QVOCRSettingViewController : public qv::profiles::QVProfileBaseViewController {
    Q_OBJECT
public:
    // `showAIControl`: the introduction also speaks of the AI recognition.
    explicit QVOCRSettingViewController(bool showAIControl = false, QWidget* parent = nullptr);

    // Reloads the installed languages and refills the three language pop-ups.
    void updateOCRPopButton();
    // Enables and selects the language pop-ups from the stored values, or disables them.
    void updatePopSelectItem();
    // Refills the currency pop-up and selects the stored default currency.
    void reloadCurrency();
    // The receipt box's title and note for the scanners added so far.
    void viewWillAppear();

    void changeOCRSelectItem(QComboBox* sender);
    void saveOcrChange(QComboBox* ocrPopBtn);
    void selectedCurrency();
    void showCustomCurrency();

    // Where the receipt box's note goes for a note of `noteWidth`, the box's width and the receipt
    // caption's left edge, right edge and width: its left edge, whether it is right aligned, and its
    // width (the available width when it wraps).
    struct NotePlacement {
        int x = 0;
        bool rightAligned = false;
        int width = 0;
    };
    static NotePlacement receiptNotePlacement(int noteWidth, int boxWidth, int captionX, int captionWidth,
                                              int popUpX);

    QGroupBox* boxDocument = nullptr;
    QGroupBox* boxCard = nullptr;
    QGroupBox* boxReceipt = nullptr;
    QLabel* txtDocumentEx = nullptr;
    QLabel* txtCardEx = nullptr;
    QLabel* txtReceiptEx = nullptr;
    QLabel* txtCurrencyEx = nullptr;
    QLabel* txtCurrencyDes = nullptr;
    QLabel* txtCurrencyTitle = nullptr;
    QComboBox* btnDocument = nullptr;
    QComboBox* btnCard = nullptr;
    QComboBox* btnReceipt = nullptr;
    QComboBox* currencyPopBtn = nullptr;
    QPushButton* btnCustomize = nullptr;
    QLabel* txtSpecify = nullptr;
    QLabel* txtReceiptDesc = nullptr;
    // The tax settings, below the currency in the receipt box.
    QVMultiTaxViewController* multiTaxVC = nullptr;

    QString defaultCurrency;
    QString strCustomCurrency;
    qint64 iDocumentIndex = 99;
    qint64 iCardIndex = 99;
    qint64 iReceiptIndex = 1000;
    QList<qv::profiles::UIInfo> UIinfoOflagOcrListAll;

protected:
    std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState) override;
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The receipt note beside the pop-up, at the box's trailing edge or wrapped under the caption.
    void layoutReceiptNote();
};

} // namespace qv::preferences
