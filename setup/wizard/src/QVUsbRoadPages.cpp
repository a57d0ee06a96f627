// The pages of the USB road: the model choice, connecting the scanner to the computer, opening it,
// waiting while the scan daemon connects it, the connected page and the completion page.

#include "QVCustomInstallChk/QVCustomInstallChk.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QVWizardPages.h"
#include "QVWizardWindowController.h"
#include "qv/appkit/AppKit.h"
#include "qv/appkit/Appearance.h"
#include "qv/profiles/UserColors.h"
#include "qv/profiles/main/QVHelp.h"
#include "qv/strings/LocalizedString.h"
#include "qv/wizard/Help.h"
#include "qv/wizard/SettingsFiles.h"
#include "qv/wizard/SystemQueries.h"
#include "qv/wizard/WizardConstants.h"
#include "qv/wizard/controls/ButtonStyling.h"
#include "qv/wizard/controls/ListViews.h"
#include "qv/wizard/controls/SelectionCard.h"

#include <QBoxLayout>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QHeaderView>
#include <QLocale>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTransform>

#include <algorithm>
#include <cstdio>

namespace qv::wizard {

namespace {

QString text(const char* key) {
    return qv::strings::localizedString(key);
}

// The models this wizard connects by itself. The rest of the model list goes through
// oldDeviceLaunchAction. The answer also decides whether the final error page retries inside the
// wizard, and whether the connected and completion pages may end the wizard on their own, so a
// model added here changes all of these.
bool isCurrentModel(DeviceType t) {
    return t == DeviceType::Device_FALCON || t == DeviceType::Device_CONDOR ||
           t == DeviceType::Device_KESTREL || t == DeviceType::Device_PLOVER ||
           t == DeviceType::Device_HARRIER || t == DeviceType::Device_MERLIN;
}

// The model list's rows draw only their background: the cell on top shows the pictures and the
// name, while the row's text stays the list's (and the accessibility bus's) name of the row.
class BackgroundOnlyDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Works on a copy of the option: initStyleOption fills it from the model, then text and icon
    // are emptied, and the style draws what is left, that is the background and selection. Only
    // the copy changes, so the model still holds the name. An option without a widget has no style
    // to ask, and nothing is drawn.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text.clear();
        opt.icon = QIcon();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : nullptr;
        if (style) style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    }
    // The height of 64 equals the section size given to the vertical header in loadView of the
    // model page. Change the two together, or the rows and the hint disagree.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {560, 64}; }
};

// Null entries are allowed, so guarded members can be passed without a check by the caller. Pages
// use it to hide everything first and then show only what the current case needs.
void hideAll(std::initializer_list<QWidget*> widgets) {
    for (QWidget* w : widgets)
        if (w) w->hide();
}

} // namespace

// ---------------------------------------------------------------- page 0: the model choice

QVDeviceSelectViewController::QVDeviceSelectViewController(QObject* parent)
    : QVWizardPage(WindowIndex::DeviceSelectView, parent) {}

// The order of this list is the order of the table: loadView builds one row per entry, sets the
// cell of row n from entry n, and rowOfDevice turns a model into its index here. The list is
// static, so the returned reference stays valid.
const QList<DeviceType>& QVDeviceSelectViewController::arrDeviceData() {
    static const QList<DeviceType> rows = {
        DeviceType::Device_HARRIER, DeviceType::Device_MERLIN,  DeviceType::Device_CONDOR,
        DeviceType::Device_FALCON,  DeviceType::Device_KESTREL, DeviceType::Device_PLOVER,
        DeviceType::Device_RAVEN,   DeviceType::Device_ROBIN,   DeviceType::Device_Osprey,
        DeviceType::Device_Heroni,  DeviceType::Device_Finch,
    };
    return rows;
}

// Gives the row to select for a model. Condor, for example, is the third entry and gives row 2. A
// model that is not in the list gives row 0, the Harrier, so the caller gets a row that exists
// whatever the type.
int QVDeviceSelectViewController::rowOfDevice(DeviceType type) {
    // Device_Finchi has no entry of its own and shares the row of Device_Finch, which is index 10
    // counting from 0. The number is written out, so adding, removing or moving entries before it
    // in arrDeviceData means changing it here too.
    if (type == DeviceType::Device_Finchi) return 10;
    const int row = int(arrDeviceData().indexOf(type));
    return row < 0 ? 0 : row;
}

// Builds the table in a fixed order: the model is filled and set first, then the cell widgets are
// placed on its rows, and last the selection signal is connected. Each later step needs what the
// earlier one made.
QWidget* QVDeviceSelectViewController::loadView() {
    QWidget* view = QVWizardPage::loadView();
    txtSubTitle = new QLabel(view);
    txtSubTitle->setObjectName(QStringLiteral("txtSubTitle"));
    txtSubTitle->setWordWrap(true);
    content()->addWidget(txtSubTitle);
    tableDeviceList = new QTableView(view);
    tableDeviceList->setObjectName(QStringLiteral("tableDeviceList"));
    tableDeviceList->horizontalHeader()->hide();
    tableDeviceList->verticalHeader()->hide();
    tableDeviceList->horizontalHeader()->setStretchLastSection(true);
    tableDeviceList->verticalHeader()->setDefaultSectionSize(64);
    tableDeviceList->setSelectionMode(QAbstractItemView::SingleSelection);
    tableDeviceList->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableDeviceList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableDeviceList->setShowGrid(false);
    // A view does not take ownership of its delegate, so the table is given as parent to delete
    // it. The same holds for the model created below.
    tableDeviceList->setItemDelegate(new BackgroundOnlyDelegate(tableDeviceList));
    tableDeviceList->setMinimumHeight(330);
    model_ = new QStandardItemModel(0, 1, tableDeviceList);
    for (const DeviceType type : arrDeviceData()) {
        auto* item = new QStandardItem(getDeviceName(type));
        // The raw model number travels with the row, so tableViewSelectionDidChange reads the
        // choice from the item itself and needs no row arithmetic.
        item->setData(qint64(type), Qt::UserRole);
        model_->appendRow(item);
    }
    tableDeviceList->setModel(model_);
    // Index widgets belong to the rows of the current model, so this loop has to run after
    // setModel. The table takes ownership of each cell, which is why the cells are made without a
    // parent.
    for (int row = 0; row < model_->rowCount(); ++row) {
        const DeviceType type = arrDeviceData().at(row);
        auto* cell = new QVDeviceListCellView;
        // The cell covers its whole row. Letting mouse events pass through it leaves the click to
        // the table underneath; otherwise a click on the picture or the name would not select the
        // row.
        cell->setAttribute(Qt::WA_TransparentForMouseEvents);
        cell->txtName->setText(getDeviceName(type));
        showPicture(cell->imgClose, getDeviceIcon(type));
        showPicture(cell->imgOPen, getDeviceOpen(type));
        tableDeviceList->setIndexWidget(model_->index(row, 0), cell);
    }
    content()->addWidget(tableDeviceList, 1);
    imgView = new QLabel(view);
    imgView->setObjectName(QStringLiteral("imgView"));
    content()->addWidget(imgView);
    // setModel installs a new selection model, so this connection is made only after it. Made
    // earlier, it would listen to an object the table no longer uses.
    connect(tableDeviceList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { tableViewSelectionDidChange(); });
    connect(btnNext, &QAbstractButton::clicked, this, [this] { nextButtonAction(); });
    return view;
}

void QVDeviceSelectViewController::initView() {
    view();
    txtSubTitle->hide();
    imgView->hide();
    btnBack->hide();
    txtTitle->setText(text("IDS_TITLE_DEVICE_SELECT"));
    btnNext->setText(text("IDS_BTN_SETUP_BEGIN"));
    btnCancel->setText(text(IDS_BTN_CANCEL));
    txtSubTitle->setText(text("IDS_MSG_SELECT_MODEL_CONNECT"));
    qvGaryButtons = {btnCancel};
    qvBlueButtons = {btnNext};
    QWidget::setTabOrder(tableDeviceList, btnCancel);
    QWidget::setTabOrder(btnCancel, btnNext);
    QVBaseViewController::initView();
}

// Copies the selected row's model into willConnectDevice, the value the later pages branch on.
// Nothing changes while bclick is set, without a window controller, or when the selection is
// empty.
void QVDeviceSelectViewController::tableViewSelectionDidChange() {
    if (bclick || !wnd()) return;
    const QModelIndexList rows = tableDeviceList->selectionModel()->selectedRows();
    if (rows.isEmpty()) return;
    // A stored number that does not match a known model gives an empty result, and the previous
    // choice then stays.
    if (const auto type = fromRaw<DeviceType>(rows.first().data(Qt::UserRole).toLongLong()))
        wnd()->willConnectDevice = *type;
}

// Selects a row from code and makes sure the model is taken over. The selection and the current
// index are both set, so that the arrow keys continue from the highlighted row.
void QVDeviceSelectViewController::selectRow(int row) {
    view();
    tableDeviceList->selectionModel()->select(model_->index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                         QItemSelectionModel::Rows);
    tableDeviceList->setCurrentIndex(model_->index(row, 0));
    // The same row selected again reports no change: the model is taken all the same.
    tableViewSelectionDidChange();
}

void QVDeviceSelectViewController::viewWillAppear() {
    setDefault(btnNext);
}

// Each appearance restores the row from willConnectDevice, so a model chosen earlier is
// highlighted again. For a model without a row of its own, selecting the substitute row also makes
// that row's model the choice, as selectRow reports it back.
void QVDeviceSelectViewController::viewDidAppear() {
    if (wnd()) selectRow(rowOfDevice(wnd()->willConnectDevice));
    setDefault(btnNext);
}

// Leaves the page along one of three ways: the current models continue to the connect-to-computer
// page, the Harrier first chooses a connection method, and the other models leave the wizard
// window for their own launch path. Merlin and Harrier also get the firmware download helper
// started on the way.
void QVDeviceSelectViewController::nextButtonAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    // From here on tableViewSelectionDidChange ignores selection changes, so the model cannot move
    // while the switch below acts on it.
    bclick = true;
    // A helper that fails to start is only logged: the page change that follows happens in either
    // case, so the connection does not depend on the download.
    const auto firmwareDownload = [w](const char* argument) {
        // A running helper takes the model over its own events; one that is not running is started
        // with the model's argument.
        if (w->isApplicationRunning(QString::fromLatin1(QVFIRMWAREUPDATE_BUNDLEID))) {
            QVLOG_NOTICE("the firmware download helper already runs");
            return;
        }
        if (!w->launchApplicationProcess(QString::fromLatin1(QVFIRMWAREUPDATE_BUNDLEID),
                                         {QString::fromLatin1(argument)}))
            QVLOG_ERROR("launch QVFirmUpForWizard.app failed.");
    };
    switch (w->willConnectDevice) {
    case DeviceType::Device_FALCON:
    case DeviceType::Device_CONDOR:
    case DeviceType::Device_KESTREL:
    case DeviceType::Device_PLOVER:
        w->setWizardWinodw(WindowIndex::UsbConnectPCView);
        return;
    case DeviceType::Device_MERLIN:
        firmwareDownload("deviceNameMerlin");
        w->setWizardWinodw(WindowIndex::UsbConnectPCView);
        return;
    case DeviceType::Device_HARRIER:
        firmwareDownload("deviceNameHarrier");
        // The open-the-scanner page reads bBle: with it set, the page does not poll for the
        // scanner and its Next goes elsewhere. Clearing the flags here starts the Harrier on a
        // clean USB choice, whatever an earlier pass through the wizard left in them.
        w->bBle = false;
        w->bBleForIP = false;
        w->bBlueWifi = false;
        // The connection method page offers the USB road alone until the Wi-Fi road is part of
        // the wizard.
        w->setWizardWinodw(WindowIndex::SelectionMethodView);
        return;
    default:
        // The wizard window is hidden before the older models' launch path begins. The false tells
        // it apart from the retry on the final error page, which calls the same action with true.
        if (w->window()) w->window()->hide();
        w->oldDeviceLaunchAction(false);
        return;
    }
}

// ---------------------------------------------------------------- page 10: connect to the computer

QVUSBConnectPCViewController::QVUSBConnectPCViewController(QObject* parent)
    : QVWizardPage(WindowIndex::UsbConnectPCView, parent) {}

// Models share pictures, so the name of a picture does not tell which model is shown. Outside the
// black region the Kestrel uses the Falcon's picture and the Merlin the Harrier's; inside it each
// has its own. Models without a case, the Condor among them, get the Falcon's picture too.
QString QVUSBConnectPCViewController::pictureOf(DeviceType type, bool blackRegion) {
    switch (type) {
    case DeviceType::Device_KESTREL:
        return blackRegion ? QStringLiteral("img_howto_usb_Kestrel_b")
                           : QStringLiteral("img_howto_usb_Falcon");
    case DeviceType::Device_PLOVER:
        return QStringLiteral("img_howto_usb_Plover");
    case DeviceType::Device_HARRIER:
        return QStringLiteral("Img_howto_usb_Harrier");
    case DeviceType::Device_MERLIN:
        return blackRegion ? QStringLiteral("Img_howto_usb_Merlin") : QStringLiteral("Img_howto_usb_Harrier");
    default:
        return QStringLiteral("img_howto_usb_Falcon");
    }
}

// Both Wi-Fi links are created here and only one is shown at a time; viewDidAppear decides which,
// as the model may change between two visits.
QWidget* QVUSBConnectPCViewController::loadView() {
    QWidget* view = QVWizardPage::loadView();
    imgCation = addPicture("imgCation");
    txtContent1 = addText("txtContent1");
    txtContent1->setTextFormat(Qt::RichText);
    usb2WifiViewURL = addLink("usb2WifiViewURL");
    usb2PloverWifiViewURL = addLink("usb2PloverWifiViewURL");
    usb2WifiViewURL->action = [this](auto*) { usb2WifiViewURLAction(); };
    usb2PloverWifiViewURL->action = [this](auto*) { usb2PloverWifiViewURLAction(); };
    connect(btnNext, &QAbstractButton::clicked, this, [this] { nextButtonAction(); });
    connect(btnBack, &QAbstractButton::clicked, this, [this] { backButtonAction(); });
    return view;
}

// Sets the texts and hands the buttons and links to the base class through the three lists. The
// lists are filled before the base initView is called at the end, the order the other pages with
// this call follow as well.
void QVUSBConnectPCViewController::initView() {
    view();
    txtTitle->setText(text("IDS_CONNECT_QUVINDRA_TO_THE_COMPUTER"));
    const QString instruction = text("IDS_CONNECT_AC_ADAPTER_USB_QUVINDRA_CAPE");
    // Arabic gets the bare instruction as plain text. Other languages get it through
    // setContentTextAttribute as HTML, which relies on the rich text format set in loadView.
    if (qv::appkit::isArabicOC()) {
        txtContent1->setTextFormat(Qt::PlainText);
        txtContent1->setText(instruction);
    } else {
        txtContent1->setText(setContentTextAttribute(instruction).html());
    }
    usb2WifiViewURL->setStringValue(text("IDS_PLOVER_WIFI_CONNECT_PLACE"));
    usb2PloverWifiViewURL->setStringValue(text("IDS_PLOVER_WIFI_CONNECT_PLACE"));
    btnBack->setText(text(IDS_BTN_BACK));
    btnCancel->setText(text(IDS_BTN_CANCEL));
    btnNext->setText(text(IDS_BTN_NEXT));
    qvGaryButtons = {btnCancel, btnBack};
    qvBlueButtons = {btnNext};
    qvLinkUrls = {usb2WifiViewURL, usb2PloverWifiViewURL};
    QVBaseViewController::initView();
}

