/*
 * Drives the modal dialog in which one custom application gets its name, location and supported
 * format. An open request reaches it as a state change in updateOnMain, which fills the controls
 * and keeps two copies of the record: the one being edited and the one as opened. doOK checks the
 * controls, builds the new record and compares it with the opened copy, so an unchanged record
 * closes like Cancel and one that a profile uses is confirmed first. Save and Cancel both end in
 * close(), which hides nothing itself but dispatches a close action, with the record attached only
 * when there is something to save.
 */
#include "qv/preferences/controller/QVSetAddOrRemoveAppWindowController.h"

#include "CustomAppLists.h"
#include "PreferenceWindowParts.h"

#include "qv/preferences/state/PreferencesMainActionCreator.h"
#include "qv/preferences/state/PreferencesQueries.h"
#include "qv/preferences/state/PreferencesTypes.h"
#include "qv/profiles/FormatterValidator.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/main/QVProfileMessage.h"

#include "QVLog/QVLog.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/appkit/Appearance.h"
#include "qv/strings/LocalizedString.h"
#include "qv/workspace/Workspace.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace qv::preferences {

using qv::profiles::QVDisplayAppObject;
using qv::strings::localizedString;
using Env = qv::profiles::QVProfileError::QVEnvErrorCode;

namespace {

// The constructor gives this length to the name field's formatter. doOK does not measure the name
// again, so the formatter is what keeps the limit.
constexpr int kNameLength = 62;

// The file panel's list with the home application's own entries greyed out.
class ApplicationEntries : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // Changing the flags instead of filtering the row out keeps the entry visible but greyed. It
    // covers only rows picked in the list, so onSelectCustomAppPath tests the returned path again.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = QSortFilterProxyModel::flags(index);
        // The proxy passes this role on to the dialog's file system model, which answers with the
        // full path of the row.
        const QVariant path = data(index, QFileSystemModel::FilePathRole);
        if (QVSetAddOrRemoveAppWindowController::isHomeApplication(path.toString()))
            f &= ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        return f;
    }
};

// Blocks in the panel's own event loop until it is closed. Cancelling and accepting without a file
// both give no value, so the caller has one case to handle. This is the default for
// chooseApplication, which can be replaced to choose without a panel.
std::optional<QString> chooseInPanel(QWidget* window, const QString& folder) {
    QFileDialog panel(window, localizedString("IDS_ADDAPP_TITLE"), folder,
                      QStringLiteral("Applications (*.desktop *.DESKTOP)"));
    // A proxy model has no effect on a native file dialog, so the greying needs Qt's own one.
    panel.setOption(QFileDialog::DontUseNativeDialog);
    // This mode returns a single file that exists, which is why the first selected file is the
    // whole answer.
    panel.setFileMode(QFileDialog::ExistingFile);
    panel.setProxyModel(new ApplicationEntries(&panel));
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return std::nullopt;
    return panel.selectedFiles().first();
}

// Counts every kind of white space, which is more than trimSpacesAndTabs removes. A name that
// passes this test therefore never trims down to nothing.
bool isBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

// Without leading and trailing spaces and tabs (other white space stays).
QString trimSpacesAndTabs(const QString& text) {
    // The kept text is the range from b up to but not including e. For "  Viewer\t", nine
    // characters long, b stops at 2 and e at 8, and the six characters between them are "Viewer".
    // For text of blanks only, b meets e, the second loop does not run and the result is empty.
    qsizetype b = 0, e = text.size();
    while (b < e && (text[b] == u' ' || text[b] == u'\t'))
        ++b;
    while (e > b && (text[e - 1] == u' ' || text[e - 1] == u'\t'))
        --e;
    return text.mid(b, e - b);
}

} // namespace

