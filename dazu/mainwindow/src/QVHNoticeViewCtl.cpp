/*
 * Shows the notices from the store in a popover and keeps it in step with later changes. A record
 * becomes a map of localized texts, from which noticeRowMetrics works out the row height and
 * makeCell builds the widgets, stacked upwards from the bottom edge. Those two must agree on
 * fonts, gaps and the wide-button rule, or texts overlap or leave holes. open fills the controller
 * first, then shows the window and sizes it. A store change reaches handleChange on the main
 * queue, which replaces rows, views and window size in that order.
 */
#include "dazu/mainwindow/QVHNoticeViewCtl.h"

#include "dazu/mainwindow/QVHNoticeActionCreator.h"
#include "dazu/mainwindow/QVHNoticeActions.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVDispatch/SerialQueue.h"
#include "QVReduxKit/SharedStore.h"
#include "dazu/common/KeyMap.h"
#include "dazu/common/QVErrorDefine.h"
#include "dazu/common/QVHCommon.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/ThemeColors.h"
#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace qv::dazu {

namespace K = NoticeRowKey;

namespace {

QString text(const char* key) {
    return routesLocalizer()(QLatin1String(key));
}

bool dark() {
    return QVHCommon::isDarkMode();
}

NoticeViewFlags defaultViewFlags() {
    return {[] { return false; }, [] { return qv::appkit::firstPreferredLanguage(); }};
}

// A flag without a function counts as false, so callers may replace either entry of the flags or
// leave it empty.
bool newManagerInstalled() {
    const auto& f = noticeViewFlags().newManagerInstalled;
    return f && f();
}

QString language() {
    const auto& f = noticeViewFlags().language;
    return f ? f() : QString();
}

// Matches by prefix, so a tag with a region such as pl-PL counts too.
bool isPolish() {
    return language().startsWith(QLatin1String("pl"));
}

bool isArabic() {
    return language().startsWith(QLatin1String("ar"));
}

// Rejects a value that is not an integer instead of converting it, so the caller can tell a
// missing count from a count of 0.
std::optional<qint64> integerOf(const QVariant& value) {
    if (!qv::plist::variantIsInteger(value)) return std::nullopt;
    return value.toLongLong();
}

// "%d" (or "%ld") takes the count in the user's locale, then "%@" the type name.
QString contentInfoText(qint64 count, const QString& typeName) {
    QString format = text("IDS_Notice_ContentInfoChange_Content");
    // Replaces one placeholder at most: the first %ld, or the first %d when the format has no %ld.
    for (const char* integer : {"%ld", "%d"}) {
        const qsizetype at = format.indexOf(QLatin1String(integer));
        if (at >= 0) {
            // The result is parsed once more as a format by formatWithArguments, so a percent sign
            // inside the formatted number is doubled to come out as text.
            format.replace(at, qsizetype(qstrlen(integer)),
                           QLocale().toString(count).replace(u'%', QLatin1String("%%")));
            break;
        }
    }
    return formatWithArguments(format, {typeName});
}

struct Fonts {
    QFont title, text, button;
};

// Read and unread notices get different fonts, so the read state also changes the row's height.
// Polish buttons use 10 instead of 12, while the row is still measured with the text font.
Fonts fontsFor(bool read) {
    const QFont textFont = noticeFont(12, !read);
    return {noticeFont(13, !read), textFont, isPolish() ? noticeFont(10, !read) : textFont};
}

const QColor kLinkColor(0, 153, 204);
const QColor kDetailColor(112, 112, 112);

// Gives null when the row has no value of exactly this pointer type; callers take that as a row
// they cannot use.
QVHNoticeFilePtr recordOf(const QVariantMap& row) {
    const QVariant value = row.value(QLatin1String(K::NoticeFile));
    return value.metaType() == QMetaType::fromType<QVHNoticeFilePtr>() ? value.value<QVHNoticeFilePtr>()
                                                                       : nullptr;
}

std::optional<QVariantMap> textsOf(const QVariantMap& row) {
    const QVariant value = row.value(QLatin1String(K::Text));
    if (value.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return value.toMap();
}

// A missing key and a value of another type both give nullopt, which means the row has no such
// element. An empty string still counts as present.
std::optional<QString> stringOf(const QVariantMap& texts, const char* key) {
    const QVariant value = texts.value(QLatin1String(key));
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return value.toString();
}

// A button title as the row measures it: the text font, underlined, on one line.
qreal buttonTitleWidth(const QString& title, const QFont& font) {
    QVHNoticeText t{title, font};
    t.underline = true;
    return t.singleLineWidth();
}

// Once either of two button titles is wider than this, the second button moves to a line of its
// own below the first.
constexpr qreal kWideButtonTitle = 230;
constexpr qreal kLeft = 15;
constexpr qreal kDateHeight = 17;

} // namespace

// Returns the one shared instance by reference, so an assignment through it changes what later
// measuring and building see; resetNoticeViewFlags puts the defaults back.
NoticeViewFlags& noticeViewFlags() {
    static NoticeViewFlags flags = defaultViewFlags();
    return flags;
}

void resetNoticeViewFlags() {
    noticeViewFlags() = defaultViewFlags();
}

// ---- rows ----

std::optional<QVariantMap> noticeRowTexts(const QVHNoticeFile& notice) {
    // A raw type with no matching enumerator gives no texts, and buildNoticeRows then leaves the
    // record out of the list.
    const auto kind = noticeTypeFromRawValue(notice.type());
    if (!kind) return std::nullopt;
    // A null key means the row goes without that element. title and first are looked up without a
    // null check, so every case has to set both.
    struct Keys {
        const char* title;
        const char* content;
        const char* first;
        const char* second = nullptr;
        const char* check = nullptr;
    };
    using T = QVHNoticeType;
    Keys keys{};
    QVariantMap texts;
    switch (*kind) {
    case T::firmUpdate:
        keys = {"IDS_Notice_FirmUpdate_Content_Title", "IDS_Notice_FirmUpdate_Content",
                "IDS_Notice_FirmUpdate_Action_Button_Title"};
        break;
    case T::removeStreakError:
        keys = {"IDS_Notice_RemoveStreakError_Content_Title", "IDS_Notice_RemoveStreakError_Content",
                "IDS_Notice_RemoveStreakError_Action_Button_Title"};
        break;
    case T::quvindraImprovement:
        keys = {"IDS_Notice_Quvindra_Improvement_Content_Title", "IDS_Notice_Quvindra_Improvement_Content",
                "IDS_Notice_Quvindra_Improvement_First_Action_Button_Title",
                "IDS_Notice_Quvindra_Improvement_Second_Action_Button_Title",
                "IDS_Notice_Quvindra_Improvement_CheckBox_Button_Title"};
        break;
    case T::qcloudPdfPagesError:
        keys = {"IDS_Notice_QcloudPdfPagesError_Content_Title", nullptr,
                "IDS_Notice_QcloudPdfPagesError_Action_Button_Title"};
        break;
    case T::contentInfoChange: {
        // The count and the document type sit in a nested map under this type's marker key. If the
        // map or either integer is missing, the whole row is dropped, not shown half filled.
        const QVariant feedback = notice.info().value(markerKey(T::contentInfoChange));
        if (feedback.typeId() != QMetaType::QVariantMap) return std::nullopt;
        const auto count = integerOf(feedback.toMap().value(QStringLiteral("fileCount")));
        const auto type = integerOf(feedback.toMap().value(QStringLiteral("contentType")));
        if (!count || !type) return std::nullopt;
        // A type other than 2 or 3 keeps the row and puts an empty name into the sentence.
        const QString typeName = *type == 2   ? text("IDS_Meta_BasicInfo_Doctype_Card")
                                 : *type == 3 ? text("IDS_Meta_BasicInfo_Doctype_Receipt")
                                              : QString();
        // This content needs its arguments filled in, so it is inserted here. The null content key
        // below keeps the common code after the switch from overwriting it.
        texts.insert(QLatin1String(K::Content), contentInfoText(*count, typeName));
        keys = {"IDS_Notice_ContentInfoChange_Content_Title", nullptr,
                "IDS_Notice_QcloudPdfPagesError_Action_Button_Title"};
        break;
    }
    case T::dataConvert:
        keys = {"IDS_Notice_DataConvert_Content_Title", "IDS_Notice_DataConvert_Content",
                "IDS_Notice_DataConvert_Action_Button_Title"};
        break;
    case T::registerQuvindraAccount:
        // The content depends on the manager flag at the moment the rows are built; a later flip
        // of the flag shows only after setRows runs again.
        keys = {"IDS_Notice_Register_Quvindra_Account_Content_Title",
                newManagerInstalled() ? "IDS_Notice_Register_Account_Manager"
                                      : "IDS_Notice_Register_Quvindra_Account_Content",
                "IDS_Notice_Register_Quvindra_Account_Action_Button_Title"};
        break;
    case T::addUserFolder:
        keys = {"IDS_Notice_addUserFolder_Content_Title", "IDS_Notice_addUserFolder_Content",
                "IDS_Notice_addUserFolder_Action_Button_Title"};
        break;
    case T::removeStreakErrorNotDazu:
        keys = {"IDS_Notice_RemoveStreakErrNotDazu_Content_Title",
                "IDS_Notice_RemoveStreakErrNotDazu_Content",
                "IDS_Notice_QcloudPdfPagesError_Action_Button_Title"};
        break;
    case T::ocrError:
        keys = {"IDS_Notice_OcrError_Content_Title", "IDS_Notice_OcrError_Content",
                "IDS_Notice_ocrError_Action_Button_Title", "IDS_Notice_ocrError_Second_Action_Button_Title"};
        break;
    case T::migrationError:
        keys = {"IDS_Notice_MigrationError_Content_Title", "IDS_Notice_MigrationError_Content",
                "IDS_Notice_MigrationError_Action_Button_Title"};
        break;
    }
    texts.insert(QLatin1String(K::Title), text(keys.title));
    if (keys.content) texts.insert(QLatin1String(K::Content), text(keys.content));
    texts.insert(QLatin1String(K::FirstActionBtnTitle), text(keys.first));
    if (keys.second) texts.insert(QLatin1String(K::SecondActionBtnTitle), text(keys.second));
    if (keys.check) texts.insert(QLatin1String(K::CheckBoxBtnTitle), text(keys.check));
    return texts;
}

// Each row holds the shared pointer to its record, which keeps the record alive for as long as the
// row is in noticeData.
QList<QVariantMap> buildNoticeRows(const QVHNoticeFileList& notices) {
    QList<QVariantMap> rows;
    // Walks backwards, so the last record of the list becomes the top row: a, b, c are shown as c,
    // b, a.
    for (auto it = notices.crbegin(); it != notices.crend(); ++it) {
        if (!*it) continue;
        if (const auto texts = noticeRowTexts(**it))
            rows << QVariantMap{{QLatin1String(K::Text), *texts},
                                {QLatin1String(K::NoticeFile), QVariant::fromValue(*it)}};
    }
    return rows;
}

// Adds up the heights of the elements the row has, plus the gaps between them. A row without a
// record or texts returns the default metrics.
NoticeRowMetrics noticeRowMetrics(const QVariantMap& row) {
    NoticeRowMetrics m;
    const QVHNoticeFilePtr notice = recordOf(row);
    const auto texts = textsOf(row);
    if (!notice || !texts) return m;
    const Fonts fonts = fontsFor(notice->isHasRead());
    // Counts the stacked elements, starting with the date line that a measured row has in any
    // case.
    int n = 1;
    if (const auto title = stringOf(*texts, K::Title)) {
        m.title = heightWithLineSpacing(*title, fonts.title, 430, 10);
        n = 2;
    }
    if (const auto content = stringOf(*texts, K::Content)) {
        const bool narrower = notice->type() == rawValue(QVHNoticeType::registerQuvindraAccount) &&
                              !newManagerInstalled() && !isArabic();
        m.text = heightWithLineSpacing(*content, fonts.text, narrower ? 467 : 470, 10);
        ++n;
    }
    const auto first = stringOf(*texts, K::FirstActionBtnTitle);
    const auto second = stringOf(*texts, K::SecondActionBtnTitle);
    if (first) {
        // A button title stays on one line, cut at its tail.
        m.firstButton = std::ceil(lineHeightOf(fonts.text));
        ++n;
    }
    // The second button's own line costs 16 here and one more gap of 10 through n. That is the
    // same 26 by which makeCell raises the first button, from 37 to 63.
    qreal wide = 0;
    if (first && second &&
        std::max(buttonTitleWidth(*first, fonts.text), buttonTitleWidth(*second, fonts.text)) >
            kWideButtonTitle) {
        wide = 16;
        ++n;
    }
    if (const auto check = stringOf(*texts, K::CheckBoxBtnTitle)) {
        m.checkBox = heightWithLineSpacing(*check, fonts.text, 444, 10);
        ++n;
    }
    // n elements have n + 1 gaps of 10 around them, and 17 is the date line. With a title of 17,
    // content of 42 and one button of 16, n is 4 and the total is 50 + 17 + 42 + 16 + 17 = 142.
    m.total = (n + 1) * 10 + m.title + m.text + m.firstButton + wide + m.checkBox + 17;
    return m;
}

// ---- the cell ----

QVHNoticeCellViewCtl::QVHNoticeCellViewCtl(QWidget* parent) : QWidget(parent) {
    // The children start out empty; makeCell fills in texts, metrics and distances. With the cell
    // as parent they are destroyed together with it.
    contentTitle = new QVHNoticeTextField(this);
    content = new QVHNoticeTextField(this);
    checkBoxBtn = new QCheckBox(this);
    checkBoxBtnTitle = new QVHNoticeTextField(this);
    firstActionButton = new QVHNoticeActionButton(this);
    secondActionButton = new QVHNoticeActionButton(this);
    thirdActionButton = new QVHNoticeActionButton(this);
    auto* del = new QToolButton(this);
    del->setAutoRaise(true);
    del->setText(QStringLiteral("\u2715"));
    deleteButton = del;
    noticeDate = new QVHNoticeTextField(this);
}

void QVHNoticeCellViewCtl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Positions are measured from the bottom edge, so a new height moves nearly every child.
    layOutChildren();
}

