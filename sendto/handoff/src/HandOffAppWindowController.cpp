/*
 * Runs the small always-on-top window from which the user drags the files of one hand-off run,
 * zips them, or opens them for editing, and which ends the run on OK or a confirmed Cancel.
 * refreshView takes in the list, starts the target and fills the controls. Two lists carry the
 * state: initialPaths holds the documents' working copies, and filePaths holds what is currently
 * offered, either those copies or the single zip. The zip is built on a worker thread and its
 * result returns through zipWatcher_ to the main thread. OK and Cancel finish in saveWindowFrame,
 * which stores the window state and then calls quitHelper to open the termination gate.
 */
#include "sendto/handoff/HandOffAppWindowController.h"
#include "sendto/handoff/STDTAWindowController.h"

#include "sendto/handoff/HandOffArchive.h"
#include "sendto/handoff/HandOffFiles.h"
#include "sendto/handoff/QVHandOffAppUtil.h"

#include "QVCustomInstallChk/QVCustomInstallChk.h"
#include "QVDBManager/Constants.h"
#include "QVLog/QVLog.h"
#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"
#include "qv/workspace/Workspace.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDrag>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <sys/stat.h>

namespace qv::sendto::handoff {

namespace {

// "UI" is the outer dictionary of the window-state file and the four keys below live inside it.
// The "Delete ScanFiles" choice is kept elsewhere, in the target's settings file.
const QString kUI = QStringLiteral("UI");
const QString kPositionX = QStringLiteral("Window PositionX");
const QString kPositionY = QStringLiteral("Window PositionY");
const QString kLaunchNums = QStringLiteral("Launch Nums");
const QString kCompressScanData = QStringLiteral("Compress ScanData");

// The word each kind's picture carries.
QString kindWord(int type) {
    switch (type) {
    case 1:
        return QStringLiteral("JPG");
    case 2:
        return QStringLiteral("PDF");
    case 3:
        return QStringLiteral("+");
    case 4:
        return QStringLiteral("ZIP");
    case 5:
        return QStringLiteral("DOC");
    case 6:
        return QStringLiteral("XLS");
    case 7:
        return QStringLiteral("PPT");
    default:
        return QString();
    }
}

// JPG (1) has no case of its own and takes the default blue, as does a number outside the list.
QColor kindColour(int type) {
    switch (type) {
    case 2:
        return QColor(0xD9, 0x3B, 0x2B);
    case 4:
        return QColor(0x8A, 0x6D, 0x1E);
    case 5:
        return QColor(0x2B, 0x57, 0x9A);
    case 6:
        return QColor(0x21, 0x73, 0x46);
    case 7:
        return QColor(0xC4, 0x3E, 0x1C);
    case 3:
        return QColor(0x55, 0x55, 0x99);
    default:
        return QColor(0x3C, 0x8D, 0xBC);
    }
}

// A sheet of paper with a folded corner and the kind's word on a band; several sheets for several
// files.
QPixmap paintKind(int type, int size) {
    QPixmap pm(size, size);
    // A new pixmap has undefined content, so it is cleared before the early return; kind 0 then
    // yields a fully transparent picture instead of noise.
    pm.fill(Qt::transparent);
    if (type == 0) return pm;
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Proportions follow the picture size. At 96 pixels the sheet is 59.52 by 76.8, so centring it
    // puts its corner at x 18.24 and y 9.6.
    const double w = size * 0.62, h = size * 0.8;
    const auto sheet = [&](double x, double y) {
        const double fold = w * 0.28;
        QPainterPath path;
        path.moveTo(x, y);
        path.lineTo(x + w - fold, y);
        path.lineTo(x + w, y + fold);
        path.lineTo(x + w, y + h);
        path.lineTo(x, y + h);
        path.closeSubpath();
        // The outline scales with the picture but stays at least one pixel wide: 96 / 48 gives 2,
        // while 28 / 48 would give 0.58 and is raised to 1.
        p.setPen(QPen(QColor(0x80, 0x80, 0x80), qMax(1.0, size / 48.0)));
        p.setBrush(Qt::white);
        p.drawPath(path);
        p.drawLine(QPointF(x + w - fold, y), QPointF(x + w - fold, y + fold));
        p.drawLine(QPointF(x + w - fold, y + fold), QPointF(x + w, y + fold));
    };
    double x = (size - w) / 2, y = (size - h) / 2;
    // The back sheet goes up and to the left and is drawn first, so the front one covers it. x and
    // y are then shifted for good, because the band below has to follow the front sheet.
    if (type == 3) {
        sheet(x - size * 0.08, y - size * 0.06);
        x += size * 0.06;
        y += size * 0.04;
    }
    sheet(x, y);
    // The band sticks out of the sheet by 6% of the picture size on both sides, hence the 12%
    // added to its width.
    const QRectF band(x - size * 0.06, y + h * 0.5, w + size * 0.12, h * 0.26);
    p.setPen(Qt::NoPen);
    p.setBrush(kindColour(type));
    p.drawRoundedRect(band, size * 0.03, size * 0.03);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    // At 96 pixels the band is about 20 high and the text 13. At 28 pixels the same sum gives 4,
    // so the minimum of 6 keeps the word drawable.
    f.setPixelSize(qMax(6, int(band.height() * 0.7)));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(band, Qt::AlignCenter, kindWord(type));
    return pm;
}

QString localPath(const QString& path) {
    return path;
}

} // namespace

// The name selects the size as well as the kind: "drop4" is the 96-pixel ZIP picture, "4" the
// 28-pixel one for the table row. Text that is no number converts to 0 and gives the transparent
// picture.
QPixmap handOffImage(const QString& name) {
    if (name.startsWith(QLatin1String("drop"))) return paintKind(name.mid(4).toInt(), 96);
    return paintKind(name.toInt(), 28);
}

// ---- the file table ----

HandOffFileTable::HandOffFileTable(HandOffAppWindowController* owner) : QTableWidget(1, 1), owner_(owner) {
    setObjectName(QStringLiteral("leftTableView"));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    // The same 30 pixels as the fixed table height set by the window, so that the single row fills
    // the table and the hidden scroll bars are not missed.
    verticalHeader()->setDefaultSectionSize(30);
    setShowGrid(false);
    // The row serves as a drag handle, so there is nothing to select or edit. The mouse handlers
    // below do not call the base class and start the drag themselves.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
}

// The label is created on the first call and reused later; setCellWidget makes the table its
// owner, so later calls just swap the picture.
void HandOffFileTable::showKind(int type) {
    auto* cell = qobject_cast<QLabel*>(cellWidget(0, 0));
    if (!cell) {
        cell = new QLabel;
        cell->setAlignment(Qt::AlignCenter);
        // Presses go to the table, which starts the drag.
        cell->setAttribute(Qt::WA_TransparentForMouseEvents);
        setCellWidget(0, 0, cell);
    }
    cell->setPixmap(handOffImage(QString::number(type)));
}

// Remembers where a left press began; a press of another button clears the mark, so a drag cannot
// grow out of it.
void HandOffFileTable::mousePressEvent(QMouseEvent* e) {
    pressed_ = e->button() == Qt::LeftButton;
    pressAt_ = e->position().toPoint();
}

void HandOffFileTable::mouseMoveEvent(QMouseEvent* e) {
    // A press released without a drag can leave pressed_ set, and with mouse tracking on, moves
    // arrive with no button down. Testing the buttons as well keeps such a hover from starting a
    // drag.
    if (!pressed_ || !(e->buttons() & Qt::LeftButton)) return;
    // The distance is the sum of both axes: with a start distance of 10, moving 6 right and 4 down
    // is enough, while 5 and 4 is not.
    if ((e->position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
    // Cleared before startDrag, because the drag runs its own event loop; one press thus starts at
    // most one drag.
    pressed_ = false;
    startDrag(Qt::CopyAction);
}

// Asks the window for the data at the moment of the drag, so files deleted meanwhile are noticed.
// A null result means that the window has already told the user, and no drag begins.
void HandOffFileTable::startDrag(Qt::DropActions) {
    QMimeData* data = owner_->tableViewWriteRows();
    if (!data) return;
    auto* drag = new QDrag(this);
    // The drag object takes ownership of the data here; nothing else has to delete it.
    drag->setMimeData(data);
    drag->setPixmap(handOffImage(QString::number(owner_->fileType)));
    // Copy is the one action offered, so the receiving program cannot negotiate a move of the
    // files.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

// ---- progress sheet ----

STDTASpinProgressIndicator& STDTASpinProgressIndicator::shareManager() {
    // Created on the first call and shared by the whole process, so a begin for one window also
    // ends the progress shown for another.
    static STDTASpinProgressIndicator shared;
    return shared;
}

// Calls do not nest: a begin first ends the running progress, so a single endProgress is enough
// after several begins. With a null window this call amounts to endProgress.
void STDTASpinProgressIndicator::beginProgress(QWidget* window) {
    endProgress();
    if (!window) return;
    // The sheet is kept between uses and rebuilt when the window differs from its parent, since
    // modality and stacking depend on that parent.
    if (!sheetWindow_ || sheetWindow_->parentWidget() != window) {
        delete sheetWindow_;
        sheetWindow_ = new QDialog(window, Qt::Sheet | Qt::FramelessWindowHint);
        sheetWindow_->setObjectName(QStringLiteral("STDTASpinProgressIndicator"));
        auto* layout = new QVBoxLayout(sheetWindow_);
        auto* bar = new QProgressBar(sheetWindow_);
        // An empty range of 0 to 0 makes the bar a busy indicator without a percentage, which
        // suits work whose length is not reported.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedWidth(160);
        layout->addWidget(bar);
    }
    modalFor_ = window;
    sheetWindow_->setWindowModality(Qt::WindowModal);
    sheetWindow_->adjustSize();
    // Both are top-level windows, so the positions are screen coordinates. For a centre of (500,
    // 400) and a sheet of 180 by 40, the corner lands at (410, 380).
    sheetWindow_->move(window->geometry().center() -
                       QPoint(sheetWindow_->width() / 2, sheetWindow_->height() / 2));
    sheetWindow_->show();
}

void STDTASpinProgressIndicator::endProgress() {
    // modalFor_ doubles as the running mark, so an extra call has no effect. The dialog is hidden
    // rather than deleted, ready for the next begin.
    if (!modalFor_) return;
    if (sheetWindow_) sheetWindow_->hide();
    modalFor_ = nullptr;
}

// ---- the window ----

HandOffAppWindowController::HandOffAppWindowController(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("HandOffAppWindowController"));
    // Closing hides the window but leaves the object alive, so code that still runs after the
    // close can use it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Held in a member so that a host can put in another way to end the run; quitHelper calls
    // whatever is set.
    terminate = [] { QCoreApplication::quit(); };

    m_TopBackView = new QFrame(this);
    m_TopBackView->setObjectName(QStringLiteral("m_TopBackView"));
    m_topHeadLab = new QLabel(m_TopBackView);
    QFont head = m_topHeadLab->font();
    head.setBold(true);
    m_topHeadLab->setFont(head);
    m_topHeadLab->setFixedHeight(20);
    txtDes = new QLabel(m_TopBackView);
    txtDes->setWordWrap(true);
    txtDes->setFixedHeight(36);
    txtDes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    leftTableView = new HandOffFileTable(this);
    leftTableView->setFixedHeight(30);
    // Enter and Leave of the row area are delivered to the viewport, not to the table, so
    // eventFilter has to watch the viewport to colour the row.
    leftTableView->viewport()->installEventFilter(this);
    imageDes = new QLabel(m_TopBackView);
    imageDes->setFixedSize(96, 96);
    imageDes->setAlignment(Qt::AlignCenter);
    m_fileNameLab = new QLabel(m_TopBackView);
    m_fileNameLab->setObjectName(QStringLiteral("m_fileNameLab"));
    m_fileNameLab->setMinimumWidth(10);
    numLab = new QLabel(m_TopBackView);
    numLab->setObjectName(QStringLiteral("numLab"));
    FolderTitle = new QLabel(this);
    FolderPathLab = new QLabel(this);
    FolderPathLab->setObjectName(QStringLiteral("FolderPathLab"));
    FolderPathLab->setMinimumWidth(10);
    // The horizontal policy Ignored, here and for the file name, keeps a long text from demanding
    // width in the layout. The text is cut off instead, and a tooltip carries the whole of it.
    FolderPathLab->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_fileNameLab->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    btnCompress = new QCheckBox(this);
    btnCompress->setObjectName(QStringLiteral("btnCompress"));
    btnFileState = new QCheckBox(this);
    btnFileState->setObjectName(QStringLiteral("btnFileState"));
    openBtn = new QVColorButton(this);
    openBtn->setObjectName(QStringLiteral("openBtn"));
    btnOk = new QVColorButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QVColorButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QVColorButton* b : {openBtn, btnOk, btnCancel}) {
        b->setCornerRadius(5);
        b->setFixedHeight(28);
        b->setMinimumWidth(90);
        b->setFocusPolicy(Qt::StrongFocus);
    }
    btnOk->setCanHover(true);
    btnOk->backgroundColor = QColor(0x1F, 0x7A, 0xD6);
    btnOk->hoverColor = QColor(0x3A, 0x8E, 0xE6);
    btnOk->mouseDownColor = QColor(0x16, 0x5C, 0xA3);
    btnOk->style = QVButtonStyle::okButton;
    btnOk->doThemeChange();

    // Layout: the framed top with the row, the folder line, the check boxes, the buttons.
    auto* top = new QVBoxLayout(m_TopBackView);
    top->addWidget(m_topHeadLab);
    top->addWidget(txtDes);
    auto* picture = new QHBoxLayout;
    picture->addStretch();
    picture->addWidget(imageDes);
    picture->addStretch();
    top->addLayout(picture);
    top->addWidget(leftTableView);
    auto* names = new QHBoxLayout;
    names->addWidget(m_fileNameLab, 1);
    names->addWidget(numLab);
    top->addLayout(names);
    auto* folder = new QHBoxLayout;
    folder->addWidget(FolderTitle);
    folder->addWidget(FolderPathLab, 1);
    auto* checks = new QVBoxLayout;
    checks->addWidget(btnCompress);
    checks->addWidget(btnFileState);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(openBtn);
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnOk);
    auto* main = new QVBoxLayout(this);
    main->addWidget(m_TopBackView);
    main->addLayout(folder);
    main->addLayout(checks);
    main->addLayout(buttons);
    setFixedSize(440, 400);
    if (appkit::isArabicOC()) setLayoutDirection(Qt::RightToLeft);

    // Set-up: the close box is Cancel; titles from the string table.
    btnFileState->setText(getLocalString(QStringLiteral("IDS_BTN_DELETEDATA")));
    openBtn->setText(getLocalString(QStringLiteral("IDS_BTN_FOLDERPATH")));
    m_topHeadLab->setText(getLocalString(QStringLiteral("IDS_HEAD_TITLE")));
    btnCompress->setText(getLocalString(QStringLiteral("IDS_BTN_ZIP")));
    openBtn->makeCancelButton();
    btnOk->setText(getLocalString(QStringLiteral("IDS_BTN_OK")));
    btnCancel->makeCancelButton();
    btnCancel->setText(getLocalString(QStringLiteral("IDS_BTN_CANCEl")));
    applyColours();
    appkit::addObserverForThemeChange(this);

    btnCompress->setChecked(false);
    // The signal is clicked, not toggled, and this matters: setChecked from showArchive,
    // resetWindowFrame or archiveFailed emits no clicked and so starts no archive. Code that wants
    // the effect of a click calls clickCompressBtn itself.
    connect(btnCompress, &QCheckBox::clicked, this, [this] { clickCompressBtn(); });
    openBtn->btnAction = [this](QVBaseButton*) { clickFileOpen(); };
    btnOk->btnAction = [this](QVBaseButton*) { clickOKBtn(); };
    btnCancel->btnAction = [this](QVBaseButton*) { btnCancelClick(); };
    // Delivered on the main thread once createZip has returned. The flag is cleared and the sheet
    // ended before the outcome is shown, so that the alert is not blocked and a new archive may
    // start.
    connect(&zipWatcher_, &QFutureWatcher<bool>::finished, this, [this] {
        archiving_ = false;
        STDTASpinProgressIndicator::shareManager().endProgress();
        if (zipWatcher_.result()) {
            showArchive();
            return;
        }
        QVLOG_ERROR("archive file failed.");
        QFile::remove(attachFileName);
        archiveFailed(QStringLiteral("QVMC_ALERT_COMPRESSION_FAILED"));
    });
    // Comes last because it moves the window and may tick btnCompress, which must exist by then.
    // It derives the state file from g_dragAppName, so that value has to be set before the window
    // is built.
    resetWindowFrame();
}

HandOffAppWindowController::~HandOffAppWindowController() {
    // The task works on its own copies of the arguments and does not touch the window; waiting
    // here makes sure that the archive is no longer being written once the window is gone.
    zipWatcher_.waitForFinished();
}

void HandOffAppWindowController::applyColours() {
    QPalette pal = palette();
    // Gives the window the background of text fields, read from the current palette so that it
    // suits the theme in use.
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    setPalette(pal);
    setAutoFillBackground(true);
    // The selector names this one frame. QLabel is a QFrame too, so a rule without the name would
    // also draw borders around the labels inside.
    m_TopBackView->setStyleSheet(QStringLiteral("#m_TopBackView { border: 1px solid #E1E1E1; }"));
    leftTableView->setStyleSheet(QStringLiteral("QTableWidget { background: transparent; }"));
}

void HandOffAppWindowController::doThemeChange() {
    applyColours();
}

// Return and Enter press the button that has the focus. While that button reports bActionIn(), the
// key is still swallowed but causes no second click.
void HandOffAppWindowController::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QVBaseButton*>(focusWidget()); button && button->isEnabled()) {
            if (!button->bActionIn()) button->performClick();
            e->accept();
            return;
        }
    }
    QWidget::keyPressEvent(e);
}

