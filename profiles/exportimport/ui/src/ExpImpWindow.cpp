// The export and import window and its chooser.
#include "qv/profiles/exportimport/QVProfileExpImpWndController.h"

#include "dazu/common/UI/QVCustomUI.h"
#include "qv/defaults/Defaults.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/main/QVHelp.h"
#include "qv/profiles/store/QVProfileCommon.h"
#include "qv/profiles/store/WindowStates.h"

#include "QVLog/QVLog.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace qv::profiles::exportimport {

// ---- chooser ----------------------------------------------------------------------------------

QVProfileExpImpViewController::QVProfileExpImpViewController(QWidget* parent) : QWidget(parent) {
    // Only the layout and signal wiring are done here. The captions come from loadResource, and
    // the checked and visible states come later from viewWillAppear, which works from
    // profileClick.
    setObjectName(QStringLiteral("profileExpImpChooser"));
    auto* layout = new QVBoxLayout(this);
    txtTitle = new QLabel(this);
    QFont f = txtTitle->font();
    f.setBold(true);
    txtTitle->setFont(f);
    layout->addWidget(txtTitle);

    // The outer group makes file and device exclude each other. The inner group btnImpExp does the
    // same for import and export, so one button can be checked in each group at the same time.
    btnClick = new QButtonGroup(this);
    btnClickFile = new QRadioButton(this);
    btnClickFile->setObjectName(QStringLiteral("btnClickFile"));
    btnClickDevice = new QRadioButton(this);
    btnClickDevice->setObjectName(QStringLiteral("btnClickDevice"));
    btnClick->addButton(btnClickFile, PROFILE_EXPIMPFROMFILE);
    btnClick->addButton(btnClickDevice, PROFILE_IMPFROMDEVICE);
    btnRadioImpExp = new QRadioButton(this);
    btnRadioImpExp->setObjectName(QStringLiteral("btnRadioImpExp"));
    // This button belongs to neither group and stands in for the two outer choices when there is
    // exactly one device. With auto-exclusion off, a click toggles it, so its click handler has to
    // check it again.
    btnRadioImpExp->setAutoExclusive(false);
    layout->addWidget(btnRadioImpExp);
    layout->addWidget(btnClickFile);

    // The import and export buttons sit in their own indented container, so one setVisible call
    // shows or hides both.
    impExpBox = new QWidget(this);
    auto* second = new QVBoxLayout(impExpBox);
    second->setContentsMargins(24, 0, 0, 0);
    btnImpExp = new QButtonGroup(this);
    btnImpFile = new QRadioButton(impExpBox);
    btnImpFile->setObjectName(QStringLiteral("btnImpFile"));
    btnExp = new QRadioButton(impExpBox);
    btnExp->setObjectName(QStringLiteral("btnExp"));
    btnImpExp->addButton(btnImpFile, PROFILE_IMPFROMFILE);
    btnImpExp->addButton(btnExp, PROFILE_EXP);
    second->addWidget(btnImpFile);
    second->addWidget(btnExp);
    layout->addWidget(impExpBox);
    layout->addWidget(btnClickDevice);

    auto* box = new QFrame(this);
    box->setFrameShape(QFrame::StyledPanel);
    boxExplanation = box;
    auto* boxLayout = new QHBoxLayout(box);
    txtExplanation = new QLabel(box);
    txtExplanation->setObjectName(QStringLiteral("txtExplanation"));
    txtExplanation->setWordWrap(true);
    imageView = new QLabel(box);
    boxLayout->addWidget(txtExplanation, 1);
    boxLayout->addWidget(imageView);
    layout->addWidget(box, 1);

    auto* buttons = new QHBoxLayout;
    btnHelp = new QPushButton(QStringLiteral("?"), this);
    btnHelp->setFixedWidth(32);
    btnClose = new QPushButton(this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnNext = new QPushButton(this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnNext->setDefault(true);
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    buttons->addWidget(btnNext);
    layout->addLayout(buttons);

    // idClicked fires for user clicks but not for setChecked. radioButtonChange can therefore set
    // the buttons from profileClick without these handlers writing profileClick back.
    connect(btnClick, &QButtonGroup::idClicked, this, [this](int) { profileClickAction(); });
    connect(btnImpExp, &QButtonGroup::idClicked, this, [this](int) { profileFileClickAction(); });
    connect(btnRadioImpExp, &QRadioButton::clicked, this, [this] {
        btnRadioImpExp->setChecked(true);
        profileFileClickAction();
    });
    connect(btnNext, &QPushButton::clicked, this, [this] { nextAction(); });
    connect(btnClose, &QPushButton::clicked, this, [this] {
        if (closeWindow) closeWindow();
    });
    connect(btnHelp, &QPushButton::clicked, this, [this] { helpAction(); });
    // This has to come last, because loadResource dereferences the labels and buttons created
    // above.
    loadResource();
}

// Runs when the page becomes visible, including when the stack switches back to it, so the
// controls are rebuilt from the current device list each time.
void QVProfileExpImpViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    viewWillAppear();
    btnClose->setFocus();
}

void QVProfileExpImpViewController::viewWillAppear() {
    loadResource();
    // The order matters: radioButtonChange may replace profileClick, and radioClick then picks the
    // explanation for the final value.
    radioButtonChange();
    radioClick();
}

void QVProfileExpImpViewController::loadResource() {
    txtTitle->setText(localizedString("IDS_PROFILE_IMPEXP_LABEL_TITLE"));
    btnClickDevice->setText(localizedString("IDS_PROFILE_IMPEXP_LABEL_IMPFDEVICE"));
    btnClickFile->setText(localizedString("IDS_PROFILE_IMPEXP_LABEL_EXPIMPFFILE"));
    btnRadioImpExp->setText(localizedString("IDS_PROFILE_IMPEXP_LABEL_EXPIMPFFILE"));
    btnImpFile->setText(localizedString("IDS_PROFILE_IMPEXP_LABEL_IMPFFILE"));
    btnExp->setText(localizedString("IDS_PROFILE_IMPEXP_LABEL_EXP"));
    btnClose->setText(localizedString("IDS_TITLE_CANCEL"));
    btnNext->setText(localizedString("IDS_PROFILE_IMPEXP_BTN_NEXT"));
}

// Returns -1 when the common state is missing or its device list can't be read, which callers can
// tell apart from 0 for a list that is readable but empty.
int QVProfileExpImpViewController::deviceCount() const {
    const auto state = QVProfileCommon::getCommonState();
    const auto devices = state ? devicesFrom(state->value(QStringLiteral("Devices"))) : std::nullopt;
    if (!devices) {
        QVLOG_ERROR("viewDidLoad error!");
        return -1;
    }
    return int(devices->size());
}

// Makes the buttons match profileClick and the number of devices. When the count is unknown it
// returns early and leaves the buttons and the choice as they were.
void QVProfileExpImpViewController::radioButtonChange() {
    const int count = deviceCount();
    if (count < 0) return;
    const bool single = count == 1;
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while
    // both are cleared. Without this, an old selection would survive when nothing is chosen.
    btnClick->setExclusive(false);
    btnClickFile->setChecked(false);
    btnClickDevice->setChecked(false);
    btnClick->setExclusive(true);
    btnNext->setEnabled(true);
    // Importing from another device is not offered when there is just one. With a count of 1 and
    // profileClick at PROFILE_IMPFROMDEVICE, the choice becomes PROFILE_IMPFROMFILE and the import
    // button is checked. After this correction the id is one of the two registered in btnImpExp,
    // so the lookup finds a button.
    if (single) {
        if (profileClick != PROFILE_IMPFROMFILE && profileClick != PROFILE_EXP)
            profileClick = PROFILE_IMPFROMFILE;
        btnImpExp->button(profileClick)->setChecked(true);
    } else if (profileClick == PROFILE_IMPFROMDEVICE) {
        btnClickDevice->setChecked(true);
    } else if (profileClick != PROFILE_SELECTNONE) {
        // Import and export both lie under the outer file button, so the outer one is checked
        // first and then the inner one. The null check covers an id that has no button in the
        // inner group.
        btnClickFile->setChecked(true);
        if (auto* b = btnImpExp->button(profileClick)) b->setChecked(true);
    } else {
        btnNext->setEnabled(false);
    }
    btnClickFile->setVisible(!single);
    btnClickDevice->setVisible(!single);
    btnRadioImpExp->setVisible(single);
    btnRadioImpExp->setChecked(single);
    // This reads profileClick after the correction above, so a single-device layout always shows
    // the import and export buttons.
    impExpBox->setVisible(profileClick == PROFILE_IMPFROMFILE || profileClick == PROFILE_EXP);
}

// Draws the explanation panel from profileClick alone and changes no selection. An empty picture
// name marks the case without a choice, which gets a grey, centred hint instead of normal text at
// the top left.
void QVProfileExpImpViewController::radioClick() {
    const char* key = "IDS_PROFILE_IMP_SELECT_ACTION_HINT_INFO_TEXT";
    QString picture;
    switch (profileClick) {
    case PROFILE_IMPFROMFILE:
        key = "IDS_PROFILE_IMPEXP_LABEL_IMPFFILECHECK";
        picture = "file_import4";
        break;
    case PROFILE_EXP:
        key = "IDS_PROFILE_IMPEXP_LABEL_EXPCHECK";
        picture = "file_export4";
        break;
    case PROFILE_IMPFROMDEVICE:
        key = "IDS_PROFILE_IMPEXP_LABEL_IMPFDEVICECHECK";
        picture = "scanner_import2";
        break;
    default:
        break;
    }
    txtExplanation->setText(localizedString(key));
    imageView->setObjectName(picture);
    // The normal colour is taken from the page's palette, not the label's, because the label may
    // still hold the grey set by an earlier call.
    QPalette pal = txtExplanation->palette();
    pal.setColor(QPalette::WindowText,
                 picture.isEmpty() ? QColor(128, 128, 128) : palette().color(QPalette::WindowText));
    txtExplanation->setPalette(pal);
    txtExplanation->setAlignment(picture.isEmpty() ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
}

// Handles a click on one of the outer buttons. PROFILE_EXPIMPFROMFILE only says that the file
// branch is open and is never stored in profileClick, which takes the inner button's id instead.
void QVProfileExpImpViewController::profileClickAction() {
    btnNext->setEnabled(true);
    const int t = btnClick->checkedId();
    impExpBox->setVisible(t == PROFILE_EXPIMPFROMFILE);
    if (t == PROFILE_EXPIMPFROMFILE) {
        // The inner group may have no selection yet, for example if the device option was chosen
        // before. Import is then the default, so checkedId on the next line can't return -1.
        if (btnImpExp->checkedId() < 0) btnImpFile->setChecked(true);
        profileClick = btnImpExp->checkedId();
    } else {
        profileClick = t;
    }
    radioClick();
}

void QVProfileExpImpViewController::profileFileClickAction() {
    // checkedId returns -1 when no button is checked. That is mapped to PROFILE_SELECTNONE, which
    // also disables Next.
    profileClick = btnImpExp->checkedId() < 0 ? PROFILE_SELECTNONE : btnImpExp->checkedId();
    btnNext->setEnabled(profileClick != PROFILE_SELECTNONE);
    radioClick();
}

void QVProfileExpImpViewController::nextAction() {
    // The choice is passed on unchanged as a view id, so the choice constants and the window's
    // view ids have to agree.
    if (viewChanged) viewChanged(profileClick);
}

void QVProfileExpImpViewController::helpAction() {
    // Help is opened for the selected device's type. If no device can be read from the common
    // state, the failure is logged and no browser is opened.
    const auto state = QVProfileCommon::getCommonState();
    const auto device = state ? deviceFrom(state->value(QStringLiteral("SelectDevice"))) : std::nullopt;
    if (!device) {
        QVLOG_ERROR("helpAction error!");
        return;
    }
    QVHelp::openURLInBrowser(device->DeviceType, QStringLiteral("ope_profile_import_export"), 0, false,
                             QString(), QString());
}

// ---- window -----------------------------------------------------------------------------------

QVProfileExpImpWndController::QVProfileExpImpWndController(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("QVProfileExpImpWndController"));
    setWindowTitle(localizedString("IDS_PROFILE_IMPEXP_LABEL_WIN_TITLE"));
    // The pages are laid out in code, so an Arabic interface mirrors them all at once.
    if (qv::dazu::isArabic()) setLayoutDirection(Qt::RightToLeft);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    stack = new QStackedWidget(this);
    layout->addWidget(stack);
    // The stack is the parent of all four pages, so Qt deletes them together with the window and
    // the callbacks below can capture this.
    profileExpImpViewController = new QVProfileExpImpViewController(stack);
    expProfileViewController = new QVExpProfileViewController(stack);
    impProfileFDeviceViewController = new QVImpProfileFDeviceViewController(stack);
    impProfileFFileViewController = new QVImpProfileFFileViewController(stack);
    stack->addWidget(profileExpImpViewController);
    stack->addWidget(expProfileViewController);
    stack->addWidget(impProfileFDeviceViewController);
    stack->addWidget(impProfileFFileViewController);
    auto switcher = [this](int id) { viewChanged(id); };
    profileExpImpViewController->viewChanged = switcher;
    profileExpImpViewController->closeWindow = [this] { close(); };
    expProfileViewController->viewChanged = switcher;
    impProfileFDeviceViewController->viewChanged = switcher;
    impProfileFFileViewController->viewChanged = switcher;
    // Restores the choice saved by windowWillClose. A missing value, a string, a failed conversion
    // or a number outside 0 to PROFILE_IMPFROMDEVICE falls back to 0; a stored text "1" gives 0
    // too, since strings are rejected before conversion.
    const QVariant stored = qv::Defaults::standard()->value(QLatin1String(PROFILE_KEY_IMPEXPBTNSTATE));
    bool ok = false;
    const int choice = stored.typeId() == QMetaType::QString ? 0 : stored.toInt(&ok);
    profileExpImpViewController->profileClick =
        ok && choice >= 0 && choice <= PROFILE_IMPFROMDEVICE ? choice : 0;
    resize(560, 480);
    // Needs profileClick to be set already. The chooser was added first and is the stack's current
    // page, so this call goes through viewWillAppear and draws the restored choice.
    viewChanged(PROFILE_IMPEXPVIEW_ID);
}

QVProfileExpImpWndController::~QVProfileExpImpWndController() = default;

// Takes the count of other profiles from the parameter if it is a list with integers at both ends,
// otherwise from the stored edit state. The list {0, 5} sets viewID to 0 and gives both import
// pages a count of 5. If neither source is usable, the earlier counts remain.
void QVProfileExpImpWndController::prepareShowWindow(const QVariant& param) {
    const QVariantList list = param.typeId() == QMetaType::QVariantList ? param.toList() : QVariantList();
    auto isInt = [](const QVariant& v) {
        return v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong ||
               v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::ULongLong;
    };
    if (!list.isEmpty() && isInt(list.first()) && isInt(list.last())) {
        viewID = list.first().toLongLong();
        impProfileFFileViewController->curOtherProfilesCount = list.last().toLongLong();
        impProfileFDeviceViewController->curOtherProfilesCount = list.last().toLongLong();
        return;
    }
    const auto state = QVProfileCommon::currentState();
    if (!state || !state->contains(QStringLiteral("EditProfile"))) return;
    const QVariant edit = state->value(QStringLiteral("EditProfile"));
    // Without this check, a value of another type would convert to a default-constructed state,
    // and its count would overwrite the current ones.
    if (!edit.canConvert<EditProfileState>()) return;
    const qint64 other = edit.value<EditProfileState>().qvDevice.OtherProfilesCount;
    impProfileFFileViewController->curOtherProfilesCount = other;
    impProfileFDeviceViewController->curOtherProfilesCount = other;
}

// Switches pages. A target page is refreshed before it is shown, and any id without a case leads
// back to the chooser.
void QVProfileExpImpWndController::viewChanged(int viewId) {
    QWidget* show = profileExpImpViewController;
    switch (viewId) {
    case PROFILE_IMPFROMFILEVIEW_ID:
        impProfileFFileViewController->refreshUI();
        show = impProfileFFileViewController;
        break;
    case PROFILE_EXPVIEW_ID:
        expProfileViewController->refreshUI();
        show = expProfileViewController;
        break;
    case PROFILE_IMPFROMDEVICEVIEW_ID:
        impProfileFDeviceViewController->refreshUI();
        show = impProfileFDeviceViewController;
        break;
    default:
        break;
    }
    // Selecting the page that is already current sends no show event, so the chooser has to be
    // refreshed by hand here.
    if (stack->currentWidget() == show && show == profileExpImpViewController)
        profileExpImpViewController->viewWillAppear();
    stack->setCurrentWidget(show);
}

void QVProfileExpImpWndController::showWindow() {
    // Modality is set before show because changing it on a visible window has no effect. show
    // returns at once, so callers don't wait for the window to close.
    setWindowModality(Qt::ApplicationModal);
    viewChanged(PROFILE_IMPEXPVIEW_ID);
    show();
    raise();
    activateWindow();
}

void QVProfileExpImpWndController::runFromScanWindow(const QList<QVProfile>& mainProfiles,
                                                     qint64 otherProfilesCount) {
    // Both import pages get the same profiles, since the user picks between them only after the
    // window is open.
    impProfileFFileViewController->mainProfiles = mainProfiles;
    impProfileFDeviceViewController->mainProfiles = mainProfiles;
    // The list's leading 0 becomes viewID, which makes the comparison with -1 on the next line
    // true. The call therefore has to come before fromScan is set.
    prepareShowWindow(QVariantList{qint64(0), otherProfilesCount});
    impProfileFFileViewController->fromScan = viewID != -1;
    showWindow();
}

void QVProfileExpImpWndController::runFromEditWindow(const QList<QVProfile>& mainProfiles) {
    impProfileFFileViewController->mainProfiles = mainProfiles;
    impProfileFDeviceViewController->mainProfiles = mainProfiles;
    // An empty variant is not a list, so the count comes from the EditProfile entry of the current
    // state.
    prepareShowWindow(QVariant());
    impProfileFFileViewController->fromScan = viewID != -1;
    showWindow();
}

// Accepting, rejecting and closing a visible dialog all pass through done, so the choice is saved
// on each of these routes, before the base class hides the window.
void QVProfileExpImpWndController::done(int result) {
    windowWillClose();
    QDialog::done(result);
}

void QVProfileExpImpWndController::windowWillClose() {
    // Returning to the chooser first lets a visible window correct profileClick for the current
    // device count before it is stored, and leaves the chooser as the page for the next opening.
    // The value is written as an integer, the form the constructor accepts.
    viewChanged(PROFILE_IMPEXPVIEW_ID);
    qv::Defaults::standard()->setValue(QLatin1String(PROFILE_KEY_IMPEXPBTNSTATE),
                                       qint64(profileExpImpViewController->profileClick));
}

} // namespace qv::profiles::exportimport
