/*
 * Shows how an export ended, with the exported folder, the destination and a message chosen by
 * error code. The constructor builds the labels and buttons once, and showResult can then be
 * called for each result; it sets only the message and its alignment, while the two path labels
 * are left to be filled from outside. OK closes the surrounding window.
 */
#include "dazu/exportimport/ViewControllers/QVHExportFinishedViewCtl.h"

#include "dazu/common/Routes/HelpPages.h"
#include "dazu/common/UI/QVButtons.h"

#include "qv/appkit/Appearance.h"
#include "qv/strings/LocalizedString.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qv::dazu {

namespace {
QString text(const char* key) {
    return qv::strings::localizedString(key);
}
} // namespace

QVHExportFinishedViewCtl::QVHExportFinishedViewCtl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("QVHExportFinishedViewCtl"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 24, 30, 20);
    txfFinishedHintInfo = new QLabel(this);
    txfFinishedHintInfo->setObjectName(QStringLiteral("txfFinishedHintInfo"));
    txfFinishedHintInfo->setWordWrap(true);
    layout->addWidget(txfFinishedHintInfo);
    auto* grid = new QGridLayout;
    grid->addWidget(
        new QLabel(text("IDS_UserData_ImExport_ExportCheckDoneView_ExportFolderPathHintInfo_Title"), this), 0,
        0);
    txfExportFolderPath = new QLabel(this);
    grid->addWidget(txfExportFolderPath, 0, 1);
    grid->addWidget(new QLabel(text("IDS_TITLE_DESTINATION"), this), 1, 0);
    txfExportDataPath = new QLabel(this);
    grid->addWidget(txfExportDataPath, 1, 1);
    // Lets the user select and copy the paths with the mouse.
    for (QLabel* l : {txfExportFolderPath, txfExportDataPath})
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    auto* help = new QVColorButton(this);
    help->setText(QStringLiteral("?"));
    help->setObjectName(QStringLiteral("btnHelp"));
    btnOK = new QVColorButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setText(text("IDS_Title_Button_OK"));
    for (QVColorButton* b : {help, btnOK}) {
        b->backgroundColor = QColor(0, 115, 187);
        b->setMinimumSize(96, 30);
    }
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    layout->addLayout(buttons);
    connect(btnOK, &QAbstractButton::clicked, this, [this] { okAction(); });
    connect(help, &QAbstractButton::clicked, this, [this] { helpAction(); });
}

// Code 0 is success, 2 has its own message for lack of space, and any other value falls into the
// general failure text. Each branch sets the alignment as well, because the label keeps the one
// from the previous result.
void QVHExportFinishedViewCtl::showResult(qint64 errCode) {
    const bool arabic = qv::appkit::firstPreferredLanguage().startsWith(QLatin1String("ar"));
    if (errCode == 0) {
        txfFinishedHintInfo->setText(text("IDS_UserData_ImExport_ExportFnishdedView_FinishedHintInfo_Title"));
        txfFinishedHintInfo->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    } else if (errCode == 2) {
        txfFinishedHintInfo->setText(
            text("IDS_UserData_ImExport_ExportFnishdedView_FinishedNoSpaceInfo_Title"));
        // Qt mirrors left and right in a right-to-left layout. The side is already chosen by
        // language here, so AlignAbsolute keeps it from being swapped a second time.
        txfFinishedHintInfo->setAlignment((arabic ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute |
                                          Qt::AlignVCenter);
    } else {
        txfFinishedHintInfo->setText(
            text("IDS_UserData_ImExport_ExportFnishdedView_FinishedFailedHintInfo_Title"));
        txfFinishedHintInfo->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    }
}

void QVHExportFinishedViewCtl::okAction() {
    // window() is the page itself when it stands alone; only a surrounding window is closed.
    if (QWidget* w = window(); w && w != this) w->close();
}

void QVHExportFinishedViewCtl::helpAction() {
    openURLInBrowserByTopicId(QStringLiteral("ope_mgr_export"));
}

} // namespace qv::dazu
