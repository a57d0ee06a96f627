/*
 * Runs the pane for a profile's folder, tags, application and data sync. takeState copies the
 * display object out of a store state, loadViewData fills the controls from it, and updateControl
 * sets what is enabled and shown. User actions change that copy in qvDisplayObject and dispatch a
 * further copy to the store. Tags take a detour: the popover or the token field's completions get
 * names through labelRequest, and token changes come back to labelsAction through the delegate.
 * Alert replies check the alive token before they touch the pane.
 */
#include "qv/profiles/settingform/QVDestinationForFolderController.h"

#include "qv/profiles/settingform/FolderPaneRules.h"
#include "qv/profiles/settingform/FormAlerts.h"
#include "qv/profiles/settingform/FormPlacement.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/common/UI/QVRDataFormatter.h"
#include "qv/appkit/Appearance.h"
#include "qv/profiles/ControlSetting.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/QVProfileCommon.h"
#include "qv/volumes/Volumes.h"

#include "QVLog/QVLog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <unistd.h>

namespace qv::profiles::settingform {

namespace {

// place and updateControl both convert vertical positions with kPaneHeight, and mirroring uses
// kPaneWidth, so the coordinates in buildControls hold for this size only.
constexpr int kPaneWidth = 520, kPaneHeight = 150;
constexpr qint64 kSettingsChanged = 32, kDocTypeChangeWarningAE = 37;
constexpr qint64 kInvalidPathLength = 16, kInvalidFolderAccess = 17, kNPLocalFail = 65, kNPNetworkFail = 66,
                 kNPAccessErr = 77;

// A null control reads as 0, the same as a control whose value is 0.
qint64 val(const ControlPtr& c) {
    return c ? c->value : 0;
}

// Takes y measured upwards, and lets flipY turn it into Qt's downward coordinate.
void place(QWidget* w, double x, double yUp, double width, double h) {
    w->setGeometry(int(x), int(flipY(yUp, h, kPaneHeight)), int(width), int(h));
}

// The content as a list of strings: none for any other content.
std::optional<QStringList> stringList(const ControlContent& c) {
    if (const auto* l = std::get_if<QStringList>(&c)) return *l;
    const auto* v = std::get_if<QVariantList>(&c);
    if (!v) return std::nullopt;
    QStringList out;
    for (const QVariant& e : *v) {
        // One element that is not a string rejects the whole list. An empty list still gives an
        // empty result rather than none, and labelsAction depends on that difference.
        if (e.typeId() != QMetaType::QString) return std::nullopt;
        out << e.toString();
    }
    return out;
}

bool fileExists(const QString& path) {
    return !path.isEmpty() && QFileInfo::exists(path);
}

} // namespace

// ---- the token field's delegate ----

class FolderTokenDelegate : public qv::dazu::QVTokenFieldDelegate {
public:
    explicit FolderTokenDelegate(QVDestinationForFolderController* pane) : pane_(pane) {}
    // Names the same six methods that are overridden below; keep the two in step when one is added
    // or removed.
    bool respondsTo(Method m) const override {
        return m == Method::shouldEditToken || m == Method::shouldAddToken || m == Method::currentString ||
               m == Method::didChangeTokens || m == Method::colorForToken ||
               m == Method::completionsForSubstringCallback;
    }
    bool shouldEditToken(qv::dazu::QVTokenField*, const QString&) override { return false; }
    bool shouldAddToken(qv::dazu::QVTokenField*, const QString& token, qsizetype,
                        const QStringList& current) override {
        return tagMayBeAdded(token, current);
    }
    std::optional<QString> currentString(qv::dazu::QVTokenField* field, const QString& input,
                                         const QString& current) override {
        return tagInput(input, current, field ? field->arrToken().size() : 0);
    }
    void didChangeTokens(qv::dazu::QVTokenField*, const QStringList&) override {
        // labelsAction compares the tokens with the stored tags itself, so a report without a real
        // change dispatches nothing.
        if (pane_) pane_->labelsAction();
    }
    QColor colorForToken(qv::dazu::QVTokenField*, const QString&) override { return QColor(40, 158, 178); }
    void completionsForSubstringCallback(qv::dazu::QVTokenField* field, const QString& stem,
                                         qv::dazu::QVTokenListCallback callback) override {
        // The tokens and local labels are taken by value before the request, so the reply needs
        // neither the field nor this delegate. A failed request arrives as an empty optional and
        // still leads to the callback.
        const QStringList existing = field ? field->arrToken() : QStringList{};
        const QStringList local = QVProfileCommon::getAllLabels(QVProfileCommon::currentState(), {});
        QVDestinationForFolderController::labelRequest()(
            [existing, local, stem, callback](const std::optional<QVariantMap>& reply) {
                callback(tagCompletions(reply, local, existing, stem));
            });
    }

private:
    // The delegate is held through a shared pointer, so its life is not tied to the pane; this
    // pointer turns null when the pane is destroyed.
    QPointer<QVDestinationForFolderController> pane_;
};

// ---- the tag popover ----

QVTagPopverController::QVTagPopverController(QWidget* parent) : QWidget(parent, Qt::Popup) {
    setObjectName(QStringLiteral("QVTagPopverController"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    labelTextField = new QLineEdit(this);
    labelTextField->setObjectName(QStringLiteral("labelTextField"));
    labelTextField->setValidator(new qv::dazu::QVRDataFormatter(kMaxTagLength, labelTextField));
    addLevelTableView = new QListWidget(this);
    addLevelTableView->setObjectName(QStringLiteral("addLevelTableView"));
    addLevelTableView->setUniformItemSizes(true);
    layout->addWidget(labelTextField);
    layout->addWidget(addLevelTableView);
    resize(220, 60);
    connect(labelTextField, &QLineEdit::returnPressed, this, [this] {
        // Return adds the tag without closing the popover, and the focus stays in the field for
        // the next one.
        enterTag();
        labelTextField->setFocus();
    });
    connect(addLevelTableView, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { selectExsitTag(item->text()); });
}

void QVTagPopverController::createAddLabelPopover(const QRect& rect, QWidget* view) {
    // Everything the reply needs is read here and passed along by value, so the reply itself
    // touches no member of the popover.
    const QStringList tokens = tokenField ? tokenField->arrToken() : QStringList{};
    const QStringList local = QVProfileCommon::getAllLabels(QVProfileCommon::currentState(), {});
    // The reply may come on the bus's thread: it only posts the names to the GUI thread, where the
    // alive token says whether the popover still exists.
    QVTagPopverController* self = this;
    auto alive = alive_;
    Q_UNUSED(view);
    QVDestinationForFolderController::labelRequest()(
        [self, alive, rect, tokens, local](const std::optional<QVariantMap>& reply) {
            const QStringList names = popoverTags(reply, local, tokens);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, alive, rect, names] {
                    // Tested inside the posted call and not in the reply, because widgets are
                    // destroyed on the GUI thread and so nothing can end the popover between the
                    // test and its use.
                    if (!*alive) return;
                    // The window is looked up again when the names arrive, and without one the
                    // popover stays closed.
                    QWidget* target = self->parentWidget() ? self->parentWidget()->window() : nullptr;
                    if (target) self->showAddTagPopover(rect, target, names);
                },
                Qt::QueuedConnection);
        });
}

void QVTagPopverController::showAddTagPopover(const QRect& rect, QWidget* view, const QStringList& names) {
    if (!view) return;
    // An Arabic interface mirrors the popover: the names stand at the right.
    setLayoutDirection(qv::appkit::isArabicOC() ? Qt::RightToLeft : Qt::LeftToRight);
    setDisplayLables(names);
    labelTextField->clear();
    labelTextField->setPlaceholderText(localizedString("IDS_AddTag_Placeholder_Name"));
    // Must come before labelTextField takes the focus below. Only a widget inside the token field
    // is remembered, and hideEvent gives the focus back to it.
    if (QWidget* w = QApplication::focusWidget(); w && tokenField && tokenField->isAncestorOf(w))
        firstResponder_ = w;
    // The height depends on the number of rows, so this has to follow setDisplayLables.
    calcPopoverHeight();
    // QRect::bottom() is top + height - 1, hence the + 1. A button at y 42 with height 26 has its
    // bottom at 67, and the popover starts at 68.
    const QPoint below = view->mapToGlobal(QPoint(rect.left(), rect.bottom() + 1));
    move(below);
    show();
    labelTextField->setFocus();
}

void QVTagPopverController::setDisplayLables(const QStringList& names) {
    addLevelTableView->clear();
    for (const QString& n : names) {
        auto* item = new QListWidgetItem(n, addLevelTableView);
        // calcPopoverHeight is given the same kRowHeight, so that the list height matches the
        // rows.
        item->setSizeHint(QSize(0, kRowHeight));
    }
}

void QVTagPopverController::calcPopoverHeight() {
    const int list = int(popoverListHeight(addLevelTableView->count(), kRowHeight));
    addLevelTableView->setFixedHeight(list);
    // The 41 is for what stands outside the list: the text field, the spacing and the margins. A
    // list of 60 makes the popover 101 high.
    resize(width(), list + 41);
}

QStringList QVTagPopverController::rows() const {
    QStringList out;
    for (int i = 0; i < addLevelTableView->count(); ++i)
        out << addLevelTableView->item(i)->text();
    return out;
}

void QVTagPopverController::enterTag() {
    const QString name = labelTextField->text().trimmed();
    // A name of blanks alone adds no tag and leaves the field as it is. Any other name is cleared
    // after the attempt, even if the token field refuses it.
    if (name.isEmpty()) return;
    selectExsitTag(name);
    labelTextField->clear();
}

void QVTagPopverController::selectExsitTag(const std::optional<QString>& name) {
    if (!name || !tokenField) return;
    QPointer<QVTagPopverController> self(this);
    const QString n = *name;
    // Run once the token field has accepted the name: the accepted tag leaves the list of names on
    // offer and the popover shrinks to fit. A typed name that is not in the list leaves the rows
    // alone.
    auto take = [self, n](bool yes) {
        if (!self || !yes) return;
        for (int i = 0; i < self->addLevelTableView->count(); ++i) {
            if (self->addLevelTableView->item(i)->text() == n) {
                // takeItem only detaches the row and passes ownership to the caller, so it has to
                // be deleted here.
                delete self->addLevelTableView->takeItem(i);
                break;
            }
        }
        self->calcPopoverHeight();
    };
    // The answer can come in two ways: at once as the return value, or later through the callback.
    // The later one is queued to the popover's thread, and take checks the pointer again because
    // the popover may be gone by then.
    const auto now = tokenField->insertToken(n, [self, take](bool yes) {
        if (self)
            QMetaObject::invokeMethod(
                self.data(), [take, yes] { take(yes); }, Qt::QueuedConnection);
    });
    if (now) take(*now);
}

void QVTagPopverController::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The focus goes back to the token field before the leftover text is entered.
    if (firstResponder_) {
        firstResponder_->setFocus();
        firstResponder_.clear();
    }
    // Text still in the field when the popover closes is entered as a tag, just as if Return had
    // been pressed.
    enterTag();
}