QVSetAddOrRemoveAppWindowController::QVSetAddOrRemoveAppWindowController(QWidget* parentWindow,
                                                                         QObject* parent)
    : QVProfileBaseWindowController(parent) {
    // Set before any button can be pressed. The tests put their own function here to answer in
    // place of the panel.
    chooseApplication = chooseInPanel;
    auto* dialog = new PreferenceDialog(parentWindow);
    dialog_.reset(dialog);
    // Closing the dialog by other means than the buttons takes the Cancel path, so the store is
    // told about it as well.
    dialog->onClose = [this] { doCancel(); };
    dialog->setObjectName(QStringLiteral("QVSetAddOrRemoveAppWnd"));
    dialog->setWindowTitle(localizedString("IDS_ADDAPP_TITLE"));
    dialog->setModal(true);
    auto* layout = new QVBoxLayout(dialog);
    boxApp = new QGroupBox(dialog);
    auto* grid = new QGridLayout(boxApp);
    textfieldAppLocationEx = new QLabel(localizedString("IDS_ADDAPP_LOCATIONTITLE"), boxApp);
    textfieldAppNameEx = new QLabel(localizedString("IDS_ADDAPP_NAMETITLE"), boxApp);
    textfieldAppType = new QLabel(localizedString("IDS_ADDAPP_SUPPORTFORMAT"), boxApp);
    textfieldAppLocation = new QLineEdit(boxApp);
    textfieldAppLocation->setObjectName(QStringLiteral("QVPAppSetTxtApplocation"));
    // The location is only ever set through the file panel.
    textfieldAppLocation->setEnabled(false);
    textfieldAppName = new QLineEdit(boxApp);
    textfieldAppName->setObjectName(QStringLiteral("QVPAppSetTxtAppName"));
    btnSelectAppPath = new QPushButton(localizedString("IDS_SETTING_TITLE_CHOOSE"), boxApp);
    btnSelectAppPath->setObjectName(QStringLiteral("QVPAppSetBtnChoose"));
    btnSelectAppPath->setMinimumWidth(94);
    // With this off for all three push buttons, Return in the name field presses none of them; Qt
    // would otherwise pick one as the dialog's default.
    btnSelectAppPath->setAutoDefault(false);
    // A null title leaves the text empty without asking for a localized string. The vCard and XML
    // buttons use this and get their fixed text afterwards.
    const auto radio = [&](const char* title, const char* identifier) {
        auto* b = new QRadioButton(title ? localizedString(title) : QString(), boxApp);
        b->setObjectName(QString::fromLatin1(identifier));
        return b;
    };
    radioBtnUseDoc = radio("IDS_ADDAPP_SUPPORTFORMATFORDOC", "QVPAppSetRadioDoc");
    radioBtnUseCard = radio("IDS_ADDAPP_SUPPORTFORMATFORCARD", "QVPAppSetRadioCard");
    radioBtnUseVCard = radio(nullptr, "QVPAppSetRadioVCard");
    radioBtnUseVCard->setText(QStringLiteral("vCard"));
    radioBtnUseXML = radio(nullptr, "QVPAppSetRadioXML");
    radioBtnUseXML->setText(QStringLiteral("XML"));
    checkboxUsePDF = new QCheckBox(QStringLiteral("PDF"), boxApp);
    checkboxUsePDF->setObjectName(QStringLiteral("QVPAppSetCheckPdf"));
    checkboxUseJPEG = new QCheckBox(QStringLiteral("JPEG"), boxApp);
    checkboxUseJPEG->setObjectName(QStringLiteral("QVPAppSetCheckJpg"));
    // Two independent pairs of radio buttons.
    auto* kinds = new QButtonGroup(this);
    // All four radio buttons share one parent, and Qt would treat them as one exclusive set
    // without these groups: choosing XML would then switch off the card button it belongs to.
    kinds->addButton(radioBtnUseDoc);
    kinds->addButton(radioBtnUseCard);
    auto* cards = new QButtonGroup(this);
    cards->addButton(radioBtnUseVCard);
    cards->addButton(radioBtnUseXML);
    grid->addWidget(textfieldAppLocationEx, 0, 0);
    grid->addWidget(textfieldAppLocation, 0, 1, 1, 2);
    grid->addWidget(btnSelectAppPath, 0, 3);
    grid->addWidget(textfieldAppNameEx, 1, 0);
    grid->addWidget(textfieldAppName, 1, 1, 1, 3);
    grid->addWidget(textfieldAppType, 2, 0);
    grid->addWidget(radioBtnUseDoc, 2, 1, 1, 3);
    grid->addWidget(checkboxUsePDF, 3, 2);
    grid->addWidget(checkboxUseJPEG, 4, 2);
    grid->addWidget(radioBtnUseCard, 5, 1, 1, 3);
    grid->addWidget(radioBtnUseVCard, 6, 2);
    grid->addWidget(radioBtnUseXML, 7, 2);
    // Column 1 serves as the indent. The Doc and Card buttons start in it, while their formats
    // start in column 2 and so stand in beneath them.
    grid->setColumnMinimumWidth(1, 30);
    grid->setColumnStretch(2, 1);
    btnOK = new QPushButton(localizedString("IDS_TITLE_OK"), dialog);
    btnOK->setObjectName(QStringLiteral("QVPAppSetBtnOk"));
    btnOK->setAutoDefault(false);
    btnCancel = new QPushButton(localizedString("IDS_TITLE_CANCEL"), dialog);
    btnCancel->setObjectName(QStringLiteral("QVPAppSetBtnCancel"));
    btnCancel->setAutoDefault(false);
    layout->addWidget(boxApp);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnOK);
    layout->addLayout(buttons);
    dialog->setFixedWidth(480);
    // In Arabic the box and the buttons read from the right, the buttons' marks on their right.
    if (qv::appkit::isArabicOC()) dialog->setLayoutDirection(Qt::RightToLeft);

    // At most 62 characters, no line breaks, typed or pasted.
    new qv::profiles::FormatterValidator(
        textfieldAppName, std::make_shared<qv::profiles::QVTextFormatterForFullWidth>(
                              qv::profiles::QVTextFormatterForFullWidth::withMaxLength(kNameLength)));

    // clicked comes from the user or from click(), not from setChecked. Code that sets the buttons
    // must call updateSupportFormatEnable itself, as updateCustomAppWindow does.
    connect(radioBtnUseDoc, &QRadioButton::clicked, this, [this] { updateSupportFormatEnable(true); });
    connect(radioBtnUseCard, &QRadioButton::clicked, this, [this] { updateSupportFormatEnable(false); });
    connect(btnSelectAppPath, &QPushButton::clicked, this,
            &QVSetAddOrRemoveAppWindowController::onSelectCustomAppPath);
    connect(btnOK, &QPushButton::clicked, this, &QVSetAddOrRemoveAppWindowController::doOK);
    connect(btnCancel, &QPushButton::clicked, this, &QVSetAddOrRemoveAppWindowController::doCancel);
    // Shows the default record, so the controls agree with each other before the first open
    // request arrives.
    updateCustomAppWindow(addOrChangeApp);
    btnCancel->setFocus();
    windowDidLoad();
}

