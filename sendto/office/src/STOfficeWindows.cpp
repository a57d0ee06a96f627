/*
 * Provides the windows around a document conversion: progress with a cancel question, the password
 * sheet, the list of failed files and the same-name notice. The progress window is polled:
 * updateProgress hands back cancelMode_, which is 0 while work goes on, 1 while the question is
 * open and 2 once the user has confirmed. The password sheet answers with a map through a
 * callback. The progress and error windows turn a close request into their Cancel or OK action and
 * really close only through closeForGood.
 */
#include "STOfficeWindows.h"

#include "QVOCRWrapper.h"
#include "STOfficeHelpers.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/appkit/AppKit.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/strings/LocalizedString.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMetaObject>
#include <QVBoxLayout>

namespace qv::office {

// ---- progress window ----

STOfficeWindowController::STOfficeWindowController() {
    setWindowTitle(getLocalString(QStringLiteral("STO_PROGRESS_WINDOW_TITLE")));
    setObjectName(QStringLiteral("STWWindowController"));
    labelFileConvert = new QLabel(this);
    labelPageRecognize = new QLabel(this);
    progressIndicator = new STOProgressIndicator(this);
    // The bar counts in percent, so updateProgress scales the pages to this range.
    progressIndicator->setRange(0, 100);
    btnCancel = new QPushButton(getLocalString(QStringLiteral("STO_BUTTON_CANCEL")), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labelFileConvert);
    layout->addWidget(labelPageRecognize);
    layout->addWidget(progressIndicator);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    setFixedWidth(420);
    QObject::connect(btnCancel, &QPushButton::clicked, this, [this] { cancelAction(); });
}

// Fills the two numbers into a localised text. In Japanese they are swapped because its text names
// the total first: file 2 of 5 is passed as 5, 2. In Arabic both numbers are converted to Indian
// digits first.
QString STOfficeWindowController::numbers(const char* key, int a, int b) const {
    if (isJapaneseLanguage()) std::swap(a, b);
    const QString format = getLocalString(QLatin1String(key));
    if (isArabicLanguage()) return format.arg(arabicDigitToIndianDigit(a), arabicDigitToIndianDigit(b));
    return format.arg(a).arg(b);
}

void STOfficeWindowController::updateProgressForFile(int fileNumber, int totalFileNum) {
    labelFileConvert->setText(numbers("STO_FILE_CONVERT", fileNumber, totalFileNum));
    labelPageRecognize->clear();
    // The Arabic bar runs backwards, from 100 down to 0, so a new file starts it at the full end.
    progressIndicator->setValue(isArabicLanguage() ? 100 : 0);
}

// Reports one page and tells the caller whether to go on. It can be called off the main thread:
// cancelMode_ is read atomically, and the widgets are touched only in the block queued to the main
// queue. That block uses this window, so the window must outlive the queued calls.
int STOfficeWindowController::updateProgress(int currentPage, int totalPage) {
    const int mode = cancelMode_.load();
    // While the cancel question is open or has been confirmed, the display stays as it is and the
    // caller gets 1 or 2.
    if (mode != 0) return mode;
    qv::mainQueueAsync([this, currentPage, totalPage] {
        labelPageRecognize->setText(numbers("STO_PAGE_RECOGNIZE", currentPage, totalPage));
        // Skips the bar when the total is zero, which would otherwise be a division by zero. Page
        // 3 of 10 gives 30, or 70 in the Arabic direction; the integer division rounds down.
        if (totalPage > 0)
            progressIndicator->setValue(isArabicLanguage() ? (totalPage - currentPage) * 100 / totalPage
                                                           : currentPage * 100 / totalPage);
    });
    // Read again, because Cancel may have been pressed since the first test.
    return cancelMode_.load();
}

QString STOfficeWindowController::getBackupPath() {
    const QString support = QString::fromStdString(qv::paths::suiteSupportDir());
    // Without this check an unknown support folder would give a path starting at the file system
    // root.
    if (support.isEmpty()) return {};
    return support + QStringLiteral("/Managed/Content/OfficeBackUP");
}

void STOfficeWindowController::cancelAction() {
    // Asks whether to stop the conversion. The method returns without waiting for an answer, and
    // the lambda below sets the final state of cancelMode_.
    if (windowWillCloseFlag_) return;
    if (cancelMode_ != 0) return; // the question is open already
    // Set before the alert opens, so that updateProgress reports 1 from now on and a second
    // request stops at the test above.
    cancelMode_ = 1;
    btnCancel->setEnabled(false);
    qv::appkit::Alert alert;
    alert.style = 1;
    alert.buttons = {getLocalString(QStringLiteral("STO_BUTTON_YES")),
                     getLocalString(QStringLiteral("STO_BUTTON_NO"))};
    // Escape picks button 1, No, so dismissing the question lets the conversion go on.
    alert.escapeButton = 1;
    // The check box is a child of the accessory and can be destroyed before the answer comes; the
    // guarded pointer then turns null instead of dangling.
    QPointer<QCheckBox> keep;
    QWidget* accessory = nullptr;
    // Launch mode 6 adds a check box for keeping the scans and a note with the backup folder. In
    // other modes accessory stays null.
    if (launchMode == 6) {
        alert.key =
            bAI ? QStringLiteral("STO_MSG_AI_FILE_CHANGE") : QStringLiteral("STO_MSG_SURE_CANCEL_CONVERSION");
        const bool arabic = isArabicLanguage();
        accessory = new QWidget(this);
        accessory->setFixedSize(400, 90);
        keep = new QCheckBox(getLocalString(QStringLiteral("STO_MSG_TEMP_SAVE_PDF_BEFORE")), accessory);
        keep->setObjectName(QStringLiteral("keepScans"));
        keep->setGeometry(arabic ? 20 : 5, 0, 380, 24);
        keep->setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        auto* note = new QLabel(accessory);
        note->setGeometry(arabic ? 10 : 25, 25, 370, 60);
        note->setWordWrap(true);
        note->setAlignment((arabic ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
        QFont small = note->font();
        small.setPointSize(11);
        note->setFont(small);
        note->setForegroundRole(QPalette::PlaceholderText);
        // All three texts go into one arg() call, so a percent sign in the folder path is not
        // taken for a placeholder.
        note->setText(QStringLiteral("%1\n%2%3")
                          .arg(getLocalString(QStringLiteral("STO_MSG_SAVE_DAZU_APP_CONVENT")),
                               getLocalString(QStringLiteral("STO_MSG_SAVE_FIRST")), getBackupPath()));
        alert.accessory = accessory;
    } else {
        alert.key = bAI ? QStringLiteral("STO_MSG_AI_CONNECT") : QStringLiteral("STO_MSG_CONVERT_CANCEL");
    }
    alert.message = getLocalString(alert.key);
    qv::appkit::AlertPresenter::current().showSheet(this, alert, [this, keep, accessory](int button) {
        if (button == 0) {
            if (launchMode == 6) {
                // The flag is the reverse of the check box: ticked gives false, unticked gives
                // true. A check box that no longer exists counts as unticked.
                changFileDeleteFlag_ = !(keep && keep->isChecked());
                bClickYes_ = true;
            }
            // Set after the flags, so code that polls for 2 finds them already decided. The button
            // stays disabled, since a confirmed cancel cannot be taken back.
            cancelMode_ = 2;
        } else {
            // Back to 0, which lets updateProgress draw again and allows the question to be asked
            // another time.
            cancelMode_ = 0;
            btnCancel->setEnabled(true);
            btnCancel->setFocus();
        }
        // Deletion waits for the event loop, because the alert may still be using the widget while
        // this handler runs.
        if (accessory) accessory->deleteLater();
    });
}

void STOfficeWindowController::closeForGood() {
    // closing_ has to be set first; otherwise closeEvent would ignore the request and ask the
    // cancel question.
    closing_ = true;
    close();
}

void STOfficeWindowController::closeEvent(QCloseEvent* event) {
    if (closing_) return event->accept();
    // The close button asks the cancel question; it never closes the window itself.
    event->ignore();
    cancelAction();
}

// ---- error-result window ----

STOfficeErrorResultController::STOfficeErrorResultController() {
    setObjectName(QStringLiteral("STWErrorResult"));
    setWindowTitle(getLocalString(QStringLiteral("STO_APP_WINDOW_TITLE")));
    labelProcessComplete = new QLabel(this);
    labelErrorDetail = new QLabel(getLocalString(QStringLiteral("STO_ERROR_DETAIL")), this);
    // The columns are row number, error text and file name. setArrData fixes the width of the text
    // column, and the file name takes the rest.
    tvErrorResult = new QTableWidget(0, 3, this);
    tvErrorResult->horizontalHeader()->hide();
    tvErrorResult->verticalHeader()->hide();
    tvErrorResult->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvErrorResult->setSelectionMode(QAbstractItemView::NoSelection);
    tvErrorResult->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    btnOK = new QPushButton(getLocalString(QStringLiteral("STO_BUTTON_OK")), this);
    btnOK->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labelProcessComplete);
    layout->addWidget(labelErrorDetail);
    layout->addWidget(tvErrorResult);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    layout->addLayout(buttons);
    resize(520, 360);
    QObject::connect(btnOK, &QPushButton::clicked, this, [this] { okAction(); });
}

STOfficePasswordController::STOfficePasswordController() {
    setObjectName(QStringLiteral("STWPassword"));
    setWindowTitle(getLocalString(QStringLiteral("STO_PASSWORD_TITLE")));
    setWindowModality(Qt::WindowModal);
    labelPwdDesc = new QLabel(this);
    labelPwdDesc->setWordWrap(true);
    labelPwdInput = new QLabel(this);
    txtPwdInput = new QLineEdit(this);
    txtPwdInput->setEchoMode(QLineEdit::Password);
    labelPwdInput->setBuddy(txtPwdInput);
    labelPwdInvalid = new QLabel(this);
    labelPwdInvalid->setObjectName(QStringLiteral("labelPwdInvalid"));
    // The buttons and labels get their texts in windowRefresh, which runs each time the sheet is
    // opened.
    btnSkip = new QPushButton(this);
    btnCancel = new QPushButton(this);
    btnOk = new QPushButton(this);
    btnOk->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labelPwdDesc);
    auto* field = new QHBoxLayout;
    field->addWidget(labelPwdInput);
    field->addWidget(txtPwdInput, 1);
    layout->addLayout(field);
    layout->addWidget(labelPwdInvalid);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnSkip);
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnOk);
    layout->addLayout(buttons);
    setMinimumWidth(420);
    // Typing removes the message about a wrong password, and OK is available only while the field
    // holds text.
    QObject::connect(txtPwdInput, &QLineEdit::textChanged, this, [this](const QString& text) {
        labelPwdInvalid->clear();
        btnOk->setEnabled(!text.isEmpty());
    });
    QObject::connect(btnOk, &QPushButton::clicked, this, [this] { okAction(); });
    QObject::connect(btnCancel, &QPushButton::clicked, this, [this] { cancelAction(); });
    QObject::connect(btnSkip, &QPushButton::clicked, this, [this] { skipAction(); });
}

