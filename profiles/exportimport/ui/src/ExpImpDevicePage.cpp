// The import-from-another-scanner page.
#include "qv/profiles/exportimport/QVProfileExpImpWndController.h"

#include "ExpImpMessages.h"
#include "qv/Paths.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/Lookups.h"
#include "qv/profiles/ManagementCodes.h"
#include "qv/profiles/settingform/CloudRequestService.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVLog/QVLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qv::profiles::exportimport {

namespace {

// Lets the user copy profiles from one registered scanner to the scanner selected in the common
// state. A chosen source is filtered into a list, completed by the cloud for a Falcon-series pair,
// and turned into checkable rows; the checked rows are then converted, posted to the cloud if they
// are service profiles, and handed to the import runner. Cloud answers arrive later through
// callbacks, so the page compares a shared request counter, the chosen source and its own
// visibility before using an answer for its rows. The target is read afresh from the common state
// at each step, and each change of check marks is followed by a new count against its profile
// limit.
constexpr qint64 kDestinationFolder = 0, kDestinationService = 2, kDestinationNetworkFolder = 4;
constexpr qint64 kOsprey = 40;
// Both codes mean that the cloud's profile list could not be had. The second one also stands in
// when the request was not issued, timed out or came back without a code, so those cases take the
// same branch in applyCloudProfiles.
constexpr qint64 kCloudUnreachable1 = 0x30001, kCloudUnreachable2 = 0x30002;

// Tells the account answers to the profile-list request from the unreachable ones. The account
// request itself answers with the small numbers 0 to 4 instead, so this table does not apply to
// its replies.
bool isAccountCode(qint64 code) {
    static const QList<qint64> codes = {0x10401, 0x11401, 0x12401, 0x13401, 0x14401, 0x15401, 0x16401,
                                        0x17401, 0x1F401, 0x20003, 0x20401, 0x21401, 0x22401, 0x23401};
    return codes.contains(code);
}

// Resolves a scanner's short entries to full profiles, in the order of the entries. An id without
// a profile is dropped and the first match wins: entries 7, 9, 3 against profiles 3 and 7 give 7,
// 3. The result can therefore be shorter than the scanner's own list.
QList<QVProfile> toProfiles(const QList<QVProfileSimple>& entries, const QList<QVProfile>& all) {
    QList<QVProfile> out;
    for (const QVProfileSimple& e : entries) {
        for (const QVProfile& p : all) {
            if (p.ProfileID != e.ID) continue;
            out << p;
            break;
        }
    }
    return out;
}

} // namespace

// Adds the explanation and the source pop-up to the layout that the base constructor has already
// built, then fills the base's labels. The header with the check-all box stays hidden until a
// source has been loaded.
QVImpProfileFDeviceViewController::QVImpProfileFDeviceViewController(QWidget* parent)
    : QVProfileExpImpBaseViewController(QLatin1String(PROFILE_IMPFROMDEVICEVIEW), parent) {
    labelExplanation = new QLabel(this);
    labelExplanation->setWordWrap(true);
    // The cast is unchecked, so the base must go on installing a QVBoxLayout. The two insert
    // positions depend on each other: putting the explanation at 1 moves the later widgets down by
    // one, and the 3 used for the source row counts that shift.
    auto* main = static_cast<QVBoxLayout*>(layout());
    main->insertWidget(1, labelExplanation);
    auto* fromRow = new QWidget(this);
    auto* from = new QHBoxLayout(fromRow);
    from->setContentsMargins(0, 0, 0, 0);
    auto* labelSelFromDevice = new QLabel(fromRow);
    popSelDevice = new QComboBox(fromRow);
    popSelDevice->setObjectName(QStringLiteral("popSelFromDevice"));
    popSelDevice->setPlaceholderText(localizedString("IDS_PROFILE_IMPFDEVICE_PLACEHOLD"));
    from->addWidget(labelSelFromDevice);
    from->addWidget(popSelDevice, 1);
    main->insertWidget(3, fromRow);

    labelTitle->setText(localizedString("IDS_PROFILE_IMPEXP_LABEL_IMPFDEVICE"));
    labelExplanation->setText(localizedString("IDS_PROFILE_IMPFDEVICE_LABEL_EXPLANATION"));
    labelSelDevice->setText(localizedString("IDS_PROFILE_IMPEXP_LABEL_SELDEVICE"));
    labelSelFromDevice->setText(localizedString("IDS_PROFILE_IMPFDEVICE_LABEL_FROMDEVICE"));
    btnImpProfile->setText(localizedString("IDS_PROFILE_IMP_BTN_IMP"));
    headerView->hide();

    // The activated signal comes only from a choice by the user. Clearing, filling or resetting
    // the pop-up in code therefore starts no load, which refreshUI and errorMsgCallBack rely on.
    connect(popSelDevice, &QComboBox::activated, this, [this] { getProfileListFromDevice(); });
    connect(btnAllCheck, &QCheckBox::clicked, this, [this] { allCheckAction(); });
    connect(btnImpProfile, &QPushButton::clicked, this, [this] { importProfieAction(); });
    // Each call places its second widget directly after its first, so the calls have to run in the
    // order in which Tab should travel.
    setTabOrder(popSelDevice, btnAllCheck);
    setTabOrder(btnAllCheck, profileTableView);
    setTabOrder(profileTableView, btnHelp);
    setTabOrder(btnHelp, btnCancel);
    setTabOrder(btnCancel, btnBack);
    setTabOrder(btnBack, btnImpProfile);
}

// Empty when there is no common state or its selected scanner cannot be read. Callers must test
// the result each time, since nothing here is cached.
std::optional<QVDevice> QVImpProfileFDeviceViewController::target() const {
    const auto state = QVProfileCommon::getCommonState();
    return state ? deviceFrom(state->value(QStringLiteral("SelectDevice"))) : std::nullopt;
}