// Places the children from metrics and the constraint fields, so makeCell has to set those first.
void QVHNoticeCellViewCtl::layOutChildren() {
    const qreal h = height();
    auto place = [h](QWidget* w, qreal x, qreal bottom, qreal width, qreal height) {
        // Turns a distance from the bottom into Qt's top-based y: in a cell 142 high, a button 16
        // high at bottom 37 gets y = 142 - 37 - 16 = 89. Fractions are rounded outwards to whole
        // pixels.
        w->setGeometry(QRectF(x, h - bottom - height, width, height).toAlignedRect());
    };
    place(noticeDate, kLeft, 10, 300, kDateHeight);
    const qreal buttonHeight = metrics.firstButton;
    const qreal firstWidth = std::min<qreal>(firstActionButton->sizeHint().width(), 470);
    place(firstActionButton, kLeft, actionBtnConstraint, firstWidth, buttonHeight);
    const qreal secondX = kLeft + firstWidth + btnRightConstraint;
    // The second button may use what is left of the line, less 10 at the right edge. The lower
    // bound of 0 keeps the width from going negative when the first button is wide.
    place(secondActionButton, secondX, actionBtnConstraint,
          std::max<qreal>(0, std::min<qreal>(secondActionButton->sizeHint().width(), width() - secondX - 10)),
          buttonHeight);
    place(thirdActionButton, kLeft, thirdActionBtnConstraint,
          std::min<qreal>(thirdActionButton->sizeHint().width(), 470), buttonHeight);
    // The box is between 16 and 18 high, whatever the height of the text beside it.
    place(checkBoxBtn, kLeft, checkBoxBtnTitleConstraint, 18,
          std::min<qreal>(18, std::max<qreal>(metrics.checkBox, 16)));
    place(checkBoxBtnTitle, kLeft + 26, checkBoxBtnTitleConstraint, 444, metrics.checkBox);
    place(content, kLeft, contentContraint, 470, metrics.text);
    place(contentTitle, kLeft, contentTitleConstraint, 450, metrics.title);
    // The delete button alone hangs from the top right corner, so it stays put when the row gets
    // taller.
    deleteButton->setGeometry(width() - 30, 6, 22, 22);
}