// Opens the sheet for one file and returns at once; done later receives the answer from endSheet.
// State of an earlier use is cleared first, so one object can serve several files in turn.
void STOfficePasswordController::beginSheetWindow(QWidget* parent, const QString& path,
                                                  std::function<void(const QVariantMap&)> done) {
    dictPassword_.clear();
    filePath_ = path;
    done_ = std::move(done);
    windowRefresh();
    if (parent) {
        // Changing the parent hides a widget and replaces its window flags, so this must happen
        // before show(). Without a parent the sheet appears as a window of its own.
        setParent(parent, Qt::Sheet | Qt::Dialog);
        setWindowModality(Qt::WindowModal);
    }
    show();
    raise();
    activateWindow();
    txtPwdInput->setFocus();
}

void STOfficePasswordController::windowRefresh() {
    const QFileInfo info(filePath_);
    // A name without a suffix is used whole, since the pattern would add a dot at its end. For
    // "a.b.pdf" the pieces are "a.b" and "pdf".
    const QString name = isArabicLanguage() || info.suffix().isEmpty()
                             ? info.fileName()
                             : QStringLiteral("%1.%2").arg(info.completeBaseName(), info.suffix());
    labelPwdDesc->setText(getLocalString(QStringLiteral("STO_PASSWORD_DESC")).arg(name));
    labelPwdDesc->setToolTip(labelPwdDesc->text());
    labelPwdInput->setText(getLocalString(QStringLiteral("STO_PASSWORD_INPUT")));
    labelPwdInvalid->clear();
    txtPwdInput->clear();
    btnOk->setText(getLocalString(QStringLiteral("STO_BUTTON_OK")));
    btnCancel->setText(getLocalString(QStringLiteral("STO_BUTTON_CANCEL")));
    btnSkip->setText(getLocalString(QStringLiteral("STO_BUTTON_SKIP")));
    // Set explicitly, because clearing a field that is already empty sends no textChanged signal.
    btnOk->setEnabled(false);
    txtPwdInput->setFocus();
}