// Asks whether this many checked profiles fit beside those the target already holds. The count is
// the total after the change, not the number being added to the check marks. Without a target the
// type -1 is passed on.
bool QVImpProfileFDeviceViewController::fits(qint64 count) const {
    const auto t = target();
    return fitsProfileLimit(t ? t->DeviceType : -1, count, deviceProfiles.size(), curOtherProfilesCount);
}

// Resets the page each time it is shown. All the state is read before anything is touched, so when
// a part is missing the page stays as it was.
void QVImpProfileFDeviceViewController::refreshUI() {
    const auto state = QVProfileCommon::getCommonState();
    const auto devices = state ? devicesFrom(state->value(QStringLiteral("Devices"))) : std::nullopt;
    const auto t = state ? deviceFrom(state->value(QStringLiteral("SelectDevice"))) : std::nullopt;
    const auto common = state ? comSettingFrom(state->value(QStringLiteral("Common"))) : std::nullopt;
    if (!devices || !t || !common) {
        QVLOG_ERROR("viewDidAppear error!");
        return;
    }
    ++cloudRequest; // an answer still on its way is for a page no longer shown
    setBusy(false);
    selDeviceId.clear();
    txtSelDevice->setText(scannerTitle(*t));
    txtSelDevice->setToolTip(scannerTitle(*t));
    deviceList.clear();
    // The target is left out by serial number, so a scanner can never be chosen as the source of
    // its own import.
    for (const QVDevice& d : *devices)
        if (d.DeviceSerialNo != t->DeviceSerialNo) deviceList << d;
    popSelDevice->clear();
    for (const QVDevice& d : deviceList)
        popSelDevice->addItem(scannerTitle(d), d.DeviceSerialNo);
    // With no current entry the placeholder shows and currentData() is empty.
    // getProfileListFromDevice refuses an empty id, so nothing loads until the user picks a
    // source.
    popSelDevice->setCurrentIndex(-1);
    profileData.clear();
    deviceProfiles.clear();
    headerView->hide();
    btnImpProfile->setEnabled(false);
    modifiedProfiles.clear();
    extApps = common->ExtensionAppList;
    model->reload();
    btnCancel->setFocus();
}

// Narrows the base's answer by the chosen source: if the base says yes, a source of type 17
// (Falcon) keeps it and one of type 50 (Plover) turns it to no. With no source chosen, or one not
// in the list, the base's yes stands. The result decides whether service profiles are supported
// and whether the cloud is asked, so it can change with every choice in the pop-up.
bool QVImpProfileFDeviceViewController::isImpFrmDeviceViewAndFalconSeries() const {
    if (!QVProfileExpImpBaseViewController::isImpFrmDeviceViewAndFalconSeries()) return false;
    const QString id = popSelDevice ? popSelDevice->currentData().toString() : QString();
    if (id.isEmpty()) return true;
    for (const QVDevice& d : deviceList)
        if (d.DeviceSerialNo == id) return isFalconSeries(d.DeviceType);
    return true;
}

QString QVImpProfileFDeviceViewController::unsupportedText() const {
    if (isImpFrmDeviceViewAndFalconSeries()) return localizedString("IDS_PROFILE_IMP_MSG_NOSUPPORT_SP_TEXT");
    return formatText(localizedString("IDS_PROFILE_IMP_MSG_NOSUPPORT_TEXT"),
                      {localizedString("IDS_PROFILE_EXP_MSG_NOSUPPORT_CLOUD")});
}

// Import is switched off on the way in but not back on at the end, because only the caller knows
// whether the checked rows allow it. Callers must set the button themselves after setBusy(false).
void QVImpProfileFDeviceViewController::setBusy(bool busy) {
    popSelDevice->setEnabled(!busy);
    if (busy) btnImpProfile->setEnabled(false);
    if (busy && !progressBar->bSheetShowing) {
        progressBar->strLabel = QString();
        // window() returns the widget itself when it has no parent window. In that case the sheet
        // gets no parent rather than the bare page.
        progressBar->showWaitingSheetOnParent(hostWindow() != this ? hostWindow() : nullptr);
    } else if (!busy) {
        progressBar->closeWaitingSheet();
    }
}