// ---- the pane ----

QVDestinationForFolderController::FolderChooser& QVDestinationForFolderController::folderChooser() {
    // The function is returned by reference from a static, so assigning to it replaces the dialog
    // for the whole process. This default ignores the last argument, through which
    // saveFolderAction passes whether the destination is a network one.
    static FolderChooser chooser = [](QWidget* window, const QString& start, bool) -> std::optional<QString> {
        QFileDialog dialog(window);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        if (!start.isEmpty()) dialog.setDirectory(start);
        dialog.setWindowModality(Qt::WindowModal);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        // Gives later comparisons one spelling: /a/b/ and /a//b both become /a/b.
        return QDir::cleanPath(dialog.selectedFiles().constFirst());
    };
    return chooser;
}

std::function<void(QVDestinationForFolderController::LabelReply)>&
QVDestinationForFolderController::labelRequest() {
    static std::function<void(LabelReply)> request = [](LabelReply reply) {
        // Shared by both callbacks. exchange returns the earlier value, so the first callback to
        // get there wins and reply runs at most once.
        auto once = std::make_shared<std::atomic_bool>(false);
        qv::dazu::qvCommunicateClient().initLabel(
            [reply, once](const QVariantMap& message) {
                if (once->exchange(true)) return;
                // An error code or missing labels are only logged here, and the message is still
                // passed on; the error callback is the one that gives an empty reply.
                if (message.value(QStringLiteral("ERROR_CODE")).toLongLong() != 0 ||
                    !message.contains(QStringLiteral("LABELS")))
                    QV_LOG_ERROR(QStringLiteral("initLabel reply param error!"));
                reply(message);
            },
            [reply, once](const QVXPCError& error) {
                // Code 0 is tested before the flag is taken, so such a call does not use up the
                // single reply.
                if (error.code == 0 || once->exchange(true)) return;
                QV_LOG_ERROR(QStringLiteral("initLabel failed: %1").arg(error.code));
                reply(std::nullopt);
            });
    };
    return request;
}

