#pragma once

// The print plug-in's principal class, loaded by the print launcher: it accepts the scanned PDF and
// JPEG files, turns JPEG files into one-page PDF files, prints every page through the print dialog
// (or at once when the dialog is off) with its layout pane, saves the layout, asks the registration
// engine to delete or keep the scanned files and reports the outcome to the launcher's settings file.

#include "sendto/launchers/SendPlugins.h"
#include "sendto/print/STPPlistInfo.h"

#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace qv::sendto::print {

class STPPrintView;

class PrintSendPlugin : public SendPlugin {
public:
    PrintSendPlugin();
    ~PrintSendPlugin() override;

    int setContentInfo(const QVariantMap& contentInfo) override;
    void setFilePassword(const QStringList& passwords) override;
    int initial(const QStringList& files, int openWindow, const QString& configPath, int launchMode) override;

    int runSTP();
    int runSTPConfig();
    void closeSTPPanel(int code);
    void showDeleteFileMessage();
    int deleteFiles();
    int checkFilesExist(const QStringList& paths);

    const QStringList& printFiles() const { return printFiles_; }
    STPPlistInfo* settings() const { return settings_.get(); }

    // Test hooks: what prepares the printer (the default printer of the print system by default),
    // whether the host is the print launcher, and what ends the process.
    std::function<void(QPrinter&)> preparePrinter;
    bool hostIsLauncher = true;
    std::function<void(int)> quitApplication;

private:
    int panelFunction();

    std::unique_ptr<STPPlistInfo> settings_;
    std::unique_ptr<STPPrintView> view_;
    QStringList printFiles_;
    QStringList originFiles_;
    int printFileType_ = 0;
    int originFileType_ = 0;
    QVariantMap contentInfo_;
    QStringList passwords_;
    bool closed_ = false;
};

// The layout pane beside the print dialog's options: scale to fit, rotate, centre, leave files.
QWidget* makeAccessorizeView(QWidget* parent);
// Its summary: (name, "On"/"Off") for scale, rotate, centre and leave files, in this order.
QList<QPair<QString, QString>> localizedSummaryItems();

} // namespace qv::sendto::print

// Hosts open the print settings window through this entry; the caller owns the window it stores.
extern "C" __attribute__((visibility("default"))) int runSTPConfig(void** controller);
