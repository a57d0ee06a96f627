/*
 * Builds and drives the wizard's last screens and the modal question about importing profiles.
 * Each page creates its widgets in loadView, sets texts and button lists in initView, and sets the
 * keyboard order or starts its timer in viewDidAppear. Pages reach one another only through the
 * window controller from wnd(), and a button handler does nothing when there is none. On the
 * import page, setupPopButton turns scannerList into the pop-up, popButtonChanged picks the
 * profiles of the chosen serial number, and reloadTable draws them. runImportProfileQuestion
 * stands apart from the pages and blocks until it is answered.
 */
#include "QVClosingPages.h"

#include "QVLog/QVLog.h"
#include "QVWizardWindowController.h"
#include "qv/appkit/AppKit.h"
#include "qv/appkit/Appearance.h"
#include "qv/plist/QtPlist.h"
#include "qv/profiles/UserColors.h"
#include "qv/profiles/main/QVHelp.h"
#include "qv/strings/LocalizedString.h"
#include "qv/wizard/SettingsFiles.h"
#include "qv/wizard/SystemQueries.h"
#include "qv/wizard/WizardConstants.h"
#include "qv/wizard/controls/ButtonStyling.h"
#include "qv/wizard/controls/ListViews.h"
#include "qv/wizard/controls/Surfaces.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLocale>
#include <QPainter>
#include <QScreen>
#include <QTableWidget>
#include <QTransform>

#include <cmath>

namespace qv::wizard {

namespace {

QString text(const char* key) {
    return qv::strings::localizedString(key);
}

// The row of the page's buttons, under its contents.
QBoxLayout* buttonRow(QWidget* view) {
    // The row is taken to be the last item of the view's layout, so anything added to the column
    // after it would hide it from this lookup. The layout must hold at least one item. A last item
    // that is a widget or another kind of layout gives null, as does a view without a layout, and
    // callers test for that.
    QLayout* column = view->layout();
    return column ? qobject_cast<QBoxLayout*>(column->itemAt(column->count() - 1)->layout()) : nullptr;
}

// The region and language codes of the current locale; empty where it names none.
QString regionCode(const QLocale& locale) {
    return locale.territory() == QLocale::AnyTerritory ? QString()
                                                       : QLocale::territoryToCode(locale.territory());
}
QString languageCode(const QLocale& locale) {
    // The C locale stands for no human language, so it counts as none. ISO 639 part 1 has
    // two-letter codes only: Japanese gives "ja", while a language that has just a three-letter
    // code gives an empty text.
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage) return {};
    return QLocale::languageToCode(locale.language(), QLocale::ISO639Part1);
}

constexpr int kRotateSteps = 30;
// Integer division makes this 142 ms, so the 30 steps of a full turn take 30 * 142 = 4260 ms.
// Changing kRotateSteps alters both the angle of a step and the time of a turn.
constexpr int kRotateIntervalMs = 1000 / 7;

} // namespace

// ---------------------------------------------------------------- page 15: the tutorial video

QVVideoTutorialController::QVVideoTutorialController(QObject* parent)
    : QVWizardPage(WindowIndex::VideoTutorialView, parent) {}

QWidget* QVVideoTutorialController::loadView() {
    QWidget* view = QVWizardPage::loadView();
    txtClickVideo = addText("txtClickVideo");
    btnVideoImage = new QVVideoTutorialButton(view);
    btnVideoImage->setObjectName(QStringLiteral("btnVideoImage"));
    btnVideoImage->setFixedSize(128, 128);
    content()->addWidget(btnVideoImage, 0, Qt::AlignHCenter);
    txtVideoNetwork = addText("txtVideoNetwork");
    txtAudio = addText("txtAudio");
    btnSkip = new QVColorButton(view);
    btnSkip->setObjectName(QStringLiteral("btnSkip"));
    btnSkip->setMinimumSize(110, 32);
    // Skip goes in just before Next, which initView hides. If Next were not in the row, indexOf
    // would give -1 and insertWidget would append Skip at the end.
    if (QBoxLayout* row = buttonRow(view)) row->insertWidget(row->indexOf(btnNext), btnSkip);
    connect(btnSkip, &QAbstractButton::clicked, this, [this] { btnSkipAction(); });
    connect(btnVideoImage, &QAbstractButton::clicked, this, [this] { btnVideoImageAction(); });
    return view;
}