std::function<std::optional<QVariantMap>(const std::optional<QVariantMap>&, const QVariantMap&, qint64,
                                         qint64)>&
QVDestinationForFolderController::appProfileMerger() {
    static std::function<std::optional<QVariantMap>(const std::optional<QVariantMap>&, const QVariantMap&,
                                                    qint64, qint64)>
        merger = [](const std::optional<QVariantMap>&, const QVariantMap&, qint64, qint64) {
            // With this default, facts.merge in applicationAction holds no merged profile until
            // another function is assigned.
            return std::optional<QVariantMap>();
        };
    return merger;
}

std::function<QString(const QVariantList&, const QString&)>&
QVDestinationForFolderController::unusedAppSettingsFolder() {
    // The first five-digit name no profile uses, made below the per-profile settings root.
    static std::function<QString(const QVariantList&, const QString&)> f = [](const QVariantList& profiles,
                                                                              const QString& userID) {
        // An empty user ID would place the numbered folders directly below the shared support
        // folder.
        if (userID.isEmpty()) return QString();
        QStringList used;
        for (const QVariant& p : profiles)
            used << p.toMap().value(QStringLiteral("AppSettingsFolder")).toString();
        const QString root = QVAppSettingCtlBase::getAppSupportFolder() + userID + u'/';
        for (int n = 1; n <= 99999; ++n) {
            // Padded to five digits, so 7 becomes 00007. A name is passed over if a profile refers
            // to it or if it already exists on disk.
            const QString name = QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
            if (used.contains(name) || QFileInfo::exists(root + name)) continue;
            // A folder that cannot be created ends the search with an empty string; the next
            // number is not tried.
            return QDir().mkpath(root + name) ? root + name : QString();
        }
        return QString();
    };
    return f;
}

QVDestinationForFolderController::QVDestinationForFolderController(QWidget* parent)
    : QWidget(parent), qvDisplayObject(QSharedPointer<QVDisplayObject>::create()),
      qvTempDisplayObject(QSharedPointer<QVDisplayObject>::create()) {
    setObjectName(QStringLiteral("QVDestinationForFolderController"));
    appSettingCtl.delegate = this;
    buildControls();
}

QVDestinationForFolderController::~QVDestinationForFolderController() {
    *alive_ = false;
    // Cuts the link back to this pane before the members are destroyed.
    appSettingCtl.delegate = nullptr;
}

bool QVDestinationForFolderController::isArabic() const {
    return qv::appkit::isArabicOC();
}

