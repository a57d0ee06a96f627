/*
 * Lists the user's own applications in a modal window and edits them in `applist`, a working list
 * that reaches the store when clickOKBtn dispatches it. Adding and changing dispatch a request for
 * the edit window, and setAddOrChangeCustomApp takes in the result; deleting goes through a
 * question and cancelCallBack. Each of these sets `operationType` first, because the later steps
 * and updateAppList read it to decide what to do and which row to select. Store changes come in
 * through pickState and updateOnMain, which replace the working list when the stored one differs.
 */
#include "qv/preferences/controller/QVAddOrRemoveAppWindowController.h"

#include "CustomAppLists.h"
#include "PreferenceWindowParts.h"

#include "qv/preferences/state/PreferencesMainActionCreator.h"
#include "qv/preferences/state/PreferencesQueries.h"
#include "qv/preferences/state/PreferencesTypes.h"
#include "qv/profiles/main/QVProfileMessage.h"

#include "QVLog/QVLog.h"
#include "QVReduxKit/Action.h"
#include "qv/appkit/Appearance.h"
#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QVBoxLayout>

namespace qv::preferences {

using qv::profiles::DisplayAppList;
using qv::profiles::QVCustomApplication;
using qv::profiles::QVDisplayAppObject;
using qv::strings::localizedString;
using Op = CUSTOMAPP_OPERATION_TYPE;

namespace {

// Enforced by updateAppList, which turns Add off once the list holds this many rows: at 9 rows Add
// is on, at 10 it is off.
constexpr int kMaxApplications = 10;
constexpr int kRowHeight = 30;

// An absent list, or a value of another type, gives none rather than an empty list, so
// updateOnMain can tell "nothing stored yet" from "no applications".
std::optional<QList<QVCustomApplication>> applicationsIn(const QVariant& slice) {
    const QVariant v = slice.toMap().value(QLatin1String(PREFERENCESINFO_KEY_APPLIST));
    if (v.userType() != qMetaTypeId<QList<QVCustomApplication>>()) return std::nullopt;
    return v.value<QList<QVCustomApplication>>();
}

QPushButton* button(const char* title, const char* identifier, QWidget* parent) {
    auto* b = new QPushButton(localizedString(title), parent);
    b->setObjectName(QString::fromLatin1(identifier));
    // Push buttons in a QDialog are auto-default, so Return could press one of them unasked; this
    // turns that off.
    b->setAutoDefault(false);
    return b;
}

} // namespace

QVAddOrRemoveAppWindowController::QVAddOrRemoveAppWindowController(QWidget* parentWindow, QObject* parent)
    : QVProfileBaseWindowController(parent) {
    auto* dialog = new PreferenceDialog(parentWindow);
    dialog_.reset(dialog);
    // The window's close box does what its Close button does: the list is saved, not lost.
    dialog->onClose = [this] { clickOKBtn(); };
    dialog->setObjectName(QStringLiteral("QVAddOrRemoveAppWnd"));
    dialog->setWindowTitle(localizedString("IDS_ADDORREMOVE_WINDOW_TITLE"));
    dialog->setModal(true);
    auto* layout = new QVBoxLayout(dialog);
    txtAppListTitle = new QLabel(localizedString("IDS_ADDORREMOVE_TITLE"), dialog);
    txtAppListTitle->setWordWrap(true);
    appListtableView = new QTableView(dialog);
    appListtableView->setObjectName(QStringLiteral("QVPAddOrRemoveAppList"));
    model_.setHorizontalHeaderLabels({localizedString("IDS_ADDORREMOVE_TABLE_COLUMN_NAME"),
                                      localizedString("IDS_ADDORREMOVE_TABLE_COLUMN_LOCATION")});
    appListtableView->setModel(&model_);
    appListtableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    appListtableView->setSelectionMode(QAbstractItemView::SingleSelection);
    appListtableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    appListtableView->verticalHeader()->hide();
    appListtableView->verticalHeader()->setDefaultSectionSize(kRowHeight);
    appListtableView->horizontalHeader()->setStretchLastSection(true);
    appListtableView->setColumnWidth(0, 200);
    appListtableView->setShowGrid(false);
    appListtableView->setIconSize(QSize(24, 24));
    appListtableView->setTextElideMode(Qt::ElideMiddle);
    txtAddNumber = new QLabel(localizedString("IDS_ADDORREMOVE_MAXNUMBER"), dialog);
    txtAddNumber->setWordWrap(true);
    btnAddApp = button("IDS_SETTING_TITLE_ADD", "QVPAddOrRemoveBtnAdd", dialog);
    btnRemoveApp = button("IDS_TITLE_DELETE", "QVPAddOrRemoveBtnDel", dialog);
    btnChangeApp = button("IDS_SETTING_TITLE_CHANGE", "QVPAddOrRemoveBtnChange", dialog);
    btnOK = button("IDS_BTN_CLOSE", "QVPAddOrRemoveBtnOk", dialog);
    layout->addWidget(txtAppListTitle);
    layout->addWidget(appListtableView);
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(txtAddNumber, 1);
    listButtons->addWidget(btnAddApp);
    listButtons->addWidget(btnChangeApp);
    listButtons->addWidget(btnRemoveApp);
    layout->addLayout(listButtons);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(btnOK);
    layout->addLayout(closeRow);
    dialog->resize(560, 380);
    // In Arabic the whole window reads from the right.
    if (qv::appkit::isArabicOC()) dialog->setLayoutDirection(Qt::RightToLeft);

    connect(btnAddApp, &QPushButton::clicked, this, &QVAddOrRemoveAppWindowController::addCustomApp);
    connect(btnChangeApp, &QPushButton::clicked, this, &QVAddOrRemoveAppWindowController::changeCustomApp);
    connect(btnRemoveApp, &QPushButton::clicked, this, &QVAddOrRemoveAppWindowController::onRemoveCustomApp);
    connect(btnOK, &QPushButton::clicked, this, &QVAddOrRemoveAppWindowController::clickOKBtn);
    // The view gets its selection model from setModel, so this must come after that call; setting
    // another model later would bring a new selection model without this connection.
    connect(appListtableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &QVAddOrRemoveAppWindowController::tableViewSelectionDidChange);
    connect(appListtableView, &QTableView::doubleClicked, this,
            &QVAddOrRemoveAppWindowController::changeCustomApp);
    btnOK->setFocus();
    updateAppList();
    windowDidLoad();
}

QVAddOrRemoveAppWindowController::~QVAddOrRemoveAppWindowController() {
    // The listener goes first, while the list, the model and the widgets that updateOnMain works
    // on still exist.
    removeReduxListener();
}

// The refresh is posted, not run at once, so it happens when the event loop next turns. The
// guarded pointer covers a controller deleted in between.
void QVAddOrRemoveAppWindowController::prepareShowWindow() {
    QPointer<QVAddOrRemoveAppWindowController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self) return;
            self->updateAppList();
            self->btnOK->setFocus();
        },
        Qt::QueuedConnection);
}

