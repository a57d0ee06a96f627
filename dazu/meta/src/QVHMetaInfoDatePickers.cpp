/*
 * Reports a date field's value a short grace time after the field loses focus, and shows a
 * calendar that picks one date. A focus loss starts the field's timer and puts the field in a
 * static set; the timeout, or an earlier flushPendingReports(), turns its state into a report for
 * the resign callbacks. Focus that returns in time drops the report. The calendar frame answers a
 * pick through its SetDate and PopoverClose callbacks.
 */
#include "dazu/meta/QVHMetaInfoDatePickers.h"

#include "dazu/common/Routes/MainWindowQueries.h"

#include "qv/defaults/Defaults.h"

#include <QFocusEvent>
#include <QVBoxLayout>

#include <set>

namespace qv::dazu {

namespace {
std::set<QVHMetaInfoDatePickerView*>& pending() {
    static std::set<QVHMetaInfoDatePickerView*> pickers;
    return pickers;
}
} // namespace

QVHMetaInfoDatePickerView::QVHMetaInfoDatePickerView(QWidget* parent) : QDateEdit(parent) {
    setCalendarPopup(false);
    setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(kGraceMs);
    connect(timer, &QTimer::timeout, this, [this] {
        // Taken out of the set first, so that a flush before the queued delivery does not report
        // this field a second time.
        pending().erase(this);
        saveDateValue();
    });
}

QVHMetaInfoDatePickerView::~QVHMetaInfoDatePickerView() {
    pending().erase(this);
}

std::function<QStringList()>& QVHMetaInfoDatePickerView::selectedIds() {
    static std::function<QStringList()> ids = [] {
        return ::qv::Defaults::standard()
            ->value(QLatin1String(MainWindowDefaultsKey::SelectedContens))
            .toStringList();
    };
    return ids;
}

QString QVHMetaInfoDatePickerView::identity() const {
    return QString::asprintf("%p", static_cast<const void*>(this));
}

void QVHMetaInfoDatePickerView::focusInEvent(QFocusEvent* event) {
    // The focus is back: a report still pending is cancelled.
    timer->stop();
    pending().erase(this);
    // Read now because the selection may have moved on by the time the report is delivered.
    idsAtFocus_ = selectedIds()();
    leftByTab_ = false;
    QDateEdit::focusInEvent(event);
}

void QVHMetaInfoDatePickerView::focusOutEvent(QFocusEvent* event) {
    QDateEdit::focusOutEvent(event);
    leftByTab_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    if (!resign && !resignForReceipt) return;
    timer->start();
    pending().insert(this);
}

void QVHMetaInfoDatePickerView::saveDateValue() {
    // The report is a copy made now. Delivery waits for a later event loop turn, when the field
    // may show another date or be gone, which the QPointer detects.
    const QVHDateReport report = this->report();
    QPointer<QVHMetaInfoDatePickerView> self(this);
    QTimer::singleShot(0, this, [self, report] {
        if (self) self->deliver(report);
    });
}

QVHDateReport QVHMetaInfoDatePickerView::report() const {
    return {date(), identity(), fillGeneration, idsAtFocus_, leftByTab_};
}

void QVHMetaInfoDatePickerView::deliver(const QVHDateReport& report) {
    if (resign) resign(report);
    if (resignForReceipt) resignForReceipt(report);
}

void QVHMetaInfoDatePickerView::flushPendingReports() {
    // The set is emptied before the callbacks run, so a field they add or erase does not disturb
    // the loop.
    const std::set<QVHMetaInfoDatePickerView*> now = std::exchange(pending(), {});
    for (QVHMetaInfoDatePickerView* picker : now) {
        picker->timer->stop();
        picker->deliver(picker->report());
    }
}

bool QVHMetaInfoDatePickerView::accepts(const QVHDateReport& report, const QVHMetaInfoDatePickerView* current,
                                        quint64 generation) {
    // An address can be used again and a field can be refilled, so identity and generation both
    // have to match.
    return current && report.identity == current->identity() && report.generation == generation;
}

QVHDatePickerView::QVHDatePickerView(QWidget* parent) : QCalendarWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setGridVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
}

QVHInformationDatePickerViewCtl::QVHInformationDatePickerViewCtl(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("QVHInformationDatePickerView"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    DateSet = new QVHDatePickerView(this);
    layout->addWidget(DateSet);
    // Only the user's clicks pick; dates set by the program emit no click.
    connect(DateSet, &QCalendarWidget::clicked, this, &QVHInformationDatePickerViewCtl::datePicked);
    connect(DateSet, &QCalendarWidget::activated, this, &QVHInformationDatePickerViewCtl::datePicked);
}

void QVHInformationDatePickerViewCtl::datePicked(const QDate& date) {
    // A double click can raise both clicked and activated; the first pick clears isDelegate, so
    // the second one is ignored until the flag is set again.
    if (!isDelegate) return;
    if (SetDate) SetDate(date);
    isDelegate = false;
    if (PopoverClose) PopoverClose();
}

} // namespace qv::dazu