void QVDestinationForFolderController::buildControls() {
    resize(kPaneWidth, kPaneHeight);
    auto label = [this](const char* key, const char* name) {
        auto* l = new QLabel(localizedString(key), this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    labelStoreDestination = label("IDS_TITLE_DESTINATION", "labelStoreDestination");
    txtFilePath = label("IDS_TITLE_UNSELECTED", "txtFilePath");
    txtFilePath->setTextInteractionFlags(Qt::NoTextInteraction);
    txtFilePath->setStyleSheet(QStringLiteral("color: rgb(132,132,132)"));
    btnFolderSetting = new QPushButton(localizedString("IDS_SETTING_TITLE_CHOOSE"), this);
    btnFolderSetting->setObjectName(QStringLiteral("btnFolderSetting"));
    txtFilePathForNP = new QLineEdit(this);
    txtFilePathForNP->setObjectName(QStringLiteral("txtFilePathForNP"));
    txtSaveFolderDescForNP = label("IDS_ADDEDITWND_SAVEFOLDERDESCFORNP", "txtSaveFolderDescForNP");
    txtSaveFolderDescForNP->setWordWrap(true);
    labelLabels = label("IDS_TITLE_LABELS", "labelLabels");
    tokenLabels = new qv::dazu::QVTokenField(this);
    tokenLabels->setObjectName(QStringLiteral("tokenLabels"));
    tokenLabels->setPlaceholderString(localizedString("IDS_TITLE_TAGS"));
    tokenLabels->setDelegate(std::make_shared<FolderTokenDelegate>(this));
    btnTagAdd = new QPushButton(localizedString("IDS_TAGS_ADD"), this);
    btnTagAdd->setObjectName(QStringLiteral("btnTagAdd"));
    chkDataSync = new QCheckBox(localizedString("IDS_TITLE_AUTODATASYNC"), this);
    chkDataSync->setObjectName(QStringLiteral("chkDataSync"));
    labelApplication = label("IDS_TITLE_APPLICATION", "labelApplication");
    txtApplication = label("IDS_TITLE_APPLICATIONID", "txtApplication");
    popApplications = new QComboBox(this);
    popApplications->setObjectName(QStringLiteral("popApplications"));
    popApplications->setIconSize(QSize(20, 20));
    btnAppSetting = new QPushButton(localizedString("IDS_TITLE_SETTING"), this);
    btnAppSetting->setObjectName(QStringLiteral("btnAppSetting"));
    // Being a child of the pane lets the popover find the window it opens in, and it is deleted
    // with the pane.
    popoverController = new QVTagPopverController(this);
    popoverController->tokenField = tokenLabels;

    place(labelStoreDestination, 12, 124, 130, 18);
    place(txtFilePath, 150, 124, 250, 18);
    place(txtFilePathForNP, 150, 121, 250, 24);
    place(btnFolderSetting, 410, 120, 100, 26);
    place(txtSaveFolderDescForNP, 150, 106, 360, 14);
    place(labelLabels, 12, 86, 130, 18);
    place(tokenLabels, 150, 82, 250, 26);
    place(btnTagAdd, 410, 82, 100, 26);
    place(chkDataSync, 150, 59, 360, 20);
    place(labelApplication, 12, 39, 130, 18);
    place(txtApplication, 12, 19, 130, 18);
    place(popApplications, 150, 12, 250, 24);
    place(btnAppSetting, 410, 13, 100, 26);

    // activated comes from a user's choice and not from setCurrentIndex, so code that sets the
    // menu does not land here. It also comes when the current item is chosen again, which
    // applicationAction filters out by tag.
    connect(popApplications, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        // The add item runs its own action; every other item is a choice.
        if (popApplications->itemData(index, Qt::UserRole + 7).toBool()) {
            addORRemoveApp();
            // The add item is not an application, so the menu is set back to the one the profile
            // has.
            for (int i = 0; i < popApplications->count(); ++i)
                if (itemTag(popApplications, i) == val(qvDisplayObject->ApplicationID))
                    popApplications->setCurrentIndex(i);
            return;
        }
        applicationAction();
    });
    connect(btnAppSetting, &QPushButton::clicked, this, [this] { appSettingAction(); });
    connect(btnFolderSetting, &QPushButton::clicked, this, [this] { saveFolderAction(); });
    // textEdited is silent for setText and clear, so filling the field in loadViewData does not
    // dispatch a change.
    connect(txtFilePathForNP, &QLineEdit::textEdited, this, [this] { controlTextDidChange(); });
    connect(btnTagAdd, &QPushButton::clicked, this, [this] { tagAddAction(); });
    connect(chkDataSync, &QCheckBox::clicked, this, [this] { chkDataSyncAction(); });
}

void QVDestinationForFolderController::takeState(const AddProfileState& s) {
    // Copied, so that edits in the pane leave the object in the state untouched until they are
    // dispatched.
    qvDisplayObject =
        s.qvDisplayObject ? s.qvDisplayObject->copy() : QSharedPointer<QVDisplayObject>::create();
    nAutoDocType = s.nAutoDocType;
    nDeviceType = s.qvDevice.DeviceType;
    nAEDevice = s.qvDevice.AEDevice;
    curProfile = s.selectTemplate.Profile;
    storedProfile = s.selectTemplate.Profile;
    loadViewData();
}

void QVDestinationForFolderController::takeState(const EditProfileState& s) {
    qvDisplayObject =
        s.qvDisplayObject ? s.qvDisplayObject->copy() : QSharedPointer<QVDisplayObject>::create();
    nAutoDocType = s.nAutoDocType;
    nDeviceType = s.qvDevice.DeviceType;
    nAEDevice = s.qvDevice.AEDevice;
    bCreateByUser = s.bCreateByUser;
    arrMain = s.mainProfile;
    selectProfileID = s.selectProfileID;
    // Reset before the search, so that an ID missing from the list leaves no profile from an
    // earlier state behind for the checks in applicationAction.
    storedProfile.reset();
    for (const QVProfile& p : s.qvAllProfiles)
        if (p.ProfileID == s.selectProfileID) {
            storedProfile = p;
            break;
        }
    loadViewData();
}

// The pointer belongs to applicationContent and is valid only until loadViewData replaces that
// list. It is null when no entry has the command.
QVDisplayAppObject* QVDestinationForFolderController::entryFor(qint64 command) const {
    for (const auto& a : applicationContent)
        if (a && a->ApplicationCommand == command) return a.data();
    return nullptr;
}

QStringList QVDestinationForFolderController::tokens() const {
    return tokenLabels->arrToken();
}

void QVDestinationForFolderController::loadViewData() {
    auto& d = *qvDisplayObject;
    // For kind 2 the controls are left exactly as they were, including their enabled and hidden
    // states.
    if (val(d.Destination) == 2) return;
    const bool notReg = NSProfileMethods::shared().isNotRegisterToDazuCheck(d);
    const QString shown =
        savePathText(d.Destination->strValue, notReg, localizedString("IDS_TITLE_UNSELECTED"));
    txtFilePath->setText(shown);
    txtFilePath->setToolTip(shown);

    const QString np = d.DestinationUI->strValue.value_or(QString());
    if (!np.isEmpty()) {
        // Set only when different, because setText moves the cursor to the end and would disturb
        // someone typing when their own edit returns as a new state.
        if (txtFilePathForNP->text() != np) txtFilePathForNP->setText(np);
        txtFilePathForNP->setToolTip(np);
    } else {
        txtFilePathForNP->clear();
        txtFilePathForNP->setPlaceholderText(localizedString("IDS_EDITWND_UNSELECTEDFORNP"));
        txtFilePathForNP->setToolTip(QString());
    }

    if (const auto* apps =
            std::get_if<QList<QSharedPointer<QVDisplayAppObject>>>(&d.ApplicationID->content)) {
        applicationContent = *apps;
        // Clearing and refilling change the current index, and the signals of these steps must not
        // reach listeners.
        const QSignalBlocker block(popApplications);
        popApplications->clear();
        addItemsForApp(popApplications, applicationContent);
        // Matched by tag and not by position, since the order and number of entries may differ
        // from the last fill.
        for (int i = 0; i < popApplications->count(); ++i)
            if (itemTag(popApplications, i) == val(d.ApplicationID)) popApplications->setCurrentIndex(i);
        // Has to follow the new applicationContent, in which the button's entry is looked up.
        if (bCreateByUser) updateAppSettingButton();
        if (!isOfficeFormatProfile(d)) {
            popApplications->insertSeparator(popApplications->count());
            popApplications->addItem(localizedString("IDS_TITLE_APPADD"));
            // This role marks the add item for the handler in buildControls; both places must use
            // the same number. The item is appended after the current one has been selected, and
            // an office format profile does not get it.
            popApplications->setItemData(popApplications->count() - 1, true, Qt::UserRole + 7);
        }
    }

    const QStringList tags = stringList(d.Labels->content).value_or(QStringList{});
    tokenLabels->discardEditing();
    tokenLabels->setTokenArray(tags);
    // Read back from the field, so the tooltip lists the tags that the field actually holds.
    QStringList tip = tokens();
    if (isArabic()) std::reverse(tip.begin(), tip.end());
    tokenLabels->setToolTip(tip.join(u','));
    updateControl();
}

void QVDestinationForFolderController::updateAppSettingButton() {
    // With no matching entry the settings lookup is skipped, and appSettingEnabled is given a null
    // entry and no settings.
    const QVDisplayAppObject* cur = entryFor(val(qvDisplayObject->ApplicationID));
    const auto settings = cur ? NSProfileMethods::shared().getExtAppSettingByBundleID(cur->ApplicationBundle)
                              : std::optional<QVariantMap>();
    btnAppSetting->setEnabled(appSettingEnabled(cur, settings, fileExists));
}

void QVDestinationForFolderController::updateControl() {
    auto& d = *qvDisplayObject;
    const bool network = val(d.Destination) == 4;
    const bool notReg = NSProfileMethods::shared().isNotRegisterToDazuCheck(d);
    // The common rule for a control that has a model: a profile the user did not create hides it,
    // and so does a missing model. It is enabled only when both the profile and the model allow
    // it.
    auto applied = [this](QWidget* w, const ControlPtr& m) {
        w->setEnabled(bCreateByUser && m && m->isEnable);
        w->setHidden(!bCreateByUser || !m || m->isHidden);
    };
    popApplications->setEnabled(bCreateByUser && d.ApplicationID->isEnable);
    popApplications->setHidden(network);
    for (QWidget* w : {static_cast<QWidget*>(txtApplication), static_cast<QWidget*>(labelApplication)}) {
        w->setEnabled(bCreateByUser && d.ApplicationID->isEnable);
        w->setHidden(network);
    }
    btnAppSetting->setHidden(network);
    applied(labelStoreDestination, d.Destination);
    txtFilePath->setEnabled(bCreateByUser && !notReg);
    // The path and the folder button depart from the rule above: for a profile the user did not
    // create they are disabled, but the model does not hide them.
    txtFilePath->setHidden(network || (bCreateByUser && d.Destination->isHidden));
    btnFolderSetting->setEnabled(bCreateByUser && !notReg);
    btnFolderSetting->setHidden(bCreateByUser && d.Destination->isHidden);
    txtFilePathForNP->setHidden(!network);
    // Any other window kind leaves the description's visibility as it was.
    if (profileWndID == QVProfileWndID::EditProfile)
        txtSaveFolderDescForNP->setHidden(!network);
    else if (profileWndID == QVProfileWndID::AddProfile)
        txtSaveFolderDescForNP->setHidden(true);
    applied(labelLabels, d.Labels);
    applied(tokenLabels, d.Labels);
    applied(btnTagAdd, d.Labels);
    // The limit is applied on top of the model's answer. At kMaxTags tokens the button goes off,
    // and the next line makes the popover's field read-only along with it.
    if (btnTagAdd->isEnabled()) btnTagAdd->setEnabled(tokens().size() < kMaxTags);
    popoverController->labelTextField->setReadOnly(!btnTagAdd->isEnabled());
    QVControlSetting::setCheckButton(chkDataSync, *d.AutoDataSync, false);
    const AppRowOrigins o = appRowOrigins(d.AutoDataSync->isHidden);
    // Keeps x as it is, so a row that has been mirrored stays on its side when it moves up or down
    // with the data sync box.
    auto moveY = [](QWidget* w, double yUp) { w->move(w->x(), int(flipY(yUp, w->height(), kPaneHeight))); };
    moveY(labelApplication, o.label);
    moveY(txtApplication, o.text);
    moveY(popApplications, o.popup);
    moveY(btnAppSetting, o.button);
    // The Arabic layout mirrors the pane's controls once; later passes move them only vertically.
    if (isArabic() && !mirrored_) {
        // Mirroring twice would put the controls back where they started, so the flag is needed
        // because this method runs on every load.
        mirrored_ = true;
        for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            // The popover is a direct child too, but as a window of its own it is not positioned
            // within the pane.
            if (w->isWindow()) continue;
            // The folder button at x 410 with width 100 goes to 520 - 410 - 100 = 10.
            w->move(kPaneWidth - w->x() - w->width(), w->y());
            w->setLayoutDirection(Qt::RightToLeft);
        }
    }
}