// ---- the table ----

QVHNoticeTableView::QVHNoticeTableView(QWidget* parent) : QScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Makes the scroll area stretch the rows' host to the viewport's width instead of keeping the
    // host's own size.
    setWidgetResizable(true);
}

bool QVHNoticeTableView::isEventToTogglePreviewPanel(const QKeyEvent& event) {
    if (event.key() != Qt::Key_Space) return false;
    // Shift and Alt may be held; anything else makes it another command.
    const Qt::KeyboardModifiers others = event.modifiers() & ~(Qt::ShiftModifier | Qt::AltModifier);
    return others == Qt::NoModifier;
}

void QVHNoticeTableView::keyPressEvent(QKeyEvent* event) {
    // Space is accepted here, so the base class does not get to act on it.
    if (isEventToTogglePreviewPanel(*event)) {
        event->accept();
        return;
    }
    if (KeyMap::isCommandDelete(*event)) {
        // deleteItem is an optional callback; the key counts as handled even when none is set.
        if (deleteItem) deleteItem();
        event->accept();
        return;
    }
    // Records only the keys that neither branch above has taken.
    keysPassedOn_ << event->key();
    QScrollArea::keyPressEvent(event);
}

// ---- the controller ----

QVHNoticeViewCtl::QVHNoticeViewCtl(QWidget* parent)
    : QWidget(parent), self_(std::make_shared<QPointer<QVHNoticeViewCtl>>(this)) {
    resize(kContentWidth, 200);
    noticeListTitle = new QVHNoticeTextField(this);
    emptyNoticeBtn = new QVHNoticeViewBtn(this);
    noticeTableView = new QVHNoticeTableView(this);
    expandMoreNoticeBtn = new QVHExpandMoreNoticeBtn(this);
    // Created without a parent; setWidget below hands it over to the scroll area, which then owns
    // it and the rows inside.
    rowsHost_ = new QWidget();
    rowsLayout_ = new QVBoxLayout(rowsHost_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    // The stretch stays behind the rows and takes up spare height, so a short list sits at the
    // top. reloadData relies on it being last.
    rowsLayout_->addStretch(1);
    noticeTableView->setWidget(rowsHost_);
    noticeTableView->deleteItem = [this] { deleteSelectNotice(); };
    connect(emptyNoticeBtn, &QAbstractButton::clicked, this, [this] { emptyNoticeAction(); });
    connect(expandMoreNoticeBtn, &QAbstractButton::clicked, this, [this] { expandMoreNotice(); });
    // Needs the child widgets and rowsHost_ from above, since it sets texts and palettes on them.
    setViewColor();
    expandMoreNoticeBtn->show();
    isDisplayAllNotices = false;
    // Registers this object by pointer, so the destructor has to take the registration back.
    qv::appkit::addObserverForThemeChange(this);
}

QVHNoticeViewCtl::~QVHNoticeViewCtl() {
    // Stops further store callbacks. A call already waiting on the main queue finds the weak
    // pointer or the QPointer empty and does nothing.
    if (unsubscriber_) unsubscriber_->unsubscribe();
    qv::appkit::removeObserverForThemeChange(this);
}

void QVHNoticeViewCtl::getDataBeforePopover() {
    getDataBeforePopover(redux::QVStore::shared());
}

// Loads the current notices, builds the row views and then listens for changes. It does not size
// the window; that is left to setPopoverRect, once the popover is shown.
void QVHNoticeViewCtl::getDataBeforePopover(const redux::StorePtr<redux::StateDict>& store) {
    if (!store) return;
    if (const auto state = store->currentState()) {
        const QVariant slice = state->value(QLatin1String(kNoticesSlice));
        // A slice of another type is ignored, and noticeData keeps what it had.
        if (slice.metaType() == QMetaType::fromType<QVHNoticeFileList>())
            setRows(slice.value<QVHNoticeFileList>());
    }
    reloadData();
    // Drops the earlier subscription when this is called again, so a change is not handled twice.
    if (unsubscriber_) unsubscriber_->unsubscribe();
    // The listener holds only a weak reference, so a subscription in the store does not extend the
    // life of this state.
    std::weak_ptr<QPointer<QVHNoticeViewCtl>> weak = self_;
    unsubscriber_ =
        store->subscribe(redux::makeListener([weak](const QVariant& oldState, const QVariant& newState) {
            const auto [oldSlice, newSlice] = NoticesSelector(oldState, newState);
            // Only the records travel; the controller is reached on the GUI thread, if it is still there.
            qv::mainQueueAsync([weak, oldSlice, newSlice] {
                if (const auto self = weak.lock(); self && *self) (*self)->handleChange(oldSlice, newSlice);
            });
        }));
}

// Ignores a slice of the wrong type and a list equal to the previous one, which spares a rebuild
// when another part of the state changed. The records are shared pointers, so equal means the same
// objects in the same order.
void QVHNoticeViewCtl::handleChange(const QVariant& oldSlice, const QVariant& newSlice) {
    if (newSlice.metaType() != QMetaType::fromType<QVHNoticeFileList>()) return;
    const QVHNoticeFileList now = newSlice.value<QVHNoticeFileList>();
    if (oldSlice.metaType() == QMetaType::fromType<QVHNoticeFileList>() &&
        oldSlice.value<QVHNoticeFileList>() == now)
        return;
    setRows(now);
    reloadData();
    // Has to come last: it measures the new rows, and with no rows left it closes the window.
    setPopoverRect();
}

void QVHNoticeViewCtl::setRows(const QVHNoticeFileList& notices) {
    // The cache keys contain record addresses. Once old records are released, a new one may get
    // the same address, so old entries must not survive a new list.
    heightCache_.clear();
    noticeData = buildNoticeRows(notices);
}

// While collapsed, the list shows up to three rows: 3 records give 3 rows, 4 give 3. After
// expandMoreNotice, 4 give 4.
int QVHNoticeViewCtl::numberOfRows() const {
    const int rows = int(noticeData.size());
    return isDisplayAllNotices || rows < 4 ? rows : 3;
}

// Returns the row's metrics, from the cache if possible. An index outside noticeData gives default
// metrics.
NoticeRowMetrics QVHNoticeViewCtl::getCellViewHeight(int row) const {
    if (row < 0 || row >= noticeData.size()) return {};
    const QVariantMap& data = noticeData.at(row);
    const QVHNoticeFilePtr notice = recordOf(data);
    if (!cachesRowHeights || !notice) return noticeRowMetrics(data);
    // The key lists what the heights depend on: the record, its read state, the application font,
    // the language, the manager flag and the texts. A new input to noticeRowMetrics belongs in
    // here too, or stale heights come back.
    QStringList parts{QString::number(quintptr(notice.get()), 16), QString::number(notice->isHasRead()),
                      QGuiApplication::font().key(), language(), QString::number(newManagerInstalled())};
    for (const auto& [key, value] : textsOf(data).value_or(QVariantMap()).asKeyValueRange())
        parts << key << value.toString();
    // The null character separates the parts, so that "ab" with "c" and "a" with "bc" give
    // different keys.
    const QString key = parts.join(QChar(0));
    if (const auto it = heightCache_.constFind(key); it != heightCache_.constEnd()) return *it;
    const NoticeRowMetrics metrics = noticeRowMetrics(data);
    heightCache_.insert(key, metrics);
    return metrics;
}

// Sums the rows from fromRow to toRow, both included. An index past the end or a negative start
// gives nullopt, which callers take as a reason to leave the layout alone. An end just before the
// start is an empty range and gives 0.
std::optional<qreal> QVHNoticeViewCtl::getCellTotalHeight(int fromRow, int toRow) const {
    const int rows = int(noticeData.size());
    if (fromRow < 0 || fromRow >= rows || toRow >= rows) return std::nullopt;
    if (fromRow == toRow + 1) return 0;
    qreal total = 0;
    for (int row = fromRow; row <= toRow; ++row)
        total += getCellViewHeight(row).total;
    return total;
}

// Builds the cell for row r, which must be a valid index. The cell comes back without a parent,
// and the caller has to give it one. The result is null when the row has no record or texts.
QVHNoticeCellViewCtl* QVHNoticeViewCtl::makeCell(int r) {
    const QVariantMap& row = noticeData.at(r);
    const QVHNoticeFilePtr notice = recordOf(row);
    const auto texts = textsOf(row);
    if (!notice || !texts) return nullptr;
    auto* cell = new QVHNoticeCellViewCtl();
    cell->metrics = getCellViewHeight(r);
    const bool read = notice->isHasRead();
    const bool isDark = dark();
    const Fonts fonts = fontsFor(read);
    // Only a read notice can be deleted; deleteSelectNotice applies the same rule to the keyboard.
    cell->deleteButton->setVisible(read);
    if (read) {
        QPalette palette = cell->deleteButton->palette();
        palette.setColor(QPalette::ButtonText, isDark ? QColor(Qt::white) : kDetailColor);
        cell->deleteButton->setPalette(palette);
    }
    const QColor detail = isDark ? DarkModeNoticeDetailTxtColor() : kDetailColor;
    QVHNoticeText date{QLocale().toString(notice->createTime().toLocalTime(), QLocale::ShortFormat),
                       fonts.text, 300, detail};
    date.truncatesTail = true;
    cell->noticeDate->setNoticeText(date);

    const QColor buttonColor = isDark ? DarkModeNoticeConBtnColor() : kLinkColor;
    auto buttonTitle = [&](const QString& title) {
        QVHNoticeText t{title, fonts.button, 470, buttonColor};
        t.underline = true;
        t.truncatesTail = true;
        return t;
    };
    const auto first = stringOf(*texts, K::FirstActionBtnTitle);
    const auto second = stringOf(*texts, K::SecondActionBtnTitle);
    // The click handlers hold the record weakly, so a connection does not keep it alive, and a
    // click after its release does nothing.
    const std::weak_ptr<QVHNoticeFile> weakNotice = notice;
    if (first) {
        cell->firstActionButton->setNoticeTitle(buttonTitle(*first));
        connect(cell->firstActionButton, &QAbstractButton::clicked, this, [this, weakNotice] {
            if (const auto n = weakNotice.lock()) noticeFirstButtonAction(n, this);
        });
    } else {
        cell->firstActionButton->hide();
    }
    if (first && second) {
        QVHNoticeActionButton* carrier = nullptr;
        // Has to be the same test, with the same font, as in noticeRowMetrics; otherwise the row
        // is 26 too high or too low for its buttons.
        if (std::max(buttonTitleWidth(*first, fonts.text), buttonTitleWidth(*second, fonts.text)) >
            kWideButtonTitle) {
            cell->secondActionButton->hide();
            cell->btnRightConstraint = 10;
            // The second title takes the lower line at 37. The first button goes above it at 63,
            // which is 37 + 16 + 10.
            cell->thirdActionBtnConstraint = 37;
            cell->actionBtnConstraint = 63;
            carrier = cell->thirdActionButton;
        } else {
            cell->thirdActionButton->hide();
            cell->btnRightConstraint = 20;
            // Both buttons share the line at 37, which is the date's bottom gap of 10, its height
            // of 17 and another gap of 10.
            cell->actionBtnConstraint = 37;
            carrier = cell->secondActionButton;
        }
        carrier->setNoticeTitle(buttonTitle(*second));
        connect(carrier, &QAbstractButton::clicked, this, [this, weakNotice] {
            if (const auto n = weakNotice.lock()) noticeSecondButtonAction(n, this);
        });
    } else {
        cell->secondActionButton->hide();
        cell->thirdActionButton->hide();
        cell->actionBtnConstraint = 37;
    }
    if (const auto check = stringOf(*texts, K::CheckBoxBtnTitle)) {
        cell->checkBoxBtnTitle->setNoticeText(makeNoticeText(*check, fonts.button, 444, kDetailColor, 10));
    } else {
        cell->checkBoxBtnTitle->hide();
        cell->checkBoxBtn->hide();
    }
    // From here on each distance builds on the one below it, so the order of these blocks matters.
    // With a button of 16 at 37 the next element starts at 16 + 37 + 10 = 63; without a button it
    // takes the button's place.
    cell->checkBoxBtnTitleConstraint =
        first ? cell->metrics.firstButton + cell->actionBtnConstraint + 10 : cell->actionBtnConstraint;
    if (const auto content = stringOf(*texts, K::Content))
        cell->content->setNoticeText(makeNoticeText(*content, fonts.text, 470, detail, 10));
    else
        cell->content->hide();
    // isHidden reports an explicit hide. isVisible would be false for every child here, because
    // the cell itself is not on screen yet.
    cell->contentContraint = cell->checkBoxBtnTitle->isHidden()
                                 ? cell->checkBoxBtnTitleConstraint
                                 : cell->metrics.checkBox + cell->checkBoxBtnTitleConstraint + 10;
    if (const auto title = stringOf(*texts, K::Title))
        cell->contentTitle->setNoticeText(makeNoticeText(
            *title, fonts.title, 450, isDark ? DarkModeNoticeTitleTxtColor() : QColor(Qt::black), 10));
    else
        cell->contentTitle->hide();
    // With content of 42 starting at 63, the title starts at 42 + 63 + 10 = 115. Without content
    // it moves down into the content's place.
    cell->contentTitleConstraint =
        cell->content->isHidden() ? cell->contentContraint : cell->metrics.text + cell->contentContraint + 10;
    connect(cell->deleteButton, &QAbstractButton::clicked, this, [this, weakNotice] {
        if (const auto n = weakNotice.lock()) deleteTableViewItem(n);
    });
    return cell;
}

// Throws away the row views and builds new ones from noticeData, up to numberOfRows. The selection
// is carried over by index, not by record.
void QVHNoticeViewCtl::reloadData() {
    const int selected = selectedRow();
    // Later: a row's own button may be what asked for the reload.
    for (QVHNoticeTableRowView* row : rowViews_) {
        // Deletion waits for the event loop, so the old row is hidden now to keep it from showing
        // next to the new ones.
        row->hide();
        row->deleteLater();
    }
    rowViews_.clear();
    const int rows = numberOfRows();
    for (int r = 0; r < rows; ++r) {
        auto* rowView = new QVHNoticeTableRowView();
        rowView->setFixedHeight(int(std::ceil(getCellViewHeight(r).total)));
        // A row without a usable cell still gets its view, so indexes in rowViews_ and noticeData
        // keep matching.
        if (QVHNoticeCellViewCtl* cell = makeCell(r)) {
            cell->setParent(rowView);
            cell->setGeometry(0, 0, kContentWidth, rowView->height());
            // Called directly because Qt holds back the resize event of a widget that is not shown
            // yet.
            cell->layOutChildren();
            cell->show();
        }
        rowView->installEventFilter(this);
        // Index r puts the new row ahead of the stretch and of old rows that are still waiting for
        // deletion.
        rowsLayout_->insertWidget(r, rowView);
        rowViews_ << rowView;
    }
    // The selection is dropped when the list has become too short for the old index.
    if (selected >= 0 && selected < rowViews_.size()) rowViews_[selected]->setSelected(true);
    emit rowsReloaded();
}

// Returns null for an index out of range and for a row that was built without a cell.
QVHNoticeCellViewCtl* QVHNoticeViewCtl::cellOf(int row) const {
    if (row < 0 || row >= rowViews_.size()) return nullptr;
    return rowViews_[row]->findChild<QVHNoticeCellViewCtl*>(QString(), Qt::FindDirectChildrenOnly);
}

int QVHNoticeViewCtl::selectedRow() const {
    for (int r = 0; r < rowViews_.size(); ++r)
        if (rowViews_[r]->isSelected()) return r;
    return -1;
}

// Selects one row and clears the others; an index that matches no row, such as -1, clears the
// whole selection.
void QVHNoticeViewCtl::selectRow(int row) {
    for (int r = 0; r < rowViews_.size(); ++r)
        rowViews_[r]->setSelected(r == row);
    // Selecting keeps every row's hover look in step with the pointer.
    for (QVHNoticeTableRowView* view : rowViews_)
        view->updateMouseOver();
}

bool QVHNoticeViewCtl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        // The pointer serves only as an address to look up, so an object that is not a row view
        // gives -1 and is skipped.
        const int row = int(rowViews_.indexOf(static_cast<QVHNoticeTableRowView*>(watched)));
        if (row >= 0) {
            selectRow(row);
            // Moves the focus to the table, whose keyPressEvent handles the delete shortcut for
            // the selected row.
            noticeTableView->setFocus(Qt::MouseFocusReason);
        }
    }
    // The press is not swallowed here, so the row still gets it.
    return QWidget::eventFilter(watched, event);
}

