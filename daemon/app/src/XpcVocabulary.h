#pragma once

// The daemon's bus vocabulary: the send table (row -> target register name and action) and the
// names it accepts on receipt with their dispatch codes.

#include <QString>
#include <QVariantMap>

namespace qv::resident {

inline constexpr int kLastSendRow = 103;
inline constexpr int kLastReceiveCode = 95;

struct SendRow {
    const char* target = nullptr; // register name
    const char* action = nullptr;
};

// The row's target and action; both null for an index without a row.
SendRow sendRow(int row);
// The row's target register name / action name, or empty without a row.
QString targetNameForSend(int row);
QString actionNameForSend(int row);
// Whether the row uses the large-payload (file) form for this message.
bool isNeedUseSend4M1(int row, const QVariantMap& message);
// The dispatch code of a received action name, -1 for any other name.
int actionTypeForReceive(const QString& actionName);
// Whether a received message comes from one of the suite's programs: its SRC_NAME, which the bus
// sets from the sender's checked registration, names one. Requests of anyone else are not carried out.
bool isSuiteSender(const QVariantMap& message);
// The action name of a received message: "ACTION", or for the image-processing server's events
// the name made from "EventClass" and "EventID"; empty when there is none.
QString actionNameFromReceive(const QVariantMap& message);

// Row numbers the daemon's own code sends by name.
enum SendRowIndex : int {
    ROW_PROFILE_OPEN_RE = 0,
    ROW_DEVICE_PROFILECHANGE_RE = 1,
    ROW_PROFILE_DEVCHANGE_RE = 2,
    ROW_PROFILE_SAVE_ALL_FOR_QCLOUD_RE = 4,
    ROW_PROFILE_IMPORT_SAVE_RE = 16,
    ROW_PROFILE_SAVE_ALL_RE = 3,
    ROW_PROFILE_APPADD_RE = 5,
    ROW_ENVSETTING_OPEN_RE = 12,
    ROW_ENVSETTING_SAVE_RE = 13,
    ROW_DEVICE_PROFILE_SYNC = 21,
    ROW_DEVICE_PROFILE_SYNC_FOR_QCLOUD = 22,
    ROW_PROFILE_OPEN_EDIT = 23,
    ROW_DEVICE_ON = 25,
    ROW_SELDEVICE_STATECHANGE = 26,
    ROW_DEVICE_SCAN_SAVE_PROFILE = 29,
    ROW_PROFILE_GET_WINDOW_STATE = 30,
    ROW_SCANNING_INFO = 31,
    ROW_SCANNING_SHEETS = 32,
    ROW_SCANNING_END = 33,
    ROW_SCANNING_FINISHED = 34,
    ROW_ADD_PROFILE_SUCCESS = 35,
    ROW_DEVICE_CONNECT_STATUS_FOR_QCLOUD = 36,
    ROW_DEVICE_BRACKEN_SEARCH_RE = 7,
    ROW_DEVICE_WIFI_CONNECT_RE = 10,
    ROW_DEVICE_IS_CONNECT_RE = 11,
    ROW_DEVICE_PING_NETWORK_RE = 83,
    ROW_DEVICE_GET_SSID_RE = 84,
    ROW_DEVICE_ENABLE_WECHAT_PROFILE_RE = 87,
    ROW_DEVICE_CERT_REGISTER_RE = 94,
    ROW_WIZARD_CERT_REGISTER_RE = 103,
    ROW_DEVICE_IS_USB_CABLE_REMOVE_RE = 86,
    ROW_DEVICE_IS_NETWORK_AVAILABLE_RE = 88,
    ROW_RED_SETVIEW_NEXT_CLICK_RE = 98,
    ROW_DAZU_WIZARD_DEVICE_CONNECT_RE = 45,
    ROW_DAZU_GET_ALL_LABELS_RE = 49,
    ROW_DAZU_GET_ALL_EXTAPPLIST_RE = 50,
    ROW_DAZU_WIZARD_STATE_RE = 81,
    ROW_USERNAME_CHECK_RE = 54,
    ROW_SCAN = 63,
    ROW_DAZU_FIRMUPDATE = 77,
    ROW_RES_ADDEZR = 79,
    ROW_DEVICE_SYNC = 80,
    ROW_DEVICE_ON_USB_CABLE_REMOVE_RE = 85,
    ROW_DEVICE_SELECT_STARTUP_MODE_RE = 89,
    ROW_DEVICE_LCD_TYPE_RE = 90,
    ROW_DEVICE_SCANNER_PROFILELIST_RE = 92,
    ROW_DEVICE_PROFILE_IMPORT_RE = 93,
    ROW_DEVICE_LCD_STATUS_CHANGE = 91,
    ROW_DEVICE_LETSUSE = 96,
    ROW_DEVICE_ADMIT_CLICK = 57,
    ROW_SCANER_SCAN_OR_CANCEL_CLICK = 97,
};

// Message keys of the daemon's requests and replies.
inline constexpr char kKeySessionId[] = "SESSIONID";
inline constexpr char kKeyProcessSessionId[] = "PROCESSSESSIONID";
inline constexpr char kKeyEventClass[] = "EventClass";
inline constexpr char kKeyEventId[] = "EventID";
inline constexpr char kKeyErrorCode[] = "ERROR_CODE";

} // namespace qv::resident
