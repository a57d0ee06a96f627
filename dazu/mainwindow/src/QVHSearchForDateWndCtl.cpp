/*
 * Lets the user choose a date type and a range of days in a dialog, by typing or with a calendar
 * laid over the dialog itself. A pick in the calendar runs through QVHDatePickerWndCtl to
 * calendarSetDate, which changes one of the two editors; the editor's signal then leads, after a
 * short delay, to a correction that keeps the start no later than the end. isSettingStartDate says
 * which row is being set, while isStartDateWindow has a value only while the calendar is open and
 * says for which row. Opening the calendar may enlarge the dialog, so closing has to go through
 * closeWindow, which restores the size.
 */
#include "dazu/mainwindow/QVHSearchForDateWndCtl.h"

#include "dazu/mainwindow/QVHSearchTokenAttachmentCell.h"

#include "dazu/common/UI/QVCustomUI.h"

#include <QApplication>
#include <QCalendar>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace qv::dazu {

QVHDatePickerViewCtl::QVHDatePickerViewCtl(QWidget* parent)
    : QWidget(parent), datePicker_(new QCalendarWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(datePicker_);
    datePicker_->setCalendar(QCalendar(QCalendar::System::Gregorian));
    datePicker_->setGridVisible(false);
    datePicker_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // `clicked` comes from the user's picks only, not from the date shown being set.
    connect(datePicker_, &QCalendarWidget::clicked, this, [this](const QDate& date) {
        // The date is handed on before the calendar closes. Both callbacks may be unset.
        if (setDate) setDate(date);
        if (closeDatePickerWindow) closeDatePickerWindow();
    });
}

QVHDatePickerWndCtl::QVHDatePickerWndCtl(QObject* parent) : QObject(parent) {}

QVHDatePickerWndCtl::~QVHDatePickerWndCtl() {
    // The view is a child of the host window, not of this object, so it has to be released here.
    if (view_) view_->deleteLater();
}

// `parent` is the editor under which the calendar appears, and its top-level window becomes the
// host. The view is reused while the host stays the same and rebuilt for another one.
void QVHDatePickerWndCtl::beginForTextField(QWidget* parent, const QDateTime& date, bool startDate) {
    if (!parent || !parent->window()) return;
    QWidget* host = parent->window();
    if (!view_ || view_->parentWidget() != host) {
        if (view_) view_->deleteLater();
        view_ = new QVHDatePickerViewCtl(host);
        view_->setObjectName(QStringLiteral("QVHDatePickerView"));
        view_->setAutoFillBackground(true);
        view_->setDate = [this](const QDate& d) {
            if (setDate) setDate(d);
        };
        view_->closeDatePickerWindow = [this] { closeWindow(); };
    }
    isStartDateWindow = startDate;
    view_->datePicker()->setSelectedDate(date.date());
    const QSize size = view_->sizeHint();
    const QPoint below = parent->mapTo(host, QPoint(0, parent->height() + 2));
    // The host grows to hold the calendar while it is open.
    if (!hostSize_.isValid()) hostSize_ = host->size();
    // With a host 200 high, a calendar 180 high and its top at 100, the host grows to 284, the
    // last 4 being a margin.
    if (below.y() + size.height() + 4 > host->height())
        host->resize(host->width(), below.y() + size.height() + 4);
    host_ = host;
    // The calendar moves left as far as needed to fit: 250 wide in a host of 340, it starts at 90
    // at most. If it is wider than the host it starts at 0.
    view_->setGeometry(std::min(below.x(), std::max(0, host->width() - size.width())), below.y(),
                       size.width(), size.height());
    view_->raise();
    view_->show();
}

void QVHDatePickerWndCtl::closeWindow() {
    // The button actions take an empty value to mean that no calendar is open.
    isStartDateWindow.reset();
    if (view_) view_->hide();
    if (host_ && hostSize_.isValid()) host_->resize(hostSize_);
    // An invalid size marks that nothing is stored, so a second call resizes nothing and the next
    // opening records the size afresh.
    hostSize_ = QSize();
}

bool QVHDatePickerWndCtl::isVisible() const {
    return view_ && view_->isVisible();
}

namespace {
QString keyText(const std::function<QString(const QString&)>& localize, const char* key) {
    return localize ? localize(QLatin1String(key)) : QString::fromLatin1(key);
}
} // namespace

