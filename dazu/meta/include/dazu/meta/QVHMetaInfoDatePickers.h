#pragma once

// The date pickers of the metadata panel: the inline date field of a date cell, which reports its
// value 1 second after it lost the focus unless the focus came back; the calendar that a date cell
// opens from its button, which reports the first day the user picks and closes; and the calendar
// view itself, which never keeps the focus.
//
// A report names its picker ("%p" of the picker), the fill generation its pane gave the cell and the
// contents selected when the picker got the focus, so that a pane can drop the report of a picker it
// has replaced and edit the contents the user edited even when the selection moved on. Pending
// reports are delivered before the next selection update (flushPendingReports()).

#include <QCalendarWidget>
#include <QDate>
#include <QDateEdit>
#include <QFrame>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

namespace qv::dazu {

struct QVHDateReport {
    QDate date;
    QString identity;
    quint64 generation = 0;
    QStringList objectIds;
    // The focus left the picker through Tab or Shift+Tab.
    bool byTab = false;
};

class QVHMetaInfoDatePickerView : public QDateEdit {
    Q_OBJECT
public:
    static constexpr int kGraceMs = 1000;

    explicit QVHMetaInfoDatePickerView(QWidget* parent = nullptr);
    ~QVHMetaInfoDatePickerView() override;

    std::function<void(const QVHDateReport&)> resign;
    std::function<void(const QVHDateReport&)> resignForReceipt;
    // The pending report (running while the focus is away within the grace period).
    QTimer* timer = nullptr;
    // Set by the pane each time it fills the cell.
    quint64 fillGeneration = 0;
    // The object ids of the selected contents; the stored selection by default.
    static std::function<QStringList()>& selectedIds();

    QString identity() const;
    // Reports now (on the next turn of the event loop).
    void saveDateValue();
    // Delivers every pending report at once.
    static void flushPendingReports();
    // A pane's check: the report is of the picker its cell holds now and of the current fill.
    static bool accepts(const QVHDateReport& report, const QVHMetaInfoDatePickerView* current,
                        quint64 generation);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void deliver(const QVHDateReport& report);
    QVHDateReport report() const;
    QStringList idsAtFocus_;
    bool leftByTab_ = false;
};

// The calendar of the date popover: never takes the keyboard focus.
class QVHDatePickerView : public QCalendarWidget {
    Q_OBJECT
public:
    explicit QVHDatePickerView(QWidget* parent = nullptr);
};

// The content of the date popover: the first day the user picks goes to SetDate, then the popover
// closes. Dates set by the program report nothing.
class QVHInformationDatePickerViewCtl : public QFrame {
    Q_OBJECT
public:
    explicit QVHInformationDatePickerViewCtl(QWidget* parent = nullptr);
    QVHDatePickerView* DateSet = nullptr;
    std::optional<QDate> dateValue;
    std::function<void()> PopoverClose;
    std::function<void(const QDate&)> SetDate;
    // Attached: picks report; the owner detaches while it sets the shown date.
    bool isDelegate = true;
    void datePicked(const QDate& date);
};

} // namespace qv::dazu
