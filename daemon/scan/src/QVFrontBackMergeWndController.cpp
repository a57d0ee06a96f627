/*
 * Runs a dialog that previews two sides of a sheet joined into one page and hands the chosen
 * arrangement and turn to a host object. setWindowMembers has to run before openWindow, because
 * opening draws at once from the stored paths, rotations and quality flag. sidePage loads a side,
 * drawMergedPreview joins both into m_original, and showPreview turns that into m_preview and
 * displays it. A new arrangement starts again from the files, while a turn normally repeats just
 * the last step. Once OK is pressed, m_handling blocks a second OK, the page switch and reject.
 */
#include "QVFrontBackMergeWndController.h"

#include "Alerts.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace qv::resident::scan {

namespace {

constexpr QSize kSideFrame(140, 180);
constexpr QSize kPreviewFrame(260, 260);

class ClickLabel : public QLabel {
public:
    ClickLabel(std::function<void()> onClick, QWidget* parent)
        : QLabel(parent), m_onClick(std::move(onClick)) {}

protected:
    void mousePressEvent(QMouseEvent*) override {
        if (!pixmap().isNull()) m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

// Keeps the proportions, so the result may be smaller than the frame in one direction: a 600 x
// 1200 page in the 140 x 180 frame becomes 90 x 180. Smaller pictures are scaled up. A null image
// gives a null pixmap, which empties the label and makes a ClickLabel ignore presses.
QPixmap fitted(const QImage& image, const QSize& frame, bool highQuality) {
    if (image.isNull()) return {};
    return QPixmap::fromImage(image.scaled(frame, Qt::KeepAspectRatio,
                                           highQuality ? Qt::SmoothTransformation : Qt::FastTransformation));
}

} // namespace

// A null host is replaced by m_noHost, whose methods do nothing, so the other methods use m_host
// unchecked. A host that is passed in is not owned and has to outlive the window.
QVFrontBackMergeWndController::QVFrontBackMergeWndController(MergeWindowHost* host, QWidget* parent)
    : QVMonitorWndController(parent, QStringLiteral("FrontBackMergeWindow")),
      m_host(host ? host : &m_noHost) {}

bool QVFrontBackMergeWndController::loadLayout(const QString& name) {
    if (name != QLatin1String("FrontBackMergeWindow")) return false;
    auto* outer = new QVBoxLayout(this);
    m_content = new QStackedWidget(this);
    outer->addWidget(m_content);
    auto* mergeView = new QWidget(m_content);
    mergeView->setObjectName(QStringLiteral("m_viewMergeView"));
    auto* layout = new QVBoxLayout(mergeView);
    auto* description = new QLabel(text(QStringLiteral("ForceMergeDescription")), mergeView);
    description->setObjectName(QStringLiteral("m_mergeDescription"));
    description->setWordWrap(true);
    layout->addWidget(description);
    auto* row = new QHBoxLayout;
    for (int side = 0; side < 2; ++side) {
        m_thumb[side] = new QLabel(mergeView);
        m_thumb[side]->setObjectName(side ? QStringLiteral("m_viewThumbnailBack")
                                          : QStringLiteral("m_viewThumbnailFront"));
        m_thumb[side]->setFixedSize(kSideFrame);
        m_thumb[side]->setAlignment(Qt::AlignCenter);
        row->addWidget(m_thumb[side]);
    }
    auto* choices = new QVBoxLayout;
    auto* group = new QButtonGroup(this);
    static const char* const names[4] = {"m_radioBtnLeft1Right2", "m_radioBtnLeft2Right1",
                                         "m_radioBtnTop1Down2", "m_radioBtnTop2Down1"};
    static const char* const keys[4] = {"ForceMergeLeft1Right2", "ForceMergeLeft2Right1",
                                        "ForceMergeTop1Down2", "ForceMergeTop2Down1"};
    for (int i = 0; i < 4; ++i) {
        m_radios[i] = new QRadioButton(text(QLatin1String(keys[i])), mergeView);
        m_radios[i]->setObjectName(QLatin1String(names[i]));
        // Group ids run from 1 to 4, the numbers selectArrangement accepts, while the array starts
        // at 0: the third button has id 3 and sits in m_radios[2].
        group->addButton(m_radios[i], i + 1);
        choices->addWidget(m_radios[i]);
    }
    // idClicked comes from clicks and not from setChecked, so the setChecked calls in openWindow
    // and selectArrangement do not lead back into selectArrangement.
    connect(group, &QButtonGroup::idClicked, this, &QVFrontBackMergeWndController::selectArrangement);
    choices->addStretch();
    row->addLayout(choices);
    auto* previewColumn = new QVBoxLayout;
    m_merged = new ClickLabel([this] { exchangeLastPage(); }, mergeView);
    m_merged->setObjectName(QStringLiteral("m_viewAfterMergeView"));
    m_merged->setFixedSize(kPreviewFrame);
    m_merged->setAlignment(Qt::AlignCenter);
    m_prompt = new QLabel(mergeView);
    m_prompt->setAlignment(Qt::AlignHCenter);
    previewColumn->addWidget(m_merged);
    previewColumn->addWidget(m_prompt);
    auto* rotations = new QHBoxLayout;
    m_left = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload),
                             text(QStringLiteral("ForceMergeLeftRotate")), mergeView);
    m_left->setObjectName(QStringLiteral("m_btnLeftRotate"));
    m_right = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload),
                              text(QStringLiteral("ForceMergeRightRotate")), mergeView);
    m_right->setObjectName(QStringLiteral("m_btnRightRotate"));
    for (QPushButton* b : {m_left, m_right}) {
        b->setIconSize(QSize(24, 24));
        b->setAutoDefault(false);
    }
    connect(m_left, &QPushButton::clicked, this, &QVFrontBackMergeWndController::imageLeftRotateAction);
    connect(m_right, &QPushButton::clicked, this, &QVFrontBackMergeWndController::imageRightRotateAction);
    // The right turn keeps its place at the end of the row and the left turn comes 10 points before
    // it; in a right-to-left interface the left turn follows the right one instead.
    rotations->setSpacing(10);
    if (layoutDirection() == Qt::RightToLeft) {
        rotations->addWidget(m_left);
        rotations->addWidget(m_right);
        rotations->addStretch();
    } else {
        rotations->addStretch();
        rotations->addWidget(m_left);
        rotations->addWidget(m_right);
    }
    previewColumn->addLayout(rotations);
    row->addLayout(previewColumn);
    layout->addLayout(row);
    // The overlay belongs to no layout; okAction gives it the size of the page it has to cover.
    m_overlay = new QLabel(text(QStringLiteral("ForceMergeHandling")), mergeView);
    m_overlay->setObjectName(QStringLiteral("m_viewSaveProcessView"));
    m_overlay->setAlignment(Qt::AlignCenter);
    m_overlay->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 178); color: white;"));
    m_overlay->hide();
    auto* buttons = new QHBoxLayout;
    m_cancel = new QPushButton(text(QStringLiteral("SheetWindowCancelText")), mergeView);
    m_cancel->setObjectName(QStringLiteral("m_btnCancel"));
    m_cancel->setAutoDefault(false);
    m_ok = new QPushButton(text(QStringLiteral("SheetWindowOkText")), mergeView);
    m_ok->setObjectName(QStringLiteral("m_btnOK"));
    m_ok->setDefault(true);
    connect(m_cancel, &QPushButton::clicked, this, &QVFrontBackMergeWndController::cancelAction);
    connect(m_ok, &QPushButton::clicked, this, &QVFrontBackMergeWndController::okAction);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);
    // The order of the addWidget calls on m_content fixes the page numbers: this view is 0, the
    // scroll area below is 1. enlargedShown and exchangeLastPage rely on them.
    m_content->addWidget(mergeView);
    auto* scroll = new QScrollArea(m_content);
    scroll->setObjectName(QStringLiteral("m_viewLargeImageView"));
    m_large = new ClickLabel([this] { exchangeLastPage(); }, scroll);
    m_large->setAlignment(Qt::AlignCenter);
    scroll->setWidget(m_large);
    scroll->setWidgetResizable(true);
    m_content->addWidget(scroll);
    // Keyboard order: the arrangements, the turns, Cancel, OK.
    setTabOrder(m_radios[0], m_radios[1]);
    setTabOrder(m_radios[1], m_radios[2]);
    setTabOrder(m_radios[2], m_radios[3]);
    setTabOrder(m_radios[3], m_left);
    setTabOrder(m_left, m_right);
    setTabOrder(m_right, m_cancel);
    setTabOrder(m_cancel, m_ok);
    return true;
}