// Table row n shows `applist[n]`, since updateAppList rebuilds the rows in list order; the
// selected row can therefore index the list directly. Null means no selection. Callers get a copy,
// and changes return through setAddOrChangeCustomApp.
QSharedPointer<QVDisplayAppObject> QVAddOrRemoveAppWindowController::getSelectedApp() const {
    const QModelIndexList rows = appListtableView->selectionModel()->selectedRows();
    if (rows.isEmpty()) return {};
    const int row = rows.first().row();
    if (row < 0 || row >= applist.size()) return {};
    return applist[row]->copy();
}

// A row outside the list, such as the -1 that stands for no selection, leaves the selection as it
// is.
void QVAddOrRemoveAppWindowController::selectRowOnly(int row) {
    if (row < 0 || row >= applist.size()) return;
    appListtableView->selectionModel()->select(model_.index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                         QItemSelectionModel::Rows);
    appListtableView->setCurrentIndex(model_.index(row, 0));
}

void QVAddOrRemoveAppWindowController::updateAppList() {
    const bool arabic = qv::appkit::isArabicOC();
    const Qt::Alignment align = (arabic ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    {
        // Removing the selected row would signal a selection change, and
        // tableViewSelectionDidChange would then set `selectRow` to -1. The switch below still
        // needs the old value to select the row again after a change or a deletion.
        const QSignalBlocker quiet(appListtableView->selectionModel());
        model_.removeRows(0, model_.rowCount());
        for (const auto& app : applist) {
            auto* name = new QStandardItem(QIcon(app->ApplicationIcon), app->ApplicationName);
            auto* location = new QStandardItem(app->ApplicationLocation);
            for (QStandardItem* item : {name, location}) {
                item->setTextAlignment(align);
                // Long texts are shortened in the middle in the table, so the tooltip carries the
                // full one.
                item->setToolTip(item->text());
            }
            model_.appendRow({name, location});
        }
    }
    btnAddApp->setEnabled(applist.size() < kMaxApplications);
    btnRemoveApp->setEnabled(!applist.isEmpty());
    btnChangeApp->setEnabled(!applist.isEmpty());
    switch (operationType) {
    case Op::ADD_CUSTOMAPP:
        // setAddOrChangeCustomApp appends, so the new application is the last row.
        if (!applist.isEmpty()) selectRow = int(applist.size()) - 1;
        selectRowOnly(selectRow);
        break;
    case Op::CHANGE_CUSTOMAPP:
        selectRowOnly(selectRow);
        break;
    case Op::DEL_CUSTOMAPP:
        // The row that moved up takes the deleted one's place, except at the end: deleting row 2
        // of three leaves two rows, so 2 becomes 1. An emptied list gives -1, which selects
        // nothing.
        if (selectRow >= applist.size()) selectRow = int(applist.size()) - 1;
        selectRowOnly(selectRow);
        break;
    case Op::NONE_OPERATION:
        if (!applist.isEmpty()) selectRowOnly(0);
        break;
    }
    // Called directly because no signal comes when nothing was selected above. It then switches
    // Change and Delete off, even if the list has rows, and sets `selectRow` to -1.
    tableViewSelectionDidChange();
    if (appListtableView->currentIndex().isValid())
        appListtableView->scrollTo(appListtableView->currentIndex());
}

void QVAddOrRemoveAppWindowController::tableViewSelectionDidChange() {
    const QModelIndexList rows = appListtableView->selectionModel()->selectedRows();
    const bool selected = !rows.isEmpty();
    btnRemoveApp->setEnabled(selected);
    btnChangeApp->setEnabled(selected);
    selectRow = selected ? rows.first().row() : -1;
}

// Returns the number for a new application and the index to remember. Numbers count upwards, so a
// deleted one is not reused at once: index 104 gives 105 for both. An index outside 100 to 199
// restarts from the highest number in the list, or from 99 when it is empty, which gives 100. Past
// 199 the lowest free number is taken and the index stays 199, so later calls search again: with
// 100 and 101 used, the result is 102 and 199. The number 200 means that all hundred are taken.
std::pair<qint64, qint64> QVAddOrRemoveAppWindowController::nextCommand(qint64 index,
                                                                        const DisplayAppList& applist) {
    if (index < 100 || index > 199) {
        index = 99;
        for (const auto& app : applist)
            index = std::max(index, app->ApplicationCommand);
    }
    const qint64 candidate = index + 1;
    if (candidate != 200) return {candidate, candidate};
    for (qint64 n = 100; n <= 199; ++n) {
        const bool used = std::any_of(applist.begin(), applist.end(),
                                      [n](const auto& app) { return app->ApplicationCommand == n; });
        if (!used) return {n, 199};
    }
    return {200, 199};
}

void QVAddOrRemoveAppWindowController::addCustomApp() {
    operationType = Op::ADD_CUSTOMAPP;
    const auto [command, index] = nextCommand(customApplistIndex, applist);
    // Kept before the edit window answers, so an abandoned add still uses up its number: after 105
    // is cancelled, the next add offers 106.
    customApplistIndex = index;
    QVDisplayAppObject app;
    // clickOKBtn stores applications of this type and drops others.
    app.ApplicationType = 4;
    app.ApplicationCommand = command;
    app.SupportFormat = 0;
    dispatchPreferenceAction(
        PreferencesMainActionCreator::plain(PreferencesMainActionTypes::showSetAddOrChangeCustomAppWindow,
                                            QVariant::fromValue(app)),
        "addCustomApp(_:)");
}

void QVAddOrRemoveAppWindowController::changeCustomApp() {
    const auto app = getSelectedApp();
    if (!app) return;
    operationType = Op::CHANGE_CUSTOMAPP;
    dispatchPreferenceAction(
        PreferencesMainActionCreator::plain(PreferencesMainActionTypes::showSetAddOrChangeCustomAppWindow,
                                            QVariant::fromValue(*app)),
        "changeCustomApp(_:)");
}

// For a change, the row is read from the current selection, not remembered from changeCustomApp,
// so the selection must stay put while the edit is open. An unchanged application returns early
// and leaves the table alone.
void QVAddOrRemoveAppWindowController::setAddOrChangeCustomApp(const QVDisplayAppObject& customApp) {
    if (operationType == Op::CHANGE_CUSTOMAPP) {
        const auto selected = getSelectedApp();
        const QModelIndexList rows = appListtableView->selectionModel()->selectedRows();
        if (!selected || rows.isEmpty()) return;
        if (selected->isEqual(&customApp)) return;
        applist[rows.first().row()] = customApp.copy();
    } else if (operationType == Op::ADD_CUSTOMAPP) {
        applist.append(customApp.copy());
    }
    updateAppList();
}

void QVAddOrRemoveAppWindowController::onRemoveCustomApp() {
    const auto app = getSelectedApp();
    if (!app) return;
    operationType = Op::DEL_CUSTOMAPP;
    using Env = qv::profiles::QVProfileError::QVEnvErrorCode;
    qv::profiles::QVProfileError e;
    // The question differs when a profile refers to this application's number. Nothing is removed
    // until the answer reaches cancelCallBack.
    e.value = isExistInProfiles(QVariant(app->ApplicationCommand), QStringLiteral("ApplicationID"))
                  ? Env::appWithProfileDelMessage
                  : Env::appDelMessage;
    QPointer<QVAddOrRemoveAppWindowController> self(this);
    qv::profiles::QVProfileMessage::showMessage(dialog_.get(), e, {QVariant(app->ApplicationName)},
                                                qv::profiles::QVProfileMessage::AlertStyle::Warning,
                                                [self](int response) {
                                                    if (self) self->cancelCallBack(response);
                                                });
}

// Despite its name, this carries out the deletion, on the alert's first button; another answer
// keeps the application. The selection is read and checked again because the answer comes later
// than the question.
void QVAddOrRemoveAppWindowController::cancelCallBack(int response) {
    if (response != qv::profiles::kAlertFirstButtonReturn) return;
    const QModelIndexList rows = appListtableView->selectionModel()->selectedRows();
    if (rows.isEmpty() || rows.first().row() >= applist.size()) return;
    applist.removeAt(rows.first().row());
    updateAppList();
}

// Runs for the Close button and, through `onClose`, for the close box and Escape. The index is
// sent with the records so that numbering continues from it next time.
void QVAddOrRemoveAppWindowController::clickOKBtn() {
    DisplayAppList own;
    for (const auto& app : applist)
        if (app->ApplicationType == 4) own << app;
    dispatchPreferenceAction(
        PreferencesMainActionCreator::addOrChangeCustomApp(customApplicationRecords(own), customApplistIndex),
        "clickOKBtn(_:)");
}

std::pair<QVariant, QVariant> QVAddOrRemoveAppWindowController::pickState(const QVariant& oldState,
                                                                          const QVariant& newState) {
    return preferenceCommonSlices(oldState, newState);
}

void QVAddOrRemoveAppWindowController::updateOnMain(const QVariant& oldValue, const QVariant& newValue) {
    const auto now = applicationsIn(newValue);
    const QVariant index = newValue.toMap().value(QLatin1String(PREFERENCESINFO_KEY_APPLISTINDEX));
    if (now && qv::plist::variantIsInteger(index)) {
        // Other parts of the slice change too; returning while the stored list is the same
        // keepsunsaved additions, changes and deletions in `applist` from being overwritten.
        if (applicationsIn(oldValue) == now) return;
        customApplistIndex = index.toLongLong();
        applist = customApplicationRows(*now);
    }
    // Also reached when the list or an integer index is absent; the working list is then kept and
    // just drawn again.
    updateAppList();
}

} // namespace qv::preferences
