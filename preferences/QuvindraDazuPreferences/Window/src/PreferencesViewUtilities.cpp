/*
 * Small helpers for the preference views, and two widgets built on them. Tool tips are given only
 * to controls too narrow for their text, so the tip functions have to run again after a change of
 * text or size. The table view takes over the sideways keys, and the help view opens a topic for
 * the first known device. Both widgets keep their outside call in a replaceable function member.
 */
#include "qv/preferences/window/PreferencesViewUtilities.h"

#include "qv/preferences/state/PreferencesQueries.h"
#include "qv/profiles/main/QVHelp.h"

#include "dazu/common/UI/QVLinkedTextField.h"
#include "qv/strings/LocalizedString.h"

#include "dazu/common/QVHCommon.h"
#include "dazu/common/UI/QVCustomUI.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace qv::preferences {

namespace {

// Compares the wanted width with the present one: a hint of 120 in a width of 90 sets the tip. A
// control that never had a tip is left untouched.
void tipWhenCut(QWidget* control, const QString& text) {
    if (!control) return;
    if (control->sizeHint().width() > control->width())
        control->setToolTip(text);
    else if (!control->toolTip().isNull())
        control->setToolTip(QStringLiteral(""));
}

// The helper programs' indexes in the running-program table.
constexpr int kWizard = 1, kWifiTool = 3, kFirmwareTool = 4;

} // namespace

// Two passes, since the widest label is known only after the first: hints of 40, 75 and 60 make
// all three 75 wide. Null labels are not allowed here, unlike in the tool tip functions.
void setTxtWidth(const QList<QLabel*>& labels) {
    int widest = 0;
    for (QLabel* l : labels)
        widest = std::max(widest, l->sizeHint().width());
    for (QLabel* l : labels)
        l->setGeometry(l->x(), l->y(), widest, l->height());
}

void setTxtToolTip(QLabel* label) {
    if (label) tipWhenCut(label, label->text());
}

void setTxtsToolTip(const QList<QLabel*>& labels) {
    for (QLabel* l : labels)
        setTxtToolTip(l);
}

void setBtnsToolTip(const QList<QAbstractButton*>& buttons) {
    for (QAbstractButton* b : buttons)
        if (b) tipWhenCut(b, b->text());
}

void setStoredText(QLineEdit* field, const QString& text) {
    if (!field) return;
    const QValidator* check = field->validator();
    // Stored text is shown as it is, even if the validator would refuse it when typed. The field
    // does not own its validator, so taking it off does not delete it.
    field->setValidator(nullptr);
    field->setText(text);
    field->setValidator(check);
}

void mirrorForView(QWidget* view) {
    if (!view) return;
    for (QObject* child : view->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow()) qv::dazu::mirror(w, view);
}

QImage colorImage(const QColor& color) {
    QImage image(42, 13, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

QVScannerTableView::QVScannerTableView(QWidget* parent) : QTableView(parent) {
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    helperRunning = [] {
        return qv::dazu::QVHCommon::runningAppPid(kWifiTool) >= 0 ||
               qv::dazu::QVHCommon::runningAppPid(kWizard) >= 0 ||
               qv::dazu::QVHCommon::runningAppPid(kFirmwareTool) >= 0;
    };
}

void QVScannerTableView::keyPressEvent(QKeyEvent* event) {
    // While a modal window or a helper program is up, every key is swallowed; accepting the event
    // keeps it from going on to the parent.
    if (QApplication::activeModalWidget() || (helperRunning && helperRunning())) {
        event->accept();
        return;
    }
    if (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right) {
        QTableView::keyPressEvent(event);
        return;
    }
    event->accept();
    // One page sideways, never past either end; nothing moves while the content fits.
    QScrollBar* bar = horizontalScrollBar();
    if (bar->maximum() <= 0) return;
    const int page = viewport()->width();
    const int x = bar->value();
    // With a maximum of 500, a page of 300 and a value of 350, Right stops at 500 and Left goes to
    // 50.
    bar->setValue(event->key() == Qt::Key_Left ? std::max(0, x - page) : std::min(bar->maximum(), x + page));
}

QVAccessHelpView::QVAccessHelpView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("QVAccessHelpView"));
    auto* field = new qv::dazu::QVLinkTextForMessage(this);
    QFont font = field->font();
    font.setPixelSize(13);
    font.setUnderline(true);
    field->setFont(font);
    field->setText(qv::strings::localizedString("IDS_Access_Check_Link_Message"));
    field->adjustSize();
    field->setGeometry(3, 5, field->width(), 20);
    field->action = [this](qv::dazu::QVLinkedTextField*) { showHelp(); };
    link = field;
    setFixedSize(field->width() + 10, field->y() + field->height() + 10);
    openHelp = [](qint64 deviceType, const QString& topic) {
        qv::profiles::QVHelp::openURLInBrowser(deviceType, topic, 0, false, QString(), QString());
    };
}

void QVAccessHelpView::showHelp() {
    const auto devices = getDevices();
    if (openHelp)
        openHelp(devices.isEmpty() ? -1 : devices.first().DeviceType,
                 QStringLiteral("tb_internal_folder_access"));
}

} // namespace qv::preferences