// Loads the chosen source. The list is narrowed to what may be copied, the target's own profiles
// are gathered for the limit, and the rows are shown at once or after the cloud has answered.
// Choosing the source that is already loaded is refused, which keeps its check marks.
void QVImpProfileFDeviceViewController::getProfileListFromDevice() {
    const auto state = QVProfileCommon::getCommonState();
    const auto t = state ? deviceFrom(state->value(QStringLiteral("SelectDevice"))) : std::nullopt;
    const auto all = state ? profilesFrom(state->value(QStringLiteral("Profiles"))) : std::nullopt;
    const QString id = popSelDevice->currentData().toString();
    const auto common = state ? comSettingFrom(state->value(QStringLiteral("Common"))) : std::nullopt;
    if (!t || !all || !common || id.isEmpty() || id == selDeviceId) {
        QVLOG_ERROR("getProfileListFromDevice error!");
        return;
    }
    const QVDevice* source = nullptr;
    for (const QVDevice& d : deviceList)
        if (d.DeviceSerialNo == id) {
            source = &d;
            break;
        }
    if (!source) {
        QVLOG_ERROR("getProfileListFromDevice error!");
        return;
    }
    // updateDataSource appends its rows, so the old ones must go before a new source is read;
    // otherwise both sources would be listed together.
    profileData.clear();
    deviceProfiles.clear();
    selDeviceType = source->DeviceType;
    // True when exactly one of the two scanners is of type 40. A 40 with a 17 is refused, while 40
    // with 40 or 17 with 50 goes on.
    if ((source->DeviceType == kOsprey) != (t->DeviceType == kOsprey)) {
        // The message is answered later through a callback, by which time the page may be gone.
        // The QPointer then reads as null and the answer is dropped.
        showSettingMessage(qint64(QVSettingErrorCode::unMatchedBackUpFileForDevice),
                           [p = QPointer<QVImpProfileFDeviceViewController>(this)](int answer) {
                               if (p) p->errorMsgCallBack(answer);
                           });
        // Forgetting the loaded source lets the user pick any scanner next, including the one that
        // was loaded before the mismatch.
        selDeviceId.clear();
        return;
    }
    const auto& methods = ProfileExportImport::shared();
    // Only profiles that isMine accepts for their user and destination are offered, so other
    // users' profiles on the source do not appear.
    QList<QVProfile> list;
    for (const QVProfile& p : toProfiles(source->Profiles, *all))
        if (methods.isMine(p.UserID, p.Destination, common)) list << p;
    // Network-folder profiles are offered only to a Condor or Harrier target. Their firmware is
    // not judged here: such rows stay listed and get a tool tip or a warning later.
    if (t->DeviceType != model::Condor && t->DeviceType != model::Harrier)
        list.erase(
            std::remove_if(list.begin(), list.end(),
                           [](const QVProfile& p) { return p.Destination == kDestinationNetworkFolder; }),
            list.end());
    // With ProfileSync at 1, a Merlin source offers folder profiles only; every other destination
    // is taken out.
    if (common->ProfileSync == 1 && source->DeviceType == model::Merlin)
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [](const QVProfile& p) { return p.Destination != kDestinationFolder; }),
                   list.end());
    // Nothing is left to copy, so the cloud is not asked either, even for a Falcon-series pair.
    // The empty source is still recorded as loaded, and choosing it again does nothing.
    if (list.isEmpty()) {
        QVLOG_ERROR("profile count == 0!");
        model->reload();
        btnAllCheck->setChecked(false);
        headerView->show();
        btnImpProfile->setEnabled(false);
        selDeviceId = id;
        selectFromDevice = *source;
        return;
    }
    // These are the target's profiles that count against its limit in fits(). In device modes 2
    // and 3 only the current user's are counted. They have to be in place before showList, whose
    // updateController calls fits().
    deviceProfiles = toProfiles(t->Profiles, *all);
    if (t->DeviceMode == 2 || t->DeviceMode == 3)
        deviceProfiles = filterCurrentUserProfile(deviceProfiles,
                                                  CreatedByUser([&](const QString& user, qint64 destination) {
                                                      return methods.isMine(user, destination, common);
                                                  }));

    if (!isImpFrmDeviceViewAndFalconSeries()) {
        showList(list, *source);
        return;
    }
    // A Falcon-series pair: the service profiles are the cloud's.
    pendingList = list;
    // The new number makes every earlier request stale. The callback keeps its own copy of the
    // number and the serial, because both may have changed by the time it runs.
    const quint64 request = ++cloudRequest;
    const QString serial = source->DeviceSerialNo;
    setBusy(true);
    settingform::QVCloudRequestService::shared().request(
        QLatin1String(settingform::cloud_requests::kCloudProfiles),
        {{QStringLiteral("DeviceSerialNo"), serial}},
        [p = QPointer<QVImpProfileFDeviceViewController>(this), serial,
         request](const settingform::CloudReply& reply) {
            if (!p) return;
            QList<QVProfile> cloud;
            for (const QVariant& v : reply.userInfo.value(QStringLiteral("profiles")).toList())
                cloud << QVProfile().load(v.toMap());
            // Not issued, timed out or failed: the cloud could not be reached.
            const qint64 code =
                !reply.issued || reply.timedOut
                    ? kCloudUnreachable2
                    : reply.userInfo.value(QStringLiteral("code"), kCloudUnreachable2).toLongLong();
            p->applyCloudProfiles(serial, request, code, cloud);
        });
}

// Finishes a load that had to wait for the cloud. A stale answer returns before setBusy(false), so
// it cannot close the sheet of a newer request. When the page was hidden meanwhile, refreshUI
// clears the busy state on the next showing.
void QVImpProfileFDeviceViewController::applyCloudProfiles(const QString& sourceSerial, quint64 request,
                                                           qint64 code, const QList<QVProfile>& cloud) {
    // Only the answer to the latest request, for the source still chosen, on the page still shown.
    if (request != cloudRequest || popSelDevice->currentData().toString() != sourceSerial || !isVisible())
        return;
    setBusy(false);
    const QVDevice* source = nullptr;
    for (const QVDevice& d : deviceList)
        if (d.DeviceSerialNo == sourceSerial) source = &d;
    if (!source) return;
    QList<QVProfile> list = pendingList;
    pendingList.clear();
    auto hasService = [&] {
        return std::any_of(list.begin(), list.end(),
                           [](const QVProfile& p) { return p.Destination == kDestinationService; });
    };
    // The cloud's list replaces the local service profiles and the other rows stay in front. With
    // folder profile A and service profile B listed locally, and C and D from the cloud, the page
    // shows A, C, D.
    if (code == 0) {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [](const QVProfile& p) { return p.Destination == kDestinationService; }),
                   list.end());
        list << cloud;
    } else if (isAccountCode(code)) {
        // With a service profile listed the rows show the account state; otherwise the user is told.
        if (!hasService())
            messages::show(hostWindow(), messages::Group::CloudCommunication,
                           qint64(QVCloudCommunicationErrorCode::qvAccountNotSignin));
    } else if (code == kCloudUnreachable1 || code == kCloudUnreachable2) {
        // Without the cloud only folder and network-folder profiles can be offered. Every other
        // destination is removed before the user is told. A code that fits none of the branches
        // leaves the local list unchanged.
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [](const QVProfile& p) {
                                      return p.Destination != kDestinationFolder &&
                                             p.Destination != kDestinationNetworkFolder;
                                  }),
                   list.end());
        messages::show(hostWindow(), messages::Group::CloudCommunication,
                       qint64(QVCloudCommunicationErrorCode::networkCpFailed));
    }
    showList(list, *source);
}