void QVDestinationForFolderController::dispatch(const qv::redux::ActionPtr& action) {
    ProfileStore::dispatchLogged(action, QStringLiteral("dispatch"));
}

void QVDestinationForFolderController::applicationAction() {
    auto& d = *qvDisplayObject;
    const qint64 tag = itemTag(popApplications, popApplications->currentIndex());
    // Choosing the application that is already set ends here, before anything is changed or
    // dispatched.
    if (tag == val(d.ApplicationID)) return;
    const QVDisplayAppObject* entry = entryFor(tag);
    const QString title = popApplications->currentIndex() >= 0 ? popApplications->currentText() : QString();
    if (entry && isSettingsResetBundle(entry->ApplicationBundle)) {
        // Taken before the first field changes, since errorCallBack restores every setting from
        // this copy.
        qvTempDisplayObject = qvDisplayObject->copy();
        d.ApplicationID->value = tag;
        d.ApplicationID->strValue = title;
        d.Destination->value = 0;
        d.DestinationUI->value = 0;
        d.NotRegisterToDazu->value = 1;
        const QString documents = QDir::homePath() + QStringLiteral("/Documents");
        d.SaveFolder->strValue = documents;
        d.Destination->strValue = documents;
        // The reset reaches the store before the question is shown, so keeping it needs no further
        // step and only undoing it dispatches again.
        dispatch(creator().updateDisplayObject(qvDisplayObject->copy()));
        // The answer may come after the pane has been destroyed; the copied token is tested before
        // this is used.
        auto alive = alive_;
        showSettingErrorAlert(window(), kSettingsChanged, {}, [this, alive](int r) {
            if (*alive) errorCallBack(r);
        });
        return;
    }
    const bool host =
        profileWndID == QVProfileWndID::EditProfile || profileWndID == QVProfileWndID::AddProfile;
    // The AE check applies only in the add and edit windows; elsewhere the device is not even
    // asked.
    if (host && NSProfileMethods::shared().getDeviceIsAE() == 1) {
        AEReceiptFacts facts;
        const auto settings =
            entry ? NSProfileMethods::shared().getExtAppSettingByBundleID(entry->ApplicationBundle)
                  : std::optional<QVariantMap>();
        // A merge is attempted only for an application with settings of its own; the stored
        // profile goes along if there is one.
        if (settings) {
            const std::optional<QVariantMap> stored =
                storedProfile ? std::optional<QVariantMap>(storedProfile->toDict()) : std::nullopt;
            facts.merge = appProfileMerger()(stored, *settings, nDeviceType, 1);
        }
        facts.officeConversion =
            entry && isOfficeConversion(entry->ApplicationBundle, entry->ApplicationCommand);
        facts.docType = val(d.DocType);
        facts.docTypeCanSave = d.DocType->canSave;
        if (storedProfile) facts.storedDocType = storedProfile->DocType;
        // Nothing in the display object has changed at this point, so holding the choice back only
        // requires resetting the menu.
        if (aeReceiptHoldsBack(facts)) {
            auto alive = alive_;
            showSettingErrorAlert(window(), kDocTypeChangeWarningAE, {}, [this, alive](int r) {
                if (*alive) errorAECallBack(r);
            });
            return;
        }
    }
    // Read before it is overwritten, because updateForApp is given the former application as well
    // as the new one.
    const qint64 old = val(d.ApplicationID);
    d.ApplicationID->value = tag;
    d.ApplicationID->strValue = title;
    dispatch(creator().updateForApp(qvDisplayObject->copy(), old));
}

