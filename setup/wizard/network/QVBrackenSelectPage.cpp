// The search for touch-panel scanners through the scan daemon and the page that lists what it finds
// (page 1): the daemon answers a search about once a second, and the page shows the scanners of
// the fourth answer on, the one the user chooses and the screens of a failed search or connection.

#include "QVLog/QVLog.h"
#include "QVWizardPages.h"
#include "QVWizardWindowController.h"
#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"
#include "qv/profiles/main/QVHelp.h"
#include "qv/strings/LocalizedString.h"
#include "qv/wizard/Messages.h"
#include "qv/wizard/SettingsFiles.h"
#include "qv/wizard/SystemQueries.h"
#include "qv/wizard/WizardConstants.h"
#include "qv/wizard/controls/ButtonStyling.h"
#include "qv/wizard/controls/ScannerList.h"
#include "qv/wizard/controls/TextFields.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTimer>

#include <algorithm>

namespace qv::wizard {

namespace {

QString text(const char* key) {
    return qv::strings::localizedString(key);
}

// A search answer's value as an integer, none when it is missing or no integer.
std::optional<qint64> integerOf(const QVariantMap& map, const char* key) {
    const QVariant v = map.value(QString::fromLatin1(key));
    // Booleans and floating-point numbers are turned away before the conversion, so an answer
    // holding true or 3.0 yields nullopt instead of whatever integer variantAsInteger might make
    // of it.
    if (v.typeId() == QMetaType::Bool || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return std::nullopt;
    return qv::plist::variantAsInteger(v);
}

// Gives an empty string both for a missing key and for a value of another type, so the caller
// can't tell these from a text that was sent empty.
QString textOf(const QVariantMap& map, const char* key) {
    const QVariant v = map.value(QString::fromLatin1(key));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

// The entries of a list of dictionaries; empty when the value is not one or one entry is none.
QList<QVariantMap> dictionariesOf(const QVariant& value) {
    QList<QVariantMap> entries;
    if (value.typeId() != QMetaType::QVariantList) return entries;
    for (const QVariant& e : value.toList()) {
        // One bad entry throws away the whole list, including the good entries gathered before it.
        // To brackenSearchReply such an answer then looks the same as one that found nothing.
        if (e.typeId() != QMetaType::QVariantMap) return {};
        entries << e.toMap();
    }
    return entries;
}

void setShown(QWidget* widget, bool shown) {
    if (widget) widget->setVisible(shown);
}

} // namespace

// ---------------------------------------------------------------- the search

QVDevice QVWizardWindowController::deviceFromSearchEntry(const QVariantMap& entry) {
    // Starting from the initial record means that fields the search answer doesn't carry still
    // hold the values initialDeviceRecord gives them. A missing or non-integer Type becomes 0, and
    // an entry without a usable DeviceType counts as a Device_FALCON.
    QVDevice device = initialDeviceRecord();
    device.DeviceSerialNo = textOf(entry, "DeviceSerialNo");
    device.ConnectType = integerOf(entry, "Type").value_or(0);
    device.DeviceType = integerOf(entry, "DeviceType").value_or(qint64(DeviceType::Device_FALCON));
    device.DeviceName = textOf(entry, "Name");
    device.MacAddress = textOf(entry, "MacAddress");
    return device;
}

// Orders by ConnectType first and by name within it. For example (1, "Alpha"), (0, "beta"), (0,
// "Beta") becomes (0, "Beta"), (0, "beta"), (1, "Alpha"). The sort is stable, so scanners with the
// same type and name stay in the order of the answer. brackenSearchReply relies on a steady order
// when it compares a new list with the one on show.
void QVWizardWindowController::sortBrackenList(QList<QVDevice>& devices) {
    std::stable_sort(devices.begin(), devices.end(), [](const QVDevice& x, const QVDevice& y) {
        if (x.ConnectType != y.ConnectType) return x.ConnectType < y.ConnectType;
        return x.DeviceName < y.DeviceName; // case-sensitive: upper-case letters first
    });
}

// Only asks for the link: xpcConnectError changes later, when the callback's code has gone through
// onMain. A caller must therefore wait before it reads the result, as searchBrackenAction does
// with its timer. The weak copy of alive_ makes a late callback skip the write once the
// controller's token is gone.
void QVWizardWindowController::reconnect2XPC() {
    const std::weak_ptr<int> alive = alive_;
    client_->connectXPC([this, alive](const QVXPCError& error) {
        onMain([this, alive, code = error.code] {
            if (alive.lock()) xpcConnectError = code;
        });
    });
}

void QVWizardWindowController::searchBrackenAction() {
    // An error code of 0 stands for a working link, so the search can go out at once without
    // registering again.
    if (xpcConnectError == 0) {
        getBrackenDevicesFromXPC();
        return;
    }
    // Up to 11 registrations, each followed by a wait; the search goes out after the first that
    // took. The waits run on the event loop, so the window stays responsive.
    auto attempts = std::make_shared<int>(0);
    // The function has to call itself again, so it lives behind a shared pointer and captures only
    // a weak reference to it. A strong capture would be a cycle that never frees the closure.
    auto attempt = std::make_shared<std::function<void()>>();
    *attempt = [this, attempts, weak = std::weak_ptr<std::function<void()>>(attempt)] {
        // Counted before the try, so during the wait after the first registration the value is
        // already 1, and after the last it is 11.
        ++*attempts;
        reconnect2XPC();
        // The controller is the timer's context object, so a wait still pending when the
        // controller is destroyed never fires and its captured pointer isn't used.
        QTimer::singleShot(reconnectIntervalMs, this, [this, attempts, weak] {
            if (xpcConnectError == 0) {
                getBrackenDevicesFromXPC();
                return;
            }
            // Checked after the wait, so the eleventh registration still gets its full interval to
            // succeed. Giving up turns the buttons back on and brings up the list screen, where
            // the user can go back or search again.
            if (*attempts >= 11) {
                QVLOG_ERROR("XPC Connect Failed.");
                updateBrackenSearchingStatusModify(true);
                return;
            }
            if (auto next = weak.lock()) (*next)();
        });
    };
    // The closure keeps itself alive until its last wait ended.
    auto keep = attempt;
    // The connection made here owns the strong reference and drops it when the controller is
    // destroyed. The local pointer goes away as soon as this method returns, so without this owner
    // the weak lock after the first wait would fail and no second attempt would follow.
    QObject::connect(this, &QObject::destroyed, [keep]() mutable { keep.reset(); });
    (*attempt)();
}

void QVWizardWindowController::getBrackenDevicesFromXPC() {
    // One counter belongs to one search and is shared by all its answers. A new search starts
    // again at 0, and a straggling answer of an earlier search adds to its own counter, not to the
    // new one.
    auto count = std::make_shared<int>(0);
    const std::weak_ptr<int> alive = alive_;
    client_->XPCDeviceBrackenSearch(
        willConnectDevice,
        [this, alive, count](const QVariantMap& reply) {
            onMain([this, alive, count, reply] {
                if (alive.lock()) brackenSearchReply(reply, count);
            });
        },
        [this, alive](const QVXPCError& error) {
            QVLOG_ERROR("the search was not sent: %d %s", error.code,
                        qPrintable(error.localizedFailureReason));
            // An error with code 0 is logged but leaves the page as it is. With any other code the
            // buttons that were switched off for the search are turned on again.
            if (error.code == 0) return;
            onMain([this, alive] {
                if (alive.lock()) updateBrackenSearchingStatusModify(true);
            });
        });
}

void QVWizardWindowController::brackenSearchReply(const QVariantMap& reply,
                                                  const std::shared_ptr<int>& count) {
    // Counted before any check, so an answer that carries an error code or no scanners still moves
    // the search towards its fourth answer.
    ++*count;
    QVBrackenSelectViewController* list = qvBrackenSelectViewController();
    if (!list) return;
    if (const auto code = integerOf(reply, ERROR_CODE)) {
        // An answer with an error code is dropped whole, scanners included, when another page is
        // current, the page isn't built yet or an error screen is already up. This keeps a late
        // answer from replacing the message the user is reading. isHidden looks at the view's own
        // flag, so it works even while its parents aren't visible.
        if (getWindowIndex() != WindowIndex::BrackenSelectView || !list->errorView ||
            !list->errorView->isHidden())
            return;
        // Only code 3 has a screen of its own here. With other codes the method goes on and treats
        // the answer like one without an error.
        if (*code == 3) {
            // This has to come first: with true it sets the status to BrackenDevicesFound and
            // redraws, which would wipe out the error status if it ran after the assignment below.
            updateBrackenSearchingStatusModify(true);
            setWizardWinodw(WindowIndex::BrackenSelectView);
            list->viewStatus = BrackenConnectViewStatus::PcWifiUnuseable;
            list->reloadView();
            return;
        }
    }
    // A missing value compares unequal to 1, so an answer without SearchFinished simply counts as
    // one more answer of a running search.
    if (integerOf(reply, "SearchFinished") == 1) {
        QVLOG_NOTICE("Find Finished!!!");
        // Put off to the next turn of the event loop, so that scanners carried by this same last
        // answer reach the list before the search is closed.
        QTimer::singleShot(0, this, [this] {
            // The order matters: the update redraws the list screen, which sets the header to
            // searching again, and only then can hideHeaderGuruGuru set it to finished. The page
            // is looked up anew because it may be gone by the time this runs.
            updateBrackenSearchingStatusModify(true);
            if (QVBrackenSelectViewController* l = qvBrackenSelectViewController()) l->hideHeaderGuruGuru();
        });
    }
    const QList<QVariantMap> entries = dictionariesOf(reply.value(QStringLiteral("WifiScanners")));
    // Scanners in the first three answers are ignored: one reported in answer 2 appears only if
    // answer 4 or a later one reports it too. An empty answer returns as well, so it doesn't clear
    // scanners already listed.
    if (entries.isEmpty() || *count < 4) {
        QVLOG_NOTICE("Find nothing! %d callbak", *count);
        return;
    }
    QList<QVDevice> found;
    for (const QVariantMap& entry : entries)
        found << deviceFromSearchEntry(entry);
    sortBrackenList(found);
    // Both lists are sorted the same way, so they can be compared directly. When nothing changed
    // the page is left alone, which spares the user's selection and keyboard focus a reset with
    // every answer.
    if (found != list->brackenDevicesArr()) list->setBrackenDevicesArr(found);
}

// Called with false when a search starts and with true when it ends or fails. True also forces the
// status to BrackenDevicesFound and redraws the page, so a caller that wants an error screen must
// set its own status afterwards.
void QVWizardWindowController::updateBrackenSearchingStatusModify(bool enabled) {
    QVBrackenSelectViewController* list = qvBrackenSelectViewController();
    if (!list) return;
    // Makes sure the widgets exist before the buttons are touched.
    list->view();
    list->btnBack->show();
    // This includes Next, but only for the moment: the last check of this method turns it off
    // again while no scanner is chosen.
    for (QVColorButton* b :
         {list->btnRetry.data(), list->btnBack.data(), list->btnCancel.data(), list->btnNext.data()})
        if (b) b->setEnabled(enabled);
    if (list->tableBrackenList) list->tableBrackenList->setEnabled(enabled);
    if (enabled) {
        list->viewStatus = BrackenConnectViewStatus::BrackenDevicesFound;
        list->reloadView();
    } else {
        list->btnNext->setEnabled(false);
    }
    // After a call with true the status is BrackenDevicesFound, so this part concerns only a call
    // with false made while one of these three error screens is on. Back is then hidden, although
    // it was shown above.
    const auto status = list->viewStatus;
    if (status == BrackenConnectViewStatus::BrackenNotAutoMode ||
        status == BrackenConnectViewStatus::DeviceBrackenNotFound ||
        status == BrackenConnectViewStatus::WifiConnectError) {
        list->btnBack->hide();
        list->btnNext->setEnabled(true);
    }
    // Comes last so that it wins over every branch above: Next is off whenever there is no chosen
    // scanner for it to connect to.
    if (!list->selectedBracken) list->btnNext->setEnabled(false);
}

// ---------------------------------------------------------------- page 1: the list

QVBrackenSelectViewController::QVBrackenSelectViewController(QObject* parent)
    : QVWizardPage(WindowIndex::BrackenSelectView, parent) {}

// Builds the two alternative areas, normalView with the list and errorView with the messages, plus
// the links and the extra buttons, and wires them up. Nothing is chosen here: reloadView decides
// from viewStatus which of them can be seen.
QWidget* QVBrackenSelectViewController::loadView() {
    QWidget* view = QVWizardPage::loadView();
    txtSubTitle = addText("txtSubTitle");
    PloverTxtSubTitle = addText("PloverTxtSubTitle");

    normalView = new QWidget(view);
    normalView->setObjectName(QStringLiteral("normalView"));
    auto* list = new QVBoxLayout(normalView);
    list->setContentsMargins(0, 0, 0, 0);
    lblSelectDevice = new QLabel(text("IDS_LISTTITLE_SCANNER_NAME"), normalView);
    lblSelectDevice->setObjectName(QStringLiteral("lblSelectDevice"));
    list->addWidget(lblSelectDevice);
    headerView = new QVScannerHeaderView(normalView);
    headerView->setObjectName(QStringLiteral("headerView"));
    headerView->setMinimumHeight(26);
    list->addWidget(headerView);
    tableBrackenList = new QVScanerListView(normalView);
    tableBrackenList->setObjectName(QStringLiteral("tableBrackenList"));
    // The table's own headers stay hidden because the separate headerView above it carries the
    // search state and the button for searching again.
    tableBrackenList->horizontalHeader()->hide();
    tableBrackenList->verticalHeader()->hide();
    tableBrackenList->horizontalHeader()->setStretchLastSection(true);
    tableBrackenList->setSelectionMode(QAbstractItemView::SingleSelection);
    tableBrackenList->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableBrackenList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableBrackenList->setMinimumHeight(150);
    // One column and no rows; setBrackenDevicesArr adds them. The table is the model's parent and
    // so deletes it along with itself.
    model_ = new QStandardItemModel(0, 1, tableBrackenList);
    tableBrackenList->setModel(model_);
    list->addWidget(tableBrackenList, 1);
    txtHelpIpAddressSet = new LinkedTextField(normalView);
    txtHelpIpAddressSet->setObjectName(QStringLiteral("txtHelpIpAddressSet"));
    txtHelpIpAddressSet->awakeFromNib();
    list->addWidget(txtHelpIpAddressSet, 0, Qt::AlignLeft);
    content()->addWidget(normalView, 1);

    errorView = new QWidget(view);
    errorView->setObjectName(QStringLiteral("errorView"));
    auto* error = new QVBoxLayout(errorView);
    error->setContentsMargins(0, 0, 0, 0);
    imgViewWarning = new QLabel(errorView);
    imgViewWarning->setObjectName(QStringLiteral("imgViewWarning"));
    error->addWidget(imgViewWarning, 0, Qt::AlignLeft);
    // The loop works through pointers to the label members, so each new label lands in its own
    // field. Plain text format keeps scanner names put into a message from being read as markup.
    for (auto [label, name] :
         {std::pair{&lblErrorMsgTitle, "lblErrorMsgTitle"}, std::pair{&lblErrorMsg1, "lblErrorMsg1"},
          std::pair{&lblErrorMsg2, "lblErrorMsg2"}}) {
        *label = new QLabel(errorView);
        (*label)->setObjectName(QString::fromLatin1(name));
        (*label)->setWordWrap(true);
        (*label)->setTextFormat(Qt::PlainText);
        error->addWidget(*label);
    }
    txtHelpURLError = new LinkedTextField(errorView);
    txtHelpURLError->setObjectName(QStringLiteral("txtHelpURLError"));
    txtHelpURLError->awakeFromNib();
    // Index 3 puts the link between the messages: 0 is the picture, 1 the title, 2 the first
    // message, and the second message moves from 3 to 4.
    error->insertWidget(3, txtHelpURLError, 0, Qt::AlignLeft);
    content()->addWidget(errorView, 1);

    txtHelpURLListHasNoScanners = addLink("txtHelpURLListHasNoScanners");
    txtCheckScanerNameURL = addLink("txtCheckScanerNameURL");
    linkInUSBConnect = addLink("linkInUSBConnect");
    askingLink = addLink("askingLink");
    inquireLink = addLink("inquireLink");

    btnRetry = new QVColorButton(view);
    btnRetry->setObjectName(QStringLiteral("btnRetry"));
    btnRetry->setMinimumSize(110, 32);
    btnUsbConnect = new QVColorButton(view);
    btnUsbConnect->setObjectName(QStringLiteral("btnUsbConnect"));
    btnUsbConnect->setMinimumSize(110, 32);
    // The buttons sit in the last item of their parent's layout. If that item isn't a box layout,
    // the cast gives null and the two extra buttons are left out of the row.
    if (auto* row = qobject_cast<QBoxLayout*>(btnNext->parentWidget()
                                                  ->layout()
                                                  ->itemAt(btnNext->parentWidget()->layout()->count() - 1)
                                                  ->layout())) {
        // Each button goes directly in front of its neighbour. A row of Cancel, Back, Next would
        // become Cancel, USB, Back, Retry, Next. The second index is looked up after the first
        // insertion, so the shift is already counted.
        row->insertWidget(row->indexOf(btnBack), btnUsbConnect);
        row->insertWidget(row->indexOf(btnNext), btnRetry);
    }

    // Must come after setModel, because setting a model gives the table a new selection model and
    // a connection to the former one would hear nothing.
    connect(tableBrackenList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { tableViewSelectionDidChange(); });
    connect(btnNext, &QAbstractButton::clicked, this, [this] { nextButtonAction(); });
    connect(btnBack, &QAbstractButton::clicked, this, [this] { backButtonAction(); });
    connect(btnRetry, &QAbstractButton::clicked, this, [this] { btnRetryAction(); });
    connect(headerView->btnSearchAgain, &QAbstractButton::clicked, this, [this] { btnRetryAction(); });
    txtHelpIpAddressSet->action = [this](auto*) { ipAddressSetAction(); };
    txtHelpURLListHasNoScanners->action = [this](auto*) { helpListHasNoScannersAction(); };
    txtHelpURLError->action = [this](auto*) { helpUrlErrorAction(); };
    linkInUSBConnect->action = [this](auto*) { linkInUSBConnectAction(); };
    txtCheckScanerNameURL->action = [this](auto*) {
        if (QVWizardWindowController* w = wnd())
            qv::profiles::QVHelp::openURLInBrowser(qint64(w->willConnectDevice),
                                                   QStringLiteral("tb_connect_name_howto"), 0, true,
                                                   QString(), QString());
    };
    askingLink->action = [](auto*) { openURLInBrowserByAskForUseMethod(); };
    return view;
}

void QVBrackenSelectViewController::initView() {
    // The widgets are created on demand, so the view has to be asked for before the first text is
    // set.
    view();
    txtTitle->setText(text("IDS_TITLE_CONNECT_WITH_QUVINDRA"));
    txtSubTitle->setText(text("IDS_TXT_CHECK_THE_SCANER_NAME"));
    txtHelpIpAddressSet->setStringValue(text("IDS_TITLE_LINK_IP_ADDRESS"));
    txtHelpURLListHasNoScanners->setStringValue(text("IDS_HELP_LINK_WILL_CONNECT_NOT_FOUND"));
    txtCheckScanerNameURL->setStringValue(text("IDS_SETTING_SCANNER_NAME"));
    linkInUSBConnect->setStringValue(text("IDS_USB_CONNECT"));
    askingLink->setStringValue(text("IDS_ASKING_HOW_TO_USE_IT"));
    btnRetry->setText(text(IDS_BTN_RETRY));
    btnUsbConnect->setText(text("IDS_USB_CONNECT"));
    btnCancel->setText(text(IDS_BTN_CANCEL));
    btnBack->setText(text(IDS_BTN_BACK));
    btnNext->setText(text(IDS_BTN_NEXT));
    showPicture(imgViewWarning, QStringLiteral("img_caution"));
    // Retry starts out in the grey group. The screen for unusable Wi-Fi moves it to the blue one,
    // and filling both lists here again puts it back.
    qvGaryButtons = {btnBack, btnCancel, btnRetry, btnUsbConnect};
    qvBlueButtons = {btnNext};
    PloverTxtSubTitle->hide();
    inquireLink->hide();
    if (headerView && headerView->timer) headerView->timer->start();
    QVBaseViewController::initView();
    // Runs last because the status decides what is visible and replaces some of the texts set
    // above, such as the title.
    reloadView();
}

// The help link for the scanner's name and the link to USB set-up are hidden for the PLOVER and
// HARRIER models. Without a window controller the model is unknown and both are shown.
void QVBrackenSelectViewController::modelLinkRule() {
    QVWizardWindowController* w = wnd();
    const bool hide = w && (w->willConnectDevice == DeviceType::Device_PLOVER ||
                            w->willConnectDevice == DeviceType::Device_HARRIER);
    setShown(txtCheckScanerNameURL, !hide);
    setShown(linkInUSBConnect, !hide);
}

void QVBrackenSelectViewController::errorViewShown() {
    errorView->show();
    // reloadView shows this link for every status before it picks the screen, so each error screen
    // has to take it away again.
    txtHelpURLListHasNoScanners->hide();
}

// Redraws the page from viewStatus alone. It first sets default texts and hides the parts that
// belong to particular screens, then the case for the status shows what it needs. A widget added
// for one screen must therefore join the hidden ones above the switch, or it stays on when the
// status changes.
void QVBrackenSelectViewController::reloadView() {
    view();
    if (!headerView) {
        QVLOG_ERROR("headerView is nil!");
        return;
    }
    QVWizardWindowController* w = wnd();
    const DeviceType model = w ? w->willConnectDevice : DeviceType::Device_None;
    txtTitle->setText(text("IDS_TITLE_CONNECT_WITH_QUVINDRA"));
    lblErrorMsgTitle->setText(text(IDS_MSG_WIFI_UNUSED_TITLE));
    lblErrorMsg1->setText(text("IDS_MSG_WIFI_UNUSED_CONTENT1"));
    txtHelpURLError->setStringValue(text(IDS_HELP_LINK_AUTO_MODE_SET));
    for (QWidget* hidden :
         {normalView.data(), static_cast<QWidget*>(txtCheckScanerNameURL.data()),
          static_cast<QWidget*>(linkInUSBConnect.data()), errorView.data(),
          static_cast<QWidget*>(txtHelpURLError.data()), static_cast<QWidget*>(txtSubTitle.data()),
          static_cast<QWidget*>(headerView->descValue), static_cast<QWidget*>(askingLink.data()),
          static_cast<QWidget*>(btnUsbConnect.data()), static_cast<QWidget*>(inquireLink.data())})
        setShown(hidden, false);
    txtHelpURLListHasNoScanners->show();
    txtHelpIpAddressSet->setEnabled(true);
    // Only the screen for unusable Wi-Fi makes Retry the default button, so the role is taken away
    // here before any other screen is drawn.
    makeDefaultButton(btnRetry, false);

    const auto greySet = [this] { garyColorChange({btnBack, btnRetry, btnCancel}); };
    // The second text has three meanings: nullopt leaves lblErrorMsg2 as it stands, an empty
    // string clears it, and any other text replaces it.
    const auto errorTexts = [this](const QString& title, const QString& first,
                                   std::optional<QString> second) {
        lblErrorMsgTitle->setText(title);
        lblErrorMsg1->setText(first);
        if (second) lblErrorMsg2->setText(*second);
    };
    // Sets the link's text even when it is to stay hidden; the flag alone decides whether the user
    // sees it.
    const auto helpLink = [this](const char* key, bool shown) {
        txtHelpURLError->setStringValue(text(key));
        setShown(txtHelpURLError, shown);
    };
    using S = BrackenConnectViewStatus;
    switch (viewStatus) {
    // While nothing has been found yet Next, Back and Cancel are visible but off. They come back
    // through brackenDevicesFoundStatus, hideHeaderGuruGuru or updateBrackenSearchingStatusModify.
    case S::BrackenDevicesSearching:
        normalView->show();
        btnNext->setEnabled(false);
        btnBack->setEnabled(false);
        btnCancel->setEnabled(false);
        modelLinkRule();
        txtSubTitle->show();
        btnNext->show();
        btnCancel->show();
        btnBack->show();
        btnRetry->hide();
        setQVColorButtonsPosition(view(), {btnNext, btnBack, btnCancel});
        headerView->updateLayout(QVScannerHeaderView::ShowStatus::searching);
        break;
    case S::BrackenDevicesFound:
        normalView->show();
        modelLinkRule();
        txtSubTitle->show();
        btnRetry->hide();
        // Forgets an earlier connection attempt, so that btnRetryAction doesn't take a later Retry
        // as a wish to repeat that connection.
        if (w) w->lastXPCConnectInfo.didConnect = false;
        btnNext->show();
        btnCancel->show();
        btnBack->show();
        setQVColorButtonsPosition(view(), {btnNext, btnBack, btnCancel});
        if (!selectedBracken) btnNext->setEnabled(false);
        headerView->descValue->show();
        // The header stays on searching although scanners are listed, since more answers may
        // follow. Whoever knows that the search is over must call hideHeaderGuruGuru after this
        // redraw.
        headerView->updateLayout(QVScannerHeaderView::ShowStatus::searching);
        break;
    case S::BrackenNotAutoMode:
        errorViewShown();
        helpLink(IDS_HELP_LINK_AUTO_MODE_SET, true);
        errorTexts(text(IDS_MSG_QUVINDRA_AUTOMODE_SET_TITLE), text("IDS_MSG_QUVINDRA_AUTOMODE_SET1"),
                   std::nullopt);
        break;
    // Both statuses share one screen. Only the HARRIER model also gets the USB button and the link
    // about how to use the scanner.
    case S::PcWifiUnuseable:
    case S::PcWiredConnect:
        errorViewShown();
        if (model == DeviceType::Device_PLOVER) PloverTxtSubTitle->hide();
        btnNext->hide();
        btnRetry->show();
        btnBack->show();
        btnRetry->setEnabled(true);
        txtTitle->setText(text(IDS_TITLE_WIFI_CONNECT_SETTING));
        greySet();
        errorTexts(text(IDS_MSG_WIFI_UNUSED_TITLE), text("IDS_MSG_WIFI_UNUSED_CONTENT1"), QString());
        if (model == DeviceType::Device_HARRIER) {
            askingLink->show();
            btnUsbConnect->show();
            setQVColorButtonsPosition(view(), {btnRetry, btnBack, btnUsbConnect, btnCancel});
        } else {
            setQVColorButtonsPosition(view(), {btnRetry, btnBack, btnCancel});
        }
        makeDefaultButton(btnRetry, true);
        // Retry changes from the grey to the blue group before the theme is applied. The check for
        // an existing entry keeps repeated redraws from adding it twice.
        qvGaryButtons.removeAll(btnRetry);
        if (!qvBlueButtons.contains(btnRetry)) qvBlueButtons << btnRetry;
        doThemeChange();
        break;
    case S::PcWifiNotSupport:
        errorViewShown();
        errorTexts(text("IDS_MSG_QUVINDRA_NOT_SUPPORT_WIFI"), QString(), std::nullopt);
        break;
    case S::DeviceBrackenNotFound:
        errorViewShown();
        helpLink("IDS_HELP_LINK_DESTINATE_NOT_FOUND", true);
        errorTexts(text("IDS_MSG_DESTINATE_QUVINDRA_NOT_FOUND_TITLE"),
                   text("IDS_MSG_DESTINATE_QUVINDRA_NOT_FOUND1"), QString());
        txtTitle->setText(text(IDS_TITLE_WIFI_CONNECT_SETTING));
        btnRetry->show();
        btnCancel->show();
        btnBack->show();
        btnNext->hide();
        btnRetry->setEnabled(true);
        greySet();
        break;
    case S::WifiConnectError:
        errorViewShown();
        helpLink("IDS_HELP_LINK_WIFI_OTHER_ERROR", true);
        errorTexts(text("IDS_MSG_QUVINDRA_WIFI_CONFIG_TITLE"), text("IDS_MSG_DESTINATE_QUVINDRA_NOT_FOUND1"),
                   text("IDS_MSG_USB_CONNECT_ERROR_HOW2SOLVE"));
        txtTitle->setText(text(IDS_TITLE_WIFI_CONNECT_SETTING));
        btnNext->hide();
        btnRetry->show();
        btnBack->show();
        btnCancel->show();
        btnRetry->setEnabled(true);
        greySet();
        btnCancel->setFocus(Qt::OtherFocusReason);
        break;
    // Offers neither Next nor Retry: the way on is Back, which returns to the page where the
    // address is entered.
    case S::IpAddressSetError:
        errorViewShown();
        if (model == DeviceType::Device_PLOVER) PloverTxtSubTitle->hide();
        txtTitle->setText(text("IDS_FRIMUPDATE_ERROR_TITLE"));
        errorTexts(text("IDS_MSG_IP_ADDRESS_FIND_NOTHING"), text("IDS_MSG_IP_ADDRESS_ERROR_BACK_INFO"),
                   QString());
        btnNext->hide();
        btnRetry->hide();
        break;
    case S::USBConnectFindNothingError:
        errorViewShown();
        helpLink("IDS_HELP_LINK_NOT_POWER_ON", true);
        errorTexts(text("IDS_MSG_USB_CONNECT_ERROR_TITLE"), text("IDS_MSG_USB_NOT_CONNECTED"), QString());
        break;
    // Sets the same link text as the screen for no USB scanner but keeps the link hidden.
    case S::USBConnectMultiError:
        errorViewShown();
        helpLink("IDS_HELP_LINK_NOT_POWER_ON", false);
        errorTexts(text("IDS_MSG_USB_CONNECT_ERROR_TITLE"), text("IDS_MSG_USB_MUTIL_DEVICES"), QString());
        break;
    case S::USBConnectDifferentError: {
        errorViewShown();
        btnNext->hide();
        btnRetry->show();
        btnRetry->setEnabled(true);
        greySet();
        helpLink("IDS_HELP_LINK_NOT_POWER_ON", false);
        // The names of both models are needed for the messages, the connected one and the chosen
        // one. Without a window controller there is no connected type and so no name.
        const auto connected = w ? fromRaw<DeviceType>(w->connectedDeviceInfo.DeviceType) : std::nullopt;
        const QString connectedName = connected ? getDeviceName(*connected) : QString();
        if (connectedName.isEmpty()) {
            QVLOG_ERROR("currentDeviceTypeName is nil");
            return;
        }
        const QString chosenName = getDeviceName(model);
        if (chosenName.isEmpty()) {
            QVLOG_ERROR("selectedDeviceTypeName is nil");
            return;
        }
        txtTitle->setText(text("IDS_USB_CONNECT_ERROR_TITLE"));
        // All names are passed in one call to arg, so a percent sign inside a name isn't mistaken
        // for a placeholder. In the title %1 is the chosen model and %2 the connected one; the
        // last text gets the chosen name a second time as %3.
        errorTexts(text(IDS_MSG_USB_CONNECT_DIFF_BRACKEN_ERROR_TITLE).arg(chosenName, connectedName),
                   text(IDS_MSG_USB_DIFFERENT_BRACKEN_RESEARCH).arg(connectedName),
                   text(IDS_MSG_USB_DIFFERENT_BRACKEN_SELECT).arg(chosenName, connectedName, chosenName));
        break;
    }
    case S::USBConnectOtherError:
        errorViewShown();
        btnNext->hide();
        btnBack->show();
        btnRetry->show();
        btnCancel->show();
        btnRetry->setEnabled(true);
        greySet();
        txtTitle->setText(text("IDS_TITLE_USB_CABLE_CONNECTING"));
        errorTexts(text("IDS_MSG_USB_CONNECT_ERROR_TITLE"), text("IDS_MSG_USB_CONNECT_OTHER_ERROR"),
                   text("IDS_MSG_USB_CONNECT_ERROR_HOW2SOLVE"));
        helpLink("IDS_HELP_LINK_USB_OTHER_ERROR", true);
        break;
    }
    // Keyboard order: the error help link, Retry, Cancel, Back.
    QWidget::setTabOrder(txtHelpURLError, btnRetry);
    QWidget::setTabOrder(btnRetry, btnCancel);
    QWidget::setTabOrder(btnCancel, btnBack);
}

// Takes over a new list of scanners and brings rows, choice and buttons into line with it. An
// empty list is how btnRetryAction wipes the page before a new search.
void QVBrackenSelectViewController::setBrackenDevicesArr(QList<QVDevice> devices) {
    view();
    brackenDevicesArr_ = std::move(devices);
    // A copy of the choice from before the rows change, since selection signals and selectRow can
    // overwrite selectedBracken along the way.
    const std::optional<QVDevice> kept = selectedBracken;
    if (headerView) {
        headerView->descValue->setText(QString());
        headerView->updateLayout(QVScannerHeaderView::ShowStatus::searchFinished);
    }
    // The rows change in place: rows are added or removed at the end, the others take their scanner.
    const int rows = int(brackenDevicesArr_.size());
    // Shrinking from 5 scanners to 3 calls removeRows(3, 2), which drops the last two rows. At
    // most one of the two steps does anything, and afterwards rows and list have the same length,
    // so every item looked up below exists.
    if (model_->rowCount() > rows) model_->removeRows(rows, model_->rowCount() - rows);
    while (model_->rowCount() < rows)
        model_->appendRow(new QStandardItem);
    for (int row = 0; row < rows; ++row) {
        const QVDevice& d = brackenDevicesArr_.at(row);
        QStandardItem* item = model_->item(row);
        item->setText(d.DeviceName);
        item->setData(d.ConnectType == 1, Qt::UserRole + 10); // the new-scanner mark
        item->setData(d.DeviceSerialNo, Qt::UserRole + 11);
    }
    if (!brackenDevicesArr_.isEmpty()) {
        viewStatus = BrackenConnectViewStatus::BrackenDevicesFound;
        reloadView();
        // Needed after the redraw: the start of the search switched the table, Back and Cancel
        // off, and the redraw alone doesn't turn them on again, so the user couldn't choose while
        // the search goes on.
        brackenDevicesFoundStatus();
    } else {
        // With no scanners the former choice no longer counts. viewStatus isn't touched here, so
        // the caller has to set the status it wants.
        selectedBracken.reset();
        btnNext->setEnabled(false);
    }
    // A single scanner is chosen for the user, which also turns Next on. This comes before the
    // look at any earlier choice.
    if (rows == 1) {
        selectRow(0);
    } else if (!selectedBracken) {
        allowsEmptySelection_ = true;
        tableBrackenList->selectRowIndexes({}, false);
    } else if (kept) {
        // The choice is found again by serial number, not by row. If the chosen scanner was in row
        // 0 and a new one now sorts ahead of it, its serial number turns up in row 1 and that row
        // is selected.
        for (int row = 0; row < rows; ++row)
            if (brackenDevicesArr_.at(row).DeviceSerialNo == kept->DeviceSerialNo) {
                selectRow(row);
                break;
            }
    }
}

void QVBrackenSelectViewController::brackenDevicesFoundStatus() {
    tableBrackenList->setEnabled(true);
    btnBack->show();
    btnBack->setEnabled(true);
    btnCancel->setEnabled(true);
    btnNext->setEnabled(selectedBracken.has_value());
    btnCancel->setFocus(Qt::OtherFocusReason);
}

int QVBrackenSelectViewController::selectedRow() const {
    return tableBrackenList ? tableBrackenList->selectedRow() : -1;
}

void QVBrackenSelectViewController::selectRow(int row) {
    view();
    tableBrackenList->selectRowIndexes({row}, false);
    // Called directly because the table sends no signal when the row was selected already. As rows
    // are refilled in place, row 0 can stay selected while holding another scanner, and
    // selectedBracken would then keep the old record.
    tableViewSelectionDidChange();
}

void QVBrackenSelectViewController::tableViewSelectionDidChange() {
    allowsEmptySelection_ = false;
    const int row = tableBrackenList->selectedRow();
    // With no valid row the former choice and the state of Next are kept, so a selection that is
    // merely cleared doesn't drop the chosen scanner.
    if (row < 0 || row >= brackenDevicesArr_.size()) return;
    // Stored as a copy, so the choice outlives the list it came from when the next answer replaces
    // that list.
    selectedBracken = brackenDevicesArr_.at(row);
    btnNext->setEnabled(true);
}

// Ends the search display and frees Cancel and Back. Next is left alone, as it depends on the
// choice. The check of headerView also covers a page whose widgets haven't been built yet.
void QVBrackenSelectViewController::hideHeaderGuruGuru() {
    if (!headerView) {
        QVLOG_ERROR("headerView is nil!");
        return;
    }
    headerView->updateLayout(QVScannerHeaderView::ShowStatus::searchFinished);
    btnCancel->setEnabled(true);
    btnBack->setEnabled(true);
}

void QVBrackenSelectViewController::viewDidAppear() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    PloverTxtSubTitle->hide();
    const bool plover = w->willConnectDevice == DeviceType::Device_PLOVER;
    const bool harrier = w->willConnectDevice == DeviceType::Device_HARRIER;
    setShown(txtCheckScanerNameURL, !plover && !harrier);
    setShown(linkInUSBConnect, !plover && !harrier);
    // The PLOVER model has a subtitle of its own. It is shown here and not by reloadView, which at
    // most hides it.
    if (plover) {
        PloverTxtSubTitle->setText(text(IDS_TXT_PLOVER_BRACKENSELECTVIEW_SUBTITIE));
        PloverTxtSubTitle->show();
    }
    // Comes after the rules for the model so that it overrules them: on an error screen neither
    // the two links nor the PLOVER subtitle may show.
    if (!errorView->isHidden()) {
        txtCheckScanerNameURL->hide();
        linkInUSBConnect->hide();
        PloverTxtSubTitle->hide();
    }
    w->connectedDeviceInfo.MacAddress.clear();
}

void QVBrackenSelectViewController::viewDidDisappear() {
    QVWizardWindowController* w = wnd();
    // A minimized window also makes the page disappear, but the user hasn't left it, so the search
    // display goes on.
    if (w && w->isWindowLoaded() && w->window()->isMinimized()) return;
    hideHeaderGuruGuru();
}

// Serves both Retry and the header's button for searching again. Depending on the state it renews
// the link, restarts the search or repeats the last connection.
void QVBrackenSelectViewController::btnRetryAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    // The resident program is started if it isn't running yet. A failed start is only logged, and
    // the retry goes on.
    if (!w->isQvhResidentFinishedLaunch() &&
        !w->launchApplicationProcess(QString::fromLatin1(RESIDENT_BUNDLE_ID), {QStringLiteral("-skip")}))
        QVLOG_ERROR("launch QvhResident failed.");
    // The result of the new registration arrives later, so this press does nothing but ask for it.
    // A further press searches once xpcConnectError has become 0.
    if (w->xpcConnectError != 0) {
        w->reconnect2XPC();
        QVLOG_ERROR("the bus link to the scan daemon is not up: %lld",
                    static_cast<long long>(w->xpcConnectError));
        return;
    }
    // Read before searchAgain runs, because the redraw in it shows normalView and would make the
    // answer true in any case.
    const bool listShown = !normalView->isHidden();
    const auto searchAgain = [this, w] {
        // The list and the choice are emptied first, then the status is set and drawn, and the
        // buttons are switched off last. The status must be set before that last call, which
        // treats three of the error statuses differently.
        setBrackenDevicesArr({});
        w->setWizardWinodw(WindowIndex::BrackenSelectView);
        viewStatus = BrackenConnectViewStatus::BrackenDevicesSearching;
        reloadView();
        w->updateBrackenSearchingStatusModify(false);
    };
    if (listShown) {
        searchAgain();
        // From the list this path sends no search of its own, only the cancel with RetryMode.
        w->brackenConnectCancel2XPC(qint64(CancelMode::RetryMode));
        return;
    }
    // Reached from an error screen. A search is repeated only if no connection was tried and the
    // wizard wasn't started for Wi-Fi or from a plist. With didConnect false but the argument
    // "-wifi", for instance, the connection is tried again instead.
    if (!w->lastXPCConnectInfo.didConnect && w->gWizardArguments != QLatin1String("-wifi") &&
        w->gWizardArguments != QLatin1String("-plist")) {
        if (w->bBlueList) {
            // The flag is cleared before the jump, so the next Retry takes the ordinary way. The
            // callback may be unset, hence the check.
            w->bBlueList = false;
            if (w->jumpToBlueSearchView) w->jumpToBlueSearchView();
            return;
        }
        searchAgain();
        QTimer::singleShot(500, w, [w] { w->getBrackenDevicesFromXPC(); });
        return;
    }
    w->setWizardWinodw(WindowIndex::ConnectWattingView);
    // The state of the failed attempt is cleared before the same kind of connection is started
    // again half a second later.
    w->lastXPCConnectInfo.connectState = 0;
    w->performConnectAfter(w->lastXPCConnectInfo.connectType, 500);
}

// Doesn't check for a chosen scanner itself; it relies on Next being off while selectedBracken is
// empty.
void QVBrackenSelectViewController::nextButtonAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    w->setWizardWinodw(WindowIndex::ConnectWattingView);
    // The kind of waiting is set before initView, so that the waiting page is set up with the
    // Wi-Fi mode already in place.
    w->qvConnectWaittingController()->wattingConnectType = WattingMode::WattingMode_Wifi;
    w->qvConnectWaittingController()->initView();
    w->performConnectAfter(ConnectMode::WifiConnectMode, 0);
}

