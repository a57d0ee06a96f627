/*
 * Shows which scanner button to press while a device admission is pending, and lets the user
 * cancel that admission. prepareShowWindow() fills the message and picture name from a parameter
 * list and records in bFromPre which kind of opener is in use. The Cancel button, Escape and the
 * close button all end in cancelAction(), which sends the cancel request and then either notifies
 * the opener or closes the dialog itself. cancelling_ marks that work as running, because close()
 * comes back through reject().
 */
#include "qv/profiles/scanwindow/QVScanCheckAgainWndController.h"

#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/main/ProfileError.h"
#include "qv/profiles/main/QVTaskController.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVLog/QVLog.h"
#include "qv/plist/QtPlist.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::profiles::scanwindow {

namespace {

constexpr qint64 kPlover = 50;

QString text(const char* key) {
    return localizedString(QString::fromLatin1(key));
}

} // namespace

QVScanCheckAgainWndController::QVScanCheckAgainWndController(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("QVScanCheckAgainWindow"));
    setWindowTitle(text("IDS_Default_Window_Name"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    imageScanner_ = new QLabel(this);
    imageScanner_->setObjectName(QStringLiteral("imageScanner"));
    imageScanner_->setAlignment(Qt::AlignCenter);
    imageScanner_->setFrameShape(QFrame::Box);
    imageScanner_->setMinimumSize(240, 120);
    txtCheckLabel_ = new QLabel(this);
    txtCheckLabel_->setObjectName(QStringLiteral("txtCheckLabel"));
    txtCheckLabel_->setWordWrap(true);
    txtCheckLabel_->setMinimumWidth(320);
    btnCancel_ = new QPushButton(text("IDS_TITLE_CANCEL"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel_, &QPushButton::clicked, this, &QVScanCheckAgainWndController::cancelAction);
    column->addWidget(imageScanner_);
    column->addWidget(txtCheckLabel_);
    column->addWidget(btnCancel_, 0, Qt::AlignRight);
    btnCancel_->setDefault(true);
    btnCancel_->setFocus();
    doThemeChange();
}

// Expects a list of an integer, a string and a bool, in that order; items after the third are
// ignored. A list that fails the test changes nothing, so the earlier text, picture and bFromPre
// stay.
void QVScanCheckAgainWndController::prepareShowWindow(const QVariant& param) {
    if (param.typeId() != QMetaType::QVariantList) return;
    const QVariantList p = param.toList();
    if (p.size() < 3 || !qv::plist::variantIsInteger(p[0]) || p[1].typeId() != QMetaType::QString ||
        p[2].typeId() != QMetaType::Bool)
        return;
    bFromPre = p[2].toBool();
    const QString name = p[1].toString();
    const bool plover = p[0].toLongLong() == kPlover;
    txtCheckLabel_->setText(formatMessage(
        text(plover ? "IDS_TXT_CHECK_LABEL_PLOVER" : "IDS_TXT_CHECK_LABEL_OTHER"), QVariantList{name, name}));
    // The picture of the scanner's button; the right-to-left interface has its own.
    const QString picture = plover        ? QStringLiteral("buttonPush_Plover")
                            : isArabicY() ? QStringLiteral("buttonpush_Harrier_ar")
                                          : QStringLiteral("buttonPush_Harrier");
    // Only the name of the picture is stored here, as a property and as the accessible name; no
    // pixmap is set on the label.
    imageScanner_->setProperty("imageName", picture);
    imageScanner_->setAccessibleName(picture);
}

void QVScanCheckAgainWndController::cancelAction() {
    if (cancelling_) return;
    cancelling_ = true;
    // The request is not waited for: an error is only logged, and the window goes on closing
    // meanwhile.
    QVTaskController::shared().XPCDeviceAdmitCancel(
        [](qint64) {},
        [](const QVXPCError& error) {
            QV_LOG_ERROR(
                QStringLiteral("cancelAction: %1 (%2)").arg(error.localizedFailureReason).arg(error.code));
        });
    if (!bFromPre) {
        qv::NotificationCenter::defaultCenter().post(QStringLiteral("QVEndREDWndSheet"));
    } else {
        // cancelling_ is still true here, so the reject() that close() triggers goes straight to
        // QDialog::reject() and sends no second cancel.
        if (closeFromPreferences) closeFromPreferences();
        close();
        qv::NotificationCenter::defaultCenter().post(QStringLiteral("QVResetIPAddressWnd"));
    }
    cancelling_ = false;
}

void QVScanCheckAgainWndController::reject() {
    // The close button and Escape cancel the admission too; the opener ends the sheet.
    if (!cancelling_ && isVisible()) {
        cancelAction();
        // With bFromPre false the dialog stays open at this point, since cancelAction() has only
        // posted the notification for the opener.
        if (isVisible() && bFromPre) QDialog::reject();
        return;
    }
    QDialog::reject();
}

void QVScanCheckAgainWndController::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ApplicationPaletteChange) doThemeChange();
    QDialog::changeEvent(event);
}

void QVScanCheckAgainWndController::doThemeChange() {
    // Reads the application's palette, not the dialog's, because the dialog's own Window colour is
    // overwritten below. A window grey of 50 has lightness 50, under 128, and gives black.
    const bool dark = QApplication::palette().color(QPalette::Window).lightness() < 128;
    QPalette p = palette();
    const QColor background = dark ? Qt::black : Qt::white;
    if (p.color(QPalette::Window) == background) return;
    p.setColor(QPalette::Window, background);
    setAutoFillBackground(true);
    setPalette(p);
}

} // namespace qv::profiles::scanwindow
