#pragma once
// Questions about the main window's mode that the reducers ask on every action.

namespace qv::dazu {

// The data-sync view is shown (user default "isDataSync").
bool isDataSync();
// The main window is in cloud-service mode (user default "isQcloud").
bool isCloudMode();
// The list layout is shown (user default "currentViewModeTag" holding the integer 1).
bool isFileListMode();
// New scans are to be selected in the recently-scanned list.
bool isSelAfterScanInRecentlyScan();

} // namespace qv::dazu
