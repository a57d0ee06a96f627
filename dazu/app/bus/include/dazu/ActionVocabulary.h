/*
 * Builds scoped enumerations and their wire strings from X-macro tables, so that a row's position
 * is the one link between a case and its text. A table is expanded twice, into enumerators and
 * into a constexpr array held in detail::VocabularyTable. rawValue indexes that array with the
 * case's number; fromRawValue goes back through a hash filled from the same array on first use. A
 * smaller group of enumerations travels as plain integers, with detail::IntegerCases giving the
 * bound for the way back. Two concepts decide which pair of overloads an enumeration gets. The
 * tables must precede their expansion, and the primary templates their specialisations.
 */
#pragma once

// The wire vocabulary of the home application's bus client: request names, payload keys and the
// broadcast names it routes, shared with the scan daemon and the registration engine, which compare
// them literally (letter case and underscores included). Each vocabulary is one table below; an
// enumeration, its strings and the lookup from a string are all made from that table.
//
//   rawValue(ActionInfo::FILEIDS)                  -> "FILEIDS"
//   fromRawValue<ActionRegName>("ACTION_BOOK_HOSEI") -> ActionRegName::ACTION_REMOVE_BACKGROUND
//
// fromRawValue matches exactly and gives nothing for any other string, the empty one included.

#include <QHash>
#include <QLatin1String>
#include <QString>

#include <cstddef>
#include <iterator>
#include <optional>
#include <type_traits>

// Payload keys.
#define QV_ACTION_INFO_CASES(X)                                                                              \
    X(ACTION, "ACTION")                                                                                      \
    X(SESSIONID, "SESSIONID")                                                                                \
    X(PROCESSSESSIONID, "PROCESSSESSIONID")                                                                  \
    X(FILES, "FILES")                                                                                        \
    X(ERROR_CODE, "ERROR_CODE")                                                                              \
    X(DST_FOLDER_ID, "DST_FOLDER_ID")                                                                        \
    X(DST_FOLDER_PATH, "DST_FOLDER_PATH")                                                                    \
    X(EXPORTINFO_FILE, "EXPORTINFO_FILE")                                                                    \
    X(ISINVOICE, "ISINVOICE")                                                                                \
    X(REPLACE_OPTION, "REPLACE_OPTION")                                                                      \
    X(OPTION, "OPTION")                                                                                      \
    X(ERROR_FILES, "ERROR_FILES")                                                                            \
    X(FILEID, "FILEID")                                                                                      \
    X(NAME, "NAME")                                                                                          \
    X(FOLDER, "FOLDER")                                                                                      \
    X(FOLDERS, "FOLDERS")                                                                                    \
    X(FOLDER_NAME, "FOLDER_NAME")                                                                            \
    X(ERROR_FOLDERS, "ERROR_FOLDERS")                                                                        \
    X(LABEL_NAME, "LABEL_NAME")                                                                              \
    X(LABEL_ID, "LABEL_ID")                                                                                  \
    X(LABEL_IDS, "LABEL_IDS")                                                                                \
    X(LABEL, "LABEL")                                                                                        \
    X(LABELS, "LABELS")                                                                                      \
    X(NEW_LABEL_NAME, "NEW_LABEL_NAME")                                                                      \
    X(ERROR_LABELS, "ERROR_LABELS")                                                                          \
    X(FILEIDS, "FILEIDS")                                                                                    \
    X(NEW_LABEL, "NEW_LABEL")                                                                                \
    X(INFO, "INFO")                                                                                          \
    X(ALL_ITEM, "ALL_ITEM")                                                                                  \
    X(FOLDERIDS, "FOLDERIDS")                                                                                \
    X(FOLDERID, "FOLDERID")                                                                                  \
    X(SEARCH, "SEARCH")                                                                                      \
    X(RELATIONSHIP_KEYPATHS, "RELATIONSHIP_KEYPATHS")                                                        \
    X(OBJECTID, "OBJECTID")                                                                                  \
    X(FAVORITE, "FAVORITE")                                                                                  \
    X(DATASYNC, "DATASYNC")                                                                                  \
    X(ISDELSYNCDATA, "ISDELSYNCDATA")                                                                        \
    X(SAVEFOLDER, "SAVEFOLDER")                                                                              \
    X(OPENFILE, "OPENFILE")                                                                                  \
    X(TYPE, "TYPE")                                                                                          \
    X(SEARCHINFO, "SEARCHINFO")                                                                              \
    X(DOMERGE, "DOMERGE")                                                                                    \
    X(SERVICETYPE, "SERVICETYPE")                                                                            \
    X(UNSETCONFIRM, "UNSETCONFIRM")                                                                          \
    X(MERGESYNCERROR, "MERGESYNCERROR")                                                                      \
    X(COMPLETE_COUNT, "COMPLETE_COUNT")                                                                      \
    X(TOTAL_COUNT, "TOTAL_COUNT")                                                                            \
    X(METAS, "METAS")                                                                                        \
    X(PATH, "PATH")                                                                                          \
    X(MOVEDATA, "MOVEDATA")                                                                                  \
    X(OLDHOME_ACCESS, "OLDHOME_ACCESS")                                                                      \
    X(METAINFOKIND, "METAINFOKIND")                                                                          \
    X(METAOPTIONTYPE, "METAOPTIONTYPE")                                                                      \
    X(ERROR_METAS, "ERROR_METAS")                                                                            \
    X(METAINFOS, "METAINFOS")                                                                                \
    X(METAID, "METAID")                                                                                      \
    X(METAIDS, "METAIDS")                                                                                    \
    X(METANAME, "METANAME")                                                                                  \
    X(SRC_NAME, "SRC_NAME")                                                                                  \
    X(INFO_KEY, "INFO_KEY")                                                                                  \
    X(KEY_WORD, "KEY_WORD")                                                                                  \
    X(ISKEYWORDSEARCH, "ISKEYWORDSEARCH")                                                                    \
    X(CANDIDATEPREDICATE, "CANDIDATEPREDICATE")                                                              \
    X(LIMIT_COUNT, "LIMIT_COUNT")                                                                            \
    X(UNWRAP_STATE, "UNWRAP_STATE")                                                                          \
    X(DROWOUT_STATE_TYPE, "DROWOUT_STATE_TYPE")                                                              \
    X(SCANNING_INFO, "ScanningInfo")                                                                         \
    X(SHEETS, "Sheets")                                                                                      \
    X(LIST_INFO, "LIST_INFO")                                                                                \
    X(ERROR_ALL_MISS_CONTENT, "ERROR_ALL_MISS_CONTENT")                                                      \
    X(ERROR_SOME_MISS_CONTENT, "ERROR_SOME_MISS_CONTENT")                                                    \
    X(CONFIRM_EXECUTE, "CONFIRM_EXECUTE")                                                                    \
    X(CONFIRM_CANCEL, "CONFIRM_CANCEL")                                                                      \
    X(CONFIRM_PAUSE, "CONFIRM_PAUSE")                                                                        \
    X(OPEN_MAIN_WINDOW_OPTION, "OPEN_MAIN_WINDOW_OPTION")                                                    \
    X(FILE_SELECTED_OBJECTIDS, "FILE_SELECTED_OBJECTIDS")                                                    \
    X(EXPORT_APP_PATH, "EXPORT_APP_PATH")                                                                    \
    X(EXPORT_OPTION, "EXPORT_OPTION")                                                                        \
    X(EXPORT_FORMAT, "EXPORT_FORMAT")                                                                        \
    X(WINDOW_STATE, "WindowState")                                                                           \
    X(MAIN_WINDOW_EXTAPP_OPEN_STATE, "MAIN_WINDOW_EXTAPP_OPEN_STATE")                                        \
    X(OBJECTIDS, "OBJECTIDS")                                                                                \
    X(RECOGNISE_LANG, "RECOGNISE_LANG")                                                                      \
    X(RECOGNISE_TYPE, "RECOGNISE_TYPE")                                                                      \
    X(UPDATE_STATUS, "UPDATE_STATUS")                                                                        \
    X(RECOGNISE_FILES, "RECOGNISE_FILES")                                                                    \
    X(NEED_SEARCHABLEPDF, "NEED_SEARCHABLEPDF")                                                              \
    X(OMBRA_OCRTYPE, "OMBRA_OCRTYPE")                                                                        \
    X(EXPORT_DATA_FILE, "EXPORT_DATA_FILE")                                                                  \
    X(IMPORT_DATA_FOLDERPATH, "IMPORT_DATA_FOLDERPATH")                                                      \
    X(NEED_META_INFO, "NEED_META_INFO")                                                                      \
    X(IMPORT_DATA_CANCELFINISH, "IMPORT_DATA_CANCELFINISH")                                                  \
    X(CONTINUE_RESULT, "CONTINUE_RESULT")                                                                    \
    X(ZIP_FILE, "ZIP_FILE")                                                                                  \
    X(MERGE_OPTION, "MERGE_OPTION")                                                                          \
    X(IMPRESULT_FILE, "IMPRESULT_FILE")                                                                      \
    X(REST_TIME, "REST_TIME")                                                                                \
    X(FILESIZES, "FILESIZES")                                                                                \
    X(MANAGERSIZES, "MANAGERSIZES")                                                                          \
    X(COUNT, "COUNT")                                                                                        \
    X(MERGE_RESULT, "MERGE_RESULT")                                                                          \
    X(OUT_KEY_DELDATA_COUNT, "OUT_KEY_DELDATA_COUNT")                                                        \
    X(OUT_KEY_DELDATA_IS_SYNCED, "OUT_KEY_DELDATA_IS_SYNCED")                                                \
    X(METAINFO_RESULT_SOURCE, "METAINFO_RESULT_SOURCE")                                                      \
    X(ISDIR, "ISDIR")                                                                                        \
    X(ISNETWORK, "ISNETWORK")

