#pragma once

// The decisions of the internet destination pane and the cloud settings menu that need no widget:
// what the pane shows for a profile's service, where its rows stand, the folder path a folder choice
// stores, the answer to the default cloud profile check, and the cloud menu's layout and visibility.

#include "qv/profiles/settingform/SettingFormRules.h"

#include <QVariantMap>

#include <optional>

namespace qv::profiles::settingform {

inline constexpr char kQuickBooksService[] = "QuickBooks Online";
inline constexpr char kConcurService[] = "Concur";

// What the pane shows. `kind` is the profile's destination kind (2 service, 3 cloud), `hasConfig`
// whether the active configuration exists, `service` its ExternalService text (none when absent).
struct InternetPaneFacts {
    qint64 kind = 0;
    bool hasConfig = false;
    std::optional<QString> service;
    qint64 docType = 0;
    qint64 emailAddressIsEmpty = 0;
    QString folderTitle;
};
struct InternetPaneView {
    bool changes = false; // false: the pane keeps what it shows
    QString serviceName;  // S: "none", the unselected text or the service
    QString displayName;  // the unselected text or the service's display name
    QString folderText;
    bool officeCaption = false; // "IDS_TITLE_OFFICE" in place of the destination caption
    std::optional<bool> folderRowShown, mailRowShown, noticeShown; // none: stays as it was
    bool disconnect = false;                                       // the service button disconnects
    bool folderButtonDisabled = false;
    bool grey = false; // the unselected colours
};
InternetPaneView internetPaneView(const InternetPaneFacts& facts, const QList<CloudService>& services,
                                  const QString& unselected);

// The x positions and widths of the rows: Spanish 4/164/239, other left-to-right languages −2/158/243.
struct InternetRowColumns {
    double labelX, fieldX, width;
};
InternetRowColumns internetRowColumns(bool spanish);

// The path a folder browser result stores: an empty path becomes "/" except for three services.
QString folderResultPath(const QString& path, const QString& service);

// The answer to the scanner's default cloud profile check before a cloud profile's service change.
enum class DefaultProfileAnswer { GoOn, RestoreAlreadyExisted, RestoreCommunicationFailed, CloseOnly };
DefaultProfileAnswer defaultProfileAnswer(const std::optional<QVariantMap>& userInfo, bool isSuccess,
                                          const QString& profileID);

// The cloud menu: how far the send-only-image box moves for an explanation `height` points high
// (none: the layout stays), and whether that box is hidden.
std::optional<double> sendOnlyImageShift(double height);
bool sendOnlyImageHidden(bool createByUser, bool modelHidden, const std::optional<QString>& service,
                         qint64 docType);

} // namespace qv::profiles::settingform