void QVBrackenSelectViewController::backButtonAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    // A serial number here means that a scanner is connected, and then Back leads to the
    // disconnect page whatever the status is.
    if (!w->connectedDeviceInfo.DeviceSerialNo.isEmpty()) {
        w->setWizardWinodw(WindowIndex::UsbDisconnetView);
        return;
    }
    using S = BrackenConnectViewStatus;
    switch (viewStatus) {
    case S::PcWifiUnuseable:
    case S::DeviceBrackenNotFound:
    case S::WifiConnectError:
        if (w->bBlueList) {
            w->bBlueList = false;
            w->setWizardWinodw(WindowIndex::InitializeQuvindraView);
            return;
        }
        w->setWizardWinodw(WindowIndex::BrackenSelectView);
        viewStatus = S::BrackenDevicesFound;
        reloadView();
        // The redraw has just set the header to searching, although no search was started, so it
        // is set to finished here and Cancel and Back are turned on.
        hideHeaderGuruGuru();
        return;
    case S::IpAddressSetError:
        w->setWizardWinodw(WindowIndex::IpAddressSetView);
        return;
    case S::USBConnectOtherError:
        w->qvOpenQuvindraViewController()->connectionMode = 0;
        w->setWizardWinodw(WindowIndex::OpenQuvindraView);
        return;
    // Covers the list itself and the remaining error screens. The choice is dropped and the
    // running search or connection is cancelled with BackMode; this method doesn't change the page
    // itself.
    default:
        selectedBracken.reset();
        btnNext->setEnabled(false);
        w->brackenConnectCancel2XPC(qint64(CancelMode::BackMode));
        return;
    }
}