bool HandOffAppWindowController::eventFilter(QObject* watched, QEvent* e) {
    if (watched == leftTableView->viewport()) {
        if (e->type() == QEvent::Enter) {
            // The row is not highlighted behind a modal dialog, where a drag could not be started
            // anyway.
            if (!QApplication::activeModalWidget()) {
                const QString colour = isDarkMode() ? QStringLiteral("#006080") : QStringLiteral("#EAF6FD");
                leftTableView->setStyleSheet(QStringLiteral("QTableWidget { background: %1; }").arg(colour));
            }
        } else if (e->type() == QEvent::Leave) {
            leftTableView->setStyleSheet(QStringLiteral("QTableWidget { background: transparent; }"));
        }
    }
    return QWidget::eventFilter(watched, e);
}

void HandOffAppWindowController::closeEvent(QCloseEvent* e) {
    // Until quitHelper has opened the gate, a close request is turned into the Cancel question, so
    // that the close box cannot end the run without an answer about the scanned files.
    if (g_AppCanTerminate) {
        e->accept();
        return;
    }
    e->ignore();
    btnCancelClick();
}

// The start of a run: takes in the list, launches the target, then fills the labels, the check
// boxes and the pictures. It expects g_oldPlistPath, g_dragAppName and g_dragAppTitleName to be
// set.
void HandOffAppWindowController::refreshView(HandOffAppBundle bundle) {
    STDTASpinProgressIndicator::shareManager().beginProgress(this);
    const QStringList copies = getPlistInfo(g_oldPlistPath);
    // All or nothing: with three files in the list and two copies made, the run ends after the
    // alert instead of offering an incomplete batch. g_oldResourceArr is filled by the intake, so
    // it can be compared only after getPlistInfo.
    if (copies.isEmpty() || copies.size() < g_oldResourceArr.size()) {
        STDTASpinProgressIndicator::shareManager().endProgress();
        show();
        runAlert(getLocalString(QStringLiteral("QM_REOPEN_FAIL")));
        QVLOG_ERROR("file copy error.");
        return;
    }
    STDTASpinProgressIndicator::shareManager().endProgress();
    // Both lists start out equal; they part when an archive takes the place of the documents in
    // filePaths.
    initialPaths = filePaths = copies;
    bOfficeFile = QVHandOffAppUtil::containsOfficeFile(g_acceptedOriginals);
    m_appBundel = bundle;
    setWindowTitle(g_dragAppTitleName);
    // The any-application build has no target to launch, so its window appears at once. The others
    // first open their program or web address, and that path brings the window up.
    if (bundle == HandOffAppBundle::anyApplication) {
        txtDes->setText(getLocalString(QStringLiteral("IDS_NOAPPDES")));
        bringAppFront();
    } else {
        txtDes->setText(getLocalString(QStringLiteral("IDS_DES")).arg(g_dragAppName));
        checkAppLanchPlist();
    }
    fileType = int(QVHandOffAppUtil::getFilesInfo(initialPaths).type);
    FolderTitle->setText(getLocalString(QStringLiteral("IDS_DRAG_SAVEPATH")));
    FolderPathLab->setText(g_oldFoldPath);
    if (FolderPathLab->fontMetrics().horizontalAdvance(g_oldFoldPath) > FolderPathLab->width())
        FolderPathLab->setToolTip(g_oldFoldPath);
    m_fileNameLab->setText(QFileInfo(initialPaths.front()).fileName());
    // The first file is shown by name and the rest as a number: four files give the name of the
    // first and "3" in the label beside it, in Arabic-Indic digits for an Arabic user.
    if (initialPaths.size() > 1) {
        const QString more = QString::number(initialPaths.size() - 1);
        numLab->setText(getLocalString(QStringLiteral("IDS_FILE_NUM"))
                            .arg(isArabicOC() ? arabicDigitToIndianDigit(more) : more));
    } else {
        numLab->clear();
    }
    strAppSetPlistPath = getAppSettingPathWithAppName(g_dragAppName);
    // loadPlist also fails when the file exists but lacks the delete choice. resetPlistData then
    // adds the choice as true and leaves the other keys in place, so without a stored choice the
    // box starts ticked.
    if (!loadPlist(strAppSetPlistPath, &resultDict)) resetPlistData(&resultDict);
    const QVariant group = resultDict.value(QLatin1String(kSettingsGroup));
    if (group.typeId() == QMetaType::QVariantMap)
        if (const auto on = plist::variantAsBool(group.toMap().value(QLatin1String(kDeleteScanFiles))))
            btnFileState->setChecked(*on);
    resetToolTip();
    // resetWindowFrame may have restored a tick from the previous run without starting anything,
    // so the archive is begun here, now that the file lists are known.
    if (btnCompress->isChecked()) {
        clickCompressBtn();
    } else {
        leftTableView->showKind(fileType);
        imageDes->setPixmap(handOffImage(QStringLiteral("drop") + QString::number(fileType)));
        openBtn->setEnabled(true);
    }
    // With the focus here, a Return pressed by habit leads to a question and not to OK, which may
    // delete the scanned files.
    btnCancel->setFocus();
}