// Removes the view and the data at the same index, which keeps the two lists parallel. Only rows
// that have a view are searched, and a record not found there changes nothing.
void QVHNoticeViewCtl::removeRowOf(const QVHNoticeFilePtr& notice) {
    for (int r = 0; r < rowViews_.size(); ++r) {
        if (r < noticeData.size() && recordOf(noticeData[r]) == notice) {
            QVHNoticeTableRowView* view = rowViews_.takeAt(r);
            view->hide();
            // The click that led here may come from a button inside this view, so it must outlive
            // the current event.
            view->deleteLater();
            noticeData.removeAt(r);
            return;
        }
    }
}

// Takes the row out at once and then tells the store. The list that the store publishes afterwards
// arrives in handleChange, which rebuilds the rows and fits the window. A failed dispatch is only
// printed; the row is not put back.
void QVHNoticeViewCtl::deleteTableViewItem(const QVHNoticeFilePtr& notice) {
    if (!notice) return;
    removeRowOf(notice);
    if (QVHNoticeActionCreator::dispatch([&] { return QVHNoticeActionCreator::remove(notice); }) ==
        NoticeDispatch::Failed) {
        printNoticeLine("Failed to remove notice!");
    }
}

void QVHNoticeViewCtl::deleteSelectNotice() {
    const int row = selectedRow();
    if (row < 0 || row >= noticeData.size()) return;
    // A copy of the pointer, because removeRowOf erases the row that holds the other one while the
    // record is still needed for the dispatch.
    const QVHNoticeFilePtr notice = recordOf(noticeData[row]);
    if (!notice || !notice->isHasRead()) return;
    deleteTableViewItem(notice);
}