// Request names: to the registration engine, to the scan daemon, and names the client does not send.
#define QV_ACTION_REG_NAME_CASES(X)                                                                          \
    X(ACTION_FILE_IMPORT, "ACTION_FILE_IMPORT")                                                              \
    X(ACTION_FILE_REMOVE, "ACTION_FILE_REMOVE")                                                              \
    X(ACTION_FILE_MOVE, "ACTION_FILE_MOVE")                                                                  \
    X(ACTION_FILE_COPY, "ACTION_FILE_COPY")                                                                  \
    X(ACTION_FILE_EDIT_FROM_PREVIEW, "ACTION_FILE_EDIT_FROM_PREVIEW")                                        \
    X(ACTION_FILE_FAVORITE, "ACTION_FILE_FAVORITE")                                                          \
    X(ACTION_FILE_RESETAISTATUS, "ACTION_FILE_RESETAISTATUS")                                                \
    X(ACTION_FILE_GETDATASINAIOCR, "ACTION_FILE_GETDATASINAIOCR")                                            \
    X(ACTION_FILE_DATASYNC, "ACTION_FILE_DATASYNC")                                                          \
    X(ACTION_UPLOAD_PROGRESS, "ACTION_UPLOAD_PROGRESS")                                                      \
    X(ACTION_FILE_GETSYNCFILES, "ACTION_FILE_GETSYNCFILES")                                                  \
    X(ACTION_DELETE_SYNCDATA, "ACTION_DELETE_SYNCDATA")                                                      \
    X(ACTION_SAVE_SYNCFILES, "ACTION_SAVE_SYNCFILES")                                                        \
    X(ACTION_SAVE_SYNCFILES_PREVIEW, "ACTION_SAVE_SYNCFILES_PREVIEW")                                        \
    X(ACTION_UNSET_SYNCSERVICE, "ACTION_UNSET_SYNCSERVICE")                                                  \
    X(ACTION_MERGE_SYNCDATAS, "ACTION_MERGE_SYNCDATAS")                                                      \
    X(ACTION_FILE_INVOICE, "ACTION_FILE_INVOICE")                                                            \
    X(ACTION_FILE_SEARCH, "ACTION_FILE_SEARCH")                                                              \
    X(ACTION_FOLDER_INIT, "ACTION_FOLDER_INIT")                                                              \
    X(ACTION_FOLDER_ORDER, "ACTION_FOLDER_ORDER")                                                            \
    X(ACTION_FOLDER_ADD, "ACTION_FOLDER_ADD")                                                                \
    X(ACTION_FOLDER_RENAME, "ACTION_FOLDER_RENAME")                                                          \
    X(ACTION_FOLDER_REMOVE, "ACTION_FOLDER_REMOVE")                                                          \
    X(ACTION_FOLDER_MOVE, "ACTION_FOLDER_MOVE")                                                              \
    X(ACTION_FOLDER_SEARCH, "ACTION_FOLDER_SEARCH")                                                          \
    X(ACTION_FOLDER_UPDATE, "ACTION_FOLDER_UPDATE")                                                          \
    X(ACTION_LABEL_INIT, "ACTION_LABEL_INIT")                                                                \
    X(ACTION_LABEL_REMOVE, "ACTION_LABEL_REMOVE")                                                            \
    X(ACTION_LABEL_RENAME, "ACTION_LABEL_RENAME")                                                            \
    X(ACTION_LABEL_ORDER, "ACTION_LABEL_ORDER")                                                              \
    X(ACTION_FILE_METADATA_INIT, "ACTION_FILE_METADATA_INIT")                                                \
    X(ACTION_FILE_METADATA_SEARCH_CANDIDATES, "ACTION_FILE_METADATA_SEARCH_CANDIDATES")                      \
    X(ACTION_FILE_METADATA_ADD, "ACTION_FILE_METADATA_ADD")                                                  \
    X(ACTION_FILE_METADATA_EDIT, "ACTION_FILE_METADATA_EDIT")                                                \
    X(ACTION_TRASH_RETURN, "ACTION_TRASH_RETURN")                                                            \
    X(ACTION_TRASH_REMOVE, "ACTION_TRASH_REMOVE")                                                            \
    X(ACTION_ROOT_CHANGE, "ACTION_ROOT_CHANGE")                                                              \
    X(ACTION_ROOT_CHANGE_CHECK, "ACTION_ROOT_CHANGE_CHECK")                                                  \
    X(ACTION_USERFOLDER_ADD, "ACTION_USERFOLDER_ADD")                                                        \
    X(ACTION_USERFOLDER_ROOT_ADD, "ACTION_USERFOLDER_ROOT_ADD")                                              \
    X(ACTION_USERFOLDER_REMOVE, "ACTION_USERFOLDER_REMOVE")                                                  \
    X(ACTION_EXP_CHECKCONTINUE, "ACTION_EXP_CHECKCONTINUE")                                                  \
    X(ACTION_EXP_CALCULATE_SIZE, "ACTION_EXP_CALCULATE_SIZE")                                                \
    X(ACTION_IMP_CHECKCONTINUE, "ACTION_IMP_CHECKCONTINUE")                                                  \
    X(ACTION_IMP_CHECKMERGE, "ACTION_IMP_CHECKMERGE")                                                        \
    X(ACTION_CONTENT_EXPORT, "ACTION_CONTENT_EXPORT")                                                        \
    X(ACTION_CONTENT_IMPORT, "ACTION_CONTENT_IMPORT")                                                        \
    X(ACTION_FOLDER_UNWRAP, "ACTION_FOLDER_UNWRAP")                                                          \
    X(ACTION_FILE_LIST_MANAGER, "ACTION_FILE_LIST_MANAGER")                                                  \
    X(ACTION_FOLDER_UPDATE_DEL, "ACTION_FOLDER_UPDATE_DEL")                                                  \
    X(ACTION_FILE_DELETE, "ACTION_FILE_DELETE")                                                              \
    X(ACTION_NEWOS_CHECKFOLDERACCESS, "ACTION_NEWOS_CHECKFOLDERACCESS")                                      \
    X(ACTION_EDITBYSCANTO_GETCONTENTS, "ACTION_EDITBYSCANTO_GETCONTENTS")                                    \
    X(ACTION_CONFIRM_CANCEL, "ACTION_CONFIRM_CANCEL")                                                        \
    X(ACTION_TYPE_CHANGE, "TYPE_CHANGE")                                                                     \
    X(ACTION_TYPE_CHANGE_CANCEL, "TYPE_CHANGE_CANCEL")                                                       \
    X(ACTION_TYPE_CHANGE_REGISTER_ERROR_RE, "TYPE_CHANGE_REGISTER_ERROR_RE")                                 \
    X(ACTION_EXTER_EXPORT, "ACTION_EXTER_EXPORT")                                                            \
    X(ACTION_RE_RECOGNISE, "ACTION_RE_RECOGNISE")                                                            \
    X(ACTION_A3_MERGE, "A3_MERGE")                                                                           \
    X(ACTION_EDIT_JPEG_COLLECTION, "ACTION_EDIT_JPEG_COLLECTION")                                            \
    X(ACTION_REMOVE_BACKGROUND, "ACTION_BOOK_HOSEI")                                                         \
    X(ACTION_RAWDATA_DELETE, "ACTION_RAWDATA_DELETE")                                                        \
    X(ACTION_BOOK_RAWDATA_DELETE, "ACTION_BOOK_RAWDATA_DELETE")                                              \
    X(ACTION_PAGENOTICE_CHANGE, "ACTION_PAGENOTICE_CHANGE")                                                  \
    X(ACTION_PROFILE_OPEN, "ACTION_PROFILE_OPEN")                                                            \
    X(ACTION_PROFILE_DEVCHANGE, "ACTION_PROFILE_DEVCHANGE")                                                  \
    X(ACTION_PROFILE_SAVE_ALL, "ACTION_PROFILE_SAVE_ALL")                                                    \
    X(ACTION_PROFILE_APPADD, "ACTION_PROFILE_APPADD")                                                        \
    X(ACTION_DEVICE_SAVEDEVICE, "ACTION_DEVICE_SAVEDEVICE")                                                  \
    X(ACTION_PROFILE_WINDOW_STATE, "ACTION_PROFILE_WINDOW_STATE")                                            \
    X(ACTION_MAIN_WINDOW_UPDATEEXTAPPINFO, "ACTION_MAIN_WINDOW_UPDATEEXTAPPINFO")                            \
    X(ACTION_PROFILE_SCAN, "ACTION_PROFILE_SCAN")                                                            \
    X(ACTION_DEVICE_SCAN_SAVE_PROFILE_RE, "ACTION_DEVICE_SCAN_SAVE_PROFILE_RE")                              \
    X(ACTION_DEVICE_DELETE, "ACTION_DEVICE_DELETE")                                                          \
    X(ACTION_PROFILE_SAVE_ALL_FOR_QCLOUD, "ACTION_PROFILE_SAVE_ALL_FOR_QCLOUD")                              \
    X(ACTION_DAZU_GET_SCANNER_IS_SUPPORT_QCLOUD, "ACTION_DAZU_GET_SCANNER_IS_SUPPORT_QCLOUD")                \
    X(ACTION_ENVSETTING_OPEN, "ACTION_ENVSETTING_OPEN")                                                      \
    X(ACTION_ENVSETTING_SAVE, "ACTION_ENVSETTING_SAVE")                                                      \
    X(ACTION_DEVICE_DETAIL, "ACTION_DEVICE_DETAIL")                                                          \
    X(ACTION_DEVICE_CERT_REGISTER, "ACTION_DEVICE_CERT_REGISTER")                                            \
    X(ACTION_DAZU_GET_SCANNER_NET_STATUS, "ACTION_DAZU_GET_SCANNER_NET_STATUS")                              \
    X(ACTION_DEVICE_IP_CONNECT, "ACTION_DEVICE_IP_CONNECT")                                                  \
    X(ACTION_DEVICE_FIRMUPDATE, "ACTION_DEVICE_FIRMUPDATE")                                                  \
    X(ACTION_DAZU_SET_SCANNER_NET_PROXY, "ACTION_DAZU_SET_SCANNER_NET_PROXY")                                \
    X(ACTION_DAZU_GET_QCLOUD_ACCOUNT_INFO, "ACTION_DAZU_GET_QCLOUD_ACCOUNT_INFO")                            \
    X(ACTION_DAZU_SET_QCLOUD_ACCOUNT_INFO, "ACTION_DAZU_SET_QCLOUD_ACCOUNT_INFO")                            \
    X(ACTION_DAZU_NOTIFT_QCLOUD_MODE, "ACTION_DAZU_NOTIFT_QCLOUD_MODE")                                      \
    X(ACTION_ACCOUNT_SELECT_DEVICE, "ACTION_ACCOUNT_SELECT_DEVICE")                                          \
    X(ACTION_DEVICE_EXPEND_RESET, "ACTION_DEVICE_EXPEND_RESET")                                              \
    X(ACTION_PROFILE_IMPORT_SAVE, "ACTION_PROFILE_IMPORT_SAVE")                                              \
    X(ACTION_DAZU_GET_EDITING_DEVICE_INFO_RE, "ACTION_DAZU_GET_EDITING_DEVICE_INFO_RE")                      \
    X(ACTION_DAZU_WIZARD_DEVICE_CONNECT, "ACTION_DAZU_WIZARD_DEVICE_CONNECT")                                \
    X(ACTION_DEVICE_STATE, "ACTION_DEVICE_STATE")                                                            \
    X(ACTION_MANAGER_DEVCHANGE, "ACTION_MANAGER_DEVCHANGE")                                                  \
    X(ACTION_DEVICE_PROFILECHANGE, "ACTION_DEVICE_PROFILECHANGE")                                            \
    X(ACTION_DEVICE_CONNECT, "ACTION_DEVICE_CONNECT")                                                        \
    X(ACTION_USERNAME_CHECK, "ACTION_USERNAME_CHECK")                                                        \
    X(ACTION_RESIDENT_ACCOUNTCHANGE, "ACTION_RESIDENT_ACCOUNTCHANGE")                                        \
    X(ACTION_DAZU_GET_DEVICESTATE_FORNP, "ACTION_DAZU_GET_DEVICESTATE_FORNP")                                \
    X(ACTION_DAZU_GET_NTPINFO, "ACTION_DAZU_GET_NTPINFO")                                                    \
    X(ACTION_DAZU_SET_NTPINFO, "ACTION_DAZU_SET_NTPINFO")                                                    \
    X(ACTION_DAZU_CLOUD_SYNC, "ACTION_DAZU_CLOUD_SYNC")                                                      \
    X(ACTION_DEVICE_ADMIT_CANCEL, "ACTION_DEVICE_ADMIT_CANCEL")                                              \
    X(ACTION_SCANWND_SHOW_AI_TUTORIAL, "ACTION_SCANWND_SHOW_AI_TUTORIAL")                                    \
    X(ACTION_FILE_RENAME, "ACTION_FILE_RENAME")                                                              \
    X(ACTION_FILE_EDIT, "ACTION_FILE_EDIT")                                                                  \
    X(ACTION_INFO_GETSYNCUSER, "ACTION_INFO_GETSYNCUSER")                                                    \
    X(ACTION_SET_SYNCSERVICE, "ACTION_SET_SYNCSERVICE")                                                      \
    X(ACTION_RELEASE_SYNCMANAGER, "ACTION_RELEASE_SYNCMANAGER")                                              \
    X(ACTION_FOLDER_GETSYNCFILES, "ACTION_FOLDER_GETSYNCFILES")                                              \
    X(ACTION_NOTIFICATION, "ACTION_NOTIFICATION")                                                            \
    X(ACTION_FOLDER_IMPORT, "ACTION_FOLDER_IMPORT")                                                          \
    X(ACTION_FOLDER_COPY, "ACTION_FOLDER_COPY")                                                              \
    X(ACTION_LABEL_ADD, "ACTION_LABEL_ADD")                                                                  \
    X(ACTION_FILE_LABEL_ADD, "ACTION_FILE_LABEL_ADD")                                                        \
    X(ACTION_FILE_LABEL_REMOVE, "ACTION_FILE_LABEL_REMOVE")                                                  \
    X(ACTION_FILE_METADATA_DELETE, "ACTION_FILE_METADATA_DELETE")                                            \
    X(ACTION_USERFOLDER_ORDER, "ACTION_USERFOLDER_ORDER")                                                    \
    X(ACTION_SELECT_FOLDER, "ACTION_SELECT_FOLDER")                                                          \
    X(ACTION_PROFILE_NOTICE_OPEN, "ACTION_PROFILE_NOTICE_OPEN")                                              \
    X(ACTION_PROFILE_SAVE, "ACTION_PROFILE_SAVE")                                                            \
    X(ACTION_PROFILE_EXTAPPSETTING, "ACTION_PROFILE_EXTAPPSETTING")                                          \
    X(ACTION_DEVICE_PROFILE_SYNC, "ACTION_DEVICE_PROFILE_SYNC")                                              \
    X(ACTION_DEVICE_SCAN, "ACTION_DEVICE_SCAN")                                                              \
    X(ACTION_DEVICE_SCAN_SAVE_PROFILE, "ACTION_DEVICE_SCAN_SAVE_PROFILE")                                    \
    X(ACTION_DEVICE_ON, "ACTION_DEVICE_ON")                                                                  \
    X(ACTION_SELDEVICE_STATECHANGE, "ACTION_SELDEVICE_STATECHANGE")                                          \
    X(ACTION_SCANNING_CLICK_BUTTON, "ACTION_SCANNING_CLICK_BUTTON")                                          \
    X(ACTION_SCANNING_INFO, "ACTION_SCANNING_INFO")                                                          \
    X(ACTION_SCANNING_SHEETS, "ACTION_SCANNING_SHEETS")                                                      \
    X(ACTION_SCANNING_ERROR, "ACTION_SCANNING_ERROR")                                                        \
    X(ACTION_SCANNING_SCAN_BUTTON, "ACTION_SCANNING_SCAN_BUTTON")                                            \
    X(ACTION_SCANNING_END, "ACTION_SCANNING_END")                                                            \
    X(ACTION_SCANNING_FINISHED, "ACTION_SCANNING_FINISHED")                                                  \
    X(ACTION_DEVICE_USB_CONNECT, "ACTION_DEVICE_USB_CONNECT")                                                \
    X(ACTION_PROFILE_OPEN_EDIT, "ACTION_PROFILE_OPEN_EDIT")                                                  \
    X(ACTION_PROFILE_GET_WINDOW_STATE, "ACTION_PROFILE_GET_WINDOW_STATE")                                    \
    X(ACTION_DEVICE_PROFILE_SYNC_FOR_QCLOUD, "ACTION_DEVICE_PROFILE_SYNC_FOR_QCLOUD")                        \
    X(ACTION_PROFILE_NOTIFICATION, "ACTION_PROFILE_NOTIFICATION")                                            \
    X(ACTION_DEVICE_CONNECT_STATUS_FOR_QCLOUD, "ACTION_DEVICE_CONNECT_STATUS_FOR_QCLOUD")                    \
    X(ACTION_DAZU_OPEN_SCAN_WINDOW, "ACTION_DAZU_OPEN_SCAN_WINDOW")                                          \
    X(ACTION_MAIN_WINDOW_EXTAPPOPEN, "ACTION_MAIN_WINDOW_EXTAPPOPEN")                                        \
    X(ACTION_DAZU_GET_EDITING_DEVICE_INFO, "ACTION_DAZU_GET_EDITING_DEVICE_INFO")                            \
    X(ACTION_DAZU_UPDATE_EDITING_DEVICE_INFO, "ACTION_DAZU_UPDATE_EDITING_DEVICE_INFO")                      \
    X(ACTION_MENUBAR_OPENSCANWINDOW, "ACTION_MENUBAR_OPENSCANWINDOW")                                        \
    X(ACTION_MENUBAR_OPENHOMEMAINWINDOW, "ACTION_MENUBAR_OPENHOMEMAINWINDOW")                                \
    X(ACTION_PROFILE_WINDOW_STATE_RE, "ACTION_PROFILE_WINDOW_STATE_RE")                                      \
    X(ACTION_MENUBAR_OPENEDITORADDWINDOW, "ACTION_MENUBAR_OPENEDITORADDWINDOW")                              \
    X(ACTION_MENUBAR_OPENPREWINDOW, "ACTION_MENUBAR_OPENPREWINDOW")                                          \
    X(ACTION_PROFILE_WINDOW_STATE_FOR_PRE, "ACTION_PROFILE_WINDOW_STATE_FOR_PRE")                            \
    X(ACTION_RESIDENT_OPENPREWINDOW, "ACTION_RESIDENT_OPENPREWINDOW")                                        \
    X(ACTION_ADD_PROFILE_SUCCESS, "ACTION_ADD_PROFILE_SUCCESS")                                              \
    X(ACTION_SELDEVICE_CURRENTHOLDSTATE, "ACTION_SELDEVICE_CURRENTHOLDSTATE")                                \
    X(ACTION_DEVICE_ADMIT_CLICK, "ACTION_DEVICE_ADMIT_CLICK")