void HandOffAppWindowController::resetToolTip() {
    const QString text = m_fileNameLab->text();
    // An empty text removes a tooltip left by an earlier, longer name.
    m_fileNameLab->setToolTip(
        m_fileNameLab->fontMetrics().horizontalAdvance(text) > m_fileNameLab->width() ? text : QString());
}

void HandOffAppWindowController::resetNextKeyView() {
    // Each call places its second widget right after its first, so the chain has to be built from
    // front to back; in another order a later call would pull it apart.
    setTabOrder(btnCompress, openBtn);
    setTabOrder(openBtn, btnFileState);
    setTabOrder(btnFileState, btnCancel);
    setTabOrder(btnCancel, btnOk);
}

// The window is shown before it is raised and activated, as both need a visible window.
void HandOffAppWindowController::bringAppFront() {
    show();
    resetNextKeyView();
    raise();
    activateWindow();
}

void HandOffAppWindowController::checkAppLanchPlist() {
    // kind starts as web, so if the look-up leaves it alone, the location is still judged as an
    // address and not started as a program.
    int kind = kDragToWeb;
    QString location;
    int custom = 0;
    isAppExist(int(m_appBundel), &kind, &location, &custom);
    if (kind == kDragToWeb) {
        // A location without a scheme counts as https, any other scheme gives an empty URL.
        // Checking first lets the log tell a bad address from a browser that did not start; the
        // user sees the same message for both.
        if (targetAddress(location).isEmpty()) {
            QVLOG_ERROR("%s is no https address; it is not opened", qUtf8Printable(location));
            bringAppFront();
            showMsg(getLocalString(QStringLiteral("IDS_Error_InvalidURL")));
            return;
        }
        if (OpenURLInBrowser(location)) {
            // The delay of one second gives the browser time to open its own window before this
            // one is raised. With this as the context object, the timer is dropped if the window
            // is destroyed first.
            QTimer::singleShot(1000, this, [this] { bringAppFront(); });
        } else {
            bringAppFront();
            showMsg(getLocalString(QStringLiteral("IDS_Error_InvalidURL")));
        }
        return;
    }
    OpenLocalApp(location);
}