QVHSearchForDateWndCtl::QVHSearchForDateWndCtl(std::function<QString(const QString&)> localize,
                                               QWidget* parent)
    : QDialog(parent), localize_(std::move(localize)), datePicker_(new QVHDatePickerWndCtl(this)) {
    setObjectName(QStringLiteral("QVHSearchForDateWindow"));
    // With the dialog as context, the timer's task is dropped if the dialog is destroyed first.
    runAfter = [this](int ms, std::function<void()> task) { QTimer::singleShot(ms, this, std::move(task)); };
    dateSearchText = new QLabel(this);
    dateSearchText->setWordWrap(true);
    dateTypeSelectText = new QLabel(this);
    dateTypeSelectPopUpBtn = new QComboBox(this);
    // Takes the member pointers by reference and fills them in, so both rows are built alike.
    auto makeRow = [this](QWidget*& container, QDateTimeEdit*& picker, QPushButton*& button) {
        container = new QWidget(this);
        auto* row = new QHBoxLayout(container);
        row->setContentsMargins(0, 0, 0, 0);
        picker = new QDateTimeEdit(container);
        picker->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        picker->setCalendar(QCalendar(QCalendar::System::Gregorian));
        button = new QPushButton(container);
        button->setText(QStringLiteral("\u25A6"));
        button->setFixedWidth(28);
        row->addWidget(picker, 1);
        row->addWidget(button);
    };
    makeRow(startDateContainerView, startDatePicker, startDateImageButton);
    makeRow(endDateContainerView, endDatePicker, endDateImageButton);
    entrueButton = new QPushButton(this);
    cancelButton = new QPushButton(this);
    entrueButton->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dateSearchText);
    auto* type = new QHBoxLayout;
    type->addWidget(dateTypeSelectText);
    type->addWidget(dateTypeSelectPopUpBtn, 1);
    layout->addLayout(type);
    layout->addWidget(startDateContainerView);
    layout->addWidget(endDateContainerView);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancelButton);
    buttons->addWidget(entrueButton);
    layout->addLayout(buttons);
    // Height the calendar takes while it is open goes below the buttons.
    layout->addStretch(1);
    // Only the width is fixed, because the height must be free to grow for the calendar.
    setFixedWidth(340);

    setUpTitleAndDate();
    datePicker_->setDate = [this](const QDate& date) { calendarSetDate(date); };
    // Outside Arabic both editors get one fixed locale instead of the one they would inherit.
    if (!isArabic()) {
        const QLocale order(QStringLiteral("zh_CN"));
        startDatePicker->setLocale(order);
        endDatePicker->setLocale(order);
    }
    connect(startDatePicker, &QDateTimeEdit::dateTimeChanged, this,
            [this](const QDateTime& d) { pickerChanged(startDatePicker, d); });
    connect(endDatePicker, &QDateTimeEdit::dateTimeChanged, this,
            [this](const QDateTime& d) { pickerChanged(endDatePicker, d); });
    connect(startDateImageButton, &QPushButton::clicked, this, [this] { startDateImageButtonAction(); });
    connect(endDateImageButton, &QPushButton::clicked, this, [this] { endDateImageButtonAction(); });
    connect(entrueButton, &QPushButton::clicked, this, [this] { entrueButtonAction(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancelButtonAction(); });
    // Watching the whole application is what lets eventFilter see presses that land on child
    // widgets of the dialog.
    qApp->installEventFilter(this);
}

QVHSearchForDateWndCtl::~QVHSearchForDateWndCtl() {
    qApp->removeEventFilter(this);
}

void QVHSearchForDateWndCtl::setUpTitleAndDate() {
    dateSearchText->setText(keyText(localize_, "IDS_Search_For_Date_Window_Title"));
    dateSearchText->setAlignment(isArabic() ? Qt::AlignRight : Qt::AlignLeft);
    dateTypeSelectText->setText(keyText(localize_, "IDS_Search_For_Date_Window_Date_Type_Select_title"));
    // Clearing first keeps the entries from doubling if this runs again. The item data 0, 1 and 2
    // identifies the type independently of the localized title.
    dateTypeSelectPopUpBtn->clear();
    dateTypeSelectPopUpBtn->addItem(keyText(localize_, "IDS_SortButton_MenuItem_ScanDate_Title"), 0);
    dateTypeSelectPopUpBtn->addItem(keyText(localize_, "IDS_SortButton_MenuItem_ModifyDate_Title"), 1);
    dateTypeSelectPopUpBtn->addItem(keyText(localize_, "IDS_SortButton_MenuItem_DraftDate_Title"), 2);
    dateTypeSelectPopUpBtn->setCurrentIndex(0);
    entrueButton->setText(keyText(localize_, "IDS_Search_For_Date_Window_Ok_Button_Title"));
    cancelButton->setText(keyText(localize_, "IDS_Search_For_Date_Window_Cancel_Button_Title"));
    const QDateTime now = QDateTime::currentDateTime();
    // Setting the initial dates must not look like a user's change, which would schedule a
    // correction through pickerChanged.
    const QSignalBlocker a(startDatePicker), b(endDatePicker);
    startDatePicker->setDateTime(now);
    endDatePicker->setDateTime(now);
    // Read back from the editor rather than taken from `now`, so that later comparisons use the
    // value the editor really holds.
    lastStart_ = lastEnd_ = startDatePicker->dateTime();
}

