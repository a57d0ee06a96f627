/*
 * Provides the common behaviour of the daemon's floating dialogs and a reusable confirmation
 * sheet, both taking their words from one string lookup that can be replaced for the whole
 * process. A window builds its widgets through the virtual loadLayout when it is first opened, not
 * in the constructor, where a subclass's version could not be reached. The sheet expects an order:
 * openWindow loads the texts, setText and setButton fill it in, showWindow displays it. A pressed
 * button just informs the observer, and the sheet stays up until endSheet hides it.
 */
#include "QVMonitorWndController.h"

#include "Alerts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace qv::resident::scan {

namespace {

std::function<QString(const QString&)>& textSource() {
    static std::function<QString(const QString&)> source;
    return source;
}

} // namespace

// An accepted mouse event is not passed on to the parent widget, so the window under the cover
// does not see it either.
void QVMonitorWndView::mousePressEvent(QMouseEvent* event) {
    event->accept();
}
void QVMonitorWndView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}
void QVMonitorWndView::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

QVMonitorWndController::QVMonitorWndController(QWidget* parent, const QString& layoutName)
    : QDialog(parent), m_layoutName(layoutName) {
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

// localizedString handing back the key itself is taken as a missing entry, so a text equal to its
// key also counts as missing. A replacement source skips this test and its result is returned as
// it is.
QString QVMonitorWndController::tableText(const QString& key) {
    if (textSource()) return textSource()(key);
    const QString t = localizedString(key);
    return t == key ? QString() : t;
}

QString QVMonitorWndController::text(const QString& key) {
    const QString t = tableText(key);
    return t.isEmpty() ? key : t;
}

void QVMonitorWndController::setTextSource(std::function<QString(const QString&)> source) {
    textSource() = std::move(source);
}

bool QVMonitorWndController::loadLayout(const QString&) {
    return true;
}

int64_t QVMonitorWndController::openLayout(const QString& layoutName) {
    if (layoutName.isEmpty()) return kWindowOpenFailed;
    // A failed build leaves m_loaded false, so the next opening tries again. After a success
    // nothing is rebuilt, even if another layout name is passed.
    if (!m_loaded) m_loaded = loadLayout(layoutName);
    if (!m_loaded) return kWindowOpenFailed;
    makeWindowFront();
    m_windowName = layoutName;
    if (QWidget* focus = focusWidget()) focus->clearFocus();
    return 0;
}

int64_t QVMonitorWndController::openWindowMakeFront(bool front) {
    if (m_layoutName.isEmpty()) return kWindowOpenFailed;
    if (!m_loaded) m_loaded = loadLayout(m_layoutName);
    if (!m_loaded) return kWindowOpenFailed;
    if (front) makeWindowFront();
    m_windowName = m_layoutName;
    return 0;
}

void QVMonitorWndController::makeWindowFront() {
    raise();
    activateWindow();
}

void QVMonitorWndController::repositionWindow(QWidget* reference) {
    QRect area;
    if (reference)
        area = reference->frameGeometry();
    else if (QScreen* s = screen())
        area = s->availableGeometry();
    if (area.isEmpty()) return;
    const QSize own = frameGeometry().size();
    // Half of the spare room goes on each side: an 800 x 600 frame on a 1920 x 1080 area at 0, 0
    // moves to 560, 240. The frame size is used because move places the frame, not the contents.
    move(area.x() + (area.width() - own.width()) / 2, area.y() + (area.height() - own.height()) / 2);
}

void QVMonitorWndController::keepOnScreen() {
    QScreen* s = screen();
    if (!s) return;
    const QRect area = s->availableGeometry();
    const QRect frame = frameGeometry();
    // right() is the last column inside the area, hence the + 1. With an area 1920 wide from 0, a
    // frame 800 wide at 1500 is limited to 1920 - 800 = 1120. The outer max wins for a frame wider
    // than the area, which keeps its left edge in view.
    const int x = std::max(area.left(), std::min(frame.x(), area.right() + 1 - frame.width()));
    const int y = std::max(area.top(), std::min(frame.y(), area.bottom() + 1 - frame.height()));
    if (x != frame.x() || y != frame.y()) move(x, y);
}

void QVMonitorWndController::setEnable(bool enabled) {
    if (enabled) {
        delete m_cover;
        m_cover = nullptr;
        return;
    }
    if (m_cover) return;
    m_cover = new QVMonitorWndView(this);
    m_cover->setGeometry(rect());
    // A child created after its window is already visible stays hidden until it is shown
    // explicitly.
    m_cover->show();
    m_cover->raise();
}

void QVMonitorWndController::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (m_cover) m_cover->setGeometry(rect());
}

const char* sheetButtonTextKey(uint32_t id) {
    // The order has to match SheetButtonId, whose values index this array. An id above 7 falls
    // back to the OK text.
    static const char* const keys[] = {"SheetWindowOkText",     "SheetWindowCancelText",
                                       "SheetWindowYesText",    "SheetWindowNoText",
                                       "SheetWindowApplyText",  "SheetWindowNotApplyText",
                                       "SheetWindowDeleteText", "SheetWindowNotDeleteText"};
    return keys[id <= kSheetNotDelete ? id : kSheetOk];
}