void QVFrontBackMergeWndController::setWindowMembers(const QString& front, const QString& back,
                                                     int rotateFront, int rotateBack) {
    m_url[0] = front;
    m_url[1] = back;
    m_rotation[0] = degreesOfServerRotation(rotateFront);
    m_rotation[1] = degreesOfServerRotation(rotateBack);
    m_highQuality = true;
    for (const QString& url : m_url) {
        if (url.isEmpty()) continue;
        // The reader takes the size from the file's header where the format allows, without
        // decoding the picture. One side above the limit in either direction lowers the quality
        // for the joined page. An unreadable file reports -1 x -1 and leaves the flag alone.
        const QSize size = QImageReader(url).size();
        if (size.width() > kMergeHighQualityLimit || size.height() > kMergeHighQualityLimit)
            m_highQuality = false;
    }
}

int64_t QVFrontBackMergeWndController::openWindow() {
    const int64_t rc = openLayout();
    if (rc != 0) {
        MsgAlert(QStringLiteral("FrontBackMerge Window Failed to Open!"),
                 QStringLiteral("System Error Occured!"), rc);
        return rc;
    }
    m_host->setStopScanForForceMerge(true);
    m_handling = false;
    setWindowTitle(text(QStringLiteral("ForceMergeTitle")));
    m_prompt->setText(text(QStringLiteral("ErrTxtEnlargePrompt")));
    m_overlay->hide();
    m_content->setCurrentIndex(0);
    m_arrangement = kMergeLeft1Right2;
    m_degree = 0;
    m_radios[0]->setChecked(true);
    m_ok->setFocus();
    repositionWindow(nullptr);
    show();
    m_host->windowTypeChanged(18);
    drawThumbnails();
    drawMergedPreview();
    // closeWindow reads this flag to decide whether the host gets its closing calls, which answer
    // the ones made above.
    setWindowOpened(true);
    return 0;
}