// Confirmation requests about a running session.
#define QV_ACTION_REG_CONFIRM_NAME_CASES(X)                                                                  \
    X(ACTION_CONFIRM_EXECUTE, "ACTION_CONFIRM_EXECUTE")                                                      \
    X(ACTION_CONFIRM_CANCEL, "ACTION_CONFIRM_CANCEL")                                                        \
    X(ACTION_CONFIRM_PAUSE, "ACTION_CONFIRM_PAUSE")

// Broadcast names on the scan daemon's side.
#define QV_ACT_DEV_NOTICATION_NAME_CASES(X)                                                                  \
    X(ACTION_SCANNING_INFO, "ACTION_SCANNING_INFO")                                                          \
    X(ACTION_SCANNING_SHEETS, "ACTION_SCANNING_SHEETS")                                                      \
    X(ACTION_SCANNING_END, "ACTION_SCANNING_END")                                                            \
    X(ACTION_SCANNING_FINISHED, "ACTION_SCANNING_FINISHED")                                                  \
    X(ACTION_PROFILE_NOTIFICATION, "ACTION_PROFILE_NOTIFICATION")                                            \
    X(ACTION_DAZU_FIRMUPDATE, "ACTION_DAZU_FIRMUPDATE")                                                      \
    X(ACTION_DAZU_FIRMUPDATE_RE, "ACTION_DAZU_FIRMUPDATE_RE")                                                \
    X(ACTION_DAZU_OPEN_MAIN_WINDOW, "ACTION_DAZU_OPEN_MAIN_WINDOW")                                          \
    X(ACTION_DAZU_GET_ALL_LABELS, "ACTION_DAZU_GET_ALL_LABELS")                                              \
    X(ACTION_RES_OPEN_MAIN_WINDOW, "ACTION_RES_OPEN_MAIN_WINDOW")                                            \
    X(ACTION_DAZU_GET_ALL_EXTAPPLIST, "ACTION_DAZU_GET_ALL_EXTAPPLIST")                                      \
    X(ACTION_DAZU_REGISTER_QUVINDRA_ACCOUNT, "ACTION_DAZU_REGISTER_QUVINDRA_ACCOUNT")                        \
    X(ACTION_RES_ADDEZR, "ACTION_RES_ADDEZR")