// Turns a finished list into rows. The rows must exist before updateController counts them, and
// the source is recorded last, for importProfieAction to use. The list is taken by value, so the
// icon replacement changes the rows and what is imported from them, not the stored profiles.
void QVImpProfileFDeviceViewController::showList(QList<QVProfile> list, const QVDevice& source) {
    if ((source.DeviceType == model::Harrier || source.DeviceType == model::Merlin) && source.AEDevice == 0)
        for (QVProfile& p : list)
            if (p.ProfileIcon == QLatin1String("093")) p.ProfileIcon = QStringLiteral("001");
    updateDataSource(list);
    updateController();
    selDeviceId = popSelDevice->currentData().toString();
    model->reload();
    selectFromDevice = source;
}

// Adds one row per profile, unchecked, and leaves the check marks to updateData at the end.
// bSupportNP starts as true for each fill and turns false once a network-folder profile is met
// that the target's firmware cannot take.
void QVImpProfileFDeviceViewController::updateDataSource(const QList<QVProfile>& displayProfiles) {
    bSupportNP = true;
    const bool falcon = isImpFrmDeviceViewAndFalconSeries();
    for (const QVProfile& p : displayProfiles) {
        QString tip;
        if (isUnsupportedDestination(p.Destination, falcon)) {
            tip = unsupportedText();
        } else {
            const auto t = target();
            if (!t) return;
            if (p.Destination == kDestinationNetworkFolder &&
                !firmwareSupportsNetworkFolder(t->DeviceType, t->AEDevice, t->FirmwareVersion)) {
                bSupportNP = false;
                tip = localizedString("IDS_MSG_FIRMUPDATE_IMPORTFORNP");
            }
        }
        profileData << ProfileData{p, false, tip};
    }
    // Checks what can be copied right away. Network-folder rows follow bCheckStateForNP instead,
    // so they stay off unless that flag has been set.
    updateData(true);
}

// Sets every row's check mark in one pass. Network-folder rows follow bCheckStateForNP and the
// others follow the argument, after which the firmware and support rules can only switch a row
// off. With true passed and the flag false, a folder row is checked and a network-folder row is
// not.
void QVImpProfileFDeviceViewController::updateData(bool bCheckState) {
    const bool falcon = isImpFrmDeviceViewAndFalconSeries();
    const auto t = target();
    if (!t) return;
    // The firmware message is shown once per pass, however many mail-service rows are held back.
    // Each of those rows still gets its own tool tip.
    bool mailToldOnce = false;
    for (ProfileData& row : profileData) {
        const qint64 d = row.displayProfile.Destination;
        bool state = d == kDestinationNetworkFolder ? bCheckStateForNP : bCheckState;
        if (falcon && !bCheckState && d != kDestinationNetworkFolder) state = false;
        if (falcon && bCheckState && d == kDestinationService) {
            // A mail-service profile needs a target firmware that runs the service.
            const bool mail =
                row.displayProfile.QCloudConfig.ExternalService == QLatin1String(kMailServiceName);
            if (mail && !firmwareSupportsMailService(t->DeviceType, t->FirmwareVersion)) {
                row.toolTip = localizedString("IDS_PROFILE_IMP_TOOLTIP_MAILSENDLAUNCHER_SHOULD_FIRMUP_TEXT");
                state = false;
                if (!mailToldOnce) showUIMessage(qint64(QVUIErrorCode::scan2MailShouldFirmup));
                mailToldOnce = true;
            } else {
                // Removes a tool tip left by an earlier state, such as the not-signed-in text from
                // updateDataToolTipAndCheckState.
                row.toolTip.clear();
            }
        }
        // This test has to follow the others, because it overrules both the check mark and the
        // tool tip they set. The network-folder branch only adds a tool tip: the row may remain
        // checked, and warnNetworkFolder then asks the user.
        if (isUnsupportedDestination(d, falcon)) {
            row.toolTip = unsupportedText();
            state = false;
        } else if (d == kDestinationNetworkFolder &&
                   (t->DeviceType == model::Harrier || t->DeviceType == model::Condor) &&
                   !firmwareSupportsNetworkFolder(t->DeviceType, t->AEDevice, t->FirmwareVersion)) {
            row.toolTip = localizedString("IDS_MSG_FIRMUPDATE_IMPORTFORNP");
        }
        row.checkState = state;
    }
    // The flag is good for one pass only. allCheckAction must set it again before network-folder
    // rows are checked by another call.
    bCheckStateForNP = false;
}

