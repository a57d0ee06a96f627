#pragma once

// The date search sheet: the kind of date (scan, modified, document), a start and an end date, each
// with a calendar button, OK and Cancel. A start moved after the end takes the end along 0.2 s later
// (and the reverse); OK refuses a range that is still reversed. The calendar is an overlay inside the
// sheet that reports the user's first pick and closes; a press elsewhere in the sheet, or the sheet
// losing the focus to another application, closes it.

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <optional>

namespace qv::dazu {

class QVHDatePickerViewCtl : public QWidget {
    Q_OBJECT
public:
    explicit QVHDatePickerViewCtl(QWidget* parent = nullptr);
    QCalendarWidget* datePicker() const { return datePicker_; }
    std::function<void(const QDate&)> setDate;
    std::function<void()> closeDatePickerWindow;

private:
    QCalendarWidget* datePicker_;
};

// The calendar pop-up, kept inside its host (the sheet) under the date field it was opened for.
class QVHDatePickerWndCtl : public QObject {
    Q_OBJECT
public:
    explicit QVHDatePickerWndCtl(QObject* parent = nullptr);
    ~QVHDatePickerWndCtl() override;
    void beginForTextField(QWidget* parent, const QDateTime& date, bool isStartDateWindow);
    void closeWindow();
    bool isVisible() const;
    QVHDatePickerViewCtl* datePickerViewCtl() const { return view_; }
    std::optional<bool> isStartDateWindow;
    std::function<void(const QDate&)> setDate;

private:
    QPointer<QVHDatePickerViewCtl> view_;
    QPointer<QWidget> host_;
    QSize hostSize_;
};

class QVHSearchForDateWndCtl : public QDialog {
    Q_OBJECT
public:
    explicit QVHSearchForDateWndCtl(std::function<QString(const QString&)> localize = {},
                                    QWidget* parent = nullptr);
    ~QVHSearchForDateWndCtl() override;

    QLabel* dateSearchText;
    QLabel* dateTypeSelectText;
    QComboBox* dateTypeSelectPopUpBtn;
    QWidget* startDateContainerView;
    QDateTimeEdit* startDatePicker;
    QPushButton* startDateImageButton;
    QWidget* endDateContainerView;
    QDateTimeEdit* endDatePicker;
    QPushButton* endDateImageButton;
    QPushButton* entrueButton;
    QPushButton* cancelButton;
    std::optional<bool> isSettingStartDate;
    QVHDatePickerWndCtl* datePickerWindowCtl() const { return datePicker_; }
    // Runs the range rule later; a 0.2 s single-shot timer by default (tests run it when they like).
    std::function<void(int ms, std::function<void()>)> runAfter;

    void setUpTitleAndDate();
    void setDate(const QDateTime& date);
    void calendarSetDate(const QDate& date);
    void startDateImageButtonAction();
    void endDateImageButtonAction();
    void entrueButtonAction();
    void cancelButtonAction();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void pickerChanged(QDateTimeEdit* picker, const QDateTime& date);
    std::function<QString(const QString&)> localize_;
    QVHDatePickerWndCtl* datePicker_;
    QDateTime lastStart_, lastEnd_;
};

} // namespace qv::dazu
