/*
 * Shows a window-modal error message with one OK button and a check box for not showing it again.
 * The check box sits in a single long-lived view, which is lent to the message box while that is
 * open and taken back when it finishes. The caller's function then receives the state of the check
 * box, and nothing is stored on that path. Writing the setting is left to afterFirstButton, which
 * reads the same check box.
 */
#include "dazu/mainwindow/QVHOpenPswPdfFileViewCtl.h"

#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/contentlist/QVHSelectionChecks.h"
#include "qv/defaults/Defaults.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::dazu {

QVHOpenPswPdfFileViewCtl& QVHOpenPswPdfFileViewCtl::shared() {
    static QVHOpenPswPdfFileViewCtl* instance = new QVHOpenPswPdfFileViewCtl;
    return *instance;
}

QVHOpenPswPdfFileViewCtl::QVHOpenPswPdfFileViewCtl() {
    view_ = new QWidget;
    view_->setObjectName(QStringLiteral("QVHOpenPswPdfFileView"));
    checkNextShowMsg = new QCheckBox(routesLocalizer()(QStringLiteral("IDS_Err_IsShowMsgForPSWPDF")), view_);
    auto* layout = new QVBoxLayout(view_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(checkNextShowMsg);
}

void QVHOpenPswPdfFileViewCtl::afterFirstButton() {
    // An unticked box writes nothing, so an earlier true stays stored.
    if (checkNextShowMsg->isChecked())
        qv::Defaults::standard()->setValue(QLatin1String(kNotShowMsgForPswPdfOpen), true);
}

void showPswPdfNoticeWithSharedView(const QString& messageKey, std::function<void(bool)> confirmed) {
    auto* window = qobject_cast<QWidget*>(commandContext().mainWindow());
    // Without a main window there is no notice, and confirmed is not called.
    if (!window) return;
    auto* box = new QMessageBox(QMessageBox::Critical, QString(), routesLocalizer()(messageKey),
                                QMessageBox::NoButton, window);
    QPushButton* ok =
        box->addButton(routesLocalizer()(QStringLiteral("IDS_Title_Button_OK")), QMessageBox::AcceptRole);
    // The view goes where the box puts a check box of its own: between the message and the buttons.
    QWidget* view = QVHOpenPswPdfFileViewCtl::shared().view();
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    auto* buttons = box->findChild<QDialogButtonBox*>();
    const int at = grid && buttons ? grid->indexOf(buttons) : -1;
    if (at >= 0) {
        // The view takes over the buttons' row and the buttons move down one: from row 2 they go
        // to row 3, with column and spans kept.
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(at, &row, &column, &rows, &columns);
        grid->removeWidget(buttons);
        grid->addWidget(view, row, 1, 1, 1, Qt::AlignLeft);
        grid->addWidget(buttons, row + 1, column, rows, columns);
    } else if (box->layout()) {
        box->layout()->addWidget(view);
    }
    view->show();
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QObject::connect(box, &QMessageBox::finished, box, [box, ok, confirmed = std::move(confirmed)](int) {
        QVHOpenPswPdfFileViewCtl& shared = QVHOpenPswPdfFileViewCtl::shared();
        const bool dontShowAgain = shared.checkNextShowMsg->isChecked();
        // Taken back before the box is deleted with its children.
        shared.view()->hide();
        shared.view()->setParent(nullptr);
        // The view is already free here, so confirmed may open another notice.
        if (box->clickedButton() == ok && confirmed) confirmed(dontShowAgain);
    });
    box->open();
}

} // namespace qv::dazu