// Both links are hidden first, then at most one is shown. Falcon and Condor get the Wi-Fi link,
// the Plover gets its own, and Kestrel, Harrier and Merlin get none. Without a window controller
// the type is Device_None, which also shows no link.
void QVUSBConnectPCViewController::viewDidAppear() {
    usb2PloverWifiViewURL->hide();
    usb2WifiViewURL->hide();
    QVWizardWindowController* w = wnd();
    const DeviceType type = w ? w->willConnectDevice : DeviceType::Device_None;
    // The touch-panel models before the Kestrel offer the Wi-Fi road, the Plover its Wi-Fi tool.
    LinkedTextField* link = nullptr;
    if (type == DeviceType::Device_PLOVER)
        link = usb2PloverWifiViewURL;
    else if (type != DeviceType::Device_None && type != DeviceType::Device_KESTREL &&
             type != DeviceType::Device_HARRIER && type != DeviceType::Device_MERLIN)
        link = usb2WifiViewURL;
    if (link) {
        link->setStringValue(text("IDS_PLOVER_WIFI_CONNECT_PLACE"));
        link->show();
        // Tab runs link, Cancel, Back, Next. The link is only put in front when one is shown, so
        // the focus chain is complete without it as well.
        QWidget::setTabOrder(link, btnCancel);
    }
    QWidget::setTabOrder(btnCancel, btnBack);
    QWidget::setTabOrder(btnBack, btnNext);
    if (w) showPicture(imgCation, pictureOf(type, QVCIIsBlackKestrelRegion()));
    makeDefaultButton(btnNext, true);
    btnCancel->setFocus(Qt::OtherFocusReason);
}

// Starts the Wi-Fi road. It serves two callers: the link on this page, and Next on the connection
// method page when its Wi-Fi tile is chosen. The link is never shown for the Harrier, so the
// Harrier part below is reached through the second caller.
void QVUSBConnectPCViewController::usb2WifiViewURLAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    if (w->willConnectDevice != DeviceType::Device_HARRIER) {
        auto* wifi = static_cast<QVWifiConnectViewController*>(w->page(WindowIndex::WifiConnectView));
        // The Wi-Fi state is handed to the page before the page is shown, so that it starts from
        // the present state of the computer and not from one read on an earlier visit.
        wifi->bWIFI = getCurrentWLANState();
        w->setWizardWinodw(WindowIndex::WifiConnectView);
        return;
    }
    // The Harrier: with the computer's Wi-Fi on, the Bluetooth road (or the advice to switch
    // Bluetooth on); with it off, the access-point instructions.
    w->bWifiON = getCurrentWLANState();
    if (w->bWifiON) {
        if (checkBluetoothIsOnByCommand())
            w->jumpToBlueSearchView();
        else
            w->setWizardWinodw(WindowIndex::BTSwitchRecommendView);
        return;
    }
    QVAPConnectionInstructionsController* connection = w->qvAPConnectionInstructionsController();
    // The state is read again for the instructions page itself. If Wi-Fi came on since the check
    // above, the current network name is filled in and the table reloaded before the page is
    // shown.
    connection->bWiFiON = getCurrentWLANState();
    if (connection->bWiFiON) {
        connection->SSIDValue = getSSIDInfo();
        connection->reloadTable();
    }
    w->setWizardWinodw(WindowIndex::APConnectionInstructionsView);
}

// Hands over to the separate Wi-Fi tool, passing the model as a decimal number. The wizard hides
// first, so the two windows do not stand side by side; if the tool cannot be started the wizard
// window comes back, because otherwise the user would be left with no window.
void QVUSBConnectPCViewController::usb2PloverWifiViewURLAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    w->window()->hide();
    if (!w->launchApplicationProcess(
            QString::fromLatin1(WIFITOOL_BUNDLE_ID),
            {QStringLiteral("-hawthorn"), QString::number(qint64(w->willConnectDevice))}))
        w->showWindow();
}

void QVUSBConnectPCViewController::nextButtonAction() {
    if (!wnd()) return;
    // Zero marks the USB road. The open page uses it to decide whether to poll for the Harrier,
    // what Next does for Falcon and Condor, and where Back leads, so it is set before that page is
    // shown.
    wnd()->qvOpenQuvindraViewController()->connectionMode = 0;
    wnd()->setWizardWinodw(WindowIndex::OpenQuvindraView);
}

// Back mirrors the way in: the Harrier came through the connection method page and returns there,
// the other current models return to the model list. A model without a case stays on this page.
void QVUSBConnectPCViewController::backButtonAction() {
    if (!wnd()) return;
    switch (wnd()->willConnectDevice) {
    case DeviceType::Device_FALCON:
    case DeviceType::Device_CONDOR:
    case DeviceType::Device_KESTREL:
    case DeviceType::Device_PLOVER:
    case DeviceType::Device_MERLIN:
        wnd()->setWizardWinodw(WindowIndex::DeviceSelectView);
        return;
    case DeviceType::Device_HARRIER:
        wnd()->setWizardWinodw(WindowIndex::SelectionMethodView);
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------- page 11: open the scanner

QVOpenQuvindraViewController::QVOpenQuvindraViewController(QObject* parent)
    : QVWizardPage(WindowIndex::OpenQuvindraView, parent) {}

QWidget* QVOpenQuvindraViewController::loadView() {
    QWidget* view = QVWizardPage::loadView();
    txtSubTitle = addText("txtSubTitle", 15);
    imgCation = addPicture("imgCation");
    txtContent = addText("txtContent");
    imgploverAnime = addPicture("imgploverAnime");
    txtploverAnime1 = addText("txtploverAnime1", 15);
    txtploverAnime2 = addText("txtploverAnime2", 15);
    txtploverAnime3 = addText("txtploverAnime3", 15);
    // These captions receive HTML from resizeTextContent; set to plain text they could show the
    // markup itself.
    for (QLabel* caption : {txtploverAnime1.data(), txtploverAnime2.data(), txtploverAnime3.data()})
        caption->setTextFormat(Qt::RichText);
    txtploverExtension = addText("txtploverExtension");
    txtHelpURL = addLink("txtHelpURL");
    txtHelpURL->action = [this](qv::dazu::QVLinkedTextField*) { txtHelpURLAction(); };
    connect(btnNext, &QAbstractButton::clicked, this, [this] { nextButtonAction(); });
    connect(btnBack, &QAbstractButton::clicked, this, [this] { backButtonAction(); });
    return view;
}

// Prepares the Plover's animation in its resting state, first caption bold and first picture,
// whatever the model is. viewDidAppear then hides or shows these parts.
void QVOpenQuvindraViewController::initView() {
    view();
    txtploverExtension->clear();
    resizeTextContent(1);
    showPicture(imgploverAnime, QStringLiteral("img_howto_connect_00"));
    txtTitle->setText(text("STEP_CONNECT"));
    btnBack->setText(text(IDS_BTN_BACK));
    btnCancel->setText(text(IDS_BTN_CANCEL));
    btnNext->setText(text(IDS_BTN_NEXT));
    txtHelpURL->setStringValue(text("IDS_HELP_LINK_NOT_POWER_ON"));
    qvGaryButtons = {btnCancel, btnBack};
    qvBlueButtons = {btnNext};
    qvLinkUrls = {txtHelpURL};
    QVBaseViewController::initView();
}

// Redraws all three captions and makes the one numbered bold stand out; counting starts at 1. A
// number outside 1 to 3 is taken as 1. With 2, for example, the captions at index 0 and 2 are
// normal and the one at index 1 is bold.
void QVOpenQuvindraViewController::resizeTextContent(int bold) {
    if (bold < 1 || bold > 3) bold = 1;
    const char* keys[] = {"IDS_TXT_PLOVER_ANIME_ONE", "IDS_TXT_PLOVER_ANIME_TWO",
                          "IDS_TXT_PLOVER_ANIME_THREE"};
    QLabel* captions[] = {txtploverAnime1, txtploverAnime2, txtploverAnime3};
    for (int i = 0; i < 3; ++i) {
        if (!captions[i]) continue;
        QFont font = captions[i]->font();
        font.setPointSize(15);
        font.setBold(i + 1 == bold);
        captions[i]->setFont(font);
        // The HTML is made anew from the plain text on each call, so indents do not pile up when
        // the animation calls this once a second.
        captions[i]->setText(setParagraphHeadIndent(text(keys[i]), 17).html());
        // The same fact is kept as a property on the label, so it can be read without looking into
        // the font.
        captions[i]->setProperty("bold", i + 1 == bold);
    }
}

// Chooses texts and picture for the model. It begins by returning the shared parts to the common
// layout, since the page object is reused and an earlier model may have hidden or shown them; each
// case then changes only what differs.
void QVOpenQuvindraViewController::viewDidAppear() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    hideAll({txtploverAnime1, txtploverAnime2, txtploverAnime3, imgploverAnime});
    txtSubTitle->show();
    imgCation->show();
    txtContent->show();
    txtHelpURL->show();
    // The region is read once per appearance and only affects the Kestrel and the Merlin, which
    // have a second picture for it.
    const bool black = QVCIIsBlackKestrelRegion();
    const char* subtitle = "IDS_TXT_OPEN_ADF_PAPER_CHUTE";
    const char* body = "IDS_TXT_OPEN_PAPER_COVER_PLATEN_QUVINDRA";
    QString picture = QStringLiteral("img_howto_connect");
    switch (w->willConnectDevice) {
    case DeviceType::Device_CONDOR:
        picture = QStringLiteral("img_howto_connect_Condor");
        break;
    case DeviceType::Device_KESTREL:
        txtSubTitle->hide();
        txtHelpURL->hide();
        picture = black ? QStringLiteral("img_howto_connect_Kestrel_b")
                        : QStringLiteral("img_howto_connect_Kestrel");
        body = "IDS_OPEN_FEED_COVER_TURNON_POWER_KESTREL";
        break;
    case DeviceType::Device_PLOVER:
        subtitle = "IDS_OPEN_FEED_COVER_INITIAL_SETTINGS";
        imgCation->hide();
        txtContent->hide();
        // The list needs one common element type, so the guarded labels are cast to plain widget
        // pointers.
        for (QWidget* v : {(QWidget*)txtploverAnime1, (QWidget*)txtploverAnime2, (QWidget*)txtploverAnime3,
                           (QWidget*)imgploverAnime})
            v->show();
        // The animation timer is made once per appearance: viewDidDisappear deletes it and clears
        // the pointer. The check keeps a second appearance without a disappearance between from
        // leaving two timers stepping the same counter.
        if (!timmerAnime) {
            timmerAnime = new QTimer(this);
            timmerAnime->setInterval(1000);
            connect(timmerAnime, &QTimer::timeout, this, [this] { timerAnimeChangeAction(); });
            timmerAnime->start();
        }
        break;
    case DeviceType::Device_HARRIER:
        picture = QStringLiteral("Img_howto_connect");
        body = "IDS_BLUE_OPEN_QUVINDRA_CONTENT";
        // Only the Harrier on the plain USB road is watched for: the poll notices the scanner by
        // itself and moves on without Next. On the Bluetooth road, or with another connection
        // mode, the user goes on by hand.
        if (connectionMode == 0 && !w->bBle) startTimerRepeat();
        break;
    case DeviceType::Device_MERLIN:
        txtHelpURL->hide();
        picture =
            black ? QStringLiteral("Img_howto_connect_MerlinBK") : QStringLiteral("Img_howto_connect_Merlin");
        body = "IDS_OPEN_FEED_COVER_TURNON_POWER_KESTREL";
        break;
    default:
        break;
    }
    txtSubTitle->setText(text(subtitle));
    txtContent->setText(text(body));
    showPicture(imgCation, picture);
    QWidget::setTabOrder(txtHelpURL, btnCancel);
    QWidget::setTabOrder(btnCancel, btnBack);
    QWidget::setTabOrder(btnBack, btnNext);
    makeDefaultButton(btnNext, true);
    btnCancel->setFocus(Qt::OtherFocusReason);
    // A visit to this page begins a new round of USB attempts, so retries counted in an earlier
    // round do not shorten it.
    w->retryUsbConnectCount = 0;
}

// timerCount is left as it is, so a later appearance continues at the same step;
// stopHawthornAnimation is the one that also resets it. The poll timer is not touched, because the
// language page goes on using it after this page is gone.
void QVOpenQuvindraViewController::viewDidDisappear() {
    // The animation pauses at its step; the poll goes on.
    if (timmerAnime) {
        timmerAnime->stop();
        timmerAnime->deleteLater();
        timmerAnime = nullptr;
    }
}

// One step a second through a cycle of nine. Steps 0 to 2 show pictures 00, 01 and 02 with the
// first caption bold, steps 3 to 5 hold picture 03 with the second caption and the extension text,
// and steps 6 to 8 hold picture 04 with the third caption.
void QVOpenQuvindraViewController::timerAnimeChangeAction() {
    // The extension text belongs to the middle steps only. Clearing it first means the other steps
    // need not care about it.
    txtploverExtension->clear();
    int bold = 1;
    QString picture;
    switch (timerCount) {
    case 0:
    case 1:
    case 2:
        picture = QStringLiteral("img_howto_connect_0%1").arg(timerCount);
        break;
    case 3:
    case 4:
    case 5:
        bold = 2;
        picture = QStringLiteral("img_howto_connect_03");
        txtploverExtension->setText(text("IDS_TITIE_EXTENSION"));
        break;
    default:
        bold = 3;
        picture = QStringLiteral("img_howto_connect_04");
        break;
    }
    resizeTextContent(bold);
    showPicture(imgploverAnime, picture);
    // After step 8 the sum is 9 and the counter returns to 0, so it stays between 0 and 8.
    timerCount = timerCount + 1 == 9 ? 0 : timerCount + 1;
}

// Stops the timer and puts the page back to the first picture, for leaving the page by Next or
// Back.
void QVOpenQuvindraViewController::stopHawthornAnimation() {
    viewDidDisappear();
    // Picture 00 is put up right here, so the next run continues with step 1 and does not show the
    // first picture for a second interval.
    timerCount = 1;
    txtploverExtension->clear();
    resizeTextContent(1);
    showPicture(imgploverAnime, QStringLiteral("img_howto_connect_00"));
}

// Begins asking the scan daemon for the scanner every half second. Calling it while the poll runs
// does nothing, so this page and the language page can both call it when they appear and still
// share one timer.
void QVOpenQuvindraViewController::startTimerRepeat() {
    if (timerRepeat) return;
    timerRepeat = new QTimer(this);
    timerRepeat->setInterval(500);
    connect(timerRepeat, &QTimer::timeout, this, [this] { getIsConnect(); });
    timerRepeat->start();
    // The first question goes out at once; waiting for the timer would delay it by 500 ms.
    getIsConnect();
}

// Has no effect when no poll runs, so callers need not check. A question already sent may still be
// answered afterwards; getIsConnect deals with that by looking at the page shown.
void QVOpenQuvindraViewController::stopTimerRepeat() {
    if (!timerRepeat) return;
    timerRepeat->stop();
    timerRepeat->deleteLater();
    timerRepeat = nullptr;
}

// One question of the poll. The answer is taken to the main queue, since it touches widgets and
// page state, and the weak pointer is checked there because the page may be gone by then. An
// empty, malformed or unfitting reply changes nothing, and the timer asks again.
void QVOpenQuvindraViewController::getIsConnect() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    const QPointer<QVOpenQuvindraViewController> self(this);
    w->client().XPCGetIsConnect(
        [self](const QVariantMap& reply) {
            qv::mainQueueAsync([self, reply] {
                if (!self || !self->wnd()) return;
                if (reply.isEmpty()) {
                    QVLOG_ERROR("getIsConnect reply is nil");
                    return;
                }
                const QVariant connected = reply.value(QStringLiteral("BConnect"));
                const QVariant type = reply.value(QString::fromLatin1(info::DEVICETYPE));
                // A missing key gives an invalid value, which cannot be converted. Strings are
                // refused too: a text that is not a number converts to 0, and a BConnect of 0 is
                // the very value that counts as found below.
                if (!connected.canConvert<qint64>() || connected.typeId() == QMetaType::QString ||
                    type.typeId() == QMetaType::QString || !type.canConvert<qint64>())
                    return;
                // Going on takes both a BConnect of 0 and the Harrier as the reported type. A
                // reply of 0 with another model's type leaves the poll running.
                if (connected.toLongLong() != 0 || type.toLongLong() != qint64(DeviceType::Device_HARRIER))
                    return;
                // Remembered before the page check: the waiting page reads bConnect and hides its
                // Back button for a Harrier found this way.
                self->bConnect = 0;
                // The connection may only start from the two pages that wait for the scanner. This
                // also drops a late second answer: once the first has brought up the waiting page,
                // the index no longer fits and no second connection begins.
                const WindowIndex shown = self->wnd()->getWindowIndex();
                if (shown != WindowIndex::OpenQuvindraView && shown != WindowIndex::QVInitializeSetView)
                    return;
                // The poll ends before the connection starts, so no further tick asks while the
                // daemon is connecting.
                self->stopTimerRepeat();
                self->startUsbConnection();
            });
        },
        [](const QVXPCError& error) { QVLOG_ERROR("getIsConnect(): %d", error.code); });
}