void STOfficePasswordController::okAction() {
    const QString password = txtPwdInput->text();
    if (password.isEmpty()) return;
    // -1 means that no page count was reported; the answer then has no PDFPageCount entry.
    int pageCount = -1;
    const int check = isPdfCreatedByQuvindra(filePath_, password,
                                             [&](const QString&, const QString&, int n) { pageCount = n; });
    // A wrong password keeps the sheet open with the text selected, so the next typing replaces
    // it, and done is not called.
    if (check == kPdfLocked) {
        labelPwdInvalid->setText(getLocalString(QStringLiteral("STO_PASSWORD_INVALID")));
        txtPwdInput->selectAll();
        return;
    }
    // ActionType tells the caller how the sheet ended: 1 for OK, 2 for cancel, 3 for skip. Any
    // check result other than kPdfLocked ends the sheet too and is passed on as ErrorCode for the
    // caller to judge.
    dictPassword_ = {{"Password", password}, {"ActionType", 1}, {"ErrorCode", check}};
    if (pageCount >= 0) dictPassword_.insert("PDFPageCount", pageCount);
    endSheet();
}

void STOfficePasswordController::cancelAction() {
    dictPassword_ = {{"ActionType", 2}};
    endSheet();
}

void STOfficePasswordController::skipAction() {
    dictPassword_ = {{"ActionType", 3}};
    endSheet();
}