void QVDestinationForFolderController::errorCallBack(int response) {
    // Keep the reset (first button) or bring every setting back.
    if (response == kFirstButton) return;
    // Copied again, so that later edits do not alter the saved object. The store already holds the
    // reset, hence the second dispatch.
    qvDisplayObject = qvTempDisplayObject->copy();
    dispatch(creator().updateDisplayObject(qvDisplayObject->copy()));
}

void QVDestinationForFolderController::errorAECallBack(int) {
    // The choice was held back: the menu shows the profile's application again.
    for (int i = 0; i < popApplications->count(); ++i)
        if (itemTag(popApplications, i) == val(qvDisplayObject->ApplicationID))
            popApplications->setCurrentIndex(i);
}

void QVDestinationForFolderController::appSettingAction(bool showSetting) {
    const QVDisplayAppObject* entry = entryFor(itemTag(popApplications, popApplications->currentIndex()));
    if (!entry) {
        QV_LOG_ERROR(QStringLiteral("appSettingAction error!"));
        return;
    }
    // These two commands end with a log entry, and no setting window is opened for them.
    if (entry->ApplicationCommand == 9999 || entry->ApplicationCommand == 10000) {
        QV_LOG_ERROR(QStringLiteral("QVforSmartQM.bundle launch failed!"));
        return;
    }
    const auto settings = NSProfileMethods::shared().getExtAppSettingByBundleID(entry->ApplicationBundle);
    if (!settings) {
        QV_LOG_ERROR(QStringLiteral("appSettingAction error!"));
        return;
    }
    auto& d = *qvDisplayObject;
    const auto* allp = std::get_if<QVariantMap>(&d.ExtensionAppSettings->content);
    const QVariantMap all = allp ? *allp : QVariantMap{};
    const QVariantMap settingInfo = all.value(entry->ApplicationBundle).toMap();
    // Only a folder name that is present but empty gets a new folder here. An absent one is passed
    // on to callSetting as an empty string.
    if (d.AppSettingsFolder->strValue && d.AppSettingsFolder->strValue->isEmpty()) {
        const auto common = QVProfileCommon::getCommonState(QVProfileCommon::currentState());
        const auto profiles =
            common ? profilesFrom(common->value(QLatin1String(COMMON_KEY_PROFILES))) : std::nullopt;
        const auto comSetting =
            common ? comSettingFrom(common->value(QLatin1String(COMMON_KEY_COMMON))) : std::nullopt;
        // Both the profiles and the user ID are needed to find a free name; without them the
        // setting is called with the name still empty.
        if (profiles && comSetting) {
            QVariantList dicts;
            for (const QVProfile& p : *profiles)
                dicts << p.toDict();
            const QString folder = unusedAppSettingsFolder()(dicts, comSetting->UserID);
            // Only the last part of the path is kept, such as 00007, because
            // unusedAppSettingsFolder compares bare names when it looks for one that is free.
            d.AppSettingsFolder->strValue = folder.isEmpty() ? QString() : QFileInfo(folder).fileName();
            // Dispatched before the setting window opens, so the new name is stored whatever the
            // user does there.
            dispatch(creator().updateDisplayObject(qvDisplayObject->copy()));
        }
    }
    const int r =
        appSettingCtl.callSetting(*entry, *settings, d.AppSettingsFolder->strValue.value_or(QString()),
                                  settingInfo, true, 4, showSetting);
    // The modal window runs only when callSetting returns 0.
    if (r == 0) appSettingCtl.runModalForSettingWindow();
}

