/*
 * Drives the window that reports a scan error or asks how to go on after a batch. The constructor
 * builds the widgets; the caller then stores the case with setErrorWindowMembers and calls
 * openErrorWindow or openContinueScanWindow, which choose texts through onOpen and show the
 * fitting buttons. The handlers close the window and hand the outcome to m_host; a stop may first
 * ask through m_sheet, whose answer arrives in onSheetAnswer. m_code steers these choices, and
 * m_closed tells closeEvent and reject whether the end of the window is already decided.
 */
#include "QVErrorMessageWndController.h"

#include <QGuiApplication>

#include "Alerts.h"
#include "ScanModels.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace qv::resident::scan {

namespace {

// The constructor gives this name to the base class and loadLayout compares against it, so both
// must take it from here. A mode without its own case gets "MessageWindow".
const char* layoutOfMode(int mode) {
    switch (mode) {
    case kModeErrorDouble:
        return "MessageWindowDouble";
    case kModeContinue:
        return "ContinueMessageWindow";
    case kModeContinueDouble:
        return "ContinueMessageWindowDouble";
    default:
        return "MessageWindow";
    }
}

constexpr QSize kThumbnailFrame(150, 190);

// A thumbnail that opens the enlarged page when clicked.
class ThumbnailView : public QLabel {
public:
    ThumbnailView(std::function<void()> onClick, QWidget* parent)
        : QLabel(parent), m_onClick(std::move(onClick)) {}

protected:
    void mousePressEvent(QMouseEvent*) override {
        // Without a picture there is nothing to enlarge, so the click is dropped.
        if (pixmap().isNull()) return;
        m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

// Builds the widgets once; the open methods only fill, show and hide them. windowMode decides the
// number of thumbnail columns and what the finish button does. The sheet gets its callback here,
// so its answers reach onSheetAnswer as slot numbers.
QVErrorMessageWndController::QVErrorMessageWndController(QWidget* parent, ErrorWindowHost* host,
                                                         int windowMode)
    : QVMonitorWndController(parent, QLatin1String(layoutOfMode(windowMode))),
      m_host(host ? host : &m_noHost), m_mode(windowMode),
      m_sheet(new QVSheetWndController(
          [this](QVSheetWndController*, int slot, uint32_t) { onSheetAnswer(slot); }, this)) {
    m_continuePresentation = windowMode == kModeContinue || windowMode == kModeContinueDouble;
    auto* outer = new QVBoxLayout(this);
    m_content = new QStackedWidget(this);
    outer->addWidget(m_content);

    auto* errorView = new QWidget(m_content);
    errorView->setObjectName(QStringLiteral("m_viewErrorView"));
    auto* layout = new QVBoxLayout(errorView);
    m_head = new QLabel(errorView);
    m_head->setObjectName(QStringLiteral("m_viewHeadMsg"));
    QFont bold = m_head->font();
    bold.setBold(true);
    m_head->setFont(bold);
    m_head->setWordWrap(true);
    m_message = new QLabel(errorView);
    m_message->setObjectName(QStringLiteral("m_txtWndMessage"));
    m_message->setWordWrap(true);
    m_panelMessage = new QLabel(errorView);
    m_panelMessage->setObjectName(QStringLiteral("m_txtWndMessageBracken"));
    m_panelMessage->setWordWrap(true);
    m_panelMessage->hide();
    m_forceMergeContent = new QLabel(errorView);
    m_forceMergeContent->setObjectName(QStringLiteral("m_txtForceMergeContent"));
    m_forceMergeContent->setWordWrap(true);
    m_forceMergeContent->hide();
    layout->addWidget(m_head);
    layout->addWidget(m_message);
    layout->addWidget(m_panelMessage);
    layout->addWidget(m_forceMergeContent);

    auto* body = new QHBoxLayout;
    // Single layouts build just side 0, the front. Code that touches side 1 must therefore test
    // isDoubleMode or the pointer first.
    const int sides = isDoubleMode(windowMode) ? 2 : 1;
    for (int side = 0; side < sides; ++side) {
        auto* column = new QVBoxLayout;
        m_side[side] = new QLabel(errorView);
        m_side[side]->setVisible(sides == 2);
        m_thumbView[side] = new ThumbnailView([this, side] { exchangeLastPage(side == 1); }, errorView);
        m_thumbView[side]->setObjectName(side ? QStringLiteral("m_viewLastScanBack")
                                              : QStringLiteral("m_viewLastScan"));
        m_thumbView[side]->setFixedSize(kThumbnailFrame);
        m_thumbView[side]->setAlignment(Qt::AlignCenter);
        m_thumbView[side]->setStyleSheet(QStringLiteral("border: 1px solid white;"));
        // The "no image" label is a child of the thumbnail and covers its whole frame, so it needs
        // no place in the column. Its own border is switched off because the parent's style sheet
        // would pass one down to it.
        m_noImg[side] = new QLabel(m_thumbView[side]);
        m_noImg[side]->setGeometry(QRect(QPoint(0, 0), kThumbnailFrame));
        m_noImg[side]->setAlignment(Qt::AlignCenter);
        m_noImg[side]->setStyleSheet(QStringLiteral("border: none;"));
        m_prompt[side] = new QLabel(errorView);
        m_prompt[side]->setAlignment(Qt::AlignHCenter);
        column->addWidget(m_side[side], 0, Qt::AlignHCenter);
        column->addWidget(m_thumbView[side], 0, Qt::AlignHCenter);
        column->addWidget(m_prompt[side]);
        column->addStretch();
        body->addLayout(column);
    }
    auto* instructions = new QVBoxLayout;
    m_instruction = new QLabel(errorView);
    m_instruction->setObjectName(QStringLiteral("m_viewErrorInstructionView"));
    m_instruction->setWordWrap(true);
    m_instruction->setMinimumWidth(220);
    m_multiFeedOpen = new QCheckBox(errorView);
    m_multiFeedOpen->setObjectName(QStringLiteral("m_btnMultiFeed"));
    m_multiFeedSave = new QCheckBox(errorView);
    m_multiFeedSave->setObjectName(QStringLiteral("m_btnMultiFeedSave"));
    m_rppTemporary = new QCheckBox(errorView);
    m_rppTemporary->setObjectName(QStringLiteral("m_btnRPPTemporaryDisabled"));
    for (QCheckBox* box : {m_multiFeedOpen, m_multiFeedSave, m_rppTemporary})
        box->hide();
    // toggled also fires when updateErrorInfoView sets a box from the host's value. The host then
    // just gets back the value it gave.
    connect(m_multiFeedOpen, &QCheckBox::toggled, this,
            [this](bool on) { m_host->setNeedOpenMultiFeedWindow(on); });
    connect(m_multiFeedSave, &QCheckBox::toggled, this,
            [this](bool on) { m_host->setNeedSaveMultiFeed(on); });
    connect(m_rppTemporary, &QCheckBox::toggled, this,
            [this](bool on) { m_host->setRPPTemporaryDisabled(on); });
    m_sheetCount = new QLabel(errorView);
    m_sheetCount->setObjectName(QStringLiteral("m_txtSheetCount"));
    instructions->addWidget(m_instruction);
    instructions->addWidget(m_multiFeedOpen);
    instructions->addWidget(m_multiFeedSave);
    instructions->addWidget(m_rppTemporary);
    instructions->addStretch();
    instructions->addWidget(m_sheetCount);
    body->addLayout(instructions, 1);
    layout->addLayout(body);

    m_trouble = new QLabel(errorView);
    m_trouble->setObjectName(QStringLiteral("m_txtTrouble"));
    m_trouble->setTextFormat(Qt::RichText);
    m_trouble->hide();
    // The address in the link is ignored; helpAction finds the page through m_keys, which onOpen
    // has filled.
    connect(m_trouble, &QLabel::linkActivated, this, [this] { helpAction(); });
    layout->addWidget(m_trouble, 0, Qt::AlignRight);

    auto* buttons = new QHBoxLayout;
    auto makeButton = [&](const char* name, const QString& title,
                          void (QVErrorMessageWndController::*action)()) {
        auto* b = new QPushButton(title, errorView);
        b->setObjectName(QLatin1String(name));
        // Without autoDefault, moving the focus does not change which button Enter presses. That
        // choice is made explicitly each time the window opens.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, action);
        return b;
    };
    m_skipBack = makeButton("m_btnSkipScanBackFace", text(QStringLiteral("ErrTxtSkipScanBackFace")),
                            &QVErrorMessageWndController::skipScanBackFace);
    m_merge = makeButton("m_btnFrontBackMerge", text(QStringLiteral("ForceMergeBtn")),
                         &QVErrorMessageWndController::frontBackMergeAction);
    m_retry = makeButton("m_btnSaveRetry", text(QStringLiteral("ErrTxtRetryBtn")),
                         &QVErrorMessageWndController::saveRetryAction);
    // On the continue layouts this button finishes the scan through saveAction; on the error
    // layouts it stops the scan through stopAction, which may ask first.
    m_finish = makeButton("m_btnFinishOrQuit", text(QStringLiteral("ErrBtnStop")),
                          m_continuePresentation ? &QVErrorMessageWndController::saveAction
                                                 : &QVErrorMessageWndController::stopAction);
    m_continue = makeButton("m_btnContinue", text(QStringLiteral("ErrBtnContinue")),
                            &QVErrorMessageWndController::resumeAction);
    // These four start hidden and are shown when a case calls for them. The finish button is left
    // out because it is offered in every case.
    for (QPushButton* b : {m_skipBack, m_merge, m_retry, m_continue})
        b->hide();
    buttons->addWidget(m_skipBack);
    buttons->addWidget(m_merge);
    buttons->addStretch();
    buttons->addWidget(m_retry);
    buttons->addWidget(m_finish);
    buttons->addWidget(m_continue);
    layout->addLayout(buttons);
    m_content->addWidget(errorView);

    m_largeScroll = new QScrollArea(m_content);
    m_largeScroll->setObjectName(QStringLiteral("m_viewLargeImageView"));
    // The side passed here does not matter: with the large page up, exchangeLastPage just goes
    // back to index 0.
    m_large = new ThumbnailView([this] { exchangeLastPage(false); }, m_largeScroll);
    m_large->setAlignment(Qt::AlignCenter);
    m_largeScroll->setWidget(m_large);
    m_largeScroll->setWidgetResizable(true);
    m_content->addWidget(m_largeScroll);
    m_content->setCurrentIndex(0);
}

QVErrorMessageWndController::~QVErrorMessageWndController() = default;

// The constructor has already built the widgets, so this only confirms that the requested name
// belongs to the mode.
bool QVErrorMessageWndController::loadLayout(const QString& name) {
    return name == QLatin1String(layoutOfMode(m_mode));
}

// Call this before opening the window, since texts, thumbnails and later decisions are read from
// these members. A negative sheet count hides the count line, and an empty thumbnail path gives
// the "no image" text.
void QVErrorMessageWndController::setErrorWindowMembers(int32_t code, uint32_t allPages, int32_t sheets,
                                                        int64_t secondary, const QString& thumbnail,
                                                        const QString& thumbnailBack) {
    m_code = code;
    m_allPages = allPages;
    m_sheets = sheets;
    m_secondary = secondary;
    m_thumb = thumbnail;
    m_thumbBack = thumbnailBack;
}

void QVErrorMessageWndController::setKeyInputs(const ErrorKeyInputs& in, const Names& names) {
    m_in = in;
    m_names = names;
    // Tells prepareOpen to leave the hardware type in m_in alone. The code and the secondary value
    // are replaced on opening in any case.
    m_inputsGiven = true;
}

// Turns the key selection for this case into visible text. It runs after the general setup and
// before the special cases of openContinueScanWindow, which overwrite some of what is set here.
int QVErrorMessageWndController::onOpen(const ErrorKeyInputs& in, const Names& names) {
    m_keys = selectErrorKeys(in);
    QString head = text(m_keys.headKey);
    // At least eight hex digits, filled with zeros: a secondary value of 4660 becomes 0x00001234.
    const QString u = QString::asprintf("0x%.8lx", static_cast<unsigned long>(in.secondary));
    // A head line whose text has no place for the value is shown as it is (the value is in the log).
    const auto fill = [&head](const auto& value) {
        if (head.contains(QLatin1String("%1"))) head = head.arg(value);
    };
    switch (m_keys.headForm) {
    case HeadForm::Plain:
        break;
    case HeadForm::FormatCode:
        fill(in.code);
        break;
    case HeadForm::FormatSecondary:
        fill(in.secondary);
        break;
    case HeadForm::FormatModel:
        fill(names.modelName);
        break;
    case HeadForm::FormatDisconnectedModel:
        fill(names.disconnectedModelName);
        break;
    case HeadForm::TimeoutText:
        // The text found under headKey is dropped; the line is put together from a head, the hex
        // value and a tail.
        head = text(QStringLiteral("TIMEOUTHEAD")) + u + text(QStringLiteral("TIMEOUTTAIL"));
        break;
    case HeadForm::UnknownText:
        head = text(QStringLiteral("UNKNOWERRHEAD")) + u + text(QStringLiteral("UNKNOWERRTAIL"));
        break;
    }
    m_head->setText(head);
    // For code 39 the title is left to openContinueScanWindow, which sets it after this call.
    if (in.code != 39) setWindowTitle(text(QStringLiteral("ErrTxtWndTitle")));
    m_message->setText(text(numericKey(m_keys.mainKey)));
    const QString trouble =
        m_keys.troubleText.isEmpty() ? text(QStringLiteral("ErrTxtTrouble")) : text(m_keys.troubleText);
    const QString target = m_keys.helpLinkIsText ? text(m_keys.helpLinkKey) : m_keys.helpLinkKey;
    // Both parts are escaped because the label shows rich text; a quote in the target would
    // otherwise end the href early.
    m_trouble->setText(
        QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), trouble.toHtmlEscaped()));
    m_trouble->setVisible(m_keys.troubleShown);
    m_sheetCount->setVisible(m_keys.sheetCountsShown && m_sheets >= 0);
    // From here on a close or reject counts as the user ending the scan, until closeWindow sets
    // the flag again.
    m_closed = false;
    return 0;
}

QString QVErrorMessageWndController::headLine() const {
    return m_head->text();
}
QString QVErrorMessageWndController::message() const {
    return m_message->text();
}
bool QVErrorMessageWndController::troubleLinkVisible() const {
    // isHidden reflects the label's own setting, while isVisible would also be false whenever the
    // window itself is not shown.
    return !m_trouble->isHidden();
}
bool QVErrorMessageWndController::enlargedShown() const {
    return m_content->currentIndex() == 1;
}

// Works out and stores whether the current error can be continued. openErrorWindow leaves
// m_continueEnabled as it was, so this call is what adjusts continueScan and continueAnswer to a
// new error.
bool QVErrorMessageWndController::bContinueScan() {
    m_continueEnabled = errorCanContinue(m_code);
    reportContinueAnswer();
    return m_continueEnabled;
}

// 0 means no window is open, 1 that it cannot be continued now, 2 a continue window and 3 an error
// that can be continued. The sheet is tested before the window kind, so a continue window with a
// question on it answers 1, not 2.
int QVErrorMessageWndController::continueAnswer() const {
    if (!isWindowOpenning()) return 0;
    if (m_sheet->isVisible()) return 1;
    if (m_isContinueWindow) return 2;
    return m_continueEnabled ? 3 : 1;
}

bool QVErrorMessageWndController::isScanAllWhitePage(uint32_t pages, const QString& front,
                                                     const QString& back) const {
    // The qualifier is needed: inside the class, the member of the same name hides the free
    // function. The new page count and thumbnails are compared with those stored by
    // setErrorWindowMembers.
    return scan::isScanAllWhitePage(pages, front, back, m_allPages, m_thumb, m_thumbBack);
}

QPushButton* QVErrorMessageWndController::buttonNamed(const char* name) const {
    return findChild<QPushButton*>(QLatin1String(name));
}

// Hands the code back after the alert, so a caller can report and return in one statement.
int64_t QVErrorMessageWndController::failOpen(const char* message, int64_t code) {
    MsgAlert(QLatin1String(message), QStringLiteral("System Error Occured!"), code);
    return code;
}

// Sets up the error window for m_code: the panel in the middle and the buttons on offer.
// Everything optional is hidden or cleared first, so nothing stays from an earlier error when the
// object is used again.
void QVErrorMessageWndController::updateErrorInfoView() {
    InfoViewInputs in;
    in.code = m_code;
    in.hardwareType = hw();
    in.pagesSaved = m_allPages;
    in.lastPaperMode = m_host->lastPaperMode();
    const InfoViewChoice c = chooseInfoView(in);
    m_viewMode = c.mode;
    for (QCheckBox* box : {m_multiFeedOpen, m_multiFeedSave, m_rppTemporary})
        box->hide();
    m_instruction->clear();
    switch (c.mode) {
    case ViewMode::Jam: {
        // Both places in the text take the decimal separator of the user's locale, such as "," in
        // German.
        const QString sep = QLocale().decimalPoint();
        m_instruction->setText(text(QStringLiteral("plover_Uturn_JAM_Content1")) + QLatin1Char('\n') +
                               text(QStringLiteral("plover_Uturn_JAM_Content2")).arg(sep, sep));
        break;
    }
    case ViewMode::MultiFeed:
        m_multiFeedSave->setText(text(QStringLiteral("ErrBtnMultiFeedSave")));
        m_multiFeedSave->setChecked(m_host->needSaveMultiFeed());
        m_multiFeedSave->show();
        if (c.multiFeedOpenBoxShown) {
            m_multiFeedOpen->setText(text(QStringLiteral("ErrBtnMultiFeed")));
            m_multiFeedOpen->setChecked(m_host->needOpenMultiFeedWindow());
            m_multiFeedOpen->show();
        }
        break;
    case ViewMode::PaperProtection:
        if (c.paperProtectionKey) m_instruction->setText(text(QLatin1String(c.paperProtectionKey)));
        if (c.paperProtectionTemporaryBox) {
            m_rppTemporary->setText(text(QStringLiteral("ErrRPPMsg_MERLIN")));
            m_rppTemporary->setChecked(m_host->rppTemporaryDisabled());
            m_rppTemporary->show();
        }
        break;
    case ViewMode::NoPages:
        m_instruction->setText(text(QStringLiteral("ErrTxtErrorWhitePages")));
        break;
    default:
        break;
    }
    // Modes that set no text, such as MultiFeed, leave the label empty, and it is then hidden.
    m_instruction->setVisible(!m_instruction->text().isEmpty());
    m_panelMessage->setText(text(QStringLiteral("ErrTxtWndMessageBracken")));
    m_panelMessage->setVisible(c.panelMessageShown);
    m_continue->setVisible(c.continueShown);
    m_retry->setVisible(c.saveRetryShown);
    // Retry comes before continue, and continue before finish. With continue and retry both shown,
    // Enter presses retry; with neither, it presses finish.
    QPushButton* first = c.saveRetryShown ? m_retry : c.continueShown ? m_continue : m_finish;
    for (QPushButton* b : {m_continue, m_retry, m_finish})
        b->setDefault(b == first);
    first->setFocus();
}

// Loads one thumbnail and keeps the page at full size in m_pages, where exchangeLastPage takes it
// for the enlarged view. An empty path and an unreadable file both give a null image and the "no
// image" text.
void QVErrorMessageWndController::drawLastScanned(bool back) {
    const int side = back ? 1 : 0;
    // The back view exists in the double layouts only.
    if (!m_thumbView[side]) return;
    const QString& path = back ? m_thumbBack : m_thumb;
    m_pages[side] = path.isEmpty() ? QImage() : QImage(path);
    if (m_pages[side].isNull()) {
        m_thumbView[side]->setPixmap(QPixmap());
        m_noImg[side]->setText(text(QStringLiteral("ErrTxtNoImg")));
        m_noImg[side]->show();
        m_prompt[side]->hide();
        return;
    }
    QRect frame(QPoint(0, 0), kThumbnailFrame);
    // Only the front picture's frame is adjusted to the error, the device and the reading
    // direction; the back uses the full 150 by 190.
    if (!back)
        frame = frontThumbnailFrame(frame, m_code, hw(), m_host->scanFinishFlag(),
                                    QApplication::layoutDirection() == Qt::RightToLeft);
    // Only the size of the result is used; the label's centre alignment places the picture. The
    // scaling ignores the aspect ratio because the target size is already settled here.
    const QRect fitted = fitCentred(m_pages[side].size(), frame);
    m_thumbView[side]->setPixmap(QPixmap::fromImage(
        m_pages[side].scaled(fitted.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    m_noImg[side]->hide();
    m_prompt[side]->setText(text(QStringLiteral("ErrTxtEnlargePrompt")));
    m_prompt[side]->show();
}

// Setup shared by both open methods. It has to run before onOpen, which takes its inputs from m_in
// and decides whether the count line filled here is shown.
void QVErrorMessageWndController::prepareOpen(const QString& finishKey) {
    if (!m_inputsGiven) m_in.hardwareType = hw();
    m_finish->setText(text(finishKey));
    if (isDoubleMode(m_mode)) {
        m_side[0]->setText(text(QStringLiteral("ErrTxtFace")));
        m_side[1]->setText(text(QStringLiteral("ErrTxtBack")));
    }
    m_sheetCount->setText(text(QStringLiteral("ErrTxtSheetNumTitle")) + QLatin1Char(' ') +
                          QString::number(m_sheets) + text(QStringLiteral("ErrTxtSheetNumUnit")));
    // An earlier opening may have ended with the large page up.
    m_content->setCurrentIndex(0);
}

// Opens the window for an error. Texts and buttons are set before show; the host is told and the
// thumbnails are loaded afterwards. On failure an alert appears and the code is returned, without
// any window type reported to the host.
int64_t QVErrorMessageWndController::openErrorWindow() {
    const int64_t rc = openLayout();
    if (rc != 0) return failOpen("Message Window Failed to Open!", rc);
    prepareOpen(QStringLiteral("ErrBtnStop"));
    updateErrorInfoView();
    // Works on a copy, so m_in keeps what setKeyInputs gave. The converted code serves the texts
    // alone; the handlers go on using m_code.
    ErrorKeyInputs in = m_in;
    in.code = displayCodeForCropCombine(m_code);
    in.secondary = m_secondary;
    const int rcOpen = onOpen(in, m_names);
    if (rcOpen != 0) return failOpen("Message Window Failed to Open!", rcOpen);
    setWindowRect();
    show();
    m_host->windowTypeChanged(1);
    setWindowOpened(true);
    // This and setWindowOpened must come before the report, since continueAnswer reads both. In
    // the other order the host would hear 0 or the answer of the previous window kind.
    m_isContinueWindow = false;
    reportContinueAnswer();
    drawLastScanned(false);
    if (isDoubleMode(m_mode)) drawLastScanned(true);
    if (isMobileGroup(m_host->connectedDeviceType())) m_host->sendMobileJobEnd();
    if (needsWifiReadCancel(hw(), m_host->wifiConnected(), m_code)) m_host->cancelWifiRead();
    return 0;
}

// Opens the window that asks how to go on. onOpen sets the general texts first, then the device
// and scan cases below replace them, so a later block wins over an earlier one. Unlike
// openErrorWindow, it sets m_continueEnabled itself.
int64_t QVErrorMessageWndController::openContinueScanWindow() {
    const int64_t rc = openLayout();
    if (rc != 0) return failOpen("Failed to open continue scan window!", rc);
    m_host->continueScanWindowShown(true);
    prepareOpen(QStringLiteral("ErrBtnFinish"));
    m_viewMode = ViewMode::ContinueFinish;
    for (QCheckBox* box : {m_multiFeedOpen, m_multiFeedSave, m_rppTemporary})
        box->hide();
    m_instruction->hide();
    m_retry->hide();
    const int t = hw();
    // The host supplies the session's part of the inputs and the window adds its own four fields.
    // The decision must be taken before showForceMergeNotice, which changes m_forceMergeState.
    ForceMergeInputs merge = m_host->forceMergeInputs();
    merge.code = m_code;
    merge.hardwareType = t;
    merge.allWhitePages = m_allWhitePages;
    merge.forceMergeState = m_forceMergeState;
    const bool mergeDue = isNeedShowForceMerge(merge);
    ErrorKeyInputs in = m_in;
    in.code = displayCodeForCropCombine(m_code);
    in.secondary = m_secondary;
    in.forceMergeDue = mergeDue;
    const int rcOpen = onOpen(in, m_names);
    if (rcOpen != 0) return failOpen("Failed to open continue scan window!", rcOpen);
    // The help link is the force-merge notice's, when one is due.
    m_trouble->setVisible(mergeDue);
    m_continue->show();
    if (isPanelGroup(t)) {
        m_continue->hide(); // continued from the scanner's own panel
        m_panelMessage->setText(text(QStringLiteral("ErrTxtWndMessageBracken")));
        m_panelMessage->show();
    } else if (m_host->finchA3Half()) {
        m_head->setText(text(QStringLiteral("ContinueWndTitleA3Finch")));
        m_message->setText(text(QStringLiteral("ContinueMsgA3Finch")));
        // saveAction treats this case separately and passes it to finishFinchA3Half.
        m_finish->setText(text(QStringLiteral("ErrBtnStop")));
    } else {
        if (isMobileGroup(t)) {
            m_message->setText(text(QStringLiteral("ContinueMSGFinch")));
            m_continue->hide();
        }
        // Independent of the device group test above, so a device of the mobile group can also get
        // this head line while its continue button stays hidden.
        if (m_host->waitsForBackFace()) {
            m_head->setText(text(QStringLiteral("ScanBackFaceContinueWndTitle")));
            m_skipBack->setVisible(m_host->skipBackFaceOffered());
        }
    }
    // Last of the text cases: it replaces whatever head and message the blocks above chose.
    if (isOverheadGroup(t) && m_host->continueScanSetting() == 1) {
        if (m_host->continueScanMode() == 1) {
            m_head->setText(text(QStringLiteral("TurnOverPageContinueWndTitle")));
            m_message->setText(text(QStringLiteral("TurnOverPageContinueWndMsg")));
        } else {
            m_continue->setText(text(QStringLiteral("TimerScanOnceAgain")));
            m_head->setText(text(QStringLiteral("TimerScanContinueWndTitle")));
            m_message->setText(text(QStringLiteral("TimerScanContinueWndMsg")));
        }
    }
    m_merge->setText(text(QStringLiteral("ForceMergeBtn")));
    const bool bothSides = !m_thumb.isEmpty() && !m_thumbBack.isEmpty();
    // A merge needs both pictures. With hardware type 17 and a front thumbnail only, the button
    // stays hidden even though a merge is due.
    m_merge->setVisible(mergeDue && (t == 17 || t == 19 || t == 51) && bothSides);
    showForceMergeNotice(mergeDue, t, bothSides);
    // isHidden is used because the window is not on screen yet, where isVisible would be false for
    // every button. When continue is hidden, none of the three is the default, so Enter does not
    // finish the scan.
    for (QPushButton* b : {m_continue, m_retry, m_finish})
        b->setDefault(b == m_continue && !m_continue->isHidden());
    setWindowTitle(text(QStringLiteral("ErrTxtContinueWndTitle")));
    setWindowRect();
    show();
    m_host->windowTypeChanged(5);
    // Set together with m_isContinueWindow before the report below, so that continueAnswer gives 2
    // and continueScan is accepted.
    m_continueEnabled = true;
    setWindowOpened(true);
    m_isContinueWindow = true;
    reportContinueAnswer();
    drawLastScanned(false);
    if (isDoubleMode(m_mode)) drawLastScanned(true);
    return 0;
}

// Chooses the notice and records the result in m_forceMergeState for the next decision. For a
// batch that is not all white the state ends as 2 with the success text, 1 with the fail text and
// 3 after a manual merge. An all-white batch leaves the state untouched.
void QVErrorMessageWndController::showForceMergeNotice(bool due, int t, bool bothSides) {
    m_forceMergeContent->hide();
    if (!due) return;
    if (!m_allWhitePages) m_forceMergeState = 2;
    QString key = QStringLiteral("ForceMergeMsg_Success");
    if (t != kHwPlover && t != kHwRobin) {
        if (bothSides) {
            key = QStringLiteral("ForceMergeMsg_Fail");
            // Replaces the 2 set above. With both thumbnails present on another device type, the
            // state goes from 2 to 1 in this one call.
            if (!m_allWhitePages) m_forceMergeState = 1;
        } else if (m_host->manualMerge() || m_forceMergeState == 3) {
            // The halves were merged by hand: nothing is left to tell.
            if (!m_allWhitePages) m_forceMergeState = 3;
            return;
        }
    }
    m_forceMergeContent->setText(text(key));
    m_forceMergeContent->show();
}

// The common end of the handlers. It can be called again without harm: the host is told only if
// the window was open. Ending the scan is not part of it; the callers do that afterwards.
int64_t QVErrorMessageWndController::closeWindow() {
    // Must come before done, so that a close or reject arising from it goes to the base class and
    // does not stop the scan a second time.
    m_closed = true;
    if (m_sheet->isVisible()) m_sheet->endSheet();
    const bool wasOpen = isWindowOpenning();
    setWindowOpened(false);
    done(QDialog::Accepted);
    if (!wasOpen) return 0;
    // The window is marked as closed by now, so the answer reported is 0.
    reportContinueAnswer();
    m_host->windowTypeChanged(0);
    m_host->setDoA3AutoMerge(0);
    if (m_code == 39) {
        m_host->continueScanWindowShown(false);
        if (isMobileGroup(m_host->connectedDeviceType())) m_host->sendMobileJobEnd();
    }
    return 0;
}

// Sends the decision on the pages of a multi-feed, code 42; for other codes it does nothing. The
// inputs are collected before the host's flags are cleared, because the decision depends on the
// panel's flag and the page count.
void QVErrorMessageWndController::sendMFInfo(bool closing, bool byAction) {
    if (m_code != 42) return;
    MultiFeedInputs in;
    in.closing = closing;
    in.byAction = byAction;
    in.hardwareType = hw();
    in.keepBoxOn = m_multiFeedSave->isChecked();
    in.deviceConnected = m_host->deviceConnected();
    in.panelSaveFlag = m_host->panelSaveMultiFeed();
    in.sessionPageCount = m_host->sessionPageCount();
    const MultiFeedInfo info = decideMultiFeedInfo(in);
    if (info.clearPanelSave) m_host->clearPanelSaveMultiFeed();
    if (info.pageCountToOne) m_host->setSessionPageCount(1);
    m_host->sendMultiFeedInfo(m_sheets, 0, info.keep);
    // Comes last, after the information has gone out.
    m_host->clearMultiFeedState();
}

// The last step of both ways to continue. It gives way when the image process must finish first or
// when a pending error has opened its own window. The host gets true after an error and false
// after a normal batch, code 39.
void QVErrorMessageWndController::afterContinue() {
    if (m_code == 42 && m_host->waitsForImageProcess(m_code)) return;
    if (m_host->openedPendingImageOrDBError()) return;
    m_host->continueScan(m_code != 39);
}

// The continue button. It settles the multi-feed pages, closes the window and then checks that the
// scan can really go on: a lost device opens a replacement error, and a language package error
// ends the attempt.
void QVErrorMessageWndController::resumeAction() {
    const int t = hw();
    if (m_code == 42 && isPanelGroup(t))
        m_host->notifyMultiFeedSetting(!m_host->needOpenMultiFeedWindow(), m_host->needSaveMultiFeed());
    sendMFInfo(true, m_sendMFInfoByAction);
    if (m_code == 12316 && t == kHwMerlin) m_host->setDisablePaperProtect(m_host->rppTemporaryDisabled());
    closeWindow();
    if (m_code == 39) m_host->markSheetsContinued();
    if (!m_host->deviceConnected()) {
        const ReplacementError e = disconnectionError(m_host->disconnection());
        m_host->openReplacementError(e.code, e.secondary);
        return;
    }
    if (m_host->languagePackageErrorShown()) return;
    afterContinue();
}

// Continues without the button, so it first checks that the window is open, can be continued and
// has no question on it. Unlike resumeAction, it tests for the language package error before
// closing, so the window stays open in that case.
void QVErrorMessageWndController::continueScan() {
    if (!m_continueEnabled || m_sheet->isVisible() || !isWindowOpenning()) return;
    sendMFInfo(true, false);
    if (m_host->languagePackageErrorShown()) return;
    closeWindow();
    if (m_code == 39) m_host->markSheetsContinued();
    afterContinue();
}

// Finishes the scan from the continue layouts. After closing, decideFinish picks one of four
// endings from the code, the device, the running processes and the page counts.
void QVErrorMessageWndController::saveAction() {
    if (m_host->finchA3Half()) {
        // This branch returns without closing the window here.
        m_host->finishFinchA3Half();
        return;
    }
    sendMFInfo(false, m_sendMFInfoByAction);
    closeWindow();
    if (hw() == kHwRobin && m_host->wifiConnected()) m_host->cancelWifiRead();
    m_host->markSheetsContinued();
    // As in afterContinue, a running image process or a pending error takes over, and the scan is
    // not ended from here.
    if (m_code == 42 && m_host->waitsForImageProcess(m_code)) return;
    if (m_host->openedPendingImageOrDBError()) return;
    FinishInputs in;
    in.code = m_code;
    in.hardwareType = hw();
    in.registrationRunning = m_host->registrationRunning();
    in.imageProcessRunning = m_host->imageProcessRunning();
    in.sessionPageCount = m_host->sessionPageCount();
    in.scannedPaperCount = m_host->scannedPaperCount();
    switch (decideFinish(in)) {
    case FinishStep::EndKeepPages:
        // The second argument of endScan says whether the scanned pages are deleted.
        m_host->endScan(m_code, false);
        break;
    case FinishStep::EndDeletePages:
        m_host->endScan(m_code, true);
        break;
    case FinishStep::SendEndInfo:
        m_host->sendEndInfoToMonitor();
        break;
    case FinishStep::NoSheetError:
        m_host->reportNoSheetScanned();
        break;
    }
}

// Puts a question with three buttons on the window. The sheet has to be opened before its text and
// buttons are set. A cancelSlot of -1 matches no slot, so no button is marked as cancel.
bool QVErrorMessageWndController::showSheet(const QString& message, const uint32_t ids[3], int defaultSlot,
                                            int cancelSlot) {
    if (m_sheet->openWindow(0) != 0) {
        MsgAlert(QStringLiteral("Show Message Failed!"), QStringLiteral("System Error Occured!"),
                 kWindowOpenFailed);
        return false;
    }
    m_sheet->setText(message, QString());
    for (int slot = 0; slot < 3; ++slot)
        m_sheet->setButton(slot, ids[slot], true, slot == defaultSlot, slot == cancelSlot);
    m_sheet->showWindow(this);
    // With the sheet visible the answer drops to 1, which tells the host not to continue for now.
    reportContinueAnswer();
    return true;
}

void QVErrorMessageWndController::stopAction() {
    // doStop takes this back when it has to ask first.
    m_closed = true;
    doStop();
}

// Carries out a stop from the button, Escape or the close box. decideStop chooses between asking
// and ending at once, from the code, the saved pages and the multi-feed box. When it asks, the
// scan ends later, in onSheetAnswer.
void QVErrorMessageWndController::doStop() {
    const StopDecision d = decideStop(m_code, m_allPages, m_multiFeedSave->isChecked());
    switch (d.step) {
    case StopStep::ConfirmDelete: {
        static const uint32_t ids[3] = {kSheetYes, kSheetCancel, kSheetNo};
        // The window stays open during the question, so a further close must again be treated as a
        // stop and not let through.
        m_closed = false;
        // Slot 1, Cancel, is the default, so a hasty Enter deletes nothing.
        showSheet(text(QStringLiteral("DeleteConfirmMsg")), ids, 1, -1);
        return;
    }
    case StopStep::ConfirmFolder: {
        static const uint32_t ids[3] = {kSheetNotDelete, kSheetCancel, kSheetDelete};
        m_closed = false;
        const QString format = text(QStringLiteral("FolderInvalidMsg"));
        const QString folder = m_host->tempSavePath();
        // The folder is filled in only if the text has a place for it.
        showSheet(format.contains(QLatin1String("%1")) ? format.arg(folder) : format, ids, 2, 1);
        return;
    }
    case StopStep::EndKeepPages:
        closeWindow();
        if (d.markSheetsContinued) m_host->markSheetsContinued();
        m_host->endScan(m_code, false);
        return;
    case StopStep::EndDeletePages:
        closeWindow();
        m_host->endScan(m_code, true);
        return;
    }
}

// Acts on the sheet's answer. sheetOutcome goes by the slot number alone, so the order of the ids
// in doStop decides what each button does.
void QVErrorMessageWndController::onSheetAnswer(int slot) {
    // The sheet goes first; otherwise the report below would still answer 1 because of it.
    m_sheet->endSheet();
    reportContinueAnswer();
    switch (sheetOutcome(slot)) {
    case SheetOutcome::EndDeletePages:
        closeWindow();
        m_host->endScan(m_code, true);
        break;
    case SheetOutcome::EndKeepPages:
        closeWindow();
        // Multi-feed information goes out only when the pages are kept and no crop window was
        // opened before. The branch that deletes the pages sends none.
        if (!m_host->cropWindowOpenedBefore()) sendMFInfo(false, m_sendMFInfoByAction);
        m_host->endScan(m_code, false);
        break;
    case SheetOutcome::StayOpen:
        break;
    }
}

bool QVErrorMessageWndController::sheetAttached() const {
    return m_sheet->isWindowOpenning();
}

void QVErrorMessageWndController::sheetAction(int slot) {
    // An answer that arrives without an open sheet is ignored, so it cannot end the scan.
    if (sheetAttached()) onSheetAnswer(slot);
}

// Ends the scan and deletes its pages without asking.
void QVErrorMessageWndController::cancelScanForFalcon() {
    closeWindow();
    m_host->endScan(m_code, true);
}

void QVErrorMessageWndController::saveRetryAction() {
    // Closing first means the host hears window type 0 before it starts the retry. In the other
    // order, that 0 would follow whatever the retry reports. The two handlers below keep the same
    // order.
    closeWindow();
    m_host->saveRetry();
}

void QVErrorMessageWndController::skipScanBackFace() {
    closeWindow();
    m_host->skipBackFace();
}

void QVErrorMessageWndController::frontBackMergeAction() {
    closeWindow();
    m_host->openFrontBackMerge();
}

void QVErrorMessageWndController::helpAction() {
    // No key has been chosen before the first onOpen, or the case has no help page.
    if (m_keys.helpLinkKey.isEmpty()) return;
    m_host->openHelpPage(text(m_keys.helpLinkKey));
}

// Switches between the normal view, index 0, and the enlarged page, index 1. The side counts only
// on the way in, where a side without a loaded page does nothing.
void QVErrorMessageWndController::exchangeLastPage(bool back) {
    if (m_content->currentIndex() == 0) {
        const QImage& page = m_pages[back ? 1 : 0];
        if (page.isNull()) return;
        m_large->setPixmap(QPixmap::fromImage(page));
        m_content->setCurrentIndex(1);
    } else {
        m_content->setCurrentIndex(0);
    }
}

// Escape works in two steps: it first leaves the enlarged page, and only from the normal view does
// it stop the scan, if m_escEnabled allows it.
void QVErrorMessageWndController::escapeAction() {
    if (m_content->currentIndex() == 1) {
        m_content->setCurrentIndex(0);
        return;
    }
    if (m_escEnabled) stopAction();
}

void QVErrorMessageWndController::keyPressEvent(QKeyEvent* event) {
    // Handled here because QDialog turns Escape into reject, which would end the scan below
    // without the questions of doStop.
    if (event->key() == Qt::Key_Escape) {
        escapeAction();
        event->accept();
        return;
    }
    QVMonitorWndController::keyPressEvent(event);
}

void QVErrorMessageWndController::reject() {
    // The end is already decided, so the dialog may simply go.
    if (m_closed) {
        QVMonitorWndController::reject();
        return;
    }
    // Nobody is there to confirm anything: the scan ends with what is stored, as a stop that keeps
    // the pages does.
    m_closed = true;
    closeWindow();
    m_host->endScan(m_code, false);
}

void QVErrorMessageWndController::closeEvent(QCloseEvent* event) {
    if (m_closed) {
        QVMonitorWndController::closeEvent(event);
        return;
    }
    // The close box stops the scan as the Stop button does.
    event->ignore();
    doStop();
}

// With the progress window shown and more than one screen, the window is placed by the progress
// window's screen area. With one screen or an empty area it gets the usual position.
void QVErrorMessageWndController::setWindowRect() {
    if (m_host->showProgressWindow() && QGuiApplication::screens().size() > 1) {
        const QRect area = m_host->progressWindowScreenArea();
        if (!area.isEmpty()) {
            move(errorWindowOrigin(frameGeometry().size(), area, true));
            return;
        }
    }
    repositionWindow(nullptr);
}

} // namespace qv::resident::scan