void STOfficePasswordController::endSheet() {
    // The typed password must not stay in the field of a sheet that can be opened again.
    txtPwdInput->clear();
    hide();
    // Copied first, because releaseMemory empties the member that holds the answer.
    const QVariantMap answer = dictPassword_;
    releaseMemory();
    // done_ is emptied before the call, so the callback runs once and may open the sheet again for
    // the next file without its new callback being wiped out.
    if (auto done = std::exchange(done_, {})) done(answer);
}

void STOfficePasswordController::releaseMemory() {
    dictPassword_.clear();
}

QString STOfficeErrorResultController::getErrorStringValue(int row) const {
    // A row outside the list gives an empty text, for which setArrData uses a fixed row height.
    if (row < 0 || row >= arrData_.size()) return {};
    static const std::pair<int, const char*> keys[] = {
        {10, "STO_ERROR_FILEPATH_MAX_LENGTH"}, {11, "STO_ERROR_CONVERT_FAILED"},
        {12, "STO_ERROR_HASPASSWORD"},         {13, "STO_ERROR_NOT_QUVINDRA"},
        {14, "STO_ERROR_DISK_NOT_ENOUGH"},     {15, "STO_ERROR_SYSTEM_MEMORY_NOT_ENOUGH"}};
    const int code = arrData_.at(row).toMap().value("ErrorCode").toInt();
    // Starting value for codes that are not in the table. Code 13 finds its own text, while 99, or
    // an entry without ErrorCode, which reads as 0, keeps this general one.
    const char* key = "STO_ERROR_CONVERT_FAILED";
    for (const auto& [c, k] : keys)
        if (c == code) key = k;
    return getLocalString(QLatin1String(key));
}