// Starts a desktop entry through the workspace library and a plain program directly. Folders
// usually carry the executable bit as well, hence the extra isFile test. An empty path or one of
// another kind ends in the "not install" message, with the window shown all the same.
bool HandOffAppWindowController::OpenLocalApp(const QString& path) {
    bool opened = false;
    if (!path.isEmpty()) {
        std::string error;
        if (path.endsWith(QLatin1String(".desktop")))
            opened = workspace::openWithApplication(path.toStdString(), {}, &error);
        else if (QFileInfo(path).isExecutable() && QFileInfo(path).isFile())
            opened = QProcess::startDetached(path, {});
        if (!opened && !error.empty()) QVLOG_ERROR("%s", error.c_str());
    }
    if (opened) {
        QTimer::singleShot(1000, this, [this] { bringAppFront(); });
        return true;
    }
    bringAppFront();
    QVLOG_ERROR("%s not install.", qUtf8Printable(path));
    showMsg(getLocalString(QStringLiteral("QVMC_ALERT_TEAMS_FAILED")).arg(g_dragAppName, g_dragAppName));
    return false;
}

// Takes finished text, not a key of the string table. The alert is therefore built with an empty
// key and its text filled in afterwards; the run goes on once it is dismissed.
void HandOffAppWindowController::showMsg(const QString& text) {
    appkit::Alert a = confirmAlert(QStringLiteral("QVMC_ALERT_OK_BUTTON"), QString());
    a.informative = text;
    a.key = text;
    appkit::AlertPresenter::current().showSheet(this, a, [](int) {});
}