void QVBrackenSelectViewController::cancelButtonAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    if (w->connectedDeviceInfo.DeviceSerialNo.isEmpty()) {
        w->showQuitQuestion();
        return;
    }
    // A scanner is connected: the question of leaving the Wi-Fi set-up.
    const bool ranBefore = readWizardLaunchedStatusPlist();
    MessageMode mode = ranBefore ? MessageMode::make(IDS_BTN_DO_STOP, IDS_BTN_CANCEL)
                                 : MessageMode::make(IDS_BTN_YES, IDS_BTN_NO);
    mode.strTxt = text(ranBefore ? "IDS_TITLE_DLG_CANCEL_WIFI_SETTING" : "IDS_MSG_WIZARD_FIRST_CANCEL");
    if (ranBefore) mode.strInfo = text("IDS_TITLE_DLG_CANCEL_WIFI_SETTING_INFO");
    showComfirmMessage(nullptr, w->window(), mode,
                       [w](qint64 response) { w->wifiSettingCancelMsgCallBack(response); });
}

void QVBrackenSelectViewController::ipAddressSetAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    // The page changes without waiting for the cancel to be confirmed. If it can't be sent, that
    // is only logged.
    w->client().XPCDeviceBrackenCancel(w->lastXPCConnectInfo.connectType, {}, [](const QVXPCError& error) {
        QVLOG_ERROR("ipAddressSetAction(_:): the cancel was not sent: %d", error.code);
    });
    w->setWizardWinodw(WindowIndex::IpAddressSetView);
}