void QVVideoTutorialController::initView() {
    // The controls written to below are created in loadView, so view() has to come before them.
    view();
    for (QVColorButton* b : {btnBack.data(), btnCancel.data(), btnNext.data(), btnEnd.data()})
        b->hide();
    txtTitle->setText(text("IDS_TITLE_VIDEO_TUTORIAL"));
    txtClickVideo->setText(text("IDS_INTRODUCING_BASIC_USAGE"));
    txtVideoNetwork->setText(text("IDS_NETWORK_CONNECTION_REQUIRED_WATCH_VIDEO"));
    txtAudio->setText(text("IDS_VIDEO_AUDIO"));
    btnSkip->setText(text(IDS_BTN_SKIP));
    btnVideoImage->setAccessibleName(text("IDS_INTRODUCING_BASIC_USAGE"));
    // Skip is the page's one button, grey; the page base styles it and turns the page round in
    // Arabic (its layout places Skip and the texts from the right).
    qvGaryButtons = {btnSkip};
    qvBlueButtons.clear();
    // The base works from the two button lists, so it runs after they are filled.
    QVBaseViewController::initView();
}

void QVVideoTutorialController::viewDidAppear() {
    // The two calls close a loop between Skip and the picture, so Tab moves from one to the other
    // and back.
    QWidget::setTabOrder(btnSkip, btnVideoImage);
    QWidget::setTabOrder(btnVideoImage, btnSkip);
    btnSkip->setFocus(Qt::OtherFocusReason);
}

QString QVVideoTutorialController::videoAddress(const QString& region, const QString& language,
                                                DeviceType model) {
    // The result depends on the arguments alone, not on the current locale or on a page. The model
    // is first turned into the device name that the address uses.
    return tutorialVideoUrl(region, language, getVedioTutorialDeviceName(model), QStringLiteral("m"));
}

void QVVideoTutorialController::btnVideoImageAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    // A default-built QLocale is the program's default locale, which is the system's unless the
    // program has set another.
    const QLocale locale;
    const QString address = videoAddress(regionCode(locale), languageCode(locale), w->willConnectDevice);
    // A locale without a region or a language opens nothing and stays on the page.
    if (address.isEmpty()) return;
    // No result is looked at, so the wizard goes on whether or not a browser opened. What follows
    // is the same as for Skip.
    qv::profiles::QVHelp::openAddress(address);
    continueWizard();
}

void QVVideoTutorialController::btnSkipAction() {
    continueWizard();
}

// The checks have an order of precedence. A launched status other than 1 leads to the account view
// even when an import is on offer. With status 1, an offered import is asked about, and only
// without one does the set-up end on ConnectCompleteView with the scan window opened.
void QVVideoTutorialController::continueWizard() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    if (readWizardLaunchedStatusPlistForSocial() != 1) {
        w->willShowAccountView();
        return;
    }
    if (w->isImportOffered()) {
        w->showImportProfileMsg();
        return;
    }
    w->setWizardWinodw(WindowIndex::ConnectCompleteView);
    w->openScanWindow();
}

// ---------------------------------------------------------------- page 32: the import's wait

QVProfileInProcessController::QVProfileInProcessController(QObject* parent)
    : QVWizardPage(WindowIndex::ProfileInProcessView, parent) {}

QWidget* QVProfileInProcessController::loadView() {
    QWidget* view = QVWizardPage::loadView();
    content()->addStretch(1);
    imgViewGuru = addPicture("imgViewGuru");
    // This size is also the size of each frame drawWaitImage paints.
    imgViewGuru->setFixedSize(48, 48);
    txtInProcess = addText("txtInProcess");
    txtInProcess->setAlignment(Qt::AlignHCenter);
    return view;
}

void QVProfileInProcessController::initView() {
    view();
    for (QVColorButton* b : {btnBack.data(), btnCancel.data(), btnNext.data(), btnEnd.data()})
        b->hide();
    qvGaryButtons.clear();
    qvBlueButtons.clear();
    // These texts stand until updateLayout is called, which then hides or replaces the title.
    txtTitle->setText(text(IDS_PROGRESS_MSG));
    txtInProcess->setText(text(IDS_PROFILE_IMP_MSG_IMPORT));
    // The picture turns about its centre once it has its final place.
    QTimer::singleShot(0, this, [this] { setImageGuruAnchorPoint(); });
    // The page has no coloured buttons; its layout runs from the right in Arabic.
    if (qv::appkit::isArabicOC()) view()->setLayoutDirection(Qt::RightToLeft);
}

void QVProfileInProcessController::setImageGuruAnchorPoint() {
    // The picture turns about its own centre, in the box it has once laid out.
    drawWaitImage();
}