// Like showMsg, but dismissing the alert ends the helper. The guarded pointer covers the case that
// the window is destroyed before the answer arrives.
void HandOffAppWindowController::runAlert(const QString& text) {
    appkit::Alert a = confirmAlert(QStringLiteral("QVMC_ALERT_OK_BUTTON"), QString());
    a.informative = text;
    a.key = text;
    QPointer<HandOffAppWindowController> self(this);
    appkit::AlertPresenter::current().showSheet(this, a, [self](int) {
        if (self) self->quitHelper();
    });
}

void HandOffAppWindowController::quitHelper() {
    // The gate has to open first: quit() asks the open windows to close, and closeEvent would
    // refuse and put up the Cancel question again.
    g_AppCanTerminate = true;
    if (terminate) terminate();
}

// Builds the data of a drag; the caller owns the result. Files that have vanished are left out and
// the rest are still offered; null comes back, after a message, when none is left.
QMimeData* HandOffAppWindowController::tableViewWriteRows() {
    // Office documents are dragged as the originals unless the zip box is ticked; other files, and
    // the zip itself, come from filePaths.
    const QStringList candidates = bOfficeFile && !btnCompress->isChecked() ? g_acceptedOriginals : filePaths;
    const QStringList kept = QVHandOffAppUtil::getExistFiles(candidates);
    if (kept.isEmpty()) {
        QVLOG_ERROR("file deleted.");
        showMsg(getLocalString(QStringLiteral("QVMC_ALERT_FILE_NOTEXIST")));
        return nullptr;
    }
    QStringList ids;
    QList<QUrl> urls;
    for (const QString& path : kept) {
        // One entry per file, device and inode, for example "2049:131". A file that cannot be
        // examined gets "Error" instead of being skipped, so entry n still belongs to URL n.
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) == 0)
            ids << QStringLiteral("%1:%2").arg(quint64(st.st_dev)).arg(quint64(st.st_ino));
        else
            ids << QStringLiteral("Error");
        urls << QUrl(qv::db::fileURLForPath(path, false));
    }
    // The hover colour is cleared here rather than left to a Leave event, which need not reach the
    // row while a drag is under way.
    leftTableView->setStyleSheet(QStringLiteral("QTableWidget { background: transparent; }"));
    auto* data = new QMimeData;
    data->setUrls(urls);
    data->setData(QLatin1String(kDRGObjectIdsPboardType), ids.join(u'\n').toUtf8());
    // Counts the files really offered, so it agrees with the URLs even when some of the batch are
    // missing.
    data->setData(QLatin1String(kDRGFilesCountPboardType), QByteArray::number(kept.size()));
    return data;
}