// Moves to the waiting page and starts the USB connection. Shared by the poll, by Next on this
// page and by Next on the language page, so the steps stay the same for each.
void QVOpenQuvindraViewController::startUsbConnection() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    w->setWizardWinodw(WindowIndex::ConnectWattingView);
    // The waiting type is set before initView is called, because initView chooses its texts, the
    // Back button and the seconds counter by it. Called with an earlier type still in place, the
    // page would announce the wrong kind of connection.
    w->qvConnectWaittingController()->wattingConnectType = WattingMode::WattingMode_USB;
    w->qvConnectWaittingController()->initView();
    w->performConnectAfter(ConnectMode::UsbConnectMode, 0);
}

// Blocks or frees the three buttons together, so that neither a second press nor a page change by
// button can come between a question to the daemon and its answer.
void QVOpenQuvindraViewController::setButtonsEnabled(bool enabled) {
    for (QVColorButton* b : {btnNext.data(), btnBack.data(), btnCancel.data()})
        if (b) b->setEnabled(enabled);
}

// What Next does depends on the model. Falcon and Condor on the USB road first ask the daemon what
// the touch panel shows, the Plover stops its animation, the Harrier goes to its next set-up page,
// and the others connect straight away.
void QVOpenQuvindraViewController::nextButtonAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    switch (w->willConnectDevice) {
    case DeviceType::Device_FALCON:
    case DeviceType::Device_CONDOR: {
        if (connectionMode == 1) {
            // The pictures of the instructions page are reset before it is shown, so it does not
            // come up at a step left from an earlier visit.
            w->qvInitialSettingInstructionsController()->initPicDispaly();
            w->setWizardWinodw(WindowIndex::InitialSettingInstructionsView);
            return;
        }
        if (connectionMode != 0) return;
        // Every way out of the question gives the buttons back: the reply, the send error and the
        // time-out each call setButtonsEnabled with true.
        setButtonsEnabled(false);
        const QPointer<QVOpenQuvindraViewController> self(this);
        // One answer per press: the reply, the send error or the time-out, whichever comes first.
        const auto settle = startAnswerBound(this, panelStatusTimeoutMs, [this] {
            QVLOG_ERROR("nextButtonAction(_:): the scan daemon did not tell the panel status in time");
            setButtonsEnabled(true);
        });
        w->client().XPCDeviceLCDStatus(
            w->willConnectDevice,
            [self, settle](const QVariantMap& reply) {
                qv::mainQueueAsync([self, settle, reply] {
                    // The order of these checks matters: the page must still exist before settle
                    // is asked, and settle then tells whether this answer is the first. After a
                    // time-out it says no, so a reply that comes late cannot change the page under
                    // the user.
                    if (!self || !settle() || !self->wnd()) return;
                    self->setButtonsEnabled(true);
                    const QVariant lcd = reply.value(QString::fromLatin1(LCDSTATUS));
                    // A reply without a usable panel status leaves the user on this page with the
                    // buttons enabled again, so Next can be pressed once more.
                    if (lcd.typeId() == QMetaType::QString || !lcd.canConvert<qint64>()) return;
                    // A panel at the connection method leads to the page for a finished panel
                    // set-up, one at the start mode to the touch panel page. Any other status
                    // starts the USB connection.
                    if (lcd.toLongLong() == qint64(QVLCDStatus::QVConnectMethod))
                        self->wnd()->setWizardWinodw(WindowIndex::SettingPanelCompleteView);
                    else if (lcd.toLongLong() == qint64(QVLCDStatus::QVLAN_StartMode))
                        self->wnd()->setWizardWinodw(WindowIndex::SettingTouchPanelView);
                    else
                        self->startUsbConnection();
                });
            },
            [self, settle](const QVXPCError& error) {
                QVLOG_ERROR("nextButtonAction(_:): %d", error.code);
                // The error handler also goes through the main queue, because it changes widgets,
                // and through settle, so that it does not act after a reply or a time-out.
                qv::mainQueueAsync([self, settle] {
                    if (self && settle()) self->setButtonsEnabled(true);
                });
            });
        return;
    }
    case DeviceType::Device_PLOVER:
        stopHawthornAnimation();
        startUsbConnection();
        return;
    case DeviceType::Device_HARRIER:
        w->setWizardWinodw(w->bBle ? WindowIndex::InitializeQuvindraView : WindowIndex::QVInitializeSetView);
        return;
    default:
        startUsbConnection();
        return;
    }
}

// Goes back along the road the page was entered by. Falcon and Condor with a connection mode other
// than 0 came from the Wi-Fi page; the Harrier on the Bluetooth road came from the cable page; the
// rest return to the connect-to-computer page.
void QVOpenQuvindraViewController::backButtonAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    const DeviceType type = w->willConnectDevice;
    if ((type == DeviceType::Device_FALCON || type == DeviceType::Device_CONDOR) && connectionMode != 0) {
        w->setWizardWinodw(WindowIndex::WifiConnectView);
        return;
    }
    if (type == DeviceType::Device_PLOVER) {
        stopHawthornAnimation();
    } else if (type == DeviceType::Device_HARRIER) {
        if (w->bBle) {
            // Taken back together with the page, because this flag decides both the poll and the
            // target of Next when the open page appears again.
            w->bBle = false;
            w->setWizardWinodw(WindowIndex::BlueUSBConnectCableView);
            return;
        }
        // Disappearing does not end the poll, so leaving the USB road has to stop it here.
        // Otherwise it would keep asking the daemon from a page no longer shown.
        stopTimerRepeat();
    }
    w->setWizardWinodw(WindowIndex::UsbConnectPCView);
}

void QVOpenQuvindraViewController::txtHelpURLAction() {
    if (!wnd()) return;
    QVHelp::openURLInBrowser(qint64(wnd()->willConnectDevice), QStringLiteral("tb_power_not_on"), 0, true,
                             QString(), QString());
}

// ---------------------------------------------------------------- page 3: waiting for the daemon

QVConnectWaittingController::QVConnectWaittingController(QObject* parent)
    : QVWizardPage(WindowIndex::ConnectWattingView, parent) {}

// Builds the counter line, such as 12 / 60 followed by the word for seconds. Arabic has both
// numbers written by the locale, so they get its digits; other languages get plain digits. The 60
// is the same bound that tick counts to.
QString QVConnectWaittingController::countText(int count) {
    const bool arabic = qv::appkit::isArabicOC();
    const QLocale locale;
    const QString n = arabic ? locale.toString(count) : QString::number(count);
    const QString max = arabic ? locale.toString(60) : QStringLiteral("60");
    return QStringLiteral("%1 / %2 %3").arg(n, max, qv::strings::localizedString("IDS_TITLE_SECOND"));
}

QWidget* QVConnectWaittingController::loadView() {
    QWidget* view = QVWizardPage::loadView();
    txtSubtitle = addText("txtSubtitle");
    imgViewGuru = addPicture("imgViewGuru");
    imgViewGuru->setFixedSize(48, 48);
    // Kept as the unturned original. Each step of the animation turns this picture and not the
    // previous result, so the smoothing does not blur it a little more every time.
    guru_ = wizardImage(QStringLiteral("anm_load"));
    txtSSIDName = addText("txtSSIDName");
    txtSSIDValue = addText("txtSSIDValue");
    txtWattingInfo = addText("txtWattingInfo");
    txtCount = addText("txtCount");
    txtCount->setAlignment(Qt::AlignCenter);
    btnNext->hide();
    connect(btnBack, &QAbstractButton::clicked, this, [this] { btnBackAction(); });
    return view;
}

// Lays the page out for the value of wattingConnectType, which the caller must set first. It may
// run again while the page is shown; the callers that start a USB connection do this after the
// page change.
void QVConnectWaittingController::initView() {
    view();
    btnBack->setEnabled(true);
    btnCancel->setEnabled(true);
    btnNext->hide();
    txtSSIDName->hide();
    txtSSIDValue->hide();
    const bool usb = wattingConnectType == WattingMode::WattingMode_USB;
    switch (wattingConnectType) {
    case WattingMode::WattingMode_Wifi:
    case WattingMode::WattingMode_Ble:
        txtTitle->setText(text("IDS_TITLE_WIFI_CONNECT_SETTING"));
        txtSubtitle->setText(text("IDS_TITLE_WATTING_WIFI_CONNECT_INFO"));
        if (wattingConnectType == WattingMode::WattingMode_Ble) {
            txtSSIDName->show();
            txtSSIDValue->show();
            txtSSIDName->setText(text("IDS_BLUE_NETWORK_NAME"));
        }
        break;
    case WattingMode::WattingMode_Ping:
        txtTitle->setText(text("IDS_TITLE_QUVINDRA_NETWORK_PINGING"));
        txtSubtitle->setText(text("IDS_TITLE_QUVINDRA_NETWORK_PINGING_INFO"));
        break;
    case WattingMode::WattingMode_USB:
        txtTitle->setText(text("IDS_TITLE_USB_CABLE_CONNECTING"));
        txtSubtitle->setText(text("IDS_TITLE_WATTING_CONNECT_INFO"));
        break;
    }
    QVWizardWindowController* w = wnd();
    // The Harrier found on USB by the open-the-scanner page cannot go back.
    const auto* opening =
        w ? qobject_cast<QVOpenQuvindraViewController*>(w->page(WindowIndex::OpenQuvindraView)) : nullptr;
    const bool harrierFound =
        opening && w->willConnectDevice == DeviceType::Device_HARRIER && opening->bConnect == 0;
    // Going back is offered for USB only, and not to a Harrier that the poll found, since the poll
    // would find it again on the page behind.
    btnBack->setVisible(usb && !harrierFound);
    if (usb) {
        // While the window for the older models is visible the counter is stopped and the rest of
        // the set-up is skipped, so this page does not count behind that window. tick applies the
        // same condition to a counter already running.
        if (w && w->oldBundleWindow && w->oldBundleWindow->isVisible()) {
            stopTextChangeAction();
            return;
        }
        startTextChangeAction();
    }
    btnCancel->show();
    btnCancel->setText(text(IDS_BTN_CANCEL));
    btnBack->setText(text(IDS_BTN_BACK));
    qvGaryButtons = {btnBack, btnCancel};
    QVBaseViewController::initView();
    txtCount->setVisible(usb);
    txtWattingInfo->setVisible(usb);
    if (usb) {
        // The counter starts at 1, not 0, as startTextChangeAction does, so both put up the same
        // first text.
        txtCount->setText(countText(1));
        txtWattingInfo->clear();
    }
}

// Closes sheets still open on the window, then starts the turning picture. The wait picture and
// the seconds counter have separate timers: this one lives from appearing to disappearing, the
// counter is started from initView and only for USB.
void QVConnectWaittingController::viewDidAppear() {
    if (QVWizardWindowController* w = wnd(); w && w->isWindowLoaded())
        qv::appkit::SheetRegistry::shared().endSheets(w->window());
    rotateIndex = 0;
    if (!timmer) {
        timmer = new QTimer(this);
        // Integer division gives 142 ms, about seven steps a second. With 30 steps to a full turn,
        // one turn takes a little over four seconds.
        timmer->setInterval(1000 / 7);
        connect(timmer, &QTimer::timeout, this, [this] { repeatRotateWaitImage(); });
        timmer->start();
    }
    // Draws the first picture at once, so the page does not stand without one until the timer
    // first fires.
    repeatRotateWaitImage();
    btnCancel->setFocus(Qt::OtherFocusReason);
    QWidget::setTabOrder(btnCancel, btnBack);
}

void QVConnectWaittingController::viewDidDisappear() {
    if (timmer) {
        timmer->stop();
        timmer->deleteLater();
        timmer = nullptr;
    }
    // The connection state ends with the wait, so the next connection does not begin with the
    // state of this one.
    if (wnd()) wnd()->lastXPCConnectInfo.connectState = 0;
}