// Broadcast names on the registration engine's side.
#define QV_ACT_REG_NOTICATION_NAME_CASES(X)                                                                  \
    X(ACTION_SCAN_FILE_ADD, "ACTION_SCAN_FILE_ADD")                                                          \
    X(ACTION_CONTENT_INFO_CHANGE, "ACTION_CONTENT_INFO_CHANGE")                                              \
    X(ACTION_UPLOAD_INFO_CHANGE, "ACTION_UPLOAD_INFO_CHANGE")                                                \
    X(ACTION_CONTENT_STATUS_CHANGE, "ACTION_CONTENT_STATUS_CHANGE")                                          \
    X(ACTION_FILE_DROWOUT_DEAL, "ACTION_FILE_DROWOUT_DEAL")                                                  \
    X(ACTION_REG_DB_OPENPERENCE, "ACTION_REG_DB_OPENPERENCE")                                                \
    X(ACTION_DAZU_REMOVE_STREAK_ERROR, "ACTION_DAZU_REMOVE_STREAK_ERROR")                                    \
    X(ACTION_DAZU_ASSISTANTDB_MIGRATION_ERROR, "ACTION_DAZU_ASSISTANTDB_MIGRATION_ERROR")                    \
    X(ACTION_DAZU_METAINFO_FEEDBACK, "ACTION_DAZU_METAINFO_FEEDBACK")                                        \
    X(ACTION_FILE_DB_ADD, "ACTION_FILE_DB_ADD")                                                              \
    X(ACTION_FILE_INFO_CHANGE, "ACTION_FILE_INFO_CHANGE")                                                    \
    X(ACTION_FOLDER_INFO_CHANGE, "ACTION_FOLDER_INFO_CHANGE")                                                \
    X(ACTION_LABEL_INFO_CHANGE, "ACTION_LABEL_INFO_CHANGE")                                                  \
    X(ACTION_META_INFO_CHANGE, "ACTION_META_INFO_CHANGE")                                                    \
    X(ACTION_CONFIRM_CANCEL_FINISH, "ACTION_CONFIRM_CANCEL_FINISH")                                          \
    X(ACTION_DAZU_ADD_LABEL_ERROR, "ACTION_DAZU_ADD_LABEL_ERROR")                                            \
    X(ACTION_TYPE_CHANGE_FINISHED, "TYPE_CHANGE_FINISHED")                                                   \
    X(ACTION_TYPE_CHANGE_CANCEL_FINISHED, "TYPE_CHANGE_CANCEL_FINISHED")                                     \
    X(ACTION_TYPE_CHANGE_REGISTER_ERROR, "TYPE_CHANGE_REGISTER_ERROR")                                       \
    X(ACTION_TYPE_CHANGE_REGISTER_ERROR_FINISHED, "TYPE_CHANGE_REGISTER_ERROR_FINISHED")                     \
    X(ACTION_FEEDBACK, "ACTION_FEEDBACK")                                                                    \
    X(ACTION_DAZU_OCR_ERROR, "ACTION_DAZU_OCR_ERROR")