// Describes the documents from initialPaths, even while filePaths holds the zip. It changes
// neither list; clickCompressBtn puts filePaths back before calling it.
void HandOffAppWindowController::showFiles() {
    if (initialPaths.isEmpty()) return;
    m_fileNameLab->setText(QFileInfo(initialPaths.front()).fileName());
    if (initialPaths.size() > 1) {
        const QString more = QString::number(initialPaths.size() - 1);
        numLab->setText(getLocalString(QStringLiteral("IDS_FILE_NUM"))
                            .arg(isArabicOC() ? arabicDigitToIndianDigit(more) : more));
    } else {
        numLab->clear();
    }
    resetToolTip();
    fileType = int(QVHandOffAppUtil::getFilesInfo(initialPaths).type);
    leftTableView->showKind(fileType);
    imageDes->setPixmap(handOffImage(QStringLiteral("drop") + QString::number(fileType)));
}

// Takes over the file list after a save in the classic window. An empty list is ignored, so the
// window keeps its present batch.
void HandOffAppWindowController::updateView(const QStringList& filePathArr) {
    if (filePathArr.isEmpty()) return;
    initialPaths = filePaths = filePathArr;
    // The zip still has the contents from before the edit, and createAttachArchiveFile would show
    // an existing one without rebuilding it. If it cannot be deleted, archiveFailed falls back to
    // the plain documents.
    if (isFileExist(attachFileName) && !QFile::remove(attachFileName)) {
        QVLOG_ERROR("file remove failed.");
        archiveFailed(QStringLiteral("QVMC_ALERT_COMPRESSION_FAILED"));
        return;
    }
    if (btnCompress->isChecked()) {
        fileType = 4;
        clickCompressBtn();
        return;
    }
    showFiles();
}

// Switches the window to the zip: from here on a drag offers this one file, while initialPaths
// keeps the documents for the way back.
void HandOffAppWindowController::showArchive() {
    filePaths = {attachFileName};
    m_fileNameLab->setText(QFileInfo(attachFileName).fileName());
    numLab->clear();
    resetToolTip();
    btnCompress->setChecked(true);
    // With office documents the button stays off while the zip is shown; the unticked branch of
    // clickCompressBtn turns it on again.
    openBtn->setEnabled(!bOfficeFile);
    fileType = 4;
    imageDes->setPixmap(handOffImage(QStringLiteral("drop4")));
    leftTableView->showKind(4);
}

void HandOffAppWindowController::archiveFailed(const QString& key) {
    const appkit::Alert a = confirmAlert(QStringLiteral("QVMC_ALERT_OK_BUTTON"), key);
    QPointer<HandOffAppWindowController> self(this);
    // The fallback waits until the alert is dismissed. Then the box is unticked and
    // clickCompressBtn called by hand, whose unticked branch puts the documents back.
    appkit::AlertPresenter::current().showSheet(this, a, [self](int) {
        if (!self) return;
        self->btnCompress->setChecked(false);
        self->clickCompressBtn();
    });
}

// Names the zip after the first document and drops just the last extension: "a.b.pdf" gives
// "a.b.zip" in the run folder. With no documents the previous name stays.
void HandOffAppWindowController::generatetTemporaryZipPath() {
    if (initialPaths.isEmpty()) return;
    attachFileName =
        g_dragTempPath + u'/' + QFileInfo(initialPaths.front()).completeBaseName() + QStringLiteral(".zip");
}