// Turns the picture by 12 degrees a step, counter-clockwise; 30 steps of 12 make the full 360,
// which is why the index wraps at 30. Without a label or a loaded picture only the index moves.
void QVConnectWaittingController::repeatRotateWaitImage() {
    if (imgViewGuru && !guru_.isNull()) {
        QTransform turn;
        turn.rotate(-12.0 * rotateIndex);
        // A turned picture needs a larger box than the original. A square of 100 pixels turned by
        // 36 degrees needs about 140, so some 20 are cut off on each side below. Without the cut
        // the picture would swell and shrink as it turns.
        const QImage turned = guru_.transformed(turn, Qt::SmoothTransformation);
        // Cut back to the picture's own size about its centre.
        const QRect middle((turned.width() - guru_.width()) / 2, (turned.height() - guru_.height()) / 2,
                           guru_.width(), guru_.height());
        imgViewGuru->setPixmap(QPixmap::fromImage(turned.copy(middle)));
    }
    rotateIndex = (rotateIndex + 1) % 30;
}

// Restarts the counter at 1. The old timer is stopped first, so calling this twice, as happens
// when initView runs again, leaves one timer and the counter does not run at double speed.
void QVConnectWaittingController::startTextChangeAction() {
    view();
    stopTextChangeAction();
    timerCount = 1;
    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &QVConnectWaittingController::tick);
    timer_->start();
    txtCount->setText(countText(timerCount));
}

// Runs once a second and ends itself after 60, when the page is hidden, or when the older models'
// window shows. Because of the second condition viewDidDisappear need not stop this timer. The end
// of the count only clears the texts; it does not break off the connection.
void QVConnectWaittingController::tick() {
    QVWizardWindowController* w = wnd();
    // isHidden is about this widget being hidden itself; a hidden parent window alone does not
    // make it true, so the count goes on in that case.
    if (timerCount + 1 > 60 || view()->isHidden() ||
        (w && w->oldBundleWindow && w->oldBundleWindow->isVisible())) {
        stopTextChangeAction();
        return;
    }
    ++timerCount;
    txtCount->setText(countText(timerCount));
    // The hint changes when the counter reaches 11, 21, 31, 41 and 51. At 11 the quotient is 1,
    // odd, and the first text comes; at 21 it is 2, even, and the second comes. During the first
    // ten seconds there is no hint.
    if ((timerCount - 1) % 10 == 0)
        txtWattingInfo->setText(
            text((timerCount / 10) % 2 == 1 ? "IDS_TITLE_WAITTING_INFO1" : "IDS_TITLE_WAITTING_INFO2"));
}

// May be called without a running timer and before the page is built, hence the checks.
// deleteLater is needed because tick calls this from the timer's own signal, where deleting the
// timer directly would destroy an object still in use.
void QVConnectWaittingController::stopTextChangeAction() {
    if (timer_) {
        timer_->stop();
        timer_->deleteLater();
        timer_ = nullptr;
    }
    if (txtCount) txtCount->clear();
    if (txtWattingInfo) txtWattingInfo->clear();
}

// Asks before stopping, with one of two questions. While no serial number is known, or for the
// Harrier with bModeViewSerNum set, it is the general question about quitting. With a scanner
// already known, it is the question about giving up the Wi-Fi set-up, whose answer goes to the
// window controller.
void QVConnectWaittingController::cancelButtonAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    const bool red = w->willConnectDevice == DeviceType::Device_HARRIER && w->bModeViewSerNum;
    if (red || w->connectedDeviceInfo.DeviceSerialNo.isEmpty()) {
        w->showQuitQuestion();
        return;
    }
    MessageMode mode = MessageMode::make(IDS_BTN_DO_STOP, IDS_BTN_CANCEL);
    mode.strTxt = text("IDS_TITLE_DLG_CANCEL_WIFI_SETTING");
    mode.strInfo = text("IDS_TITLE_DLG_CANCEL_WIFI_SETTING_INFO");
    showComfirmMessage(nullptr, w->window(), mode,
                       [w](qint64 response) { w->wifiSettingCancelMsgCallBack(response); });
}

// Takes the attempt back on both sides: first the requests still waiting in the wizard are
// cancelled, then the daemon is told to stop. In the other order a waiting request could still
// reach the daemon after the cancel.
void QVConnectWaittingController::btnBackAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    w->lastXPCConnectInfo.didConnect = false;
    w->cancelPerformConnect(w->lastXPCConnectInfo.connectType);
    // The first request of this wait may not have gone out yet: it goes too.
    if (wattingConnectType == WattingMode::WattingMode_USB)
        w->cancelPerformConnect(ConnectMode::UsbConnectMode);
    w->brackenConnectCancel2XPC(qint64(CancelMode::BackMode));
}

// ---------------------------------------------------------------- page 5: connected

QVConnectSuccessedController::QVConnectSuccessedController(QObject* parent)
    : QVWizardPage(WindowIndex::ConnectSuccessedView, parent) {}

// Sorts the connected scanner into the case that decides the buttons of this page. The order of
// the tests counts: a disabled Wi-Fi wins over everything, then method 1, then the model and
// firmware, and only then methods 2 and 0. Type 51 with method 1 therefore gives WifiDirect, while
// with method 0 it gives NewFirm.
UsbConnectFinishedStatus QVConnectSuccessedController::usbStatusOf(const QVDevice& d) {
    using S = UsbConnectFinishedStatus;
    if (d.WifiDisableMode == 1) return S::UsbFinishedStatus_WifiOff;
    if (d.QuvindraConnectionMethod == 1)
        return d.DeviceType == 50 ? S::UsbFinishedStatus_NewFirm : S::UsbFinishedStatus_WifiDirect;
    // Versions are compared as text, character by character, and an equal version already counts
    // as new. Type 17 below this version goes on to the method tests, so with method 0 it ends as
    // WifiAccessPoint.
    if (d.DeviceType == 17 && d.FirmVersion.compare(QLatin1String(NEW_FIRM_WIFITOOL_SUPPORT_VERSION)) >= 0)
        return S::UsbFinishedStatus_NewFirm;
    if (d.DeviceType == 19 && d.FirmVersion.compare(QLatin1String(CONDOR_FIRM_WIFITOOL_SUPPORT_VERSION)) >= 0)
        return S::UsbFinishedStatus_NewFirm;
    if (d.DeviceType == 50 || d.DeviceType == 51) return S::UsbFinishedStatus_NewFirm;
    if (d.QuvindraConnectionMethod == 2) return S::UsbFinishedStatus_WifiOff;
    if (d.QuvindraConnectionMethod == 0) return S::UsbFinishedStatus_WifiAccessPoint;
    // A method outside 0 to 2 is logged and handled like Wi-Fi switched off, which leaves the page
    // with a plain Next button.
    QVLOG_ERROR("QuvindraConnectionMethod is %lld!", static_cast<long long>(d.QuvindraConnectionMethod));
    return S::UsbFinishedStatus_WifiOff;
}

// The two Wi-Fi cases return inside the first switch; USB leaves it and is decided by the model
// below. The region only matters for the Kestrel and the Merlin on USB.
QString QVConnectSuccessedController::connectedPicture(ConnectFinishedStatus status, DeviceType type,
                                                       bool blackRegion) {
    switch (status) {
    case ConnectFinishedStatus::ConnectFinished_WIFI_AP:
        if (type == DeviceType::Device_HARRIER) return QStringLiteral("Img_Harrier_Connected_Wifi_AP");
        return type == DeviceType::Device_PLOVER ? QStringLiteral("img_success_acpoint_Plover")
                                                 : QStringLiteral("img_success_acpoint");
    case ConnectFinishedStatus::ConnectFinished_WIFI_Direct:
        return type == DeviceType::Device_PLOVER ? QStringLiteral("img_success_acpoint_Plover")
                                                 : QStringLiteral("img_success_direct");
    case ConnectFinishedStatus::ConnectFinished_USB:
        break;
    }
    switch (type) {
    case DeviceType::Device_KESTREL:
        return blackRegion ? QStringLiteral("img_success_usb_Kestrel_b")
                           : QStringLiteral("img_success_usb_Kestrel");
    case DeviceType::Device_PLOVER:
        return QStringLiteral("img_connect_usb_Plover");
    case DeviceType::Device_HARRIER:
        return QStringLiteral("Img_Harrier_ConnectionCompleted");
    case DeviceType::Device_MERLIN:
        return blackRegion ? QStringLiteral("Img_MerlinBK_ConnectionCompleted")
                           : QStringLiteral("Img_Merlin_ConnectionCompleted");
    default:
        return QStringLiteral("img_success_usb");
    }
}

QWidget* QVConnectSuccessedController::loadView() {
    QWidget* view = QVWizardPage::loadView();
    txtSubtitle = addText("txtSubtitle");
    imgViewConnected = addPicture("imgViewConnected");
    txtAppAutoClose = addText("txtAppAutoClose");
    auto* note = new QHBoxLayout;
    imgViewDazuIcon = new QLabel(view);
    imgViewDazuIcon->setObjectName(QStringLiteral("imgViewDazuIcon"));
    txtDazuIconInfo = new QLabel(view);
    txtDazuIconInfo->setObjectName(QStringLiteral("txtDazuIconInfo"));
    txtDazuIconInfo->setWordWrap(true);
    txtDazuIconInfo->setFixedWidth(385);
    note->addWidget(imgViewDazuIcon);
    note->addWidget(txtDazuIconInfo, 1);
    content()->addLayout(note);
    txtHelpDazuIconURL = addLink("txtHelpDazuIconURL");
    txtHelpURL = addLink("txtHelpURL");
    btnWifiConnect = new QVColorButton(view);
    btnWifiConnect->setObjectName(QStringLiteral("btnWifiConnect"));
    btnEndSetup = new QVColorButton(view);
    btnEndSetup->setObjectName(QStringLiteral("btnEndSetup"));
    // Each button goes in directly before Next, so the order of this list is the order on screen:
    // End set-up is placed first, then Continue with Wi-Fi slips between it and Next.
    for (QVColorButton* b : {btnEndSetup.data(), btnWifiConnect.data()}) {
        b->setMinimumSize(110, 32);
        // The button row is found as the last item in the layout of the widget that holds Next. If
        // that item is not a box layout the buttons are not placed in a row, but they still exist
        // and the rest of the page can use them.
        if (auto* row = qobject_cast<QBoxLayout*>(btnNext->parentWidget()
                                                      ->layout()
                                                      ->itemAt(btnNext->parentWidget()->layout()->count() - 1)
                                                      ->layout()))
            row->insertWidget(row->indexOf(btnNext), b);
    }
    connect(btnNext, &QAbstractButton::clicked, this, [this] { btnNextAction(); });
    connect(btnEnd, &QAbstractButton::clicked, this, [this] { btnEndAction(); });
    connect(btnEndSetup, &QAbstractButton::clicked, this, [this] { btnEndAction(); });
    txtHelpDazuIconURL->action = [this](qv::dazu::QVLinkedTextField*) {
        if (wnd())
            QVHelp::openURLInBrowser(qint64(wnd()->willConnectDevice), QStringLiteral("ope_basic_icon_menu"),
                                     0, true, QString(), QString());
    };
    txtHelpURL->action = [this](qv::dazu::QVLinkedTextField*) {
        if (wnd())
            QVHelp::openURLInBrowser(qint64(wnd()->willConnectDevice), QStringLiteral("wf_connect_pc_direct"),
                                     0, true, QString(), QString());
    };
    return view;
}

// The picture name is put together from the theme and the writing direction: dark and Arabic give
// img_success_status_mac_d_arabic, light and left to right the bare name. initView builds the same
// name, so a new variant has to be added in both places.
void QVConnectSuccessedController::doThemeChange() {
    const bool dark = qv::appkit::isDarkModeOC();
    const bool arabic = qv::appkit::isArabicOC();
    showPicture(imgViewDazuIcon, QStringLiteral("img_success_status_mac") +
                                     (dark ? QStringLiteral("_d") : QString()) +
                                     (arabic ? QStringLiteral("_arabic") : QString()));
    QVBaseViewController::doThemeChange();
}

// Sets the texts of all buttons and links, though most are not shown together. Which of them the
// user sees is decided later in updateConnectedLayout, which also replaces the title of Next in
// some cases.
void QVConnectSuccessedController::initView() {
    view();
    btnBack->hide();
    btnCancel->hide();
    txtTitle->setText(text("IDS_TITLE_WIFI_CONNECT_SUCCESS"));
    txtSubtitle->setText(text("IDS_TITLE_CONNECT_SUCCESS_INFO"));
    txtDazuIconInfo->setText(text("IDS_TITLE_DAZU_ICON_INFO"));
    txtAppAutoClose->setText(text("IDS_TITLE_APP_AUTO_CLOSE"));
    txtHelpDazuIconURL->setStringValue(text("IDS_HELP_LINK_DAZU_ICON_INFO"));
    txtHelpURL->setStringValue(text("IDS_HELP_LINK_IDRECT_CONNECT"));
    btnNext->setText(text(IDS_BTN_NEXT));
    btnWifiConnect->setText(text("IDS_BTN_CONTINUE_WIFI_CONNECT"));
    btnEndSetup->setText(text("IDS_BTN_END_SETUP"));
    btnEnd->setText(text(IDS_BTN_END));
    const bool dark = qv::appkit::isDarkModeOC();
    const bool arabic = qv::appkit::isArabicOC();
    showPicture(imgViewDazuIcon, QStringLiteral("img_success_status_mac") +
                                     (dark ? QStringLiteral("_d") : QString()) +
                                     (arabic ? QStringLiteral("_arabic") : QString()));
    qvGaryButtons = {btnEndSetup};
    qvBlueButtons = {btnNext, btnWifiConnect};
    qvLinkUrls = {txtHelpURL};
    QVBaseViewController::initView();
}

void QVConnectSuccessedController::showDazuIconNote(bool shown) {
    for (QWidget* v : {(QWidget*)txtDazuIconInfo, (QWidget*)imgViewDazuIcon, (QWidget*)txtHelpDazuIconURL})
        v->setVisible(shown);
}

// The USB case is worked out anew from the connected scanner each time, before the layout that
// depends on it. How the scanner was connected, brackenConnectedStatus, is not set here and must
// be right by now.
void QVConnectSuccessedController::viewWillAppear() {
    if (wnd()) brackenUsbConnectStatus = usbStatusOf(wnd()->connectedDeviceInfo);
    updateConnectedLayout();
}

