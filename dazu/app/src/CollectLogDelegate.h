#pragma once

// What the support-log collection asks of the application delegate: the scan block, the watch on
// the scan daemon while the collection runs, and the message that the support data is ready.

#include <QString>

namespace qv::dazu::app {

class AppDelegate;

// Installs the delegate's answers into the collection's hooks (the delegate outlives the collection).
void installCollectLogDelegate(AppDelegate& delegate);
// The delegate's message naming the finished archive, as a sheet on the main window.
void showInquiryAlert(AppDelegate& delegate, const QString& archivePath);

} // namespace qv::dazu::app