qreal QVHNoticeViewCtl::spaceBelowTop() const {
    const QWidget* w = window();
    const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    // QRect::bottom is one less than top plus height, hence the + 1: a screen area from 0 with
    // height 1080 gives 1080, and a window top of 200 leaves 880. Without a screen, 100 stands in.
    const qreal bottom = screen ? screen->availableGeometry().bottom() + 1 : 100;
    return bottom - w->geometry().top();
}

void QVHNoticeViewCtl::setPopoverRect() {
    QWidget* w = window();
    // Without a parent window the controller would be resizing itself, so it leaves the geometry
    // alone.
    if (w == this) return;
    const int n = int(noticeData.size());
    if (n == 0) {
        w->setGeometry(0, 0, w->width(), 0);
        // The popover deletes itself on close and takes this controller along, so nothing may
        // follow that relies on either.
        w->close();
        return;
    }
    // Covers every row, including those that the collapsed list does not show.
    const auto all = getCellTotalHeight(0, n - 1);
    if (!all) return;
    qreal h = 0;
    if (n < 4 || isDisplayAllNotices) {
        h = *all + topHeight;
        // An expanded list is kept within the screen; the rows that do not fit are reached by
        // scrolling.
        if (n >= 4) h = std::min(h, spaceBelowTop() - 2 * kFrameMargin);
        expandMoreNoticeBtn->hide();
        expandMoreNoticeBtnHeight = 0;
    } else if (const auto three = getCellTotalHeight(0, 2)) {
        expandMoreNoticeBtn->show();
        // This strip of 30 is added to the window height here and taken off the table's height
        // below, so both places have to use the same value.
        expandMoreNoticeBtnHeight = 30;
        h = *three + topHeight + 30;
    }
    contentHeight_ = h;
    // The top edge stays where it is; the popover grows or shrinks downwards.
    w->setGeometry(w->geometry().x(), w->geometry().y(), w->width(), int(std::ceil(h)) + 2 * kFrameMargin);
    setGeometry(kFrameMargin, kFrameMargin, width(), int(std::ceil(h)));
    noticeListTitle->setGeometry(10, 2, 300, int(topHeight) - 2);
    const QSize empty = emptyNoticeBtn->sizeHint();
    emptyNoticeBtn->setGeometry(width() - empty.width() - 10, 2, empty.width(), int(topHeight) - 2);
    noticeTableView->setGeometry(0, int(topHeight), width(),
                                 int(std::ceil(h - topHeight - expandMoreNoticeBtnHeight)));
    expandMoreNoticeBtn->setGeometry(0, int(std::ceil(h - expandMoreNoticeBtnHeight)), width(),
                                     int(expandMoreNoticeBtnHeight));
}