// Decodes the file anew on each call and keeps no copy, so redrawing from here costs a full load
// on the main thread. An empty path yields a null image.
QImage QVFrontBackMergeWndController::sidePage(int side) const {
    if (m_url[side].isEmpty()) return {};
    return rotatedCounterClockwise(QImage(m_url[side]), m_rotation[side]);
}

void QVFrontBackMergeWndController::drawThumbnails() {
    for (int side = 0; side < 2; ++side)
        m_thumb[side]->setPixmap(fitted(sidePage(side), kSideFrame, true));
}

void QVFrontBackMergeWndController::drawMergedPreview() {
    m_original = mergedImage(sidePage(0), sidePage(1), m_arrangement, m_highQuality);
    showPreview();
}

// The total turn is applied to the unturned m_original, not to the last preview, so a turn needs
// no reloading and does not build on an already turned picture. Without a page the prompt is
// hidden, as there is nothing to enlarge.
void QVFrontBackMergeWndController::showPreview() {
    m_preview = rotatedCounterClockwise(m_original, m_degree);
    m_merged->setPixmap(fitted(m_preview, kPreviewFrame, m_highQuality));
    m_prompt->setVisible(!m_preview.isNull());
}

// The new angle is stored first because both branches end in showPreview, which reads it. If the
// earlier merge gave no image, the files are tried again.
void QVFrontBackMergeWndController::imageLeftRotateAction() {
    m_degree = rotatedLeft(m_degree);
    if (m_original.isNull())
        drawMergedPreview();
    else
        showPreview();
}