void QVDestinationForFolderController::writeSettingBack(const QString& settingFile, const QString& bundleID) {
    // Without settings from the file nothing is dispatched, and the profile keeps what it had.
    if (const auto settings = qv::profiles::QVAppSettingCtlBase::settingsWrittenBack(settingFile, bundleID))
        dispatch(creator().updateForAppSetting(*settings, bundleID, qvDisplayObject->copy()));
}

void QVDestinationForFolderController::addORRemoveApp() {
    const auto store = ProfileStore::shared();
    if (!store) return;
    // The pane only asks for the window through the store, and passes its own window kind as the
    // payload.
    dispatch(qv::redux::makeAction<qv::redux::BaseAction>(
        QStringLiteral("##QVReduxKit-PreferencesWnd-showAddOrChangeCustomAppWindow##"),
        QStringLiteral("PreferenceCommon"), QVariant(qint64(profileWndID))));
}

void QVDestinationForFolderController::coverWindow(bool isCover) {
    QWidget* w = window();
    if (isCover) {
        // A repeated call keeps the existing cover instead of stacking a second one.
        if (!coverView && w) {
            coverView = new QWidget(w);
            coverView->setObjectName(QStringLiteral("coverView"));
            coverView->setGeometry(w->rect());
            coverView->show();
            // The cover has to lie above its siblings to catch the mouse events meant for them.
            coverView->raise();
        }
    } else if (coverView) {
        // The deletion waits for the event loop, while the pointer is cleared at once so that a
        // new cover can be made straight away.
        coverView->deleteLater();
        coverView = nullptr;
    }
    if (w) {
        Qt::WindowFlags f = w->windowFlags();
        f.setFlag(Qt::WindowCloseButtonHint, !isCover);
        f.setFlag(Qt::WindowMinimizeButtonHint, !isCover);
        f.setFlag(Qt::WindowMaximizeButtonHint, !isCover);
        if (f != w->windowFlags() && w->isWindow()) {
            // setWindowFlags hides a visible window, so its state is noted first and it is shown
            // again afterwards. The comparison above avoids this when the flags already match.
            const bool shown = w->isVisible();
            w->setWindowFlags(f);
            if (shown) w->show();
        }
    }
}