// Switches to the full list for good: nothing here sets isDisplayAllNotices back to false, so
// later reloads show all rows as well. Only the window is animated, while the controller and the
// table take their final size at once.
void QVHNoticeViewCtl::expandMoreNotice() {
    QWidget* w = window();
    if (w == this || noticeData.isEmpty()) return;
    const auto all = getCellTotalHeight(0, int(noticeData.size()) - 1);
    if (!all) return;
    isDisplayAllNotices = true;
    const qreal h = std::min(*all + topHeight, spaceBelowTop() - 2 * kFrameMargin);
    contentHeight_ = h;
    const QRect from = w->geometry();
    const QRect to(from.x(), from.y(), from.width(), int(std::ceil(h)) + 2 * kFrameMargin);
    // Two running animations would both drive the window's geometry, so the earlier one is stopped
    // first.
    if (animation_) animation_->stop();
    animation_ = new QPropertyAnimation(w, "geometry", this);
    animation_->setDuration(300);
    animation_->setStartValue(from);
    animation_->setEndValue(to);
    animation_->start(QAbstractAnimation::DeleteWhenStopped);
    setGeometry(kFrameMargin, kFrameMargin, width(), int(std::ceil(h)));
    expandMoreNoticeBtn->hide();
    expandMoreNoticeBtnHeight = 0;
    noticeTableView->setGeometry(0, int(topHeight), width(), int(std::ceil(h - topHeight)));
    expandMoreNoticeBtn->setGeometry(0, int(std::ceil(h)), width(), 0);
    // Runs after isDisplayAllNotices is set, since numberOfRows reads it to decide how many rows
    // to build.
    reloadData();
}