// Hides everything that can vary, then shows the parts for one of three situations: a Wi-Fi
// connection, a start with -DeviceType, or the ordinary USB road split by brackenUsbConnectStatus.
// Since it starts from nothing shown, it can be run again after any of them.
void QVConnectSuccessedController::updateConnectedLayout() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    hideAll({btnNext, btnEnd, btnWifiConnect, btnEndSetup, txtHelpURL, txtDazuIconInfo, imgViewDazuIcon,
             txtHelpDazuIconURL, txtAppAutoClose});
    const DeviceType type = w->willConnectDevice;
    showPicture(imgViewConnected, connectedPicture(brackenConnectedStatus, type, QVCIIsBlackKestrelRegion()));
    // The Harrier and the Merlin do without the note about the icon; the other models get it
    // wherever the layout reaches showDazuIconNote.
    const bool note = type != DeviceType::Device_HARRIER && type != DeviceType::Device_MERLIN;
    const auto show = [](QVColorButton* b, bool isDefault) {
        b->show();
        if (isDefault) makeDefaultButton(b, true);
    };
    if (brackenConnectedStatus != ConnectFinishedStatus::ConnectFinished_USB) {
        show(btnNext, true);
        btnNext->setFocus(Qt::OtherFocusReason);
        QWidget::setTabOrder(btnNext, txtHelpDazuIconURL);
        showDazuIconNote(note);
        // With -account or -plist the wizard closes by itself on the completion page, so the
        // button already reads End here.
        btnNext->setText(text(w->gWizardArguments == QLatin1String("-account") ||
                                      w->gWizardArguments == QLatin1String("-plist")
                                  ? IDS_BTN_END
                                  : IDS_BTN_NEXT));
        return;
    }
    if (w->gWizardArguments == QLatin1String("-DeviceType")) {
        // A silent start does not stop at this page: it moves on at once, without a button being
        // shown.
        if (w->silentMode != 0) {
            w->gotoVideoTutorialView();
            return;
        }
        show(btnEnd, true);
        btnEnd->setFocus(Qt::OtherFocusReason);
        // The text announces that the wizard closes by itself; viewDidAppear starts the matching
        // timer of five seconds when silentMode is 0 and the model is a current one.
        txtAppAutoClose->show();
        return;
    }
    // Used for the cases where Next is the last step of an account start. The NewFirm case leaves
    // the title alone, as further pages may follow it.
    const char* nextTitle = w->gWizardArguments == QLatin1String("-account") ? IDS_BTN_END : IDS_BTN_NEXT;
    switch (brackenUsbConnectStatus) {
    case UsbConnectFinishedStatus::UsbFinishedStatus_NewFirm:
        show(btnNext, true);
        btnNext->setFocus(Qt::OtherFocusReason);
        QWidget::setTabOrder(btnNext, txtHelpDazuIconURL);
        break;
    case UsbConnectFinishedStatus::UsbFinishedStatus_WifiAccessPoint:
        // Continue with Wi-Fi comes with the Wi-Fi road; End set-up stands alone until then.
        show(btnEndSetup, true);
        btnEndSetup->setFocus(Qt::OtherFocusReason);
        QWidget::setTabOrder(btnEndSetup, txtHelpDazuIconURL);
        break;
    case UsbConnectFinishedStatus::UsbFinishedStatus_WifiOff:
        show(btnNext, true);
        btnNext->setFocus(Qt::OtherFocusReason);
        QWidget::setTabOrder(btnNext, txtHelpDazuIconURL);
        btnNext->setText(text(nextTitle));
        break;
    case UsbConnectFinishedStatus::UsbFinishedStatus_WifiDirect:
        show(btnNext, true);
        txtHelpURL->show();
        btnNext->setFocus(Qt::OtherFocusReason);
        QWidget::setTabOrder(btnNext, txtHelpDazuIconURL);
        // The help link about the direct connection exists only in this case, so it is added to
        // the end of the focus chain here.
        QWidget::setTabOrder(txtHelpDazuIconURL, txtHelpURL);
        btnNext->setText(text(nextTitle));
        break;
    }
    showDazuIconNote(note);
}

void QVConnectSuccessedController::viewDidAppear() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    // Type 51 keeps its own value of IsSkipFirmUpdate; for every other type it is set to 2 as soon
    // as the connected page appears.
    if (w->connectedDeviceInfo.DeviceType != 51) w->connectedDeviceInfo.IsSkipFirmUpdate = 2;
    if (w->gWizardArguments == QLatin1String("-DeviceType") && isCurrentModel(w->willConnectDevice) &&
        w->silentMode == 0)
        QTimer::singleShot(5000, w, [w] { w->terminateSelf(); });
    // The status is recorded already here, not only on the completion page, so it is written even
    // when the user ends the wizard at this point. A failed write is logged and the page goes on.
    if (!writeWizardLaunchedStatusPlist()) QVLOG_ERROR("write WizardLaunched Status 2 Plist failed.");
    if (w->willConnectDevice == DeviceType::Device_HARRIER &&
        w->gWizardArguments != QLatin1String("-DeviceType")) {
        showDazuIconNote(false);
        btnNext->setFocus(Qt::OtherFocusReason);
    }
}

// Only a Harrier connected over USB and sorted as NewFirm takes the longer way; all others go to
// the video tutorial step.
void QVConnectSuccessedController::btnNextAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    if (brackenUsbConnectStatus == UsbConnectFinishedStatus::UsbFinishedStatus_NewFirm &&
        w->lastXPCConnectInfo.connectType == ConnectMode::UsbConnectMode &&
        w->willConnectDevice == DeviceType::Device_HARRIER) {
        // With the social status at 1 the account page is left out: either the question about
        // importing profiles comes, or the completion page together with the scan window. Any
        // other status leads to the account page first.
        if (readWizardLaunchedStatusPlistForSocial() == 1) {
            if (w->connectedDeviceInfo.ShowMessage == 1) {
                w->showImportProfileMsg();
            } else {
                w->setWizardWinodw(WindowIndex::ConnectCompleteView);
                w->openScanWindow();
            }
        } else {
            w->willShowAccountView();
        }
        return;
    }
    // The question whether to go on with Wi-Fi comes with the Wi-Fi road.
    w->gotoVideoTutorialView();
}

void QVConnectSuccessedController::btnEndAction() {
    if (wnd()) wnd()->gotoVideoTutorialView();
}

// ---------------------------------------------------------------- page 7: complete

QVConnectCompleteController::QVConnectCompleteController(QObject* parent)
    : QVWizardPage(WindowIndex::ConnectCompleteView, parent) {}

// Picks the picture of the completion page from the model, the firmware, the receipt edition, the
// region and the writing direction. Most names get _arabic added at the end; two cases return
// early because that rule does not fit them.
QString QVConnectCompleteController::pictureOf(DeviceType type, const QVDevice& d, bool black, bool arabic) {
    // An AEDevice of 1 selects the receipt picture. It matters for Falcon, Condor and Harrier; the
    // other cases do not look at it.
    const bool receipt = d.AEDevice == 1;
    QString name;
    QString rtl;
    switch (type) {
    case DeviceType::Device_None:
        name = QStringLiteral("img_lets_try");
        break;
    case DeviceType::Device_FALCON:
        // A Falcon with firmware below this version gets the general picture and stops here. From
        // this version on it falls through and shares the Condor's pictures, so in Arabic with the
        // receipt edition the result is img_lets_try_new_re_arabic.
        if (d.FirmVersion.compare(QLatin1String(FALCON_FIRM_0V00_VERSION)) < 0) {
            name = QStringLiteral("img_lets_try");
            break;
        }
        [[fallthrough]];
    case DeviceType::Device_CONDOR:
        name = receipt ? QStringLiteral("img_lets_try_new_re") : QStringLiteral("img_lets_try_new");
        break;
    case DeviceType::Device_RAVEN:
        name = QStringLiteral("img_lets_try_Raven");
        break;
    case DeviceType::Device_ROBIN:
        name = QStringLiteral("img_lets_try_Robin");
        break;
    case DeviceType::Device_Heroni:
        name = QStringLiteral("img_lets_try_Heron");
        break;
    case DeviceType::Device_Finch:
    case DeviceType::Device_Finchi:
        name = QStringLiteral("img_lets_try_Finch");
        break;
    case DeviceType::Device_Osprey:
        name = QStringLiteral("img_lets_try_Osprey");
        break;
    case DeviceType::Device_KESTREL:
        name = black ? QStringLiteral("img_lets_try_Kestrel_b") : QStringLiteral("img_lets_try_Kestrel");
        break;
    case DeviceType::Device_PLOVER:
        name = QStringLiteral("img_lets_try_Plover_mac");
        break;
    case DeviceType::Device_HARRIER:
        if (receipt) {
            name = QStringLiteral("Img_lets_try_ReceiptEdition");
        } else {
            // The Harrier has one picture for both directions.
            return QStringLiteral("Img_lets_try_Harrierwh");
        }
        break;
    case DeviceType::Device_MERLIN:
        name = black ? QStringLiteral("img_lets_try_Merlinbk") : QStringLiteral("img_lets_try_Merlinwh");
        // The Arabic pictures of the Merlin begin with a capital I, unlike the others, so adding
        // the ending to the name above would give a name in the wrong case. They are written out
        // in full.
        if (arabic)
            return black ? QStringLiteral("Img_lets_try_Merlinbk_arabic")
                         : QStringLiteral("Img_lets_try_Merlinwh_arabic");
        break;
    }
    return arabic ? name + QStringLiteral("_arabic") : name;
}

QWidget* QVConnectCompleteController::loadView() {
    QWidget* view = QVWizardPage::loadView();
    txtScanInfo = addText("txtScanInfo");
    txtAction = addText("txtAction");
    imgScanner = addPicture("imgScanner");
    auto* colour = new QHBoxLayout;
    imgColor = new QLabel(view);
    imgColor->setObjectName(QStringLiteral("imgColor"));
    txtColor = new QLabel(view);
    txtColor->setObjectName(QStringLiteral("txtColor"));
    txtColor->setWordWrap(true);
    colour->addWidget(imgColor);
    colour->addWidget(txtColor, 1);
    content()->addLayout(colour);
    txtSelectIcon = addText("txtSelectIcon");
    txtHawthornJAM = addText("txtHawthornJAM");
    txtDataMan = addText("txtDataMan");
    txtProfileSync = addText("txtProfileSync");
    txtHelpURL = addLink("txtHelpURL");
    txtWatchVideo = addLink("txtWatchVideo");
    btnUse = new QVColorButton(view);
    btnUse->setObjectName(QStringLiteral("btnUse"));
    btnUse->setMinimumSize(110, 32);
    // The button row is the last item of the page's layout, as on the other pages that add
    // buttons. Let's use goes directly before End.
    if (auto* row = qobject_cast<QBoxLayout*>(view->layout()->itemAt(view->layout()->count() - 1)->layout()))
        row->insertWidget(row->indexOf(btnEnd), btnUse);
    connect(btnEnd, &QAbstractButton::clicked, this, [this] { btnEndAction(true); });
    connect(btnUse, &QAbstractButton::clicked, this, [this] { btnLetsUseAction(); });
    txtHelpURL->action = [this](qv::dazu::QVLinkedTextField*) {
        if (wnd())
            QVHelp::openURLInBrowser(qint64(wnd()->willConnectDevice), QStringLiteral("top"), 0, true,
                                     QString(), QString());
    };
    txtWatchVideo->action = [this](qv::dazu::QVLinkedTextField*) { watchVideoAction(); };
    return view;
}

// Sets every text once and hides the parts that only some models show. presentation brings those
// back by model, and setProfileColor shows the colour line.
void QVConnectCompleteController::initView() {
    view();
    btnBack->hide();
    btnCancel->hide();
    btnNext->hide();
    txtTitle->setText(text("IDS_TITLE_COMPLETE_USE"));
    txtScanInfo->setText(text("IDS_TITLE_COMPLETE_AUTOSCAN"));
    txtAction->setText(text("IDS_TITLE_LET_US_USE_ACTION_BRACKEN"));
    txtColor->setText(text("IDS_MSG_PROFILE_COLOR_INFO"));
    txtSelectIcon->setText(text("IDS_BLUE_SELECT_PROFILE_FROM_SCAN"));
    txtProfileSync->setText(text("IDS_PROFILE_CHANGE_THE_PROFILE_SYNCHRONIZATION_SETTINGS"));
    hideAll({imgColor, txtColor});
    btnEnd->setText(text(IDS_BTN_END));
    btnUse->setText(text("IDS_BTN_LETUSUSE"));
    txtHelpURL->setStringValue(text("IDS_HELP_LINK_ONLINE_HELP"));
    // The tutorial video's link is offered to the Harrier and the Merlin where the video exists.
    txtWatchVideo->setStringValue(text("IDS_TAMARACK_VIDEO_PLAY"));
    txtWatchVideo->hide();
    txtHawthornJAM->setText(text("IDS_TXT_HAWTHORN_JAM"));
    hideAll({txtHawthornJAM, txtProfileSync});
    qvBlueButtons = {btnUse, btnEnd};
    qvLinkUrls = {txtHelpURL, txtWatchVideo};
    QVBaseViewController::initView();
}

void QVConnectCompleteController::viewWillAppear() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    // Only a failure to send is of interest, so the reply handler is left empty; the page does not
    // wait for the daemon.
    w->client().XPCWizardWindowState(
        WindowState::State_LetsUseWindow, DeviceType::Device_FALCON, w->setupType(), {},
        [](const QVXPCError& error) { QVLOG_ERROR("the window state was not sent: %d", error.code); });
}

// Hides the window at once and ends the process after the given time, with 0 meaning immediately.
// The delay keeps the process alive for a moment after another program was launched, while the
// user already sees the wizard as closed.
void QVConnectCompleteController::closeAfter(int ms) {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    if (w->isWindowLoaded()) w->window()->hide();
    if (ms == 0)
        w->terminateSelf();
    else
        QTimer::singleShot(ms, w, [w] { w->terminateSelf(); });
}

// Uses the window controller without a check, so callers must have made sure that it exists;
// viewDidAppear and btnEndAction both do.
void QVConnectCompleteController::startHomeApplication() {
    if (!wnd()->launchApplicationProcess(QString::fromLatin1(QVHOME_BUNDLE_ID),
                                         {QString::fromLatin1(ARGUMENT_KEY_QVHOME1)}))
        QVLOG_ERROR("launch qvDazuMain failed.");
}

// Decides whether this page is shown to the user or only passed through. Depending on the start
// argument the wizard closes by itself, with or without starting the home application, or the page
// is filled in by presentation.
void QVConnectCompleteController::viewDidAppear() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    txtProfileSync->hide();
    const DeviceType type = w->willConnectDevice;
    if (type == DeviceType::Device_PLOVER)
        txtDataMan->setText(text("IDS_TITLE_DATA_MANAGE_PLOVER") + QStringLiteral("\n\n") +
                            text("IDS_TITLE_DATA_MANAGE"));
    else
        txtDataMan->setText(text("IDS_TITLE_DATA_MANAGE"));
    // If the older models' window is in front, or this page was hidden meanwhile, neither the
    // status is written nor the wizard closed, as the set-up is then not at its end.
    if (w->oldBundleWindow && w->oldBundleWindow->isVisible()) return;
    if (view()->isHidden()) return;
    if (!writeWizardLaunchedStatusPlist()) QVLOG_ERROR("write WizardLaunched Status 2 Plist failed.");
    const QString& mode = w->gWizardArguments;
    // The first match wins, so the order of the tests matters. A start with -DeviceType and
    // silentMode 1 launches the home application, even for a current model that the later test
    // would close at once. An argument such as -setup matches none of them and the page is shown.
    if (mode == QLatin1String("-DeviceType") && w->silentMode == 1) {
        startHomeApplication();
        closeAfter(1000);
    } else if (mode == QLatin1String("-account")) {
        closeAfter(1000);
    } else if (mode == QLatin1String("-DeviceType") && QVCISilentConnect() == 1 &&
               QVCIProfileManagedType() == 1) {
        startHomeApplication();
        closeAfter(1000);
    } else if (mode == QLatin1String("-DeviceType") && isCurrentModel(type) && QVCISilentConnect() == 0) {
        closeAfter(0);
    } else if (mode == QLatin1String("-plist")) {
        closeAfter(0);
    } else {
        presentation();
    }
}

