#pragma once

// The messages of the image-processing server QvhImgMonitor: with its requesters (scan daemon,
// registration engine, home application) over the message bus, and with its workers QvhImgProc as
// events of class 'smpc' addressed by process id (qv::appevents over the session bus; the receiver
// takes the sender's pid from the bus and the server accepts only its own pool workers).
//
// Bus messages (requester <-> server) are dictionaries:
//   "EventClass" = "smec", "EventID" = one of the codes below, "SRC_NAME" (set by the bus), and at
//   most one payload key holding a number or a keyed archive (qv::plist::archiveRecord with the type
//   tag kDictionaryArchiveType) of the keys listed with the code.
//
// Requester -> server:
//   "smsi" start         "smck": SETTINGSPATH (string), PROCESSID (int), NEEDDOOCR (bool)
//   "smap" add pages     "smpo": mode 0/1 one sheet (FILEINDEX, PAGEINDEX, UNITEIMAGE, ISA6CS,
//                                CSTYPEFACE, CSTYPEBACK, READINGMETHOD, RESOLUTION, SEPARATIONMODE,
//                                SEPARATIONMODEUNITE, PAGETYPE, MFEED, DEVERROR, IMAGEPATHFACE,
//                                IMAGEPATHBACK, A3INFO {A3UNITEORDER}, PAPERLENGTH, IMAGEPARAMS);
//                                mode 3 IMAGEPATH (list); mode 6 CROPINFO (list);
//                                modes 2/5 IMAGEINFOS (list of {IMAGEPATH, OCRINFO}), SETTINGSPATH
//   "smei" end control   "smok": number 1 normal end, 2 cancel, 3 finish what arrived, 4 end mark
//   "smmr" multi-feed    "smmf": FILEINDEX, PAGEINDEX, SAVEMFEED
//   "smbs" back sides skipped (no payload)
//   "smps" PDF password  "smpd": PASSWORD (hex of AES-256-ECB under the stored-password key)
//   "smfm" manual merge  "smfk": FORCEA3AUTOMERGE, ROTATION
// Server -> requester:
//   "spsf" end information "spck": SENDCONTENTCOUNT, LASTPAGE, ENDSTATUS, PAGERESULTPATH (scans);
//                                  ENDSTATUS, LANG, TITLEFILE, TEXTFILE, OCRFILE, METAFILE,
//                                  SEARCHABLEPDFFILE, RECEIPTTYPE (recognition)
//   "sppp" preview state   "smpr": ALLWHITE, MULTICROPOVER
//   "spcc" one content processed (modes 1, 3, 7)
//   "spec" crop information "smcp": CROPINFO, ENDSTATUS
//   "sppe" one page processed "smpe": FILEINDEX, PAPERCOUNTDONTADD, A3AUTOMERGERESULT, ISMANUALMERGE
//   "spsu" scan status     "smsu": NOTICEID, PAGECOUNT, PAPERCOUNT, NOSHOWIMAGE, PREIMGFRONTPATH,
//                                  PREIMGBACKPATH
//   "smpm" PDF password request (answered by "smps")
//
// Server <-> worker events, class 'smpc':
//   'spcs' server -> worker, waits for the reply: reply 'spck' = 1 when the worker is ready
//   'spap' server -> worker: 'smpo' = archived page object
//   'spei' server -> worker: 'spek' = end flag (1 normal end, 2 cancel)
//   'sprp' worker -> server: 'smpo' = archived processed page object
// Archived page objects are keyed archives tagged "QvhImagePageObject" or "QvhOCRPageObject"; their
// integer "Object Type" is 0 or 1.

#include "qv/appevents/AppEvents.h"