// Runs after a service row has been checked, and confirms that check mark with the account's
// answer. It shares the request counter with the profile list, so whichever request is newer makes
// the other one's answer void.
void QVImpProfileFDeviceViewController::checkServiceRow(int rowIndex) {
    const quint64 request = ++cloudRequest;
    const QString source = popSelDevice->currentData().toString();
    setBusy(true);
    settingform::QVCloudRequestService::shared().request(
        QLatin1String(settingform::cloud_requests::kAccountInfo), {},
        [p = QPointer<QVImpProfileFDeviceViewController>(this), request, source,
         rowIndex](const settingform::CloudReply& reply) {
            // The row index was taken before the wait, so it is used only while the same source is
            // shown and the index still lies within the rows.
            if (!p || request != p->cloudRequest || !p->isVisible() ||
                p->popSelDevice->currentData().toString() != source || rowIndex >= p->profileData.size())
                return;
            p->setBusy(false);
            // A request that was not issued, timed out or has no code counts as 3, the unreachable
            // state.
            const qint64 code = !reply.issued || reply.timedOut
                                    ? 3
                                    : reply.userInfo.value(QStringLiteral("code"), 3).toLongLong();
            ProfileData& row = p->profileData[rowIndex];
            // An unreachable cloud takes back only the row just clicked. A missing sign-in
            // concerns the account, so there all service rows are unchecked and explained. Any
            // other code is treated as a usable account.
            if (code == 3 || code == 4) {
                messages::showCommunicationFailure(p->hostWindow());
                row.checkState = false;
            } else if (code == 1 || code == 2) {
                messages::show(p->hostWindow(), messages::Group::CloudCommunication,
                               qint64(QVCloudCommunicationErrorCode::qvAccountNotSignin));
                p->updateDataToolTipAndCheckState(code);
            } else {
                const auto t = p->target();
                if (t && row.displayProfile.QCloudConfig.ExternalService == QLatin1String(kMailServiceName) &&
                    !firmwareSupportsMailService(t->DeviceType, t->FirmwareVersion))
                    p->showUIMessage(qint64(QVUIErrorCode::scan2MailShouldFirmup));
                p->updateDataToolTipAndCheckState(0);
            }
            // The count is taken again because the answer may have unchecked several rows. The
            // check-all box is on when every supported row is checked: with 5 rows of which 1 is
            // unsupported, 4 checked rows turn it on.
            const int c = p->checkedCount();
            int unsupported = 0;
            for (int i = 0; i < p->profileData.size(); ++i)
                unsupported += p->supportType(i) != PROFILE_SUPPORT ? 1 : 0;
            p->btnAllCheck->setChecked(c == p->profileData.size() - unsupported);
            p->btnImpProfile->setEnabled(c != 0 && p->fits(c));
            p->profileLoad();
        });
}

// Touches service rows only. A usable account checks nothing: it clears tool tips, and unchecks
// mail-service rows the target's firmware cannot run. States 3 and 4 leave the rows as they are.
void QVImpProfileFDeviceViewController::updateDataToolTipAndCheckState(qint64 accountInfo) {
    const auto t = target();
    if (!t) {
        QVLOG_ERROR("accountInfo error");
        return;
    }
    for (ProfileData& row : profileData) {
        if (row.displayProfile.Destination != kDestinationService) continue;
        if (accountInfo == 1 || accountInfo == 2) {
            row.checkState = false;
            row.toolTip = localizedString("IDS_PROFILE_IMP_TOOLTIP_QVACCOUNT_NOT_SIGNIN_TEXT");
        } else if (accountInfo == 0) {
            const bool mail =
                row.displayProfile.QCloudConfig.ExternalService == QLatin1String(kMailServiceName);
            if (mail && !firmwareSupportsMailService(t->DeviceType, t->FirmwareVersion)) {
                row.checkState = false;
                row.toolTip = localizedString("IDS_PROFILE_IMP_TOOLTIP_MAILSENDLAUNCHER_SHOULD_FIRMUP_TEXT");
            } else {
                row.toolTip.clear();
            }
        }
    }
}

// Settles the header and Import after a load. If the rows checked by default exceed the limit,
// none stay checked and the user chooses from scratch, rather than the page picking some of them.
void QVImpProfileFDeviceViewController::updateController() {
    headerView->show();
    int unsupported = 0;
    for (int i = 0; i < profileData.size(); ++i)
        unsupported += supportType(i) != PROFILE_SUPPORT ? 1 : 0;
    int c = checkedCount();
    if (!target()) {
        QVLOG_ERROR("selectDevice error!");
        return;
    }
    if (!fits(c)) {
        updateData(false);
        // No recount is needed. updateDataSource has just reset bCheckStateForNP through
        // updateData(true), so updateData(false) switches off the network-folder rows together
        // with the others.
        c = 0;
    }
    btnImpProfile->setEnabled(c != 0);
    btnAllCheck->setChecked(c == profileData.size() - unsupported);
}

// Only the firmware case has an answer that matters, since it can uncheck the network-folder rows
// again. The other two are plain warnings, and models without the firmware rule always get one of
// those.
void QVImpProfileFDeviceViewController::warnNetworkFolder(const QVDevice& t) {
    if (!firmwareSupportsNetworkFolder(t.DeviceType, t.AEDevice, t.FirmwareVersion)) {
        showUIMessage(qint64(QVUIErrorCode::importNPFirmUpdate), {},
                      [p = QPointer<QVImpProfileFDeviceViewController>(this)](int answer) {
                          if (p) p->errorMsgImportNPFirmUpdateCallBack(answer);
                      });
    } else if (t.DeviceType == model::Harrier) {
        showUIMessage(qint64(QVUIErrorCode::importNPWarningHARRIER));
    } else {
        showUIMessage(qint64(QVUIErrorCode::importNPWarning));
    }
}

