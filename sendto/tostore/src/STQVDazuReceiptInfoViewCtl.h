#pragma once

// The receipt data form beside the pages: the receipt or invoice data of the current content, typed
// or picked from the export's lookup lists, with the invoice rows (terms, due date) shown only for
// invoices and the extra tax rows the home application's tax settings ask for. Hidden rows keep
// their values, which the form still collects.

#include <QMap>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace qv::sendto::tostore {

class STQVDazuReceiptInfoViewCtl : public QWidget {
public:
    explicit STQVDazuReceiptInfoViewCtl(QWidget* parent = nullptr);

    void setScanContentInfo(const QVariantMap& exportResult);
    void setSettingPlistInfo(const QVariantMap& switches);
    // Builds the rows (after the two calls above).
    void awakeFromNib();
    void setContentInfo(const QVariantMap& content) { dictContentInfo_ = content; }
    void refreshReceiptInfo();
    // {"reserveInteger0", "ReceiptInfo"} of what the form shows.
    QVariantMap getContentInfo() const;
    QVariantMap getSettingPlistInfo();
    // 0 receipt, 1 invoice.
    void setFrameForControl(int status);
    // The keyboard order from `before` through the form to `after`.
    void recalculateKeyLoop(QWidget* before, QWidget* after);
    int mode() const { return mode_; }

    QLineEdit* field(const QString& key) const { return fields_.value(key); }
    QComboBox* statusPopUp() const { return popDocTypeSatus_; }

private:
    QLineEdit* addLine(const QString& key, const char* titleKey, int maxLength, bool lookup);
    void addRow(QWidget* title, QWidget* input, QWidget* button = nullptr);
    void showPopUpMenu(const QString& key, QToolButton* button);
    QToolButton* addCalendarButton(QLineEdit* edit, const QString& name);
    void showDatePicker(QLineEdit* edit, QToolButton* button);
    void finishDate(QLineEdit* edit);
    void categoryChanged();
    QString amountText(const QVariant& value) const;

    QVariantMap dictScanContentInfo_;
    QVariantMap dictContentInfo_;
    QVariantMap dictSettingPlistInfo_;
    QGridLayout* grid_ = nullptr;
    int nextRow_ = 0;
    int mode_ = 0;
    QComboBox* popDocTypeSatus_ = nullptr;
    QMap<QString, QLineEdit*> fields_;
    QMap<QString, QToolButton*> buttons_;
    QMap<QString, QLabel*> titles_;
    QLabel* txtReceiptDate_ = nullptr;
    QLabel* txtRefNo_ = nullptr;
    QList<QWidget*> invoiceRows_;
    QPlainTextEdit* txtDescription_ = nullptr;
    QPlainTextEdit* txtComment_ = nullptr;
    QCheckBox* showQuvindraDazuWindow_ = nullptr;
    QCheckBox* doNotShowTheDialogAgain_ = nullptr;
    QStringList shownTaxKeys_;
    QString categoryBeforeEdit_;
    QMenu* popOver_ = nullptr;
    QCalendarWidget* datePopOver_ = nullptr;
    QPointer<QLineEdit> pickingFor_;
};

} // namespace qv::sendto::tostore