QVSetAddOrRemoveAppWindowController::~QVSetAddOrRemoveAppWindowController() {
    // Must happen in this destructor: once it has finished, a virtual call no longer reaches this
    // class's updateOnMain and the members it uses are gone.
    removeReduxListener();
}

// The focus is set by a queued call, which runs when the event loop is next reached and so after
// the caller has gone on with showing the dialog. Cancel gets it, not the name field.
void QVSetAddOrRemoveAppWindowController::prepareShowWindow() {
    QPointer<QVSetAddOrRemoveAppWindowController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) self->btnCancel->setFocus();
        },
        Qt::QueuedConnection);
}

// Loads a record into the controls without touching addOrChangeApp or the opened copy. The switch
// is the reverse of what doOK stores: 0 is PDF and JPEG, 1 PDF, 2 JPEG, 3 vCard and 5 XML.
void QVSetAddOrRemoveAppWindowController::updateCustomAppWindow(const QVDisplayAppObject& app) {
    textfieldAppLocation->setText(app.ApplicationLocation);
    textfieldAppName->setText(app.ApplicationName);
    struct Row {
        bool doc, pdf, jpeg;
        std::optional<bool> vcard, xml; // none: unchanged
    };
    // Used for a format outside the table. With format 4, documents show with both boxes on, and
    // the card pair keeps whatever the last record left there; pressing OK then stores 0.
    Row row{true, true, true, std::nullopt, std::nullopt};
    switch (app.SupportFormat) {
    case 0:
        row = {true, true, true, true, false};
        break;
    case 1:
        row = {true, true, false, true, false};
        break;
    case 2:
        row = {true, false, true, true, false};
        break;
    case 3:
        // PDF and JPEG are on although they are disabled for cards, so switching the record to
        // documents starts with both.
        row = {false, true, true, true, false};
        break;
    case 5:
        row = {false, true, true, false, true};
        break;
    default:
        break;
    }
    // One of the two calls passes true and the group switches the other button off. Qt ignores an
    // attempt to uncheck the group's current button, so the order of the calls does not matter.
    radioBtnUseDoc->setChecked(row.doc);
    radioBtnUseCard->setChecked(!row.doc);
    checkboxUsePDF->setChecked(row.pdf);
    checkboxUseJPEG->setChecked(row.jpeg);
    if (row.vcard) radioBtnUseVCard->setChecked(*row.vcard);
    if (row.xml) radioBtnUseXML->setChecked(*row.xml);
    updateSupportFormatEnable(radioBtnUseDoc->isChecked());
}