void QVImpProfileFDeviceViewController::updateControllerFromCheck(int rowIndex) {
    if (rowIndex < 0 || rowIndex >= profileData.size()) return;
    // The reload draws the row again from its unchanged state, so the click leaves no mark in the
    // table.
    if (supportType(rowIndex) != PROFILE_SUPPORT) {
        showUIMessage(qint64(QVUIErrorCode::expNoSupport), {unsupportedText()});
        model->reload();
        return;
    }
    ProfileData& row = profileData[rowIndex];
    // The row is switched before counting, so the count includes it and fits() judges the state
    // the click would lead to.
    row.checkState = !row.checkState;
    int c = checkedCount();
    const auto t = target();
    if (!t) {
        QVLOG_ERROR("selectDevice error!");
        return;
    }
    // The warning is held back when the limit will undo the check anyway, so the user gets one
    // message instead of two.
    if (row.checkState && row.displayProfile.Destination == kDestinationNetworkFolder &&
        isImpFrmDeviceViewAndFalconSeries() && fits(c))
        warnNetworkFolder(*t);
    if (row.checkState && row.displayProfile.Destination == kDestinationService &&
        isImpFrmDeviceViewAndFalconSeries())
        checkServiceRow(rowIndex);
    // Takes back a check that goes over the limit. With room for 6 and 6 rows checked, a seventh
    // click gives c = 7; the message names 6 as the room and 6 as already checked, and c returns
    // to 6.
    if (!fits(c) && row.checkState) {
        row.checkState = false;
        const qint64 room = profileRoomLeft(t->DeviceType, deviceProfiles.size(), curOtherProfilesCount);
        showUIMessage(qint64(QVUIErrorCode::impOutofProfile),
                      {QLocale().toString(room), QLocale().toString(c - 1)});
        c -= 1;
    }
    int unsupported = 0;
    for (int i = 0; i < profileData.size(); ++i)
        unsupported += supportType(i) != PROFILE_SUPPORT ? 1 : 0;
    btnAllCheck->setChecked(c == profileData.size() - unsupported);
    btnImpProfile->setEnabled(c != 0 && fits(c));
    profileLoad();
}

// The box has already changed when clicked arrives, so isChecked() is the state the user wants.
// Checking all is the one action here that also includes network-folder rows, through
// bCheckStateForNP.
void QVImpProfileFDeviceViewController::allCheckAction() {
    const bool on = btnAllCheck->isChecked();
    if (on) bCheckStateForNP = true;
    if (profileData.isEmpty()) {
        btnAllCheck->setChecked(false);
        btnImpProfile->setEnabled(false);
        return;
    }
    int unsupported = 0;
    for (int i = 0; i < profileData.size(); ++i)
        unsupported += supportType(i) != PROFILE_SUPPORT ? 1 : 0;
    if (on) {
        const auto t = target();
        if (!t) {
            QVLOG_ERROR("selectDevice error!");
            return;
        }
        // The limit is tested on the planned number before any row changes, so a refusal keeps the
        // present selection. With room for 10, 12 supported rows and 3 checked, the message shows
        // 10 and 3 and the 3 stay checked. The flag is reset by hand because updateData, which
        // normally does it, has not run.
        const qint64 planned = profileData.size() - unsupported;
        if (!fits(planned)) {
            btnAllCheck->setChecked(false);
            bCheckStateForNP = false;
            const int k = checkedCount();
            const qint64 room = profileRoomLeft(t->DeviceType, deviceProfiles.size(), curOtherProfilesCount);
            showUIMessage(qint64(QVUIErrorCode::impOutofProfile),
                          {QLocale().toString(room), QLocale().toString(k)});
            model->reload();
            btnImpProfile->setEnabled(k != 0 && fits(k));
            return;
        }
        updateData(true);
        // Counted after the pass, since mail-service rows may have been held back. With 8 rows, 1
        // unsupported and 1 held back, 6 of 7 are checked and the box goes off again.
        const int l = checkedCount();
        // One warning covers all the network-folder rows, so the search stops at the first.
        for (const auto& row : profileData) {
            if (row.displayProfile.Destination == kDestinationNetworkFolder) {
                warnNetworkFolder(*t);
                break;
            }
        }
        btnAllCheck->setChecked(l == profileData.size() - unsupported);
        model->reload();
        btnImpProfile->setEnabled(l != 0);
        return;
    }
    updateData(false);
    const int i = checkedCount();
    btnAllCheck->setChecked(i == profileData.size());
    btnImpProfile->setEnabled(i != 0);
    model->reload();
}

// Only the answer 1000 unchecks the network-folder rows; after any other answer they stay checked.
// The check-all box goes off without a count, as rows have just been taken out.
void QVImpProfileFDeviceViewController::errorMsgImportNPFirmUpdateCallBack(int answer) {
    if (answer != 1000) return;
    btnAllCheck->setChecked(false);
    for (auto& row : profileData)
        if (row.displayProfile.Destination == kDestinationNetworkFolder) row.checkState = false;
    // Within the target's own bound, as every other check.
    const int i = checkedCount();
    btnImpProfile->setEnabled(i != 0 && fits(i));
    model->reload();
}

// Whatever the answer, the page returns to having no source. The empty pop-up lets the user make a
// new choice.
void QVImpProfileFDeviceViewController::errorMsgCallBack(int) {
    profileData.clear();
    headerView->hide();
    btnImpProfile->setEnabled(false);
    popSelDevice->setCurrentIndex(-1);
    model->reload();
}