void HandOffAppWindowController::createAttachArchiveFile() {
    // Unticking and ticking the box again reuses the finished zip. Whoever changes the contents
    // must therefore delete the file first, as updateView does after an edit and clickCompressBtn
    // does for office documents.
    if (!attachFileName.isEmpty() && isFileExist(attachFileName)) {
        showArchive();
        return;
    }
    generatetTemporaryZipPath();
    QStringList files;
    // Office documents are packed from the originals, and those missing by now are left out. Other
    // batches take filePaths, which at this point has to hold the documents and not an earlier
    // zip.
    if (bOfficeFile) {
        files = QVHandOffAppUtil::getExistFiles(g_acceptedOriginals);
        if (files.isEmpty()) {
            QVLOG_ERROR("files not exist.");
            archiveFailed(QStringLiteral("QVMC_ALERT_FILE_NOTEXIST"));
            return;
        }
    } else {
        files = filePaths;
    }
    // One archive at a time: the flag stays set until its outcome is shown.
    if (archiving_) return;
    archiving_ = true;
    STDTASpinProgressIndicator::shareManager().beginProgress(this);
    // The worker gets copies by value, since the members may change on the main thread while it
    // runs.
    const QString target = attachFileName;
    zipWatcher_.setFuture(QtConcurrent::run([target, files] { return createZip(target, files); }));
}

void HandOffAppWindowController::clickCompressBtn() {
    if (btnCompress->isChecked()) {
        // The office originals lie outside the run's copies and can change between two ticks, so
        // their zip is made anew each time.
        if (bOfficeFile && isFileExist(attachFileName)) QFile::remove(attachFileName);
        createAttachArchiveFile();
        return;
    }
    // Back to the documents; the zip stays on disk for the next tick.
    filePaths = initialPaths;
    showFiles();
    openBtn->setEnabled(true);
}

// For office documents this shows the originals in the file manager; other files open in the
// classic edit window.
void HandOffAppWindowController::clickFileOpen() {
    if (bOfficeFile) {
        const QList<QUrl> urls = QVHandOffAppUtil::officeFileURLs(g_acceptedOriginals);
        if (urls.isEmpty()) {
            QVLOG_ERROR("file deleted.");
            showMsg(getLocalString(QStringLiteral("QVMC_ALERT_FILE_NOTEXIST")));
            return;
        }
        std::vector<std::string> paths;
        for (const QUrl& u : urls)
            paths.push_back(u.toLocalFile().toStdString());
        std::string error;
        if (!workspace::revealInFileManager(paths, &error)) QVLOG_ERROR("%s", error.c_str());
        return;
    }
    // One remaining document is enough to go on; the message appears when all are gone.
    if (QVHandOffAppUtil::getExistFiles(initialPaths).isEmpty()) {
        QVLOG_ERROR("file deleted.");
        showMsg(getLocalString(QStringLiteral("QVMC_ALERT_FILE_NOTEXIST")));
        return;
    }
    OpenPreview();
}

void HandOffAppWindowController::OpenPreview() {
    // One classic window at a time; a second click while it is open does nothing.
    if (classicWindow_) return;
    // The classic edit window over this one; a save gives the new file list back.
    QPointer<HandOffAppWindowController> self(this);
    auto* controller = new STDTAMainControllor(this, [self](const QStringList& paths) {
        if (!self) return;
        self->m_isEdited = true;
        self->updateView(paths);
    });
    classicWindow_ = controller;
    // Opens the rewritten list, which names the working copies, so edits there do not touch the
    // scanned originals.
    if (!controller->open(g_newplistPath)) {
        QVLOG_ERROR("the list %s cannot be read", qUtf8Printable(g_newplistPath));
        delete controller;
        showMsg(getLocalString(QStringLiteral("QVMC_ALERT_FILE_NOTEXIST")));
    }
}

// Order matters: the delete choice is saved first, so it is kept even if a deletion fails; then
// the originals are removed if wanted, and last the window state is written, which ends the run.
void HandOffAppWindowController::clickOKBtn() {
    STDTASpinProgressIndicator::shareManager().beginProgress(this);
    QVariant group = resultDict.value(QLatin1String(kSettingsGroup));
    if (group.typeId() == QMetaType::QVariantMap) {
        QVariantMap g = group.toMap();
        // Stored as the number 1 or 0; refreshView reads it back through variantAsBool.
        g.insert(QLatin1String(kDeleteScanFiles), btnFileState->isChecked() ? 1 : 0);
        resultDict.insert(QLatin1String(kSettingsGroup), g);
    }
    if (!strAppSetPlistPath.isEmpty()) writePlistAtomically(strAppSetPlistPath, resultDict);
    if (btnFileState->isChecked()) {
        // Works on the paths from the list, the scanned originals, and not on the copies in the
        // window. Paths that are no accepted originals are refused and come back among the
        // failures.
        const QStringList failed = deleteScannedFiles(g_oldResourceArr);
        STDTASpinProgressIndicator::shareManager().endProgress();
        if (!failed.isEmpty()) {
            const appkit::Alert a = confirmAlert(QStringLiteral("QVMC_ALERT_OK_BUTTON"),
                                                 QStringLiteral("HandOff/DELETE_FILES_FAILED"),
                                                 {failed.join(QStringLiteral(", "))});
            QPointer<HandOffAppWindowController> self(this);
            // A failed deletion is reported with the paths but does not keep the window open:
            // dismissing the alert ends the run as usual.
            appkit::AlertPresenter::current().showSheet(this, a, [self](int) {
                if (self) self->saveWindowFrame(0, true);
            });
            return;
        }
        saveWindowFrame(0, true);
        return;
    }
    STDTASpinProgressIndicator::shareManager().endProgress();
    saveWindowFrame(0, true);
}