// Changes only what can be used, not what is checked. Going from documents to cards and back keeps
// the earlier choice.
void QVSetAddOrRemoveAppWindowController::updateSupportFormatEnable(bool doc) {
    checkboxUsePDF->setEnabled(doc);
    checkboxUseJPEG->setEnabled(doc);
    radioBtnUseVCard->setEnabled(!doc);
    radioBtnUseXML->setEnabled(!doc);
}

// Gives the format number for the two boxes, or -1 when neither is on. doOK turns -1 into a
// message and never stores it.
int QVSetAddOrRemoveAppWindowController::selectTagForDoc() const {
    const bool pdf = checkboxUsePDF->isChecked();
    const bool jpeg = checkboxUseJPEG->isChecked();
    if (pdf && jpeg) return 0;
    if (pdf) return 1;
    if (jpeg) return 2;
    return -1;
}

// Prefers the first existing folder after the user's own. If the second listed folder does not
// exist and the third does, the third is returned; with none, the user's folder; with no list at
// all, an empty string.
QString QVSetAddOrRemoveAppWindowController::applicationsFolder() {
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    // The first system folder; the user's own comes first in the list.
    for (const QString& f : folders.mid(1))
        if (QFileInfo(f).isDir()) return f;
    return folders.value(0);
}

// Compares the file name alone, with case, so the folder plays no part. The panel's rows, the
// chosen path and the location at OK are all tested with it.
bool QVSetAddOrRemoveAppWindowController::isHomeApplication(const QString& location) {
    const QString name = QFileInfo(location).fileName();
    return name == QLatin1String("QuvindraDazuMain.desktop") ||
           name == QLatin1String(qv::kHomeAppBundleId) + QStringLiteral(".desktop");
}

QString QVSetAddOrRemoveAppWindowController::getAppIconLocation(const QString& location) {
    return installedApplicationIcon(location);
}

void QVSetAddOrRemoveAppWindowController::onSelectCustomAppPath() {
    if (!dialog_) {
        QVLOG_ERROR("QVSetAddOrRemoveAppWindowController is nil");
        return;
    }
    // An empty chooseApplication counts as a cancelled choice. Cancelling, like choosing the home
    // application, leaves the location field as it was.
    const auto chosen =
        chooseApplication ? chooseApplication(dialog_.get(), applicationsFolder()) : std::nullopt;
    if (!chosen) return;
    // The home application cannot be its own send-to application.
    if (isHomeApplication(*chosen)) return;
    textfieldAppLocation->setText(*chosen);
}

void QVSetAddOrRemoveAppWindowController::showMessage(qint64 code, const QVariantList& arguments,
                                                      std::function<void(int)> done) {
    qv::profiles::QVProfileError e;
    e.value = Env(code);
    qv::profiles::QVProfileMessage::showMessage(dialog_.get(), e, arguments,
                                                qv::profiles::QVProfileMessage::AlertStyle::Warning,
                                                [done](int response) {
                                                    // done may be left out, and calling an empty
                                                    // std::function would throw. Steps that depend on
                                                    // the answer belong in done, not after the call.
                                                    if (done) done(response);
                                                });
}