void QVProfileInProcessController::drawWaitImage() {
    const QImage picture = wizardImage(QStringLiteral("anm_load"));
    // Without a picture the label keeps what it last showed.
    if (picture.isNull() || !imgViewGuru) return;
    const QSize box = imgViewGuru->size();
    QImage frame(box, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with undefined pixels. Clearing it keeps the parts the turned picture
    // does not cover see-through.
    frame.fill(Qt::transparent);
    QPainter p(&frame);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The origin moves to the middle of the box before the turn, and the picture is drawn from
    // minus half its size, so its centre stays in place. In the 48 by 48 box the origin is (24,
    // 24), and a picture 40 wide would start at -20. Turning before moving would swing the picture
    // round the box's corner.
    p.translate(box.width() / 2.0, box.height() / 2.0);
    p.rotate(angle_);
    p.drawImage(QPointF(-picture.width() / 2.0, -picture.height() / 2.0), picture);
    p.end();
    imgViewGuru->setPixmap(QPixmap::fromImage(frame));
}

void QVProfileInProcessController::updateLayout(qint64 status) {
    view();
    // Both branches set the title's visibility because one page serves both waits: an Import that
    // follows a Process has to bring the hidden title back. During Process the progress message
    // stands in the body text instead.
    if (status == qint64(QVProfileImportViewStatus::Process)) {
        txtTitle->hide();
        txtInProcess->setText(text(IDS_PROGRESS_MSG));
    } else {
        txtTitle->show();
        txtTitle->setText(text(IDS_PROFILE_IMPEXP_LABEL_IMPFDEVICE));
        txtInProcess->setText(text(IDS_PROFILE_IMP_MSG_IMPORT));
    }
}

void QVProfileInProcessController::viewDidAppear() {
    startWaitAnimation();
}

void QVProfileInProcessController::viewDidDisappear() {
    stopWaitingAnimation();
}

void QVProfileInProcessController::startWaitAnimation() {
    // One timer at a time: a page shown again while it turns keeps its timer.
    if (timmer) return;
    timmer = new QTimer(this);
    timmer->setInterval(kRotateIntervalMs);
    connect(timmer, &QTimer::timeout, this, [this] { repeatRotateWaitImage(); });
    timmer->start();
}

void QVProfileInProcessController::stopWaitingAnimation() {
    if (!timmer) return;
    timmer->stop();
    timmer->deleteLater();
    // deleteLater keeps the timer alive until the event loop runs again, and a QPointer clears
    // only on deletion. Without this line, a page shown again at once would find the stopped timer
    // in startWaitAnimation, return early and stand still.
    timmer = nullptr;
}

void QVProfileInProcessController::repeatRotateWaitImage() {
    // 12 degrees clockwise a step: one turn in 30 steps.
    angle_ = 360.0 / kRotateSteps * rotateIndex;
    // The angle is taken before the index moves on, so the first tick gives 0 degrees, the second
    // 12 and the thirtieth 348, after which the index wraps to 0. Stopping the timer does not
    // reset it, so a page shown again turns on from where it was.
    rotateIndex = (rotateIndex + 1) % kRotateSteps;
    drawWaitImage();
}

qreal QVProfileInProcessController::rotationDegrees() const {
    return angle_;
}

// ---------------------------------------------------------------- page 33: the import's source

QVProfileImportFromOtherScannerController::QVProfileImportFromOtherScannerController(QObject* parent)
    : QVWizardPage(WindowIndex::ProfileImportFromOtherScannerView, parent) {}

QWidget* QVProfileImportFromOtherScannerController::loadView() {
    QWidget* view = QVWizardPage::loadView();
    txtSubTitle = addText("txtSubTitle");
    auto* row = new QHBoxLayout;
    txtScanner = new QLabel(view);
    txtScanner->setObjectName(QStringLiteral("txtScanner"));
    popSelDevice = new QComboBox(view);
    popSelDevice->setObjectName(QStringLiteral("popSelDevice"));
    popSelDevice->setMinimumWidth(260);
    txtScanner->setBuddy(popSelDevice);
    row->addWidget(txtScanner);
    row->addWidget(popSelDevice, 1);
    content()->addLayout(row);
    tableProfileList = new QTableWidget(0, 1, view);
    tableProfileList->setObjectName(QStringLiteral("tableProfileList"));
    tableProfileList->horizontalHeader()->hide();
    tableProfileList->verticalHeader()->hide();
    tableProfileList->horizontalHeader()->setStretchLastSection(true);
    // The row height matches the cells of reloadTable: the name is 32 high, and the icon has 4
    // above it, 24 of its own and 4 below. Change them together.
    tableProfileList->verticalHeader()->setDefaultSectionSize(32);
    tableProfileList->setMinimumHeight(220);
    content()->addWidget(tableProfileList, 1);
    btnImport = new QVColorButton(view);
    btnImport->setObjectName(QStringLiteral("btnImport"));
    btnImport->setMinimumSize(110, 32);
    if (QBoxLayout* buttons = buttonRow(view)) buttons->insertWidget(buttons->indexOf(btnNext), btnImport);
    connect(btnImport, &QAbstractButton::clicked, this, [this] { btnImportAction(); });
    // activated is emitted for a choice by the user, not for changes made in code, so refilling
    // the pop-up does not run the handler once per step.
    connect(popSelDevice, &QComboBox::activated, this, [this] { popButtonChanged(); });
    return view;
}

void QVProfileImportFromOtherScannerController::initView() {
    view();
    for (QVColorButton* b : {btnBack.data(), btnNext.data(), btnEnd.data()})
        b->hide();
    txtTitle->setText(text(IDS_PROFILE_IMPEXP_LABEL_IMPFDEVICE));
    txtSubTitle->setText(text(IDS_PROFILE_IMPFDEVICE_LABEL_EXPLANATION));
    txtScanner->setText(text(IDS_PROFILE_IMPFDEVICE_LABEL_FROMDEVICE));
    btnImport->setText(text(IDS_PROFILE_IMPORT));
    btnCancel->setText(text(IDS_BTN_CANCEL));
    qvGaryButtons = {btnCancel};
    qvBlueButtons = {btnImport};
    // A list to look at: its rows are neither chosen nor greyed (a disabled Qt table greys its
    // texts); it still scrolls.
    tableProfileList->setSelectionMode(QAbstractItemView::NoSelection);
    tableProfileList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableProfileList->setFocusPolicy(Qt::NoFocus);
    // The attribute covers the viewport's children too, so the cell widgets get no mouse events
    // either.
    tableProfileList->viewport()->setAttribute(Qt::WA_TransparentForMouseEvents);
    setTabOrder();
    QVBaseViewController::initView();
}

QString QVProfileImportFromOtherScannerController::popUpTitle(const QString& name, qint64 deviceType,
                                                              const QString& serial) {
    // For type 18, the name "Scanner" and the serial number "A12" give "Scanner-A12"; a type that
    // is not listed gives "Scanner". The title is for display only, as the choice is looked up by
    // the serial number stored with the item.
    switch (deviceType) {
    case 18:
    case 23:
    case 30:
    case 31:
    case 40:
    case 52:
        return name + u'-' + serial;
    default:
        return name;
    }
}

void QVProfileImportFromOtherScannerController::setupPopButton() {
    view();
    // scannerList has to be filled before this call. The old items go first, so repeated calls do
    // not pile up entries.
    popSelDevice->clear();
    for (const QVariant& v : std::as_const(scannerList)) {
        if (v.typeId() != QMetaType::QVariantMap) continue;
        const QVariantMap entry = v.toMap();
        const QVariant name = entry.value(QString::fromLatin1(DEVICENAME));
        const auto type = qv::plist::variantAsInteger(entry.value(QString::fromLatin1(DEVICETYPE)));
        const QVariant serial = entry.value(QString::fromLatin1(DEVICESERIALNO));
        // An entry without its name, model or serial number is not one the user can choose.
        if (name.typeId() != QMetaType::QString || !type || serial.typeId() != QMetaType::QString) continue;
        popSelDevice->addItem(popUpTitle(name.toString(), *type, serial.toString()), serial.toString());
    }
    // The first item added to an empty pop-up becomes current without activated being emitted, so
    // the profiles of that scanner are loaded by this call.
    popButtonChanged();
}

void QVProfileImportFromOtherScannerController::popButtonChanged() {
    const int index = popSelDevice->currentIndex();
    if (index < 0) return;
    const QVariant identifier = popSelDevice->itemData(index);
    if (identifier.typeId() != QMetaType::QString) return;
    const QString serial = identifier.toString();
    // The pop-up's row cannot serve as an index into scannerList, because setupPopButton leaves
    // entries out: with the first of three skipped, row 0 stands for entry 1. The serial number is
    // matched instead, and the first entry that carries it wins.
    for (const QVariant& v : std::as_const(scannerList)) {
        const QVariantMap entry = v.toMap();
        const QVariant own = entry.value(QString::fromLatin1(DEVICESERIALNO));
        if (own.typeId() != QMetaType::QString || own.toString() != serial) continue;
        profiles.clear();
        const QVariant list = entry.value(QStringLiteral("Profiles"));
        if (list.typeId() == QMetaType::QVariantList)
            for (const QVariant& p : list.toList())
                if (p.typeId() == QMetaType::QVariantMap) profiles << p;
        // A missing list, or one without a single map in it, leaves nothing to import, so the
        // button is switched off.
        btnImport->setEnabled(!profiles.isEmpty());
        selectedDeviceSerialNo = serial;
        if (const auto type = qv::plist::variantAsInteger(entry.value(QString::fromLatin1(DEVICETYPE))))
            selectedDeviceType = *type;
        else
            selectedDeviceType.reset();
        // The table is drawn last because reloadTable reads both profiles and selectedDeviceType.
        reloadTable();
        return;
    }
}

void QVProfileImportFromOtherScannerController::reloadTable() {
    tableProfileList->clearContents();
    tableProfileList->setRowCount(int(profiles.size()));
    const int width = tableProfileList->viewport()->width();
    for (int row = 0; row < profiles.size(); ++row) {
        auto* cell = new QVProfileListCellView;
        cell->setObjectName(QStringLiteral("QVProfileListCellView"));
        cell->imgProfile->setGeometry(6, 4, 24, 24);
        // The 38 before the name and 6 after it make the 44 taken off. A viewport 300 wide gives a
        // name 256 wide, and one 230 wide gets the minimum of 200. The width is measured once per
        // reload.
        cell->txtProfileName->setGeometry(38, 0, std::max(width - 44, 200), 32);
        // Plain text keeps a name with angle brackets in it from being read as markup.
        cell->txtProfileName->setTextFormat(Qt::PlainText);
        // The table takes ownership of the cell here. This happens before the entry is checked,
        // which is why an incomplete profile still takes up a row.
        tableProfileList->setCellWidget(row, 0, cell);
        const QVariantMap entry = profiles.at(row).toMap();
        const QVariant name = entry.value(QStringLiteral("Setting Name"));
        const QVariant icon = entry.value(QString::fromLatin1(PROFILEICON));
        const auto colour = qv::plist::variantAsInteger(entry.value(QStringLiteral("UserColor")));
        // A profile entry lacking a field keeps the empty cell.
        if (name.typeId() != QMetaType::QString || icon.typeId() != QMetaType::QString || !colour) continue;
        cell->txtProfileName->setText(name.toString());
        // What an assistive tool reads for the row (it reads the table's items, not their widgets).
        auto* item = new QTableWidgetItem;
        item->setData(Qt::AccessibleTextRole, name.toString());
        tableProfileList->setItem(row, 0, item);
        // The way the icon is drawn depends on the model, so without one the row shows the name
        // alone.
        if (!selectedDeviceType) continue;
        cell->imgProfile->selDevType = int(*selectedDeviceType);
        const std::optional<UserColor> userColor = fromRaw<UserColor>(*colour);
        // Types 51 and 52 carry the user colour in the icon itself, over a transparent ground, and
        // a colour number that fromRaw does not know leaves the icon empty. The other types show a
        // white icon on a ground of the user colour, and an unknown number there only clears the
        // ground.
        if (*selectedDeviceType == 51 || *selectedDeviceType == 52) {
            const std::optional<QImage> image =
                userColor ? qv::wizard::tintImageTamarack(*userColor, icon.toString(), false,
                                                          qv::profiles::ProfileIconSuffix::small)
                          : std::nullopt;
            cell->imgProfile->setImage(image.value_or(QImage()));
            cell->imgProfile->backColor = QColor(Qt::transparent);
        } else {
            const std::optional<QImage> image = qv::wizard::tintImage(
                UserColor::white, icon.toString(), false, qv::profiles::ProfileIconSuffix::small);
            cell->imgProfile->setImage(image.value_or(QImage()));
            if (userColor)
                cell->imgProfile->backColor = qv::profiles::color(*userColor, false);
            else
                cell->imgProfile->backColor.reset();
        }
        // selDevType and backColor are set by plain assignment, so the repaint is asked for once
        // they have their values.
        cell->imgProfile->update();
    }
}

void QVProfileImportFromOtherScannerController::viewDidAppear() {
    makeDefaultButton(btnImport, true);
    btnCancel->setFocus(Qt::OtherFocusReason);
    setTabOrder();
}

void QVProfileImportFromOtherScannerController::setTabOrder() {
    // Each call places its second widget after its first, so the order of the calls matters. The
    // last one closes the loop back to the pop-up.
    QWidget::setTabOrder(popSelDevice, btnCancel);
    QWidget::setTabOrder(btnCancel, btnImport);
    QWidget::setTabOrder(btnImport, popSelDevice);
}

void QVProfileImportFromOtherScannerController::btnImportAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    // The wait page gets its Import texts before it is shown, so it does not appear with those of
    // an earlier Process wait. The request goes out last, once the wizard has moved to the wait
    // page.
    w->qvProfileInProcessController()->updateLayout(qint64(QVProfileImportViewStatus::Import));
    w->setWizardWinodw(WindowIndex::ProfileInProcessView);
    w->xpcProfileImport();
}