// Asks for confirmation on the main window, and does nothing when there is none.
void QVHNoticeViewCtl::emptyNoticeAction() {
    QWidget* main = findContentMainWindow();
    if (!main) return;
    qv::appkit::Alert alert;
    alert.key = QStringLiteral("IDS_Alert_Message_Empty_Notice");
    alert.message = text("IDS_Alert_Message_Empty_Notice");
    alert.buttons = {text("IDS_Title_Button_YES"), text("IDS_Title_Button_NO")};
    // The callback captures nothing, so it still works if the popover has been closed by then.
    // Button 0 is YES, by the order of alert.buttons.
    qv::appkit::AlertPresenter::current().showSheet(main, alert, [](int button) {
        if (button != 0) return;
        if (QVHNoticeActionCreator::dispatch([] { return QVHNoticeActionCreator::empty(); }) ==
            NoticeDispatch::Failed) {
            printNoticeLine("Failed to empty notice!");
        }
    });
}

void QVHNoticeViewCtl::setViewColor() {
    const bool isDark = dark();
    noticeListTitle->setNoticeText(
        QVHNoticeText{text("IDS_NoticeView_Title"), noticeFont(12), 300,
                      isDark ? DarkModeNoticeDetailTxtColor() : QColor(106, 106, 106)});
    emptyNoticeBtn->showNormalTitle();
    expandMoreNoticeBtn->setNoticeTitle(QVHNoticeText{text("IDS_NoticeView_ExpandMoreNotice_Button_Title"),
                                                      noticeFont(12), 10000,
                                                      isDark ? DarkModeNoticeTBBtnColor() : kLinkColor});
    QPalette palette = rowsHost_->palette();
    palette.setColor(QPalette::Window, isDark ? QColor(Qt::transparent) : QColor(Qt::white));
    rowsHost_->setPalette(palette);
    // Light mode paints white behind the rows. In dark mode neither the host nor the viewport
    // fills its background, so what lies behind the table shows through.
    rowsHost_->setAutoFillBackground(!isDark);
    noticeTableView->viewport()->setAutoFillBackground(false);
}