namespace qvh {

using qv::appevents::fourCharCode;

// Bus vocabulary.
inline constexpr char kEventClassKey[] = "EventClass";
inline constexpr char kEventIDKey[] = "EventID";
inline constexpr char kEventClassSmec[] = "smec";

inline constexpr char kEvtStart[] = "smsi";
inline constexpr char kEvtEndImg[] = "smei";
inline constexpr char kEvtPageObj[] = "smap";
inline constexpr char kEvtMultiFeed[] = "smmr";
inline constexpr char kEvtBackImageSkip[] = "smbs";
inline constexpr char kEvtPassword[] = "smps";
inline constexpr char kEvtManualMerge[] = "smfm";

inline constexpr char kEvtEndInfo[] = "spsf";
inline constexpr char kEvtPreview[] = "sppp";
inline constexpr char kEvtProcessCount[] = "spcc";
inline constexpr char kEvtCropInfo[] = "spec";
inline constexpr char kEvtOnePageOK[] = "sppe";
inline constexpr char kEvtScanStatus[] = "spsu";
inline constexpr char kEvtPasswordRequest[] = "smpm";

// Payload keys.
inline constexpr char kKeyStartInfo[] = "smck";
inline constexpr char kKeyPageObj[] = "smpo";
inline constexpr char kKeyEndCode[] = "smok";
inline constexpr char kKeyMultiFeed[] = "smmf";
inline constexpr char kKeyPassword[] = "smpd";
inline constexpr char kKeyManualMerge[] = "smfk";
inline constexpr char kKeyEndInfo[] = "spck";
inline constexpr char kKeyPreview[] = "smpr";
inline constexpr char kKeyCropInfo[] = "smcp";
inline constexpr char kKeyOnePage[] = "smpe";
inline constexpr char kKeyScanStatus[] = "smsu";

// Keys inside the payload archives.
inline constexpr char SETTINGSPATH[] = "SETTINGSPATH";
inline constexpr char PROCESSID[] = "PROCESSID";
inline constexpr char NEEDDOOCR[] = "NEEDDOOCR";
inline constexpr char IMAGEPATH[] = "IMAGEPATH";
inline constexpr char IMAGEINFOS[] = "IMAGEINFOS";
inline constexpr char OCRINFO[] = "OCRINFO";
inline constexpr char LAYOUTRES[] = "LAYOUTRES";
inline constexpr char ALLTEXTRES[] = "ALLTEXTRES";
inline constexpr char CROPINFO[] = "CROPINFO";
inline constexpr char FILEINDEX[] = "FILEINDEX";
inline constexpr char PAGEINDEX[] = "PAGEINDEX";
inline constexpr char SAVEMFEED[] = "SAVEMFEED";
inline constexpr char PASSWORD[] = "PASSWORD";
inline constexpr char FORCEA3AUTOMERGE[] = "FORCEA3AUTOMERGE";
inline constexpr char ROTATION[] = "ROTATION";
inline constexpr char SENDCONTENTCOUNT[] = "SENDCONTENTCOUNT";
inline constexpr char LASTPAGE[] = "LASTPAGE";
inline constexpr char ENDSTATUS[] = "ENDSTATUS";
inline constexpr char PAGERESULTPATH[] = "PAGERESULTPATH";
inline constexpr char OCRMODE[] = "OCRMODE";
inline constexpr char LANG[] = "LANG";
inline constexpr char TITLEFILE[] = "TITLEFILE";
inline constexpr char TEXTFILE[] = "TEXTFILE";
inline constexpr char OCRFILE[] = "OCRFILE";
inline constexpr char METAFILE[] = "METAFILE";
inline constexpr char SEARCHABLEPDFFILE[] = "SEARCHABLEPDFFILE";
inline constexpr char RECEIPTTYPE[] = "RECEIPTTYPE";
inline constexpr char ALLWHITE[] = "ALLWHITE";
inline constexpr char MULTICROPOVER[] = "MULTICROPOVER";
inline constexpr char PAPERCOUNTDONTADD[] = "PAPERCOUNTDONTADD";
inline constexpr char A3AUTOMERGERESULT[] = "A3AUTOMERGERESULT";
inline constexpr char ISMANUALMERGE[] = "ISMANUALMERGE";
inline constexpr char NOTICEID[] = "NOTICEID";
inline constexpr char PAGECOUNT[] = "PAGECOUNT";
inline constexpr char PAPERCOUNT[] = "PAPERCOUNT";
inline constexpr char NOSHOWIMAGE[] = "NOSHOWIMAGE";
inline constexpr char PREIMGFRONTPATH[] = "PREIMGFRONTPATH";
inline constexpr char PREIMGBACKPATH[] = "PREIMGBACKPATH";

// Type tag of the dictionaries archived into bus payloads.
inline constexpr char kDictionaryArchiveType[] = "NSDictionary";
inline constexpr char kImagePageObjectType[] = "QvhImagePageObject";
inline constexpr char kOCRPageObjectType[] = "QvhOCRPageObject";

// Worker events.
inline constexpr qv::appevents::FourCharCode kAEClassSmpc = fourCharCode("smpc");
inline constexpr qv::appevents::FourCharCode kAECheckStart = fourCharCode("spcs");
inline constexpr qv::appevents::FourCharCode kAEAddPage = fourCharCode("spap");
inline constexpr qv::appevents::FourCharCode kAEEnd = fourCharCode("spei");
inline constexpr qv::appevents::FourCharCode kAEReturnPage = fourCharCode("sprp");
inline constexpr char kAEParamPageObj[] = "smpo";
inline constexpr char kAEParamEndFlag[] = "spek";
inline constexpr char kAEParamStartOK[] = "spck";

// Start modes (the server's one argument; the worker's first).
inline constexpr char kModeScan[] = "0";
inline constexpr char kModeDazuRaw[] = "1";
inline constexpr char kModeDB[] = "2";
inline constexpr char kModeDazuNoRaw[] = "3";
inline constexpr char kModeDB2[] = "5";
inline constexpr char kModeOsprey[] = "6";
inline constexpr char kModeRedo[] = "7";

// End flags.
enum EndFlag : int { kEndRunning = 0, kEndNormal = 1, kEndCancel = 2 };

// Error codes carried in page objects and end information.
enum ProcErr : int {
    kErrOver1000Pages = 40,
    kErrOver1GiB = 48,
    kErrCarrierHalfAlone = 86, // a carrier sheet's first half is followed by no second half
    kErrCarrierSameOrder = 87, // both halves of a carrier sheet carry the same unite order
    kErrNothingProduced = 97,
    kErrNoOutputFile = 146,
    kErrPageNotAdded = 147,
    kErrDiskFull = 149,
    kErrNoWorker = 150,
    kErrPDFCreate = 152,
    kErrOCRForDBThread = 162,
    kErrPDFNoPages = 518,
    kErrPageGivenUp = 0x110001,
    kErrRedoIntake = 0x110005,
    kErrOverMaxFileSize = 1114118,
};
inline constexpr int kErrMissingInput = int(0xF0000001u);

} // namespace qvh
