#pragma once

// Keys, register names and codes of the message bus.

namespace qv::xpc {

// Message keys the bus itself reads or writes.
inline constexpr char SRC_NAME[] = "SRC_NAME";
inline constexpr char ACTION[] = "ACTION";
inline constexpr char XPC_USERINFO_FORM1[] = "XPC_USERINFO_FORM1";
// Keys of the event's archives.
inline constexpr char kMessage[] = "kMessage";
inline constexpr char kReplyStatusDecode[] = "kReplyStatusDecode";
// Event class and id of one message, and its parameters.
inline constexpr char kEventClass[] = "qvec";
inline constexpr char kEventId[] = "qvek";
inline constexpr char kMessageParameter[] = "evdk";
inline constexpr char kReplyParameter[] = "rpst";

// Register names.
inline constexpr char QVXPC_PROCESS_DAZU[] = "QVXPC_PROCESS_DAZU";
inline constexpr char QVXPC_PROCESS_DBREGISTE[] = "QVXPC_PROCESS_DBREGISTE";
inline constexpr char QVXPC_PROCESS_DEVICE[] = "QVXPC_PROCESS_DEVICE";
inline constexpr char QVXPC_PROCESS_DAZU_WIZARD[] = "QVXPC_PROCESS_DAZU_WIZARD";
inline constexpr char QVXPC_PROCESS_DATA_CONVERT[] = "QVXPC_PROCESS_DATA_CONVERT";
inline constexpr char QVXPC_PROCESS_QCLOUD[] = "QVXPC_PROCESS_QCLOUD";
inline constexpr char QVXPC_PROCESS_MENUBAR[] = "QVXPC_PROCESS_MENUBAR";
inline constexpr char QVXPC_PROCESS_IMGPROCESS[] = "QVXPC_PROCESS_IMGPROCESS";
inline constexpr char QVXPC_PROCESS_IMGPROCESS_DB[] = "QVXPC_PROCESS_IMGPROCESS_DB";
inline constexpr char QVXPC_PROCESS_IMGPROCESS_DB2[] = "QVXPC_PROCESS_IMGPROCESS_DB2";
inline constexpr char QVXPC_PROCESS_IMGPROCESS_DB3[] = "QVXPC_PROCESS_IMGPROCESS_DB3";
inline constexpr char QVXPC_PROCESS_IMGPROCESS_DAZU[] = "QVXPC_PROCESS_IMGPROCESS_DAZU";
inline constexpr char QVXPC_PROCESS_IMGPROCESS_SCAN[] = "QVXPC_PROCESS_IMGPROCESS_SCAN";

// Result codes of connect and send.
enum Code : int {
    kCodeSuccess = 0,
    kCodeParameterError = 1,
    kCodeConnectionError = 7,
    kCodeProcessNotFound = 8,
};

// Reason texts.
inline constexpr char kReasonConnectOK[] = "Fun---connect : Connect is OK";
inline constexpr char kReasonConnectParameter[] = "Fun---connect : Parameter Error, Register Name is nil";
inline constexpr char kReasonConnectNoBus[] =
    "Fun---connect : App Connection Error, message bus is unavailable";
inline constexpr char kReasonConnectNameTaken[] =
    "Fun---connect : App Connection Error, the register name belongs to a running program";
inline constexpr char kReasonSendOK[] = "Fun---sendInfo : APP Send info is succeed";
inline constexpr char kReasonSendParameter[] =
    "Fun : Fun---sendInfo : Destination or Register APP name is nil";
inline constexpr char kReasonSendConnection[] =
    "Fun---sendInfo : App Connection Error, Destination APP happen invalidation";
inline constexpr char kReasonSendNotFound[] =
    "Fun : Fun---sendInfo : Destination or Register APP name is nil";

// The file the scan daemon leaves in a scan's work folder once the scan has ended, for the
// registration engine's next start: a plist of the scan's id and how it ended, "Failed" (the scan's
// contents an engine took and did not store are offered again) or "Done" (stored or cancelled: the
// folder only goes, should the engine not have removed it).
inline constexpr char kScanEndedFile[] = "ScanEnded.plist";
inline constexpr char kScanEndedScanID[] = "ScanID";
inline constexpr char kScanEndedOutcome[] = "Outcome";
inline constexpr char kScanEndedFailed[] = "Failed";
inline constexpr char kScanEndedDone[] = "Done";

} // namespace qv::xpc