void QVHNoticeViewCtl::doThemeChange() {
    heightCache_.clear();
    setViewColor();
    // The cells get their colors when they are built, so a theme change needs new ones.
    reloadData();
}

// ---- the popover's window ----

QVHNoticePopoverView::QVHNoticePopoverView(QWidget* anchor) : QWidget(anchor, Qt::Popup) {
    // Closing frees the popover and its controller, which is why the close notification below
    // holds it through a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    background_ = new QVHNoticeBackgroundView(this);
    // Keeps the background behind the controller that is created next.
    background_->lower();
    controller_ = new QVHNoticeViewCtl(this);
    controller_->move(QVHNoticeViewCtl::kFrameMargin, QVHNoticeViewCtl::kFrameMargin);
    resize(QVHNoticeViewCtl::kContentWidth + 2 * QVHNoticeViewCtl::kFrameMargin,
           2 * QVHNoticeViewCtl::kFrameMargin);
    QPointer<QVHNoticePopoverView> self(this);
    closeToken_ = NotificationCenter::defaultCenter().addObserver(QLatin1String(NoticeNote::CloseNoticeView),
                                                                  nullptr, [self](const Notification&) {
                                                                      // The close runs later on the main queue; if the
                                                                      // popover has gone by then, the QPointer is null and
                                                                      // nothing happens.
                                                                      qv::mainQueueAsync([self] {
                                                                          if (self) self->close();
                                                                      });
                                                                  });
}

QVHNoticePopoverView::~QVHNoticePopoverView() {
    NotificationCenter::defaultCenter().removeObserver(closeToken_);
}

void QVHNoticePopoverView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    background_->setGeometry(rect());
}

// Opens the popover below the anchor, using the shared store when none is given. Returns null when
// there are no notices; otherwise the popover frees itself on close, so the caller must not count
// on the pointer after that.
QVHNoticePopoverView* QVHNoticePopoverView::open(QWidget* anchor,
                                                 const redux::StorePtr<redux::StateDict>& store) {
    auto* popover = new QVHNoticePopoverView(anchor);
    popover->controller_->getDataBeforePopover(store ? store : redux::QVStore::shared());
    if (popover->controller_->noticeData.isEmpty()) {
        delete popover;
        return nullptr;
    }
    if (anchor)
        popover->move(
            anchor->mapToGlobal(QPoint(anchor->width() / 2 - popover->width() / 2, anchor->height())));
    popover->show();
    // Runs after the move because it keeps the window's top left corner and changes only the
    // height.
    popover->controller_->setPopoverRect();
    popover->controller_->noticeTableView->setFocus(Qt::PopupFocusReason);
    return popover;
}

} // namespace qv::dazu