void STOfficeErrorResultController::setArrData(const QVariantList& errors) {
    // Has to be stored before the rows are built, because getErrorStringValue reads from the
    // member and not from the parameter.
    arrData_ = errors;
    const qint64 n = errors.size();
    const QString format = getLocalString(QStringLiteral("STO_PROCESS_COMPLETE"));
    labelProcessComplete->setText(isArabicLanguage() ? format.arg(arabicDigitToIndianDigit(n))
                                                     : format.arg(n));
    tvErrorResult->setRowCount(int(n));
    const QFontMetrics metrics(font());
    for (int row = 0; row < n; ++row) {
        const QString text = getErrorStringValue(row);
        const QFileInfo file(errors.at(row).toMap().value("Files").toString());
        auto* num = new QTableWidgetItem(QStringLiteral("%1.").arg(row + 1));
        auto* desc = new QTableWidgetItem(text);
        auto* name =
            new QTableWidgetItem(QStringLiteral("%1.%2").arg(file.completeBaseName(), file.suffix()));
        name->setToolTip(name->text());
        // The table takes ownership of the items and deletes those they replace, so the method can
        // be called again with another list.
        tvErrorResult->setItem(row, 0, num);
        tvErrorResult->setItem(row, 1, desc);
        tvErrorResult->setItem(row, 2, name);
        // The text is measured with word wrap at 338 pixels, the width given to column 1 below, so
        // the two numbers must be changed together. A text that wraps to 32 pixels gets a row of
        // 73.
        const int height =
            text.isEmpty()
                ? 84
                : metrics.boundingRect(QRect(0, 0, 338, 10000), Qt::TextWordWrap, text).height() + 41;
        tvErrorResult->setRowHeight(row, height);
    }
    tvErrorResult->resizeColumnToContents(0);
    tvErrorResult->setColumnWidth(1, 338);
    btnOK->setFocus();
}

void STOfficeErrorResultController::okAction() {
    // Outside launch mode 6 the window just closes. In mode 6 the result is posted as a
    // notification and the window remains open until closeForGood is called.
    if (launchMode != 6) return closeForGood();
    if (reported_) return;
    // Set before posting, so pressing OK again or using the close box does not send a second
    // notification.
    reported_ = true;
    QString error;
    const QString name = noteName("Close");
    bool posted;
    // If all files failed, only an error code is sent; otherwise the collected result goes out
    // with the files that succeeded.
    if (bAllfaild) {
        posted = qv::notify::postNotification(name, {{"ErrorCode", 1}}, &error);
    } else {
        QVLOG_NOTICE("------部分成功文件：%lld", qlonglong(finalResult.value("FilesDic").toList().size()));
        posted = qv::notify::postNotification(name, finalResult, &error);
    }
    if (!posted) QVLOG_ERROR("%s could not be posted: %s", qUtf8Printable(name), qUtf8Printable(error));
    // The window stays until the engine answers.
}

void STOfficeErrorResultController::closeForGood() {
    // Tells closeEvent to accept the close instead of treating it as a press of OK.
    closing_ = true;
    close();
}

void STOfficeErrorResultController::closeEvent(QCloseEvent* event) {
    if (closing_) return event->accept();
    // The close box acts like OK.
    event->ignore();
    okAction();
}

// ---- same-name view ----

STOfficeRenameAlertController& STOfficeRenameAlertController::shareManager() {
    // Created on first use and never deleted, so no widget is destroyed at exit after the
    // application object has gone.
    static auto* shared = new STOfficeRenameAlertController;
    return *shared;
}

STOfficeRenameAlertController::STOfficeRenameAlertController() {
    setObjectName(QStringLiteral("STWRenameAlert"));
    filePath = new QLabel(this);
    filePath->setWordWrap(true);
    filePath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    filePath->setGeometry(0, 0, 300, 20);
    resize(300, 30);
}

// Accepts a localisation key or a finished text such as a path, and shows a text without a
// translation as it is.
void STOfficeRenameAlertController::updateRect(const QString& text) {
    filePath->setText(qv::strings::hasLocalizedString(text) ? getLocalString(text) : text);
    filePath->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The width stays fixed and the height follows from the wrapped text, at least 1. A text 48
    // pixels high makes the view 58 high with the margin of 10.
    const int height = filePath->heightForWidth(filePath->width());
    filePath->resize(filePath->width(), std::max(height, 1));
    resize(width(), filePath->height() + 10);
}

// Lists at most five names, each after a line break, so the result itself starts with one. With
// five paths all names appear; with six or more the sixth line is an ellipsis. An empty list gives
// an empty text.
QString sameNameListText(const QStringList& existingPaths) {
    QString text;
    for (int i = 0; i < existingPaths.size() && i < 6; ++i) {
        if (i == 5) {
            text += QStringLiteral("\n…");
            break;
        }
        const QFileInfo f(existingPaths.at(i));
        text += u'\n' + f.completeBaseName() + u'.' + f.suffix();
    }
    return text;
}

} // namespace qv::office