// Fills the page for the connected model; the window controller must exist. The parts common to
// all models come first, then those for Harrier and Merlin, then the switch, whose text for
// txtAction replaces the one set at the start.
void QVConnectCompleteController::presentation() {
    QVWizardWindowController* w = wnd();
    const DeviceType type = w->willConnectDevice;
    const QVDevice& d = w->connectedDeviceInfo;
    txtAction->show();
    txtDataMan->show();
    txtAction->setText(text("IDS_TITLE_LET_US_USE_ACTION_TAMARACK"));
    btnUse->hide();
    makeDefaultButton(btnEnd, false);
    btnEnd->show();
    if (type == DeviceType::Device_HARRIER || type == DeviceType::Device_MERLIN) {
        // Shown at most once for this page object: hasShowMsg stays set when the user comes back.
        // The message waits 200 ms, so this function finishes laying out the page before the
        // dialog opens.
        if (!hasShowMsg && d.CreateDefaultProfile == 1) {
            QTimer::singleShot(200, this, [this] { showProfileSyncMsg(); });
            hasShowMsg = true;
        }
        // The hint about synchronization needs both: sync switched on and more than one scanner
        // counted. One scanner alone has nothing to synchronize with.
        if (w->connectedDeviceInfo.IsSync == 1 && w->connectedDeviceInfo.TamarackCount > 1)
            txtProfileSync->show();
        txtWatchVideo->hide();
        // GetCode means that the answer is not known yet. It is worked out once from region and
        // first interface language and kept in iShowVideo, so later visits skip the question.
        if (iShowVideo == qint64(QVShowVideo::GetCode)) {
            const QLocale locale;
            const QString region = locale.territory() == QLocale::AnyTerritory
                                       ? QString()
                                       : QLocale::territoryToCode(locale.territory());
            iShowVideo = qint64(isDisplayVideo(region, locale.uiLanguages().value(0)));
        }
        // The Merlin gets the link wherever the video exists, the Harrier only when AEDevice is 0,
        // so not in the receipt edition.
        if (iShowVideo == qint64(QVShowVideo::DisPalyVideo) &&
            (type != DeviceType::Device_HARRIER || d.AEDevice == 0))
            txtWatchVideo->show();
        txtSelectIcon->hide();
        txtDataMan->hide();
    }
    switch (type) {
    case DeviceType::Device_None:
    case DeviceType::Device_FALCON:
    case DeviceType::Device_CONDOR:
        txtSelectIcon->hide();
        txtAction->setText(text("IDS_TITLE_LET_US_USE_ACTION_BRACKEN"));
        break;
    case DeviceType::Device_KESTREL:
        txtSelectIcon->show();
        break;
    case DeviceType::Device_PLOVER:
        txtSelectIcon->show();
        txtHawthornJAM->show();
        break;
    case DeviceType::Device_HARRIER:
        txtAction->setText(text("IDS_TITLE_LET_US_USE_ACTION_TAMARACK"));
        break;
    case DeviceType::Device_MERLIN:
        txtAction->setText(text("IDS_TXT_TXTACTION_SUBTITLE"));
        break;
    default:
        break;
    }
    showPicture(imgScanner, pictureOf(type, d, QVCIIsBlackKestrelRegion(), qv::appkit::isArabicOC()));
    makeDefaultButton(btnEnd, true);
    const bool endOnly = type == DeviceType::Device_FALCON || type == DeviceType::Device_CONDOR ||
                         type == DeviceType::Device_HARRIER || type == DeviceType::Device_MERLIN;
    // Lists only the buttons this model uses. For the four models with End alone, and with no
    // model, Let's use is left out.
    qvBlueButtons = endOnly || type == DeviceType::Device_None
                        ? QList<QPointer<QVColorButton>>{btnEnd}
                        : QList<QPointer<QVColorButton>>{btnUse, btnEnd};
    // The focus chain follows the parts of the page: End, video link, help link for these three
    // models, and End, help link, Let's use for the others.
    if (type == DeviceType::Device_FALCON || type == DeviceType::Device_CONDOR ||
        type == DeviceType::Device_HARRIER) {
        QWidget::setTabOrder(btnEnd, txtWatchVideo);
        QWidget::setTabOrder(txtWatchVideo, txtHelpURL);
    } else {
        QWidget::setTabOrder(btnEnd, txtHelpURL);
        QWidget::setTabOrder(txtHelpURL, btnUse);
    }
    btnEnd->setFocus(Qt::OtherFocusReason);
}

// Works out the address when the link is pressed, from the region, the first interface language
// and the model's code. When there is no video for the combination the address is empty and
// nothing is opened. An empty language list gives an empty language, not an error.
void QVConnectCompleteController::watchVideoAction() {
    const QLocale locale;
    const QString region = locale.territory() == QLocale::AnyTerritory
                               ? QString()
                               : QLocale::territoryToCode(locale.territory());
    const QString code = wnd() ? getVedioTutorialDeviceName(wnd()->willConnectDevice) : QString();
    const QString url = tutorialVideoUrl(region, locale.uiLanguages().value(0), code);
    if (!url.isEmpty()) qv::profiles::QVHelp::openAddress(url);
}

void QVConnectCompleteController::showProfileSyncMsg() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    MessageMode mode = MessageMode::make(IDS_BTN_OK);
    mode.strTxt =
        text(w->connectedDeviceInfo.IsSync == 0 ? "IDS_MSG_PROFILE_NO_SYNC_TXT" : "IDS_MSG_PROFILE_SYNC_TXT");
    mode.strFirstButton = text(IDS_BTN_OK);
    showComfirmMessage(this, w->window(), mode, [](qint64) {});
}

// Keeps the colour in any case, but paints only when there is a colour and a window controller.
// The icon is a disc in the profile colour with the picture 001_s laid over it.
void QVConnectCompleteController::setProfileColor(std::optional<UserColor> color) {
    profileColor = color;
    if (!color || !wnd()) return;
    view();
    const qint64 code = wnd()->connectedDeviceInfo.DeviceType;
    // Only the types 17 and 19 show the colour line. For the others the picture is still painted,
    // but its label stays hidden as initView left it.
    if (code == 17 || code == 19) {
        imgColor->show();
        txtColor->show();
    }
    QImage icon = wizardImage(QStringLiteral("001_s"));
    if (!icon.isNull()) {
        QImage disc(icon.size(), QImage::Format_ARGB32_Premultiplied);
        // A new image holds undefined pixels, so it is cleared before painting; without this the
        // corners outside the disc could show leftovers.
        disc.fill(Qt::transparent);
        QPainter p(&disc);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(qv::profiles::color(*color, false));
        p.drawEllipse(disc.rect());
        p.drawImage(0, 0, icon);
        // The painter is ended before the image is converted, so that all drawing is finished and
        // the image is no longer being painted on.
        p.end();
        imgColor->setPixmap(QPixmap::fromImage(disc));
    }
}

// The argument tells a press by the user from a call by code. Only a press starts the home
// application, and only after a set-up start or a silent start with -DeviceType. The wizard closes
// after a second in every case.
void QVConnectCompleteController::btnEndAction(bool clicked) {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    if (clicked && (w->gWizardArguments == QLatin1String("-setup") ||
                    (w->silentMode == 1 && w->gWizardArguments == QLatin1String("-DeviceType"))))
        startHomeApplication();
    closeAfter(1000);
}

// A running home application is asked to open its scan window; one that is not running is started
// with arguments instead. The wizard itself stays open here, unlike with End.
void QVConnectCompleteController::btnLetsUseAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    if (w->isApplicationRunning(QString::fromLatin1(QVHOME_BUNDLE_ID)))
        w->openScanWindowFromXPC();
    else
        w->launchApplicationProcess(
            QString::fromLatin1(QVHOME_BUNDLE_ID),
            {QStringLiteral("-showOptions"), QStringLiteral("2"), QStringLiteral("notOnlineUpdate")});
}

// ---------------------------------------------------------------- page 13: check the USB cable

QVUSBConfirmViewController::QVUSBConfirmViewController(QObject* parent)
    : QVWizardPage(WindowIndex::UsbConfirmView, parent) {}

// Builds three tabs with number, text and picture, all lying in the same column. refreshStep shows
// exactly one of them, so to the user they look like three pages in a row.
QWidget* QVUSBConfirmViewController::loadView() {
    QWidget* view = QVWizardPage::loadView();
    txtSubTitle = addText("txtSubTitle");
    static const char* const numbers[] = {"oneStep1", "twoStep2", "threeStep3"};
    static const char* const steps[] = {"txtStep1", "txtStep2", "txtStep3"};
    static const char* const pictures[] = {"imgStep1", "imgStep2", "imgStep3"};
    for (int i = 0; i < 3; ++i) {
        auto* tab = new QWidget(view);
        tab->setObjectName(QStringLiteral("tabStep%1").arg(i + 1));
        auto* row = new QHBoxLayout(tab);
        numberStep[i] = new QLabel(QString::number(i + 1), tab);
        numberStep[i]->setObjectName(QString::fromLatin1(numbers[i]));
        QFont font = numberStep[i]->font();
        font.setPointSize(20);
        font.setBold(true);
        numberStep[i]->setFont(font);
        txtStep[i] = new QLabel(tab);
        txtStep[i]->setObjectName(QString::fromLatin1(steps[i]));
        txtStep[i]->setWordWrap(true);
        imgStep[i] = new QLabel(tab);
        imgStep[i]->setObjectName(QString::fromLatin1(pictures[i]));
        row->addWidget(numberStep[i], 0, Qt::AlignTop);
        row->addWidget(txtStep[i], 1, Qt::AlignTop);
        row->addWidget(imgStep[i]);
        content()->addWidget(tab);
        // The tabs are kept in step order, since refreshStep picks the visible one by its index in
        // this list.
        tabs_ << tab;
    }
    connect(btnNext, &QAbstractButton::clicked, this, [this] { btnNextAction(); });
    connect(btnBack, &QAbstractButton::clicked, this, [this] { btnBackAction(); });
    return view;
}

void QVUSBConfirmViewController::initView() {
    view();
    txtTitle->setText(text("IDS_TITLE_USB_CABLE_CONNECTING"));
    txtSubTitle->setText(text("IDS_TITLE_USB_CONFIRM_INFO_RETRY"));
    const char* keys[] = {"IDS_TITLE_USB_CONFIRM_INFO_STEP1", "IDS_TITLE_USB_CONFIRM_INFO_STEP2",
                          "IDS_TITLE_USB_CONFIRM_INFO_STEP3"};
    for (int i = 0; i < 3; ++i) {
        txtStep[i]->setText(text(keys[i]));
        showPicture(imgStep[i], QStringLiteral("sepbystep_%1").arg(i + 1));
    }
    btnBack->setText(text(IDS_BTN_BACK));
    btnCancel->setText(text(IDS_BTN_CANCEL));
    btnNext->setText(text(IDS_BTN_NEXT));
    qvGaryButtons = {btnCancel, btnBack};
    qvBlueButtons = {btnNext};
    QVBaseViewController::initView();
    // Comes last, after the base set-up, so that the visibility of the tabs and of Back follows
    // the current step.
    refreshStep();
}

// Brings the page in line with stepNumber and selectedTab. Both are limited to 0 to 2, so a value
// outside that range still shows a tab. Back is hidden on the first step, and the focus chain then
// leaves it out.
void QVUSBConfirmViewController::refreshStep() {
    view();
    const int step = std::clamp(int(stepNumber), 0, 2);
    for (int i = 0; i < tabs_.size(); ++i)
        tabs_[i]->setVisible(i == std::clamp(selectedTab, 0, 2));
    btnBack->setVisible(step != 0);
    if (step == 0) {
        QWidget::setTabOrder(btnCancel, btnNext);
    } else {
        QWidget::setTabOrder(btnCancel, btnBack);
        QWidget::setTabOrder(btnBack, btnNext);
    }
    btnNext->setFocus(Qt::OtherFocusReason);
}

void QVUSBConfirmViewController::viewDidAppear() {
    for (int i = 0; i < 3; ++i)
        showPicture(imgStep[i], QStringLiteral("sepbystep_%1").arg(i + 1));
    refreshStep();
    makeDefaultButton(btnNext, true);
}

// Walks through the three checks. stepNumber and selectedTab are always moved together and
// refreshStep follows; after the third check the only thing left is the final error page.
void QVUSBConfirmViewController::btnNextAction() {
    switch (stepNumber) {
    case Step::Step1:
        selectedTab = 1;
        stepNumber = Step::Step2;
        refreshStep();
        return;
    case Step::Step2:
        selectedTab = 2;
        stepNumber = Step::Step3;
        refreshStep();
        return;
    default:
        if (wnd()) wnd()->setWizardWinodw(WindowIndex::UsbConfirmFinalErrorView);
        return;
    }
}