void QVDestinationForFolderController::saveFolderAction() {
    auto& d = *qvDisplayObject;
    const QString savePath = d.Destination->strValue.value_or(QString());
    const QString npPath = d.DestinationUI->strValue.value_or(QString());
    const bool network = val(d.Destination) == 4;
    // Left empty for a network destination, in which case the default chooser sets no starting
    // directory.
    QString start;
    if (!network)
        start = !savePath.isEmpty() ? savePath
                                    : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!window()) {
        QV_LOG_ERROR(QStringLiteral("profileWindow is nil"));
        return;
    }
    const auto chosen = folderChooser()(window(), start, network);
    if (!network) {
        if (!chosen) return;
        const QString path = *chosen;
        auto access = [](const QString& p, int mode) {
            return qv::volumes::accessCheck()(p.toStdString(), mode);
        };
        // Only Accept gets past this switch. After a failure the stored path is unchanged and the
        // focus returns to the folder button for another try.
        switch (checkLocalFolder(path, savePath, access)) {
        case LocalFolder::Same:
            return;
        case LocalFolder::TooLong:
            showUIErrorAlert(window(), kInvalidPathLength, {path}, {});
            btnFolderSetting->setFocus();
            return;
        case LocalFolder::NoAccess:
            showUIErrorAlert(window(), kInvalidFolderAccess, {}, {});
            btnFolderSetting->setFocus();
            return;
        case LocalFolder::Accept:
            break;
        }
        d.Destination->strValue = path;
        // Destination holds the path shown in the pane; its value says which field receives the
        // same path: 0 is the save folder, anything else the shared folder.
        if (val(d.Destination) == 0)
            d.SaveFolder->strValue = path;
        else
            d.SharedFolder->strValue = path;
        dispatch(creator().updateForControl(kControlDestination, qvDisplayObject->copy()));
        return;
    }
    if (!chosen) {
        QV_LOG_ERROR(QStringLiteral("----------------sFolderForNP is nil.----------------"));
        return;
    }
    const QString path = *chosen;
    // Two forms of the path are in use from here on: the check is given both, but only the
    // converted one is stored.
    const QString conv = QVProfileCommon::getFolderPathByVolumes(path);
    tmpFolderPathForNP = conv;
    auto alive = alive_;
    // Shared by the three failure alerts; confirming one of them empties the network path.
    auto reply = [this, alive](int r) {
        if (*alive) doOKButtonForNPCallBack(r);
    };
    auto readable = [](const QString& p) { return qv::volumes::accessCheck()(p.toStdString(), R_OK); };
    switch (checkNetworkFolder(path, conv, npPath, readable)) {
    case NetworkFolder::LocalFail:
        showUIErrorAlert(window(), kNPLocalFail, {}, reply);
        return;
    case NetworkFolder::AccessFail:
        showUIErrorAlert(window(), kNPAccessErr, {}, reply);
        return;
    case NetworkFolder::NetworkFail:
        showUIErrorAlert(window(), kNPNetworkFail, {}, reply);
        return;
    case NetworkFolder::Same:
        return;
    case NetworkFolder::Accept:
        break;
    }
    // Typing a path in controlTextDidChange sets the same three fields, so a change to one of the
    // two places belongs in the other as well.
    d.SNetworkFolderInfo->IsRequestAuth = 2;
    d.DestinationUI->strValue = conv;
    d.SaveFolder->strValue = conv;
    dispatch(creator().updateForControl(kControlDestination, qvDisplayObject->copy()));
}

void QVDestinationForFolderController::doOKButtonForNPCallBack(int response) {
    if (response != kFirstButton) return;
    // clear does not emit textEdited, so controlTextDidChange will not run and the model's string
    // is emptied separately below.
    txtFilePathForNP->clear();
    qvDisplayObject->DestinationUI->strValue = QString();
    txtFilePathForNP->setToolTip(QString());
    txtFilePathForNP->setPlaceholderText(localizedString("IDS_EDITWND_UNSELECTEDFORNP"));
}

void QVDestinationForFolderController::controlTextDidChange() {
    auto& d = *qvDisplayObject;
    const QString text = txtFilePathForNP->text();
    tmpFolderPathForNP = text;
    // An absent value counts as different even when the text is empty, so the first edit is
    // dispatched in any case.
    if (d.DestinationUI->strValue && *d.DestinationUI->strValue == text) return;
    d.SNetworkFolderInfo->IsRequestAuth = 2;
    d.DestinationUI->strValue = text;
    d.SaveFolder->strValue = text;
    dispatch(creator().updateForControl(kControlDestination, qvDisplayObject->copy()));
}

void QVDestinationForFolderController::tagAddAction() {
    QWidget* content = window();
    if (!content) return;
    // Given in window coordinates, because showAddTagPopover maps the rectangle from the window to
    // the screen.
    const QRect r(btnTagAdd->mapTo(content, QPoint(0, 0)), btnTagAdd->size());
    popoverController->createAddLabelPopover(r, content);
}

void QVDestinationForFolderController::labelsAction() {
    auto& d = *qvDisplayObject;
    const auto old = stringList(d.Labels->content);
    // Content that is not a list of strings is left alone, so tags that could not be shown are not
    // overwritten by what the field holds.
    if (!old) return;
    const QStringList now = tokens();
    // Keeps tokens set by loadViewData, which equal the stored tags, from being dispatched as a
    // user's change.
    if (now == *old) return;
    d.Labels->content = now;
    dispatch(creator().updateForControl(kControlLabels, qvDisplayObject->copy()));
    // The number of tags may have crossed kMaxTags in either direction, which changes whether the
    // add button is enabled.
    updateControl();
}

void QVDestinationForFolderController::chkDataSyncAction() {
    qvDisplayObject->AutoDataSync->value = chkDataSync->isChecked() ? 1 : 0;
    dispatch(creator().updateDisplayObject(qvDisplayObject->copy()));
}

} // namespace qv::profiles::settingform