// Converts the checked rows for the target and passes the result on. Without service profiles it
// goes straight to finishImport; otherwise the account is asked and the profiles are posted first,
// each step started from the previous one's callback.
void QVImpProfileFDeviceViewController::importProfieAction() {
    const auto state = QVProfileCommon::getCommonState();
    const auto devices = state ? devicesFrom(state->value(QStringLiteral("Devices"))) : std::nullopt;
    const auto t = state ? deviceFrom(state->value(QStringLiteral("SelectDevice"))) : std::nullopt;
    const auto common = state ? comSettingFrom(state->value(QStringLiteral("Common"))) : std::nullopt;
    if (!devices || !t || !common) {
        QVLOG_ERROR("importProfieAction error");
        return;
    }
    // One import at a time: Import stays off until the result comes.
    btnImpProfile->setEnabled(false);
    if (!progressBar->bSheetShowing) {
        progressBar->strLabel = localizedString("IDS_PROFILE_IMP_MSG_IMPORT");
        progressBar->showWaitingSheetOnParent(hostWindow());
    }
    // The free space is tested before anything is converted, so a full or unreadable volume ends
    // the import with nothing saved.
    const QString temp = QString::fromStdString(qv::paths::workDir());
    switch (diskSizeCheck(temp)) {
    case 1:
        progressBar->closeWaitingSheet();
        showSettingMessage(qint64(QVSettingErrorCode::errImportProfileIO));
        return;
    case 2:
        progressBar->closeWaitingSheet();
        showUIMessage(qint64(QVUIErrorCode::diskFullError));
        return;
    default:
        break;
    }
    QList<QVProfile> chosen;
    for (const auto& row : profileData)
        if (row.checkState) chosen << row.displayProfile;
    // The conversion works on a copy of the target, whose profile list is rebuilt below from
    // mainProfiles, the list the opening window supplied. In device modes 2 and 3 that list is
    // first cut down to the current user's profiles.
    QVDevice copy = *t;
    modifiedProfiles.clear();
    const auto& methods = ProfileExportImport::shared();
    CreatedByUser mine = [&](const QString& user, qint64 destination) {
        return methods.isMine(user, destination, common);
    };
    QList<QVProfile> own = mainProfiles;
    if (copy.DeviceMode == 2 || copy.DeviceMode == 3) own = filterCurrentUserProfile(own, mine);
    copy.Profiles.clear();
    for (const QVProfile& p : own) {
        QVProfileSimple s;
        s.ID = p.ProfileID;
        s.LCDDisplay = 1;
        copy.Profiles << s;
    }
    const QVariantMap result = methods.importProfilesFromDevice(selectFromDevice.DeviceType,
                                                                selectFromDevice.AEDevice, copy, chosen);
    const auto profiles = profilesFrom(result.value(QStringLiteral("profiles")));
    const auto added = profilesFrom(result.value(QStringLiteral("addedProfiles")));
    // All three lists must be present. An empty list of modified profiles is valid and only means
    // that no change log is written, but a missing one stops the import.
    if (!profiles || !added ||
        result.value(QStringLiteral("modifiedProfiles")).typeId() != QMetaType::QVariantList) {
        QVLOG_ERROR("importRet error");
        progressBar->closeWaitingSheet();
        return;
    }
    QList<QVariantMap> modified;
    for (const QVariant& v : result.value(QStringLiteral("modifiedProfiles")).toList())
        modified << v.toMap();
    // Everything the later steps need is held by value, because the cloud callbacks run after this
    // method has returned and its locals are gone.
    PendingImport pending{*profiles, *added, modified, copy, *devices, *common};
    QList<QVProfile> posted;
    for (const QVProfile& p : *added)
        if (p.Destination == kDestinationService) posted << p;
    if (posted.isEmpty()) {
        finishImport(std::move(pending));
        return;
    }
    // The added service profiles go to the cloud first: the account, then the post.
    auto page = QPointer<QVImpProfileFDeviceViewController>(this);
    // The common way out when the cloud refuses: the sheet closes, the user is told why, and
    // Import comes back if any row is still checked. Nothing has been handed to the runner at this
    // point.
    auto stop = [page](qint64 cloudCode, bool signIn) {
        if (!page) return;
        page->progressBar->closeWaitingSheet();
        messages::show(page->hostWindow(), messages::Group::CloudCommunication, cloudCode);
        if (signIn) page->updateData(true);
        page->btnImpProfile->setEnabled(page->checkedCount() > 0);
    };
    auto& cloud = settingform::QVCloudRequestService::shared();
    cloud.request(
        QLatin1String(settingform::cloud_requests::kAccountInfo), {},
        [page, pending, posted, stop](const settingform::CloudReply& account) mutable {
            // If the window was closed during the wait, the import ends here without a message and
            // nothing is saved.
            if (!page || !page->isVisible()) return;
            const qint64 code = !account.issued || account.timedOut
                                    ? 3
                                    : account.userInfo.value(QStringLiteral("code"), 3).toLongLong();
            if (code == 1 || code == 2)
                return stop(qint64(QVCloudCommunicationErrorCode::qvAccountNotSignin), true);
            if (code == 3) return stop(qint64(QVCloudCommunicationErrorCode::networkFailed), false);
            QVariantList body;
            for (const QVProfile& p : posted)
                body << p.toDict();
            settingform::QVCloudRequestService::shared().request(
                QLatin1String(kPostCloudProfilesRequest),
                {{QStringLiteral("DeviceSerialNo"), pending.copy.DeviceSerialNo},
                 {QStringLiteral("postType"), 1},
                 {QStringLiteral("profiles"), body}},
                [page, pending, posted, stop](const settingform::CloudReply& reply) mutable {
                    if (!page || !page->isVisible()) return;
                    // A time-out reported by the service is the one failure that lets the import
                    // go on, because the profiles may already have arrived there. They keep the
                    // revisions they had, and the flag makes expImpMsgCallBack tell the user at
                    // the end.
                    page->checkPostCPTimeOut =
                        reply.userInfo.value(QStringLiteral("cloud_error_code")).toLongLong() ==
                        kPostCloudProfilesTimeOut;
                    if (!page->checkPostCPTimeOut &&
                        (!reply.issued || reply.timedOut || reply.fileError != 0 || reply.userInfo.isEmpty()))
                        return stop(qint64(QVCloudCommunicationErrorCode::networkFailed), false);
                    // Only pending.profiles is corrected. pending.added may keep rejected service
                    // profiles without effect, since finishImport takes just the folder and
                    // network-folder ones from it.
                    if (!page->checkPostCPTimeOut)
                        applyPostedProfilesReply(pending.profiles, posted, reply.userInfo);
                    page->finishImport(std::move(pending));
                });
        });
}

