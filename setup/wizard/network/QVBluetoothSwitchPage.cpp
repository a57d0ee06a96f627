// Page 31: before the Bluetooth set-up of a scanner, the advice to switch the computer's Bluetooth
// on, with a button to the desktop's Bluetooth settings; Next takes the Bluetooth road when Bluetooth
// is on, and the access-point road otherwise.

#include "QVLog/QVLog.h"
#include "QVWizardPages.h"
#include "QVWizardWindowController.h"
#include "qv/strings/LocalizedString.h"
#include "qv/wizard/SystemQueries.h"
#include "qv/wizard/WizardConstants.h"
#include "qv/wizard/controls/ButtonStyling.h"
#include "qv/workspace/Workspace.h"

#include <QBoxLayout>

namespace qv::wizard {

namespace {

// Offers a way into the desktop's Bluetooth settings and then chooses how the set-up goes on. The
// state of Bluetooth is read when Next is pressed and not when the page appears, so a change made
// in the settings meanwhile counts. On the Bluetooth road the window controller's blueToothDele
// takes over. On the other road this page hands the Wi-Fi state, and with Wi-Fi on the network
// name, to the access-point page before switching to it.
QString text(const char* key) {
    return qv::strings::localizedString(key);
}

} // namespace

QVBTSwitchRecommendContorller* QVWizardWindowController::qvBTSwitchRecommendContorller() const {
    return static_cast<QVBTSwitchRecommendContorller*>(page(WindowIndex::BTSwitchRecommendView));
}

QVBTSwitchRecommendContorller::QVBTSwitchRecommendContorller(QObject* parent)
    : QVWizardPage(WindowIndex::BTSwitchRecommendView, parent) {}

// The order is the order of trial: GNOME's panel, KDE's module, then Blueman. The list is built
// once and lives as long as the program, so the returned reference stays valid.
const QStringList& QVBTSwitchRecommendContorller::bluetoothSettingsEntries() {
    static const QStringList entries{QStringLiteral("gnome-bluetooth-panel.desktop"),
                                     QStringLiteral("kcm_bluetooth.desktop"),
                                     QStringLiteral("blueman-manager.desktop")};
    return entries;
}

QWidget* QVBTSwitchRecommendContorller::loadView() {
    QWidget* view = QVWizardPage::loadView();
    txtContent1 = addText("txtContent1");
    txtContent2 = addText("txtContent2");
    for (QLabel* l : {txtContent1.data(), txtContent2.data()})
        l->setFixedWidth(515);
    btnBTSetting = new QPushButton(view);
    btnBTSetting->setObjectName(QStringLiteral("btnBTSetting"));
    btnBTSetting->setMinimumSize(100, 40);
    content()->addWidget(btnBTSetting, 0, Qt::AlignHCenter);
    connect(btnBTSetting, &QAbstractButton::clicked, this, [this] { bTSettingButtonAction(); });
    connect(btnNext, &QAbstractButton::clicked, this, [this] { nextButtonAction(); });
    connect(btnBack, &QAbstractButton::clicked, this, [this] { backButtonAction(); });
    return view;
}

void QVBTSwitchRecommendContorller::initView() {
    // Makes sure loadView() has run, as the labels and buttons used below are null before it.
    view();
    txtTitle->setText(text("IDS_BLUE_QUVINDRA_CONNECT"));
    txtContent1->setText(text("IDS_BLUE_EASILY_CONNECT"));
    txtContent2->setText(text("IDS_BLUE_OPEN_BLUE_SETTING"));
    btnBTSetting->setText(text("IDS_BLUE_BLUETOOTH_OPEN_SCREEN"));
    btnBack->setText(text(IDS_BTN_BACK));
    btnCancel->setText(text(IDS_BTN_CANCEL));
    btnNext->setText(text(IDS_BTN_NEXT));
    setQVColorButtonsPosition(view(), {btnNext, btnBack, btnCancel});
    qvGaryButtons = {btnCancel, btnBack};
    qvBlueButtons = {btnNext};
    QVBaseViewController::initView();
}

void QVBTSwitchRecommendContorller::viewDidAppear() {
    // Next is the default button although the focus starts on Cancel; Tab then leads to Back and
    // Next.
    makeDefaultButton(btnNext, true);
    btnCancel->setFocus(Qt::OtherFocusReason);
    QWidget::setTabOrder(btnBTSetting, btnCancel);
    QWidget::setTabOrder(btnCancel, btnBack);
    QWidget::setTabOrder(btnBack, btnNext);
}

void QVBTSwitchRecommendContorller::bTSettingButtonAction() {
    for (const QString& entry : bluetoothSettingsEntries()) {
        // An entry that is not installed is passed over without a log line. On a KDE desktop
        // without GNOME's panel, for example, the first entry is skipped and the second one
        // opened.
        if (!qv::workspace::applicationForDesktopId(entry.toStdString())) continue;
        std::string error;
        if (qv::workspace::openApplication(entry.toStdString(), &error)) return;
        // A failed start does not end the search: it is logged and the next entry is tried.
        QVLOG_WARN("The Bluetooth settings %s could not be opened: %s", qUtf8Printable(entry), error.c_str());
    }
    // Reached when no entry could be opened. The user sees no message; the result is only in the
    // log.
    QVLOG_WARN("The desktop has no Bluetooth settings to open.");
}

void QVBTSwitchRecommendContorller::nextButtonAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    // Both are needed: with Bluetooth on but no blueToothDele set, the access-point road is taken.
    // The handler is left to change the page, since this method returns right after it.
    if (checkBluetoothIsOnByCommand() && w->blueToothDele) {
        w->blueToothDele();
        return;
    }
    QVAPConnectionInstructionsController* connection = w->qvAPConnectionInstructionsController();
    // Creates the page's view now, because reloadTable() does nothing until loadView() has made
    // the table cell.
    connection->view();
    // Set anew at each press. False makes the access-point page give its Wi-Fi message for the
    // Harrier, even if it was given on an earlier visit.
    connection->bWiFiON = getCurrentWLANState();
    if (connection->bWiFiON) {
        connection->SSIDValue = getSSIDInfo();
        connection->reloadTable();
    }
    // Comes last, so that viewDidAppear() of the opened page already finds the flag and the
    // network name.
    w->setWizardWinodw(WindowIndex::APConnectionInstructionsView);
}

void QVBTSwitchRecommendContorller::backButtonAction() {
    if (QVWizardWindowController* w = wnd()) w->setWizardWinodw(WindowIndex::SelectionMethodView);
}

void QVBTSwitchRecommendContorller::cancelButtonAction() {
    showWizardCancelQuestion(wnd());
}

} // namespace qv::wizard