void QVProfileImportFromOtherScannerController::btnCancelAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    // Nothing is imported; the set-up ends as without the question.
    w->setWizardWinodw(WindowIndex::ConnectCompleteView);
    w->openScanWindow();
}

// ---------------------------------------------------------------- the import question

bool runImportProfileQuestion(DeviceType model) {
    // The panel lives on the stack and owns its widgets, so they go when the function returns.
    // exec() runs its own event loop, which means timers and other events are still handled while
    // the caller waits.
    QDialog panel;
    panel.setObjectName(QStringLiteral("QVImportProfilePanel"));
    panel.setWindowTitle(text(IDS_WINDOW_TITLE_DAZU));
    // With CustomizeWindowHint only the hints named here apply, so the title bar has no close
    // button. Escape still rejects a QDialog and so counts as No.
    panel.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowStaysOnTopHint);
    panel.setModal(true);
    panel.setFixedWidth(430);
    const bool arabic = qv::appkit::isArabicOC();
    panel.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    auto* column = new QVBoxLayout(&panel);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    auto* picture = new QLabel(&panel);
    picture->setObjectName(QStringLiteral("imgImport"));
    picture->setFixedSize(200, 120);
    picture->setAlignment(Qt::AlignCenter);
    const QImage image =
        wizardImage(arabic ? QStringLiteral("scanner_import_arabic") : QStringLiteral("scanner_import"));
    // The label keeps its 200 by 120 place even without a picture. Scaling keeps the proportions:
    // a square picture of 400 by 400 becomes 120 by 120.
    if (!image.isNull())
        picture->setPixmap(
            QPixmap::fromImage(image.scaled(picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    column->addWidget(picture, 0, Qt::AlignHCenter);
    auto* question = new QLabel(&panel);
    question->setObjectName(QStringLiteral("txtQuestion"));
    question->setTextFormat(Qt::PlainText);
    question->setWordWrap(true);
    QFont font = question->font();
    font.setPointSize(13);
    question->setFont(font);
    question->setText(text(model == DeviceType::Device_HARRIER
                               ? IDS_PROFILE_IMPORT_PROFILE_MESSAGE
                               : IDS_PROFILE_IMPORT_PROFILE_MESSAGE_TAMARACK_L));
    column->addWidget(question);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* no = new QVColorButton(&panel);
    no->setObjectName(QStringLiteral("btnNo"));
    no->setText(text(IDS_BTN_NO));
    no->setMinimumSize(95, 32);
    auto* yes = new QVColorButton(&panel);
    yes->setObjectName(QStringLiteral("btnYes"));
    yes->setText(text(IDS_BTN_YES));
    yes->setMinimumSize(95, 32);
    buttons->addWidget(no);
    buttons->addSpacing(15);
    buttons->addWidget(yes);
    column->addLayout(buttons);
    blueColorChange({yes});
    garyColorChange({no});
    makeDefaultButton(yes, true);
    QObject::connect(yes, &QAbstractButton::clicked, &panel, &QDialog::accept);
    QObject::connect(no, &QAbstractButton::clicked, &panel, &QDialog::reject);
    // The size has to be final before the panel is centred, since its height follows from the
    // wrapped question. On a free area of 1440 by 900 from (0, 0), a panel of 430 by 300 moves to
    // (719 - 214, 449 - 149) = (505, 300).
    panel.adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        panel.move(screen->availableGeometry().center() - panel.rect().center());
    yes->setFocus(Qt::OtherFocusReason);
    return panel.exec() == QDialog::Accepted;
}

} // namespace qv::wizard