// Last step on both routes: writes the change log, puts the target into the scanner list and
// starts the save. The sheet is left open after the runner starts, as the result arrives later as
// a notice.
void QVImpProfileFDeviceViewController::finishImport(PendingImport pending) {
    const auto& methods = ProfileExportImport::shared();
    const auto common = std::optional<QVComSetting>(pending.common);
    // Built anew from the pending settings, since the predicate in importProfieAction refers to
    // that method's local variables and cannot outlive it.
    CreatedByUser mine = [&](const QString& user, qint64 destination) {
        return methods.isMine(user, destination, common);
    };
    const QVDevice& copy = pending.copy;
    QList<QVProfile> syncAdded;
    if (copy.DeviceType == model::Harrier || copy.DeviceType == model::Merlin)
        for (const QVProfile& p : pending.added)
            if (p.Destination == kDestinationFolder || p.Destination == kDestinationNetworkFolder)
                syncAdded << p;
    // createProfilelogFile takes no arguments, so the member must be filled before the call.
    modifiedProfiles = pending.modified;
    if (!modifiedProfiles.isEmpty()) createProfilelogFile();
    QList<QVDevice> newDevices = pending.devices;
    // The target is matched by serial number and replaced in place, so the other scanners keep
    // their data and order.
    for (QVDevice& d : newDevices)
        if (d.DeviceSerialNo == copy.DeviceSerialNo) d = copy;
    // With ProfileSync at 1, a Harrier or Merlin target has its scanner list worked over for
    // synchronisation. This must follow the replacement above, so that it starts from the target's
    // new profile list.
    if (pending.common.ProfileSync == 1 &&
        (copy.DeviceType == model::Harrier || copy.DeviceType == model::Merlin))
        newDevices =
            QVProfileCommon::updateDeviceInfoForSync(newDevices, pending.profiles, copy, syncAdded, mine);
    ImportRequest request{pending.profiles, copy, newDevices, pending.common, fromScan};
    // The runner is shared with the import-from-file page. An empty one can send no result, so the
    // sheet has to be closed here.
    if (auto& runner = QVImpProfileFFileViewController::importRunner()) {
        runner(request);
    } else {
        progressBar->closeWaitingSheet();
        QVLOG_ERROR("importProfieAction error");
    }
}

void QVImpProfileFDeviceViewController::expImpMsgCallBack(int) {
    if (!strOutFilepath.isEmpty() && QFile::exists(strOutFilepath)) QFile::remove(strOutFilepath);
    // Closing is skipped when the page is its own window. It is passed on as a callback so that,
    // after a time-out, the notice is answered before the window closes.
    auto close = [p = QPointer<QVImpProfileFDeviceViewController>(this)](int) {
        if (p && p->hostWindow() != p) p->hostWindow()->close();
    };
    if (checkPostCPTimeOut) {
        checkPostCPTimeOut = false;
        messages::show(hostWindow(), messages::Group::CloudCommunication,
                       qint64(QVCloudCommunicationErrorCode::postCPTimeOut), {}, close);
    } else {
        close(0);
    }
}

// Brings the imported profiles in line with the service's answer. Suppose A, B and C were posted
// and the total is false: A succeeds with revision 5 and takes it, B already exists and is
// removed, C succeeds without a revision and stays unchanged. A posted profile the reply does not
// mention also stays as it was.
void applyPostedProfilesReply(QList<QVProfile>& profiles, const QList<QVProfile>& posted,
                              const QVariantMap& reply) {
    // Searched anew for every id, because an erase invalidates iterators into the list.
    auto find = [&](const QString& id) {
        return std::find_if(profiles.begin(), profiles.end(),
                            [&](const QVProfile& p) { return p.ProfileID == id; });
    };
    const QVariant total = reply.value(QStringLiteral("total_result"));
    const QVariant entries = reply.value(QStringLiteral("profiles"));
    if (total.typeId() != QMetaType::Bool || entries.typeId() != QMetaType::QVariantList) {
        for (const QVProfile& p : posted)
            if (auto it = find(p.ProfileID); it != profiles.end()) profiles.erase(it);
        return;
    }
    for (const QVariant& v : entries.toList()) {
        const QVariantMap e = v.toMap();
        const QVariant id = e.value(QStringLiteral("prof_id"));
        if (id.typeId() != QMetaType::QString) continue;
        const QVariant revision = e.value(QStringLiteral("prof_revision"));
        const bool hasRevision =
            revision.typeId() == QMetaType::Int || revision.typeId() == QMetaType::LongLong;
        // Single return codes count only when the total is false. With a true total each entry is
        // taken as accepted and only its revision is read.
        if (!total.toBool()) {
            const QVariant code = e.value(QStringLiteral("return_code"));
            if (code.typeId() != QMetaType::QString) continue;
            const auto known = returnCodeFromString(code.toString());
            // An unknown code gives an empty optional, which differs from both accepted values, so
            // it counts as a rejection.
            if (known != QVProfiesReturnCode::success &&
                known != QVProfiesReturnCode::unauthenticatedSelected) {
                QVLOG_ERROR("%s error code:%s", qPrintable(id.toString()), qPrintable(code.toString()));
                if (auto it = find(id.toString()); it != profiles.end()) profiles.erase(it);
                continue;
            }
            if (!hasRevision) {
                QVLOG_ERROR("%s error code:%s", qPrintable(id.toString()), qPrintable(code.toString()));
                QVLOG_ERROR("%s's prof_revision not get.", qPrintable(id.toString()));
                continue;
            }
        } else if (!hasRevision) {
            continue;
        }
        if (auto it = find(id.toString()); it != profiles.end())
            it->QCloudCommon.ProfileRevision = revision.toLongLong();
    }
}

} // namespace qv::profiles::exportimport