// Checks the name, then the location, then the format, and stops at the first failure with one
// message. The members stay as they were until all three have passed.
void QVSetAddOrRemoveAppWindowController::doOK() {
    if (isBlank(textfieldAppName->text())) {
        showMessage(qint64(Env::appNameEmpty), {});
        return;
    }
    // The location may come from the record that was opened and not from the panel, and its
    // application may have been removed since, so it is checked in full here.
    const QString location = textfieldAppLocation->text();
    // The location must be an installed application's desktop entry.
    if (isBlank(location) || !qv::workspace::applicationAt(location.toStdString()) ||
        isHomeApplication(location)) {
        showMessage(qint64(Env::appLocationEmpty), {});
        return;
    }
    // Starting from the record being edited keeps what this dialog has no control for, such as the
    // command number and the description.
    QVDisplayAppObject app = addOrChangeApp;
    app.ApplicationName = trimSpacesAndTabs(textfieldAppName->text());
    app.ApplicationLocation = location;
    app.ApplicationIcon = getAppIconLocation(location);
    if (radioBtnUseDoc->isChecked()) {
        const int tag = selectTagForDoc();
        if (tag == -1) {
            showMessage(qint64(Env::appSupportFormatEmpty), {});
            return;
        }
        app.SupportFormat = tag;
    } else {
        // XML has to be chosen explicitly; with neither card button on, the format is vCard.
        app.SupportFormat = radioBtnUseXML->isChecked() ? 5 : 3;
    }
    // Kept even if the user then declines the confirmation. The next OK still finds the change,
    // because it compares with addOrChangeAppOpen and not with this copy.
    addOrChangeApp = app;
    // The name is compared after trimming, so added blanks at its ends are no change. The icon is
    // not compared. A record opened with format 4 has become 0 by now and does count as changed.
    if (app.ApplicationLocation == addOrChangeAppOpen.ApplicationLocation &&
        app.ApplicationName == addOrChangeAppOpen.ApplicationName &&
        app.ApplicationDescription == addOrChangeAppOpen.ApplicationDescription &&
        app.SupportFormat == addOrChangeAppOpen.SupportFormat) {
        closeWindow();
        return;
    }
    // Profiles refer to an application by its command number, so the number of the opened record
    // is looked up among their ApplicationID values.
    if (isExistInProfiles(QVariant(addOrChangeAppOpen.ApplicationCommand), QStringLiteral("ApplicationID"))) {
        QPointer<QVSetAddOrRemoveAppWindowController> self(this);
        showMessage(qint64(Env::appWithProfileChange), {QVariant(app.ApplicationName)}, [self](int response) {
            // Any other answer leaves the dialog open with the fields as typed. The pointer guards
            // against an answer that comes after this controller is gone.
            if (self && response == qv::profiles::kAlertFirstButtonReturn) self->saveAndClose();
        });
        return;
    }
    saveAndClose();
}

void QVSetAddOrRemoveAppWindowController::doCancel() {
    closeWindow();
}

void QVSetAddOrRemoveAppWindowController::saveAndClose() {
    close(addOrChangeApp);
}

void QVSetAddOrRemoveAppWindowController::closeWindow() {
    close(std::nullopt);
}

// The receiver tells a save from a cancel by param, which stays unset without a result.
// beforeWindowID names the list window that this dialog was opened from.
void QVSetAddOrRemoveAppWindowController::close(const std::optional<QVDisplayAppObject>& result) {
    PreWndActionParam request;
    request.windowID = PreferenceState::setAddOrRemoveAppWindow;
    request.beforeWindowID = PreferenceState::addOrRemoveAppWindow;
    request.action = PreWndAction::close;
    request.modal = true;
    if (result) request.param = QVariant::fromValue(*result);
    dispatchPreferenceAction(PreferencesMainActionCreator::windowAction(request), "closeWindow()");
}

std::pair<QVariant, QVariant> QVSetAddOrRemoveAppWindowController::pickState(const QVariant& oldState,
                                                                             const QVariant& newState) {
    return preferenceCommonSlices(oldState, newState);
}

// Takes in a record only when the slice holds both an application and a request to open this very
// window. All other state changes leave the fields alone, so they cannot overwrite what the user
// is typing.
void QVSetAddOrRemoveAppWindowController::updateOnMain(const QVariant& /*oldValue*/,
                                                       const QVariant& newValue) {
    if (newValue.typeId() != QMetaType::QVariantMap) return;
    const QVariantMap slice = newValue.toMap();
    const QVariant app = slice.value(QLatin1String(PREFERENCESINFO_KEY_SELECT_CUSTOMAPP));
    const QVariant status = slice.value(QLatin1String(PREFERENCESINFO_KEY_PREFERENCES_STATUS));
    // Reading a value of another type would silently give a default record and blank the fields,
    // so the exact types are required first.
    if (app.userType() != qMetaTypeId<QVDisplayAppObject>() ||
        status.userType() != qMetaTypeId<PreWndActionParam>())
        return;
    const auto request = status.value<PreWndActionParam>();
    // This window's own close request carries the same windowID; the test of the action keeps it
    // from loading the record again.
    if (request.windowID != PreferenceState::setAddOrRemoveAppWindow || request.action != PreWndAction::open)
        return;
    addOrChangeApp = app.value<QVDisplayAppObject>();
    updateCustomAppWindow(addOrChangeApp);
    // Both copies are equal at this point. doOK changes only the first, and the difference decides
    // whether there is anything to save.
    addOrChangeAppOpen = addOrChangeApp;
}

} // namespace qv::preferences