// Cloud broadcasts from the cloud watcher and the set-up wizard.
#define QV_ACT_CLOUD_REG_NOTIFICATION_NAME_CASES(X)                                                          \
    X(ACTION_QCLOUD_UPDATE, "ACTION_QCLOUD_UPDATE")                                                          \
    X(ACTION_DAZU_QCLOUD_PDFPAGES_ERROR, "ACTION_DAZU_QCLOUD_PDFPAGES_ERROR")                                \
    X(ACTION_QCLOUD_OPENCLOUDMODE, "ACTION_QCLOUD_OPENCLOUDMODE")                                            \
    X(ACTION_DAZU_REGISTER_QCLOUD_MODE, "ACTION_DAZU_REGISTER_QCLOUD_MODE")                                  \
    X(ACTION_SCAN_WINDOW_SYNC_CLOUDPROFILE, "ACTION_SCAN_WINDOW_SYNC_CLOUDPROFILE")

namespace qv::dazu {

// Keeps the first column of a row and drops the text, so X(FILES, "FILES") becomes the enumerator
// "FILES,". The comma after the last row is allowed in an enumerator list. No row sets a number,
// so the cases count up from 0 in table order, which is what lets a case serve as an array index.
// The name is macro-expanded on its way through, so a macro of the same name defined before this
// header would change the enumerator.
#define QV_VOCABULARY_CASE(name, text) name,
// Keeps the second column of a row and drops the name. The text is an argument of its own instead
// of being made from the name with #, because the two differ in some rows: SCANNING_INFO travels
// as "ScanningInfo", ACTION_A3_MERGE as "A3_MERGE" and ACTION_TYPE_CHANGE as "TYPE_CHANGE".
// Renaming an enumerator therefore leaves the wire alone, while editing the text changes what the
// other programs must compare with. The trailing comma adds no element to the array.
#define QV_VOCABULARY_TEXT(name, text) text,
// CASES arrives as the bare name of a table macro and is expanded only here, where a parenthesis
// follows it; the row macro passed to it is expanded in the same way, once per row. The
// enumeration has to come first, since the specialisation below names it. The array is a static
// constexpr member, hence implicitly inline, so many source files can include the header without
// duplicate definitions. A table needs at least one row, because an array cannot take its size
// from an empty list.
#define QV_VOCABULARY(Enum, CASES)                                                                           \
    enum class Enum { CASES(QV_VOCABULARY_CASE) };                                                           \
    namespace detail {                                                                                       \
    template <> struct VocabularyTable<Enum> {                                                               \
        static constexpr const char* texts[] = {CASES(QV_VOCABULARY_TEXT)};                                  \
    };                                                                                                       \
    }

namespace detail {
// Declared without a body on purpose of the concept below: for an enumeration with no
// specialisation, naming texts is a failed requirement, so StringVocabulary is false and the
// string overloads drop out of the call instead of failing inside their bodies. It must stand
// before the first QV_VOCABULARY use, because each use specialises it. The macro definitions above
// may come earlier, as their text is not compiled until they are expanded.
template <class E> struct VocabularyTable;
} // namespace detail

// Each of these lines leaves an enumeration in qv::dazu and its text array in qv::dazu::detail;
// here ACTION becomes 0 and SESSIONID 1, with "ACTION" and "SESSIONID" at the same indexes. The
// lines end without a semicolon because the expansion ends with a closing namespace brace. They
// have to stay above the #undef lines, which remove the helpers but leave the table macros defined
// for includers. Some strings occur in two vocabularies: "ACTION_CONFIRM_CANCEL" is in both
// ActionRegName and ActionRegConfirmName, under different numbers, so convert through the text and
// not by casting between enumerations.
QV_VOCABULARY(ActionInfo, QV_ACTION_INFO_CASES)
QV_VOCABULARY(ActionRegName, QV_ACTION_REG_NAME_CASES)
QV_VOCABULARY(ActionRegConfirmName, QV_ACTION_REG_CONFIRM_NAME_CASES)
QV_VOCABULARY(ActDevNoticationName, QV_ACT_DEV_NOTICATION_NAME_CASES)
QV_VOCABULARY(ActRegNoticationName, QV_ACT_REG_NOTICATION_NAME_CASES)
QV_VOCABULARY(ActCloudRegNotificationName, QV_ACT_CLOUD_REG_NOTIFICATION_NAME_CASES)

#undef QV_VOCABULARY
#undef QV_VOCABULARY_TEXT
#undef QV_VOCABULARY_CASE

// Number of cases of a vocabulary.
template <class E>
concept StringVocabulary = requires {
    detail::VocabularyTable<E>::texts;
};
// Being constexpr, the count can be used in constant expressions such as array sizes or
// static_assert. E cannot be deduced from an argument and has to be written out, as in
// caseCount<ActionRegConfirmName>(), which is 3. Integer enumerations are turned away by the
// constraint; their count is in detail::IntegerCases.
template <StringVocabulary E> constexpr std::size_t caseCount() {
    // The size comes from the array's type, which the compiler worked out from the rows, so a row
    // added to a table is counted without a second edit. The number of texts equals the number of
    // enumerators because both come from the same expansion, and the highest valid case number is
    // one less than this value.
    return std::size(detail::VocabularyTable<E>::texts);
}

// Shares its name with the integer overload further down; the constraint alone picks between them,
// and with it the return type: a QString here, an int there. An enumeration should therefore have
// either a text table or an IntegerCases entry. With both, the two overloads would fit equally
// well and the call would be ambiguous.
template <StringVocabulary E> QString rawValue(E value) {
    // The case's number is used directly as the index, with no range check, so the value must be
    // one of the declared enumerators. For example, ActionRegConfirmName::ACTION_CONFIRM_PAUSE is
    // 2 and texts[2] is "ACTION_CONFIRM_PAUSE". QLatin1String only wraps the literal; the return
    // converts it to a new QString, one character per byte, which is exact for the plain ASCII in
    // the tables and does not depend on the locale.
    return QLatin1String(detail::VocabularyTable<E>::texts[static_cast<std::size_t>(value)]);
}

// E occurs only in the return type, so the caller names the vocabulary to search, and the answer
// depends on it: "ACTION_SCANNING_INFO" is found in both ActionRegName and ActDevNoticationName,
// but as two unrelated types. The match is against the wire text and not the enumerator's name.
// "TYPE_CHANGE" gives ActionRegName::ACTION_TYPE_CHANGE, while "ACTION_TYPE_CHANGE" gives nothing.
template <StringVocabulary E> std::optional<E> fromRawValue(const QString& text) {
    // Each instantiation has its own static hash, so each vocabulary pays for its index once, at
    // its first lookup, and a vocabulary that is not looked up costs nothing. The language makes
    // the initialiser run once even if several threads arrive together; the others wait for it.
    // The lambda lets the hash be filled in a loop and still be const, so that later calls from
    // different threads only read it.
    static const QHash<QString, E> cases = [] {
        QHash<QString, E> h;
        // Going by index works because the enumerators have no explicit values: entry i of the
        // array belongs to the case numbered i. For ActionRegConfirmName the loop stores
        // "ACTION_CONFIRM_EXECUTE" with 0, "ACTION_CONFIRM_CANCEL" with 1 and
        // "ACTION_CONFIRM_PAUSE" with 2. An explicit value given to an enumerator would break this
        // pairing as well as rawValue. Texts should be unique within a table: insert replaces an
        // existing entry, so of two cases with the same text only the later could be found again.
        for (std::size_t i = 0; i < caseCount<E>(); ++i)
            h.insert(QLatin1String(detail::VocabularyTable<E>::texts[i]), static_cast<E>(i));
        // The local hash is handed over by elision or move, so the entries are not copied one by
        // one. After this the contents stay fixed for the life of the program, which suits the
        // tables, as they are fixed at compile time.
        return h;
    }();
    // The lookup uses QString equality, with no trimming and no case folding: "ScanningInfo" finds
    // ActionInfo::SCANNING_INFO, but "SCANNING_INFO" or "scanninginfo" does not. Looking up
    // through an iterator keeps a miss apart from a hit. QHash::value would return a
    // default-constructed E for a miss, which is case 0, and an unknown request would then read as
    // ACTION_FILE_IMPORT.
    const auto it = cases.constFind(text);
    // An unknown string is an ordinary result and not an error: names come from other programs and
    // may belong to another vocabulary. Callers have to test the optional before using it, since
    // no enumerator is set aside to mean "unknown".
    if (it == cases.constEnd()) return std::nullopt;
    // Dereferencing a QHash iterator gives the stored value and not a key and value pair as with
    // the standard maps, so this is the enumerator itself, copied into the optional. Converting it
    // with rawValue gives back the text that was looked up, as long as the texts in the table are
    // unique.
    return *it;
}

// Option values that travel as integers: the case number in the order listed.
enum class ReplaceFolderOption { SameError, SameReplace, SameSkip, SameHold };
// SameError is 0 and SameAdd is 1. The numbers mean something only together with the enumeration:
// 1 is SameAdd here but SameReplace in ReplaceFolderOption, so the receiver must know which option
// it is reading. The shared name SameError does not clash, because both enumerations are scoped.
enum class AddFolderOption { SameError, SameAdd };
// Complete is 0, Summary 1, BusinessCard 2 and Receipt 3. These numbers are themselves the wire
// form, unlike those of the string vocabularies, where a row can move without changing the text
// sent. A new case belongs at the end, because one inserted before Receipt would turn an older
// sender's 3 into something else.
enum class DrowOutStateType { Complete, Summary, BusinessCard, Receipt };
// None is 0, Cancel 1 and Pause 2. ActionRegConfirmName also has a cancel at 1 and a pause at 2,
// but its case 0 is the execute request and it travels as text, so the two are not
// interchangeable.
enum class CancelType { None, Cancel, Pause };
// Default is 0 and areaRecognized is 1. As Default is a real case, a received 0 converts to it,
// while a number outside the range gives no case at all; callers can tell the two apart.
enum class QVHMETAINFO_RESULT_SOURCE { Default, areaRecognized };

namespace detail {
// Holds the number of cases of an integer enumeration. The language offers no way to count
// enumerators, and there is no text array here to measure, so the counts below are kept by hand.
// The template has no body, so an enumeration without an entry fails the IntegerVocabulary concept
// and cannot be converted by the overloads below.
template <class E> struct IntegerCases;
// The count is one more than the last case: SameHold is 3, so 0 to 3 are accepted and 4 is
// refused. Adding a case means raising this number in the same change. If it is left behind,
// rawValue still sends the new case but fromRawValue refuses it on arrival. If it is too high,
// numbers without an enumerator get through.
template <> struct IntegerCases<ReplaceFolderOption> : std::integral_constant<int, 4> {};
// Two cases, so 0 and 1 are accepted; a 2, which is SameSkip in ReplaceFolderOption, is refused
// here.
template <> struct IntegerCases<AddFolderOption> : std::integral_constant<int, 2> {};
// Four cases, with Receipt at 3 as the highest number accepted.
template <> struct IntegerCases<DrowOutStateType> : std::integral_constant<int, 4> {};
// Three cases, None included: the count covers all enumerators and not just the two that ask for
// something.
template <> struct IntegerCases<CancelType> : std::integral_constant<int, 3> {};
// Two cases, so areaRecognized at 1 is the highest number accepted.
template <> struct IntegerCases<QVHMETAINFO_RESULT_SOURCE> : std::integral_constant<int, 2> {};
} // namespace detail

// The counterpart of StringVocabulary. Inheriting from std::integral_constant gives a
// specialisation its static value member, and having that member is the whole test. The entry for
// an enumeration must be visible before the concept is first checked for it, because a check that
// is false at one point in a program and true at another makes the program ill-formed. Keep new
// entries in the block above.
template <class E>
concept IntegerVocabulary = requires {
    detail::IntegerCases<E>::value;
};

// Gives an int where the string overload gives a QString, so the same call, rawValue(x), yields
// the right wire form for either kind of enumeration. It is constexpr, which the string overload
// is not, because no QString has to be built.
template <IntegerVocabulary E> constexpr int rawValue(E value) {
    // The number is the position in the enumerator list: CancelType::Pause gives 2 and
    // DrowOutStateType::Receipt gives 3. A scoped enumeration does not convert to int by itself,
    // so the cast is required. The value is not checked against IntegerCases; only the way back
    // is.
    return static_cast<int>(value);
}
// The case of an integer, or nothing for a value outside the enumeration.
template <IntegerVocabulary E> std::optional<E> fromRawValue(int value) {
    // Both ends need a test, because the incoming int is signed and the cast below would accept a
    // number that has no enumerator. The upper bound is exclusive. For CancelType, with a count of
    // 3, -1 and 3 both give nothing, while 0 and 2 pass. Without this check a bad number could
    // reach a switch in which no case matches.
    if (value < 0 || value >= detail::IntegerCases<E>::value) return std::nullopt;
    // After the range check the number has an enumerator, provided the enumeration runs from 0
    // without gaps and its count is right. For CancelType, 2 becomes Pause. An enumeration with
    // explicit, spread-out values could not use this overload, since a single upper bound would
    // let the gaps through.
    return static_cast<E>(value);
}

// Names of the image-processing monitor's answers, which travel as an event class and id, and the
// key of a session id in the engine's answer to a cancel of no open type change.
namespace monitor {
// Payload key of the event class. These monitor names stand apart from the tables, so
// fromRawValue<ActionInfo> does not know them, and code that handles such an answer compares with
// these constants directly. The mixed case is part of the key. Because they are inline, all source
// files that include the header share one array instead of each having its own.
inline constexpr char kEventClassKey[] = "EventClass";
// Payload key of the event id. The id is carried apart from the class, so an answer is identified
// by the two values together.
inline constexpr char kEventIDKey[] = "EventID";
// The class value shared by both answers listed here. It is also the first four characters of the
// two notice names below.
inline constexpr char kClassImageMonitor[] = "smec";
// The id of a page result. It identifies the answer together with kClassImageMonitor.
inline constexpr char kIdPageResult[] = "spsf";
// The id of a confirmed cancel. It has the same class as a page result, so the class alone does
// not tell the two apart; the id has to be compared as well.
inline constexpr char kIdCancelConfirmed[] = "spcc";
// The class followed directly by the id, with no separator: "smec" and "spsf" give "smecspsf". The
// joined form is written out as a literal of its own, so a change to kClassImageMonitor or
// kIdPageResult has to be repeated here by hand.
inline constexpr char kPageResultNotice[] = "smecspsf";
// Built the same way from "smec" and "spcc", and likewise not derived by the compiler: it has to
// be kept in step with kClassImageMonitor and kIdCancelConfirmed.
inline constexpr char kCancelConfirmedNotice[] = "smecspcc";
} // namespace monitor
// A different key from ActionInfo::SESSIONID, whose text is "SESSIONID"; code that looks only for
// that one will not find the id in this answer. It is not a row of the ActionInfo table, so
// fromRawValue<ActionInfo>("ScanID") gives nothing and the constant has to be used itself.
inline constexpr char kScanIDKey[] = "ScanID";

} // namespace qv::dazu