void QVFrontBackMergeWndController::imageRightRotateAction() {
    m_degree = rotatedRight(m_degree);
    if (m_original.isNull())
        drawMergedPreview();
    else
        showPreview();
}

// Choosing the current arrangement again returns early and so keeps the user's turn. A real change
// drops it: going from 1 to 3 sets m_degree to 0, checks m_radios[2] and joins the sides again.
void QVFrontBackMergeWndController::selectArrangement(int arrangement) {
    if (arrangement == m_arrangement || arrangement < 1 || arrangement > 4) return;
    m_degree = 0;
    m_arrangement = arrangement;
    m_radios[arrangement - 1]->setChecked(true);
    drawMergedPreview();
}

QRadioButton* QVFrontBackMergeWndController::radio(int arrangement) const {
    return arrangement >= 1 && arrangement <= 4 ? m_radios[arrangement - 1] : nullptr;
}

bool QVFrontBackMergeWndController::enlargedShown() const {
    return m_content && m_content->currentIndex() == 1;
}

void QVFrontBackMergeWndController::exchangeLastPage() {
    if (m_handling || !m_content) return;
    if (m_content->currentIndex() == 0) {
        // A preview drawn at medium quality is rebuilt at full quality for the enlarged view.
        const QImage page = m_highQuality
                                ? m_preview
                                : rotatedCounterClockwise(
                                      mergedImage(sidePage(0), sidePage(1), m_arrangement, true), m_degree);
        // Without a page the switch is skipped, which leaves the user on the view that has the
        // buttons.
        if (page.isNull()) return;
        m_large->setPixmap(QPixmap::fromImage(page));
        m_content->setCurrentIndex(1);
    } else {
        m_content->setCurrentIndex(0);
    }
}

void QVFrontBackMergeWndController::okAction() {
    if (m_handling) return;
    m_handling = true;
    m_overlay->setGeometry(m_content->currentWidget()->rect());
    // setParent hides a widget that gets a new parent and moves it to 0, 0, so show and raise have
    // to follow. The move matters when the enlarged page is the current one.
    m_overlay->setParent(m_content->currentWidget());
    m_overlay->show();
    m_overlay->raise();
    for (QWidget* w : {static_cast<QWidget*>(m_ok), static_cast<QWidget*>(m_cancel),
                       static_cast<QWidget*>(m_left), static_cast<QWidget*>(m_right)})
        w->setEnabled(false);
    for (QRadioButton* r : m_radios)
        r->setEnabled(false);
    m_host->send(kRowForceMerge, forceMergeMessage(m_arrangement, m_degree));
    m_host->waitImageProcessComplete(3);
}

void QVFrontBackMergeWndController::cancelAction() {
    closeWindow();
    m_host->openContinueScanWindow(39, 0);
}

// QDialog sends Escape and the close box here, and its own version would hide the window without
// telling the host.
void QVFrontBackMergeWndController::reject() {
    // Escape and the close box cancel, unless the merge is already being made.
    if (!m_handling) cancelAction();
}

int64_t QVFrontBackMergeWndController::closeWindow() {
    if (m_closing) return 0;
    m_closing = true;
    // Read before the flag is cleared, so that closing a window that was not open sends the host
    // nothing. done can run slots that call closeWindow again; m_closing makes such an inner call
    // return 0 without effect.
    const bool wasOpen = isWindowOpenning();
    setWindowOpened(false);
    done(QDialog::Accepted);
    m_closing = false;
    if (!wasOpen) return 0;
    m_host->windowTypeChanged(0);
    if (m_host->scannerStatus() != 2) m_host->setStopScanForForceMerge(false);
    m_host->setDoA3AutoMerge(-99);
    return 0;
}

} // namespace qv::resident::scan