void QVBrackenSelectViewController::helpListHasNoScannersAction() {
    if (QVWizardWindowController* w = wnd())
        qv::profiles::QVHelp::openURLInBrowser(qint64(w->willConnectDevice),
                                               QStringLiteral("tb_wifi_not_qv_app"), 0, true, QString(),
                                               QStringLiteral("QVDazu103"));
}

// Picks the help topic that fits the error on show. A status without a topic returns early, so the
// null pointer never reaches the conversion to a string.
void QVBrackenSelectViewController::helpUrlErrorAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    const char* topic = nullptr;
    switch (viewStatus) {
    case BrackenConnectViewStatus::DeviceBrackenNotFound:
        topic = "tb_wifi_not_qv_app";
        break;
    case BrackenConnectViewStatus::WifiConnectError:
        topic = "tb_wifi_pc";
        break;
    case BrackenConnectViewStatus::USBConnectFindNothingError:
        topic = "tb_power_not_on";
        break;
    case BrackenConnectViewStatus::USBConnectOtherError:
        topic = "tb_connect_usb";
        break;
    default:
        return;
    }
    qv::profiles::QVHelp::openURLInBrowser(qint64(w->willConnectDevice), QString::fromLatin1(topic), 0, true,
                                           QString(), QString());
}

void QVBrackenSelectViewController::linkInUSBConnectAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    MessageMode mode = MessageMode::make(IDS_BTN_YES, IDS_BTN_NO);
    mode.strTxt = text(IDS_WINDOW_TITLE_DAZU);
    mode.strInfo = text("IDS_TXT_WARNING_PROCEED_USB_CABLE");
    showComfirmMessage(nullptr, w->window(), mode, [w](qint64 response) {
        // Only the first button, Yes, leads on to the USB page. With any other response the user
        // stays where they are.
        if (response == kFirstButton) w->setWizardWinodw(WindowIndex::UsbConnectPCView);
    });
}

// Steps through the screens in turn. The remainder leads from status 12 back to 0, as (12 + 1) %
// 13 is 0. The 13 matches the number of statuses reloadView handles and has to grow with them.
void QVBrackenSelectViewController::tempChangeViewStatus() {
    const qint64 next = (qint64(viewStatus) + 1) % 13;
    viewStatus = BrackenConnectViewStatus(next);
    reloadView();
}

} // namespace qv::wizard