// The reverse of Next. The first step has nothing before it, and its Back button is hidden, so the
// default case does nothing.
void QVUSBConfirmViewController::btnBackAction() {
    switch (stepNumber) {
    case Step::Step3:
        selectedTab = 1;
        stepNumber = Step::Step2;
        refreshStep();
        return;
    case Step::Step2:
        selectedTab = 0;
        stepNumber = Step::Step1;
        refreshStep();
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------- page 14: the USB connection failed

QVUSBConfirmFinalErrorViewController::QVUSBConfirmFinalErrorViewController(QObject* parent)
    : QVWizardPage(WindowIndex::UsbConfirmFinalErrorView, parent) {
    // The session manager restarts the computer, asking the user where it must.
    restartComputer = [] {
        QDBusInterface login(QStringLiteral("org.freedesktop.login1"),
                             QStringLiteral("/org/freedesktop/login1"),
                             QStringLiteral("org.freedesktop.login1.Manager"), QDBusConnection::systemBus());
        if (!login.isValid()) return false;
        // The call is sent without waiting for its answer, so true means that the request went
        // out, not that the restart was granted. The argument allows the login service to ask the
        // user for permission. If the service cannot be reached, false is returned above and
        // nothing is sent.
        login.asyncCall(QStringLiteral("Reboot"), true);
        return true;
    };
}

// Decides whether the telephone support line is shown. Both must fit: US with en-US gives true, US
// with es-US gives false, and GB with en-GB gives false too. Only the first language counts.
// Missing region or language is logged and counts as no.
bool QVUSBConfirmFinalErrorViewController::isUSAAndEnglish(const QString& region,
                                                           const QStringList& localisations) {
    if (region.isEmpty()) {
        QVLOG_ERROR("not exist countryCode info");
        return false;
    }
    if (localisations.isEmpty()) {
        QVLOG_ERROR("not exist preferredLang info");
        return false;
    }
    return region == QLatin1String("US") && localisations.first().startsWith(QLatin1String("en"));
}

QWidget* QVUSBConfirmFinalErrorViewController::loadView() {
    QWidget* view = QVWizardPage::loadView();
    txtSubTitle = addText("txtSubTitle");
    txtHintInfo = addText("txtHintInfo");
    txtOnlineHelpInfo = addText("txtOnlineHelpInfo");
    txtHelpUSBConnectFailedURL = addLink("txtHelpUSBConnectFailedURL");
    txtUSCallSupport = addText("txtUSCallSupport");
    btnNext->hide();
    btnBack->hide();
    btnRetry = new QVColorButton(view);
    btnRetry->setObjectName(QStringLiteral("btnRetry"));
    btnRestart = new QVColorButton(view);
    btnRestart->setObjectName(QStringLiteral("btnRestart"));
    imgRedCaution = new QLabel(view);
    imgRedCaution->setObjectName(QStringLiteral("imgRedCaution"));
    if (auto* row =
            qobject_cast<QBoxLayout*>(view->layout()->itemAt(view->layout()->count() - 1)->layout())) {
        // The caution picture and Restart take the first two places of the button row; Retry goes
        // directly before the place of the hidden Next. The index of Next is looked up after the
        // first two insertions, because they move it.
        row->insertWidget(0, imgRedCaution);
        row->insertWidget(1, btnRestart);
        row->insertWidget(row->indexOf(btnNext), btnRetry);
    }
    for (QVColorButton* b : {btnRetry.data(), btnRestart.data()})
        b->setMinimumSize(110, 32);
    connect(btnRetry, &QAbstractButton::clicked, this, [this] { btnRetryAction(); });
    connect(btnRestart, &QAbstractButton::clicked, this, [this] { btnRestartAction(); });
    txtHelpUSBConnectFailedURL->action = [this](qv::dazu::QVLinkedTextField*) {
        if (wnd())
            QVHelp::openURLInBrowser(qint64(wnd()->willConnectDevice), QStringLiteral("tb_connect_usb"), 0,
                                     true, QString(), QStringLiteral("QVDazu102"));
    };
    return view;
}

void QVUSBConfirmFinalErrorViewController::initView() {
    view();
    txtTitle->setText(text("IDS_FRIMUPDATE_ERROR_TITLE"));
    txtSubTitle->setText(text("IDS_MSG_USB_CONNECT_ERROR_TITLE"));
    txtOnlineHelpInfo->setText(text("IDS_TITLE_USB_CONFIRM_FINAL_ERROR_INFO2"));
    txtHintInfo->setText(text("IDS_TITLE_USB_CONFIRM_FINAL_ERROR_HINT"));
    txtHelpUSBConnectFailedURL->setStringValue(text("IDS_HELP_LINK_USB_CONNECT_FAILED"));
    txtUSCallSupport->setText(text("IDS_TITLE_CALL_TECHNICAL_SUPPORT"));
    btnCancel->setText(text(IDS_BTN_CANCEL));
    btnRetry->setText(text("IDS_BTN_RETRY"));
    btnRestart->setText(text("IDS_BTN_RESTART"));
    showPicture(imgRedCaution, QStringLiteral("red_caution"));
    // Region and language are read on each set-up, so the support text follows the settings in
    // force at that time.
    txtUSCallSupport->setVisible(
        isUSAAndEnglish(QLocale::territoryToCode(QLocale().territory()), QLocale().uiLanguages()));
    qvGaryButtons = {btnCancel, btnRestart};
    qvBlueButtons = {btnRetry};
    qvLinkUrls = {txtHelpUSBConnectFailedURL};
    QVBaseViewController::initView();
}

void QVUSBConfirmFinalErrorViewController::viewDidAppear() {
    QWidget::setTabOrder(btnCancel, btnRetry);
    QWidget::setTabOrder(btnRetry, txtHelpUSBConnectFailedURL);
    QWidget::setTabOrder(txtHelpUSBConnectFailedURL, btnRestart);
    setDefault(btnRetry);
}

// Tries the connection again from the beginning. Current models return to the waiting page in the
// same order as startUsbConnection; the others hide the wizard and go to the older models' launch
// path.
void QVUSBConfirmFinalErrorViewController::btnRetryAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    // Noted before anything else, so the mark is set whichever of the two ways the retry takes.
    isFinalViewRetried = true;
    if (isCurrentModel(w->willConnectDevice)) {
        w->setWizardWinodw(WindowIndex::ConnectWattingView);
        w->qvConnectWaittingController()->wattingConnectType = WattingMode::WattingMode_USB;
        w->qvConnectWaittingController()->initView();
        w->performConnectAfter(ConnectMode::UsbConnectMode, 0);
        return;
    }
    if (w->isWindowLoaded()) w->window()->hide();
    w->oldDeviceLaunchAction(true);
}

void QVUSBConfirmFinalErrorViewController::btnRestartAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    MessageMode mode = MessageMode::make(IDS_BTN_YES, IDS_BTN_NO, "", "", false,
                                         helpIconButtonTopic::noErrorTopic, nullptr, AlertStyle::critical);
    mode.strTxt = text("IDS_MESSAGE_RESTART_THE_COMPUTER");
    const QPointer<QVUSBConfirmFinalErrorViewController> self(this);
    // The dialog answers later, so the page is held by a weak pointer and the answer is dropped if
    // the page is gone. Only the first button, Yes, restarts; any other answer does nothing.
    showComfirmMessage(nullptr, w->window(), mode, [self](qint64 response) {
        if (!self || response != kFirstButton) return;
        // restartComputer is a replaceable function and may be empty; an empty one counts as a
        // restart that was not possible.
        const bool asked = self->restartComputer && self->restartComputer();
        std::printf(asked ? "Computer is going to restart!\n\n" : "Computer wouldn't restart\n\n");
        // Output that does not go to a terminal is usually held in a buffer. Flushing puts the
        // message out before the restart ends the process.
        std::fflush(stdout);
    });
}

// ---------------------------------------------------------------- page 39: the connection method

QVSelectionMethodController::QVSelectionMethodController(QObject* parent)
    : QVWizardPage(WindowIndex::SelectionMethodView, parent) {}

QWidget* QVSelectionMethodController::loadView() {
    QWidget* view = QVWizardPage::loadView();
    auto* tiles = new QHBoxLayout;
    // Makes one tile, stores it through out and returns its caption, so that the caller can set
    // the text in the same statement. Both tiles are of the class that the rest of this page casts
    // usbConnectView and wifiConnectView back to.
    const auto tile = [view, tiles](const char* name, const char* icon, QPointer<QWidget>& out) {
        auto* t = new QVSelectionMethodCustomerView(view);
        t->setObjectName(QString::fromLatin1(name));
        t->setFixedSize(220, 160);
        // Lets a tile be reached by Tab as well as by a click; viewDidAppear puts both tiles into
        // the focus chain.
        t->setFocusPolicy(Qt::StrongFocus);
        auto* column = new QVBoxLayout(t);
        auto* picture = new QLabel(t);
        showPicture(picture, QString::fromLatin1(icon));
        picture->setAlignment(Qt::AlignCenter);
        auto* caption = new QLabel(t);
        caption->setObjectName(QStringLiteral("caption"));
        caption->setAlignment(Qt::AlignCenter);
        column->addWidget(picture);
        column->addWidget(caption);
        tiles->addWidget(t);
        out = t;
        return caption;
    };
    tile("usbConnectView", "usbIcon", usbConnectView)->setText(text("IDS_USB_CONNECT"));
    tile("wifiConnectView", "wifiIcon", wifiConnectView)->setText(text("IDS_WIFI_CONNECT"));
    content()->addLayout(tiles);
    txtConnect = addText("txtConnect");
    connect(btnNext, &QAbstractButton::clicked, this, [this] { nextButtonAction(); });
    connect(btnBack, &QAbstractButton::clicked, this, [this] {
        if (wnd()) wnd()->setWizardWinodw(WindowIndex::DeviceSelectView);
    });
    return view;
}

void QVSelectionMethodController::initView() {
    view();
    txtTitle->setText(text("IDS_PLEASE_SELECT_CONNECT_METHOD"));
    btnBack->setText(text(IDS_BTN_BACK));
    btnCancel->setText(text(IDS_BTN_CANCEL));
    btnNext->setText(text(IDS_BTN_NEXT));
    txtConnect->setText(text("IDS_AFTER_CONNECTING_THROUGH_USB"));
    qvGaryButtons = {btnCancel, btnBack};
    qvBlueButtons = {btnNext};
    // Each set-up starts with USB chosen, even if Wi-Fi was chosen on an earlier visit.
    selectUsb();
    QVBaseViewController::initView();
}

// The choice is a plain field on each tile, so both are asked to redraw after the change. Exactly
// one of the two is set afterwards.
void QVSelectionMethodController::selectUsb() {
    view();
    static_cast<QVSelectionMethodCustomerView*>(usbConnectView.data())->bSelect = true;
    static_cast<QVSelectionMethodCustomerView*>(wifiConnectView.data())->bSelect = false;
    usbConnectView->update();
    wifiConnectView->update();
}

void QVSelectionMethodController::viewDidAppear() {
    auto* usb = static_cast<QVSelectionMethodCustomerView*>(usbConnectView.data());
    auto* wifi = static_cast<QVSelectionMethodCustomerView*>(wifiConnectView.data());
    txtConnect->setVisible(!wifi->bSelect);
    // A tile chosen takes the choice from the other; the note is about the USB road.
    const QPointer<QVSelectionMethodController> self(this);
    // The handlers are set anew on each appearance, replacing the earlier ones. Each one clears
    // only the opposite tile and adjusts the note; they hold the page weakly, since a tile could
    // call after the page has gone.
    wifi->onSelected = [self] {
        if (!self) return;
        auto* other = static_cast<QVSelectionMethodCustomerView*>(self->usbConnectView.data());
        other->bSelect = false;
        other->update();
        self->txtConnect->hide();
    };
    usb->onSelected = [self] {
        if (!self) return;
        auto* other = static_cast<QVSelectionMethodCustomerView*>(self->wifiConnectView.data());
        other->bSelect = false;
        other->update();
        self->txtConnect->show();
    };
    QWidget::setTabOrder(btnCancel, btnBack);
    QWidget::setTabOrder(btnBack, btnNext);
    QWidget::setTabOrder(btnNext, usbConnectView);
    QWidget::setTabOrder(usbConnectView, wifiConnectView);
    makeDefaultButton(btnNext, true);
    btnCancel->setFocus(Qt::OtherFocusReason);
}

// Only the USB tile is asked: if it is not chosen, the Wi-Fi road is taken.
void QVSelectionMethodController::nextButtonAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    if (static_cast<QVSelectionMethodCustomerView*>(usbConnectView.data())->bSelect) {
        w->setWizardWinodw(WindowIndex::UsbConnectPCView);
        return;
    }
    // The Wi-Fi road of the connect-to-computer page.
    w->qvUSBConnectPCViewController()->view();
    w->qvUSBConnectPCViewController()->usb2WifiViewURLAction();
}

// ---------------------------------------------------------------- page 4: firmware and software

QVFirmUpErrorController::QVFirmUpErrorController(QObject* parent)
    : QVWizardPage(WindowIndex::FirmUpErrorView, parent) {}

// Builds one page that serves all kinds of error. It holds every button and text;
// updateFirmUpErrorView chooses which of them are shown.
QWidget* QVFirmUpErrorController::loadView() {
    QWidget* view = QVWizardPage::loadView();
    imgCation = addPicture("imgCation");
    showPicture(imgCation, QStringLiteral("red_caution"));
    txtErrorTitle = addText("txtErrorTitle", 15);
    txtContent1 = addText("txtContent1");
    txtHelpFirmUpFailedURL = addLink("txtHelpFirmUpFailedURL");
    txtContent2 = addText("txtContent2");
    for (QLabel* l : {txtContent1.data(), txtContent2.data()})
        l->setFixedWidth(530);
    btnNext->hide();
    btnBack->hide();
    btnRetry = new QVColorButton(view);
    btnRetry->setObjectName(QStringLiteral("btnRetry"));
    btnRetry->setMinimumSize(110, 32);
    if (auto* row = qobject_cast<QBoxLayout*>(view->layout()->itemAt(view->layout()->count() - 1)->layout()))
        row->insertWidget(row->indexOf(btnNext), btnRetry);
    connect(btnRetry, &QAbstractButton::clicked, this, [this] { btnRetryAction(); });
    connect(btnEnd, &QAbstractButton::clicked, this, [this] { btnEndAction(); });
    txtHelpFirmUpFailedURL->action = [this](qv::dazu::QVLinkedTextField*) {
        if (wnd())
            QVHelp::openURLInBrowser(qint64(wnd()->willConnectDevice),
                                     QStringLiteral("tb_connect_firm_update_fail"), 0, true, QString(),
                                     QString());
    };
    return view;
}

// Leaves both contents empty and the link hidden until a kind of error is known; the page is
// complete only after updateFirmUpErrorView.
void QVFirmUpErrorController::initView() {
    view();
    txtTitle->setText(text("IDS_FRIMUPDATE_ERROR_TITLE"));
    txtErrorTitle->setText(text("IDS_MSG_FIRMUP_TITLE"));
    txtContent1->clear();
    txtContent2->clear();
    txtHelpFirmUpFailedURL->hide();
    // The common set-up runs with each update.
}