QVSheetWndController::QVSheetWndController(Observer observer, QWidget* parent)
    : QDialog(parent), m_observer(std::move(observer)), m_textAbove(new QLabel(this)),
      m_textBelow(new QLabel(this)), m_icon(new QLabel(this)) {
    setObjectName(QStringLiteral("QVSheetWindow"));
    setWindowModality(Qt::WindowModal);
    m_textAbove->setObjectName(QStringLiteral("m_txtTextAbove"));
    m_textBelow->setObjectName(QStringLiteral("m_txtTextBelow"));
    m_textAbove->setWordWrap(true);
    m_textBelow->setWordWrap(true);
    m_textAbove->setMinimumWidth(300);
    auto* top = new QHBoxLayout;
    top->addWidget(m_icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(m_textAbove);
    texts->addWidget(m_textBelow);
    top->addLayout(texts, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (int slot = 0; slot < 3; ++slot) {
        m_buttons[slot] = new QPushButton(this);
        m_buttons[slot]->setObjectName(QStringLiteral("m_btnButton%1").arg(slot + 1));
        m_buttons[slot]->setAutoDefault(false);
        connect(m_buttons[slot], &QPushButton::clicked, this, [this, slot] {
            // The sheet id is read at the time of the click, so the observer gets the one from the
            // latest openWindow.
            if (m_observer) m_observer(this, slot, m_sheetId);
        });
    }
    // The first button stands on the right, as the platform's confirmations place it.
    row->addWidget(m_buttons[2]);
    row->addWidget(m_buttons[1]);
    row->addWidget(m_buttons[0]);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(row);
    m_sizeTextAbove = m_textAbove->minimumSize();
}

int64_t QVSheetWndController::openWindow(uint32_t sheetId) {
    m_sheetId = sheetId;
    const QStyle::StandardPixmap icon = QStyle::SP_MessageBoxQuestion;
    m_icon->setPixmap(style()->standardIcon(icon).pixmap(48, 48));
    bool complete = true;
    for (uint32_t id = 0; id <= kSheetNotDelete; ++id) {
        m_texts[id] = QVMonitorWndController::tableText(QLatin1String(sheetButtonTextKey(id)));
        complete = complete && !m_texts[id].isEmpty();
    }
    const QString title = QVMonitorWndController::tableText(QStringLiteral("QueltQvMon"));
    complete = complete && !title.isEmpty();
    // One missing text fails the whole sheet and clears the eight button texts, so a later
    // setButton would show blank buttons.
    if (!complete) {
        for (QString& t : m_texts)
            t.clear();
        m_textsLoaded = false;
        return kSheetTextsMissing;
    }
    setWindowTitle(title);
    m_textsLoaded = true;
    return 0;
}

void QVSheetWndController::setText(const QString& above, const QString& below) {
    if (!above.isNull()) m_textAbove->setText(above);
    if (!below.isNull()) m_textBelow->setText(below);
    m_textBelow->setVisible(!m_textBelow->text().isEmpty());
}

void QVSheetWndController::setButton(int slot, uint32_t buttonId, bool visible, bool isDefault,
                                     bool isCancel) {
    if (slot < 0 || slot > 2) return;
    QPushButton* b = m_buttons[slot];
    b->setText(m_texts[buttonId <= kSheetNotDelete ? buttonId : kSheetOk]);
    b->setVisible(visible);
    // The default role wins when both flags are set, and a slot that becomes the default stops
    // being the cancel slot. Escape then no longer presses it.
    if (isDefault) {
        b->setDefault(true);
        b->setFocus();
        if (m_cancelSlot == slot) m_cancelSlot = -1;
    } else {
        b->setDefault(false);
        if (isCancel) m_cancelSlot = slot;
    }
}

void QVSheetWndController::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape is the cancel button's only; without one it does nothing.
        if (m_cancelSlot >= 0 && !m_buttons[m_cancelSlot]->isHidden()) m_buttons[m_cancelSlot]->click();
        // The base class is not called for Escape, because QDialog would hide the sheet without
        // informing the observer.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void QVSheetWndController::showWindow(QWidget* parent) {
    // Passing the current flags keeps the sheet a dialog; setParent with the parent alone would
    // clear them and embed it as a plain child widget.
    if (parent && parentWidget() != parent) setParent(parent, windowFlags());
    setWindowModality(Qt::WindowModal);
    show();
}

void QVSheetWndController::endSheet() {
    hide();
}

void QVSheetWndController::setWindowLargerSize() {
    // The height is computed from the size saved in the constructor, so repeated calls do not add
    // up.
    m_textAbove->setMinimumHeight(m_sizeTextAbove.height() + 68);
    adjustSize();
}

void QVSheetWndController::restoreWindowSize() {
    m_textAbove->setMinimumHeight(m_sizeTextAbove.height());
    adjustSize();
}

QPushButton* QVSheetWndController::button(int slot) const {
    return slot >= 0 && slot <= 2 ? m_buttons[slot] : nullptr;
}
QString QVSheetWndController::textAbove() const {
    return m_textAbove->text();
}
QString QVSheetWndController::textBelow() const {
    return m_textBelow->text();
}

} // namespace qv::resident::scan