void QVHSearchForDateWndCtl::pickerChanged(QDateTimeEdit* picker, const QDateTime& date) {
    QDateTime& last = picker == startDatePicker ? lastStart_ : lastEnd_;
    // A repeated signal with the same value schedules nothing.
    if (date == last) return;
    last = date;
    isSettingStartDate = picker == startDatePicker;
    // runAfter can be replaced by a function that knows nothing of the dialog's lifetime, so the
    // task checks for itself that the dialog still exists.
    QPointer<QVHSearchForDateWndCtl> self(this);
    runAfter(200, [self, date] {
        if (self) self->setDate(date);
    });
}

// Moves the other end of the range along when the two cross. With the end on 5 May, setting the
// start to 10 May moves the end to 10 May; the signal this raises leads here once more and finds
// both equal, so the exchange stops.
void QVHSearchForDateWndCtl::setDate(const QDateTime& date) {
    if (isSettingStartDate == true) {
        if (date > endDatePicker->dateTime()) endDatePicker->setDateTime(date);
    } else if (startDatePicker->dateTime() > date) {
        startDatePicker->setDateTime(date);
    }
}

void QVHSearchForDateWndCtl::calendarSetDate(const QDate& date) {
    QDateTimeEdit* picker = isSettingStartDate == true ? startDatePicker : endDatePicker;
    // Only the day changes and the time of day stays. The change raises the editor's signal, so
    // the range is checked as it is after typing.
    picker->setDateTime(QDateTime(date, picker->time()));
}

void QVHSearchForDateWndCtl::startDateImageButtonAction() {
    isSettingStartDate = true;
    if (datePicker_->isStartDateWindow) {
        // Copied first because closeWindow clears the value. If the calendar was open for this row
        // the click only closes it; if it was open for the other row it closes and opens again
        // here.
        const bool wasStart = *datePicker_->isStartDateWindow;
        datePicker_->closeWindow();
        if (wasStart) return;
    }
    datePicker_->beginForTextField(startDatePicker, startDatePicker->dateTime(), true);
}

void QVHSearchForDateWndCtl::endDateImageButtonAction() {
    isSettingStartDate = false;
    if (datePicker_->isStartDateWindow) {
        const bool wasStart = *datePicker_->isStartDateWindow;
        datePicker_->closeWindow();
        // Mirrors the start button: a calendar open for the end row just closes, one open for the
        // start row moves over.
        if (!wasStart) return;
    }
    datePicker_->beginForTextField(endDatePicker, endDatePicker->dateTime(), false);
}

void QVHSearchForDateWndCtl::entrueButtonAction() {
    if (datePicker_->isVisible()) datePicker_->closeWindow();
    // The correction runs 200 ms after a change, so a quick confirmation can meet a start later
    // than the end. The dialog then stays open.
    if (startDatePicker->dateTime() > endDatePicker->dateTime()) return;
    accept();
}

void QVHSearchForDateWndCtl::cancelButtonAction() {
    // Closing the calendar first gives the dialog its own size back before it is dismissed.
    if (datePicker_->isVisible()) datePicker_->closeWindow();
    reject();
}

// Closes the calendar on a press elsewhere in the dialog. Each path returns false, so the press
// still reaches its target.
bool QVHSearchForDateWndCtl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress || !datePicker_->isVisible()) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Presses in other windows are left alone, including pop-up menus, which are windows of their
    // own.
    if (!widget || widget->window() != this || !widget->isWidgetType()) return false;
    QWidget* calendar = datePicker_->datePickerViewCtl();
    if (calendar && (widget == calendar || calendar->isAncestorOf(widget))) return false;
    QPushButton* button = isSettingStartDate == true ? startDateImageButton : endDateImageButton;
    // The calendar button of the row being set toggles the pop-up itself.
    if (widget == button || button->isAncestorOf(widget)) return false;
    datePicker_->closeWindow();
    return false;
}

void QVHSearchForDateWndCtl::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Also closes the calendar when the user switches to another window, which no press inside the
    // dialog would report.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && datePicker_->isVisible())
        datePicker_->closeWindow();
}

} // namespace qv::dazu