// The answers follow the button order: 0 deletes the originals, 1 keeps them, and both end the
// run. Cancel matches neither branch, so the window stays as it was. The delete check box plays no
// part here and the settings file is not written.
void HandOffAppWindowController::btnCancelClick() {
    const appkit::Alert a = confirmMsg(QStringLiteral("IDS_BTN_CLOSEMSG"));
    QPointer<HandOffAppWindowController> self(this);
    appkit::AlertPresenter::current().showSheet(this, a, [self](int answer) {
        if (!self) return;
        if (answer == 0) {
            const QStringList failed = deleteScannedFiles(g_oldResourceArr);
            if (!failed.isEmpty()) {
                const appkit::Alert report = confirmAlert(QStringLiteral("QVMC_ALERT_OK_BUTTON"),
                                                          QStringLiteral("HandOff/DELETE_FILES_FAILED"),
                                                          {failed.join(QStringLiteral(", "))});
                appkit::AlertPresenter::current().showSheet(self, report, [self](int) {
                    if (self) self->saveWindowFrame(0, false);
                });
                return;
            }
            self->saveWindowFrame(0, false);
        } else if (answer == 1) {
            self->m_isEdited = false;
            self->saveWindowFrame(0, false);
        }
    });
}

// Restores the position and the zip choice, and moves the window aside when the state file says
// that another run is open. "Launch Nums" goes back to 0 at the end of a run and counts up at each
// start.
void HandOffAppWindowController::resetWindowFrame() {
    const QString path = getDragSettingFileName(g_dragAppName);
    if (path.isEmpty() || !isFileExist(path)) {
        // No state file yet: it is created from the present position with a launch count of 1, a
        // value that does not end the run.
        saveWindowFrame(1, false);
        return;
    }
    const QVariant read = plist::readPlist(path);
    if (read.typeId() != QMetaType::QVariantMap) {
        // A damaged file: the window opens where it is and the file is made anew.
        QVLOG_WARN("the window state %s cannot be read; it is written anew", qUtf8Printable(path));
        saveWindowFrame(1, false);
        return;
    }
    QVariantMap file = read.toMap();
    if (file.value(kUI).typeId() != QMetaType::QVariantMap) {
        writePlistAtomically(path, file);
        return;
    }
    QVariantMap ui = file.value(kUI).toMap();
    if (const QVariant c = ui.value(kCompressScanData); c.typeId() == QMetaType::Bool)
        btnCompress->setChecked(c.toBool());
    if (const auto launches = plist::variantAsInteger(ui.value(kLaunchNums))) {
        // Counts 1, 2, 3 and then starts over. A stored 0 gives 1, which means no shift; a stored
        // 1 gives 2, and a stored 3 wraps to 1.
        const int n = *launches == 3 ? 1 : int(*launches) + 1;
        QPoint origin = pos();
        // Accepts whole numbers alone: 120.0 gives 120, while 120.5, a missing value or the text
        // "120" gives nothing, and that coordinate keeps its present value.
        const auto whole = [](const QVariant& v) -> std::optional<int> {
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (!ok || !v.isValid() || v.typeId() == QMetaType::QString || d != std::floor(d))
                return std::nullopt;
            return int(d);
        };
        // Launch 2 lands 300 pixels to the side and 20 down, launch 3 at 600 and 40; for Arabic
        // the shift goes left. The stored position is not changed in this branch, so the offsets
        // count from the same base.
        const int dx = (n - 1) * 300 * (isArabic() ? -1 : 1);
        if (const auto x = whole(ui.value(kPositionX))) origin.setX(*x + dx);
        if (const auto y = whole(ui.value(kPositionY))) origin.setY(*y + (n - 1) * 20);
        move(origin);
        ui.insert(kLaunchNums, n);
    } else {
        // Without a usable launch count the stored position is not applied; the present one is
        // recorded and counting begins at 1.
        ui.insert(kPositionX, double(pos().x()));
        ui.insert(kPositionY, double(pos().y()));
        ui.insert(kLaunchNums, 1);
    }
    file.insert(kUI, ui);
    writePlistAtomically(path, file);
}

// A launchNums of 0 means the run is over and leads to quitHelper; 1 merely records that a window
// is open. isSaveBtn tells OK from the other callers, as only OK stores the state of the zip box.
void HandOffAppWindowController::saveWindowFrame(int launchNums, bool isSaveBtn) {
    const QString path = getDragSettingFileName(g_dragAppName);
    QVariantMap ui{
        {kPositionX, double(pos().x())}, {kPositionY, double(pos().y())}, {kLaunchNums, launchNums}};
    if (isSaveBtn) {
        ui.insert(kCompressScanData, btnCompress->isChecked());
    } else {
        // Without OK the zip choice of the last run is carried over instead of the present tick. A
        // missing or unreadable file counts as false.
        const QVariant read = isFileExist(path) ? plist::readPlist(path) : QVariant();
        if (read.typeId() != QMetaType::QVariantMap) {
            ui.insert(kCompressScanData, false);
        } else if (const QVariant c = read.toMap().value(kUI).toMap().value(kCompressScanData);
                   c.typeId() == QMetaType::Bool) {
            ui.insert(kCompressScanData, c.toBool());
        }
    }
    // The new file consists of the "UI" group alone and replaces the old one, so the carried-over
    // value has to be read before this step. A failed write ends the helper whatever launchNums
    // is.
    if (path.isEmpty() || !writePlistAtomically(path, {{kUI, ui}})) {
        QVLOG_ERROR("write plist failed.");
        quitHelper();
        return;
    }
    if (launchNums == 0) quitHelper();
}

} // namespace qv::sendto::handoff