// Fills the page for viewErrorType, which must be set before the call. The defaults are a general
// heading with Retry and Cancel shown; each case changes only what differs. Without an error kind
// the texts and buttons stay as they are.
void QVFirmUpErrorController::updateFirmUpErrorView() {
    view();
    txtHelpFirmUpFailedURL->hide();
    using F = FirmErrorType;
    const F kind = viewErrorType;
    if (kind != F::FirmUpdate_None) {
        const DeviceType model = wnd() ? wnd()->willConnectDevice : DeviceType::Device_None;
        const char* heading = "IDS_MSG_FIRMUP_TITLE";
        const char* first = "";
        const char* second = "";
        bool retry = true;
        bool cancel = true;
        bool end = false;
        switch (kind) {
        case F::FirmUpdate_DRC:
            first = "IDS_MSG_FIRMUP_DR_CONNECT_INFO";
            break;
        case F::FirmUpdate_InternetError:
            first = "IDS_MSG_FIRMUP_NO_INTERNET_INFO";
            break;
        case F::FirmUpdate_Tool_Failed:
            heading = "IDS_MSG_FIRMUP_TOOL_NOT_LAUNCHED_TITLE";
            first = "IDS_MSG_FIRMUP_TOOL_NOT_LAUNCHED_INFO";
            // Without the tool there is nothing to retry, so End is the only button, and pressing
            // it ends the wizard.
            retry = cancel = false;
            end = true;
            break;
        case F::SoftUpdate:
            heading = "IDS_MSG_SOFTWARE_UPDATE_TITLE";
            first = "IDS_MSG_SOFTWARE_UPDATE_INFO1";
            second = "IDS_MSG_SOFTWARE_UPDATE_INFO2";
            retry = false;
            end = true;
            break;
        case F::FirmUpdate_Failed: {
            // Robin and Harrier get their own wording for a failed update; the other models share
            // the general one. The help link is shown for this kind of error only.
            const bool own = model == DeviceType::Device_ROBIN || model == DeviceType::Device_HARRIER;
            heading = own ? "IDS_FIRM_CONNECTION_HAS_FAILED" : "IDS_MSG_FIRMUP_FAILED_TITLE";
            first = own ? "IDS_FIRM_REQUIRE_FIRMWARE_UPDATE" : "IDS_MSG_FIRMUP_FAILED_INFO";
            txtHelpFirmUpFailedURL->setStringValue(text("IDS_HELP_LINK_FIRMUPDATE_FAILED"));
            txtHelpFirmUpFailedURL->show();
            break;
        }
        case F::FirmUpdate_NetworkError:
            heading = "IDS_FIRM_CONNECTION_HAS_FAILED";
            first = "IDS_FIRM_NO_NETWORK_INFO";
            break;
        case F::FirmUpdate_None:
            break;
        }
        txtErrorTitle->setText(text(heading));
        txtContent1->setText(*first ? text(first) : QString());
        txtContent2->setText(*second ? text(second) : QString());
        btnRetry->setText(text("IDS_BTN_RETRY"));
        btnCancel->setText(text(IDS_BTN_CANCEL));
        btnEnd->setText(text(IDS_BTN_END));
        btnRetry->setVisible(retry);
        btnCancel->setVisible(cancel);
        btnEnd->setVisible(end);
        // The primary button is End where it is shown and Retry otherwise. For a software update
        // that means End as primary beside Cancel, without Retry.
        QVColorButton* primary = end ? btnEnd.data() : btnRetry.data();
        makeDefaultButton(primary, true);
        if (kind != F::FirmUpdate_DRC) {
            qvBlueButtons = {primary};
            if (cancel) qvGaryButtons = {btnCancel};
        }
        // The focus goes to Cancel when there is one, so that the keyboard does not start on the
        // primary action; otherwise the primary button takes it.
        if (cancel)
            btnCancel->setFocus(Qt::OtherFocusReason);
        else
            primary->setFocus(Qt::OtherFocusReason);
        // The base set-up follows the choice of buttons, because it works from the lists filled
        // above and these change with the kind of error.
        QVBaseViewController::initView();
    }
    // An empty second text is hidden, so it takes no room in the layout. This and the callback
    // below also run when there is no error kind.
    txtContent2->setVisible(!txtContent2->text().isEmpty());
    if (updateButton) updateButton();
}

// Repeats the last connection. The Robin goes to the older models' launch path; the others need a
// running scan daemon and a working link to it before the waiting page is shown.
void QVFirmUpErrorController::btnRetryAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    if (w->willConnectDevice == DeviceType::Device_ROBIN) {
        w->bCheckAutoConnect = false;
        if (w->isWindowLoaded()) w->window()->hide();
        w->oldDeviceLaunchAction(true);
        return;
    }
    // A scan daemon that is not running is started first, without its own reconnection.
    if (!w->isApplicationRunning(QString::fromLatin1(RESIDENT_BUNDLE_ID)) &&
        !w->launchApplicationProcess(QString::fromLatin1(RESIDENT_BUNDLE_ID), {QStringLiteral("-skip")}))
        QVLOG_ERROR("launch QvhResident failed.");
    // Without the link a request could not be delivered, so the user stays on the error page and
    // can press Retry again.
    if (w->xpcConnectError != 0) {
        QVLOG_ERROR("the bus link to the scan daemon is not up: %lld",
                    static_cast<long long>(w->xpcConnectError));
        return;
    }
    w->setWizardWinodw(WindowIndex::ConnectWattingView);
    w->lastXPCConnectInfo.connectState = 0;
    // Uses the connection type of the failed attempt, so a Wi-Fi attempt is repeated as Wi-Fi. The
    // 500 ms give the daemon time in case it was started just above.
    w->performConnectAfter(w->lastXPCConnectInfo.connectType, 500);
}

// End is shown for two kinds of error, and each has its own ending. After a software update
// message the update program is started and the wizard ends a second later, even if the start
// failed; without the tool the wizard ends at once.
void QVFirmUpErrorController::btnEndAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    if (viewErrorType == FirmErrorType::SoftUpdate) {
        if (!w->launchApplicationProcess(QString::fromLatin1(ONLINEUPDATE_BUNDLE_ID), {QString()}))
            QVLOG_ERROR("launch OnlineUpdate failed.");
        if (w->isWindowLoaded()) w->window()->hide();
        QTimer::singleShot(1000, w, [w] { w->terminateSelf(); });
    } else if (viewErrorType == FirmErrorType::FirmUpdate_Tool_Failed) {
        w->terminateSelf();
    }
}

// ---------------------------------------------------------------- page 36: the Harrier's language

QVInitializeSetController::QVInitializeSetController(QObject* parent)
    : QVWizardPage(WindowIndex::QVInitializeSetView, parent) {}

// Finds the ending of the language picture. The first table matches by beginning, so en-GB gives
// eng and pt-BR gives pt. The second needs the whole code, ignoring case: zh-Hans gives ch and
// zh-Hant gives zh, two results a shared beginning could not tell apart. A code in neither table
// gives eng.
QString QVInitializeSetController::pictureSuffix(const QString& code) {
    for (const auto& [prefix, suffix] : {std::pair{"en", "eng"}, std::pair{"fr", "fr"}, std::pair{"pt", "pt"},
                                         std::pair{"ru", "ru"}, std::pair{"ko", "ko"}, std::pair{"ja", "jp"}})
        if (code.startsWith(QLatin1String(prefix))) return QString::fromLatin1(suffix);
    for (const auto& [whole, suffix] :
         {std::pair{"de", "ge"}, std::pair{"it", "it"}, std::pair{"es", "sp"}, std::pair{"zh-Hans", "ch"},
          std::pair{"zh-Hant", "zh"}, std::pair{"nl", "du"}, std::pair{"pl", "po"}, std::pair{"ar", "ar"}})
        if (code.compare(QLatin1String(whole), Qt::CaseInsensitive) == 0) return QString::fromLatin1(suffix);
    return QStringLiteral("eng");
}

QWidget* QVInitializeSetController::loadView() {
    QWidget* view = QVWizardPage::loadView();
    txtSubTitle = addText("txtSubTitle", 15);
    imgInitSet = addPicture("imgInitSet");
    txtContent = addText("txtContent");
    connect(btnNext, &QAbstractButton::clicked, this, [this] {
        if (!wnd()) return;
        // The poll may still run from the open page. It is stopped before the connection starts,
        // so that it does not go on asking while the daemon connects.
        wnd()->qvOpenQuvindraViewController()->stopTimerRepeat();
        wnd()->qvOpenQuvindraViewController()->startUsbConnection();
    });
    connect(btnBack, &QAbstractButton::clicked, this, [this] {
        // The poll is left running on purpose of the shared timer: the open page calls
        // startTimerRepeat when it appears and goes on with the same one.
        if (wnd()) wnd()->setWizardWinodw(WindowIndex::OpenQuvindraView);
    });
    return view;
}

void QVInitializeSetController::initView() {
    view();
    txtTitle->setText(text("IDS_TXT_ADVANCES_TOUCH_PANEL"));
    txtSubTitle->setText(text("IDS_TXT_SELECT_LANGUAGE_AND_PROCEED"));
    txtContent->setText(text("IDS_BLUE_ALREADY_AVAILABLE_PRESS_NEXT"));
    // Without a language the picture is left as it was and the problem logged; the rest of the
    // page is still set up.
    const QString first = firstLocalisation(QLocale().uiLanguages());
    if (first.isEmpty())
        QVLOG_ERROR("not exist preferredLang info");
    else
        showPicture(imgInitSet, QStringLiteral("Setup_") + pictureSuffix(first));
    btnBack->setText(text(IDS_BTN_BACK));
    btnCancel->setText(text(IDS_BTN_CANCEL));
    btnNext->setText(text(IDS_BTN_NEXT));
    qvGaryButtons = {btnCancel, btnBack};
    qvBlueButtons = {btnNext};
    QVBaseViewController::initView();
}

void QVInitializeSetController::viewDidAppear() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    // The same condition as on the open page. If the poll already runs the call does nothing; if
    // it was stopped, it starts again, so the scanner is also noticed while this page is shown.
    if (w->qvOpenQuvindraViewController()->connectionMode == 0 && !w->bBle)
        w->qvOpenQuvindraViewController()->startTimerRepeat();
    QWidget::setTabOrder(btnCancel, btnBack);
    QWidget::setTabOrder(btnBack, btnNext);
    makeDefaultButton(btnNext, true);
    btnCancel->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- page 16: the startup mode

QVSelectStartupModeController::QVSelectStartupModeController(QObject* parent)
    : QVWizardPage(WindowIndex::SelectStartupModeView, parent) {}

QWidget* QVSelectStartupModeController::loadView() {
    QWidget* view = QVWizardPage::loadView();
    txtSubTitle = addText("txtSubTitle");
    btnRadioFast = new QRadioButton(view);
    btnRadioFast->setObjectName(QStringLiteral("btnRadioFast"));
    content()->addWidget(btnRadioFast);
    txtRadioFast = addText("txtRadioFast");
    btnRadioNormal = new QRadioButton(view);
    btnRadioNormal->setObjectName(QStringLiteral("btnRadioNormal"));
    content()->addWidget(btnRadioNormal);
    txtRadioNormal = addText("txtRadioNormal");
    txtChangeMode = addText("txtChangeMode");
    // Reacts to presses only: setting a radio button from code does not send clicked, so initView
    // does not run btnRadioAction.
    for (QRadioButton* radio : {btnRadioFast.data(), btnRadioNormal.data()})
        connect(radio, &QAbstractButton::clicked, this, [this] { btnRadioAction(); });
    connect(btnNext, &QAbstractButton::clicked, this, [this] { btnNextAction(); });
    return view;
}

void QVSelectStartupModeController::initView() {
    view();
    btnNext->setEnabled(true);
    btnRadioNormal->setChecked(true);
    btnBack->hide();
    btnCancel->hide();
    qvGaryButtons = {};
    qvBlueButtons = {btnNext};
    txtTitle->setText(text("IDS_TITLE_STARTUPMODE"));
    txtSubTitle->setText(text("IDS_SUBTITLE_STARTUPMODE"));
    btnRadioFast->setText(text("IDS_BUTTON_RADIOFAST"));
    btnRadioNormal->setText(text("IDS_BUTTON_RADIONORMAL"));
    txtRadioFast->setText(text("IDS_TITLE_TXTRADIOFAST"));
    txtRadioNormal->setText(text("IDS_TITLE_TXTRADIONORMAL"));
    btnNext->setText(text(IDS_BTN_NEXT));
    txtChangeMode->setText(text("IDS_TXT_PLOVER_CHANGE_MODE"));
    // No base set-up: the page keeps its own look and places.
}

void QVSelectStartupModeController::viewDidAppear() {
    QWidget::setTabOrder(btnRadioFast, btnRadioNormal);
    QWidget::setTabOrder(btnRadioNormal, btnNext);
    setDefault(btnNext);
}

// Turns the pressed button into the number sent to the daemon, 1 for fast and 0 for normal, and
// clears the other button.
void QVSelectStartupModeController::btnRadioAction() {
    if (btnRadioFast->isChecked()) {
        btnRadioNormal->setChecked(false);
        startupMode = 1;
    } else if (btnRadioNormal->isChecked()) {
        btnRadioFast->setChecked(false);
        startupMode = 0;
    }
}

// The page moves on first and the mode is sent after it, so the user does not wait for the daemon.
// A failure is logged and does not bring the page back.
void QVSelectStartupModeController::btnNextAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    w->setWizardWinodw(WindowIndex::ConnectSuccessedView);
    // Refers to the controller's own record of the scanner, so type and serial number are those of
    // the scanner connected now.
    const QVDevice& device = w->connectedDeviceInfo;
    w->client().XPCDeviceSelectStartupMode(
        startupMode, device.DeviceType, device.DeviceSerialNo, {}, [](const QVXPCError& error) {
            QVLOG_ERROR("the startup mode did not reach the scan daemon: %d", error.code);
        });
}

// ---------------------------------------------------------------- page 6: the USB cable

QVUSBConnectViewController::QVUSBConnectViewController(QObject* parent)
    : QVWizardPage(WindowIndex::UsbConnectView, parent) {}

QWidget* QVUSBConnectViewController::loadView() {
    QWidget* view = QVWizardPage::loadView();
    txtSubtitle = addText("txtSubtitle");
    connect(btnNext, &QAbstractButton::clicked, this, [this] { btnSetupStartAction(); });
    return view;
}

void QVUSBConnectViewController::initView() {
    view();
    txtTitle->setText(text("IDS_TITLE_USB_CABLE_CONNECT"));
    txtSubtitle->setText(text("IDS_TITLE_USB_CONNECT_WITH_PC"));
    btnCancel->setText(text(IDS_BTN_CANCEL));
    btnNext->setText(text(IDS_BTN_NEXT));
    btnBack->setText(text(IDS_BTN_BACK));
    qvGaryButtons = {btnCancel, btnBack};
    qvBlueButtons = {btnNext};
    QVBaseViewController::initView();
}

void QVUSBConnectViewController::setWindowTabOrder() {
    QWidget::setTabOrder(btnCancel, btnBack);
    QWidget::setTabOrder(btnBack, btnNext);
}

// Before a USB connection is offered, the daemon is asked to drop its Wi-Fi attempt. The request
// is sent on each appearance whether or not there is one, and the page does not wait for the
// answer.
void QVUSBConnectViewController::viewDidAppear() {
    setWindowTabOrder();
    // A Wi-Fi connection the scan daemon may still be making goes.
    if (QVWizardWindowController* w = wnd())
        w->client().XPCDeviceBrackenCancel(ConnectMode::WifiConnectMode, {}, [](const QVXPCError& error) {
            QVLOG_ERROR("the Wi-Fi cancel did not reach the scan daemon: %d", error.code);
        });
}

// Shows the waiting page in its USB form and then connects. As in startUsbConnection, the type is
// set before initView, which chooses texts and counter by it.
void QVUSBConnectViewController::btnSetupStartAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    w->setWizardWinodw(WindowIndex::ConnectWattingView);
    QVConnectWaittingController* waiting = w->qvConnectWaittingController();
    waiting->wattingConnectType = WattingMode::WattingMode_USB;
    waiting->initView();
    // The connection starts in a later turn of the main loop, once the waiting page shows.
    QTimer::singleShot(0, w,
                       [w] { w->connectBrackenFromXPC(QVariant(qint64(ConnectMode::UsbConnectMode))); });
}

} // namespace qv::wizard
