#pragma once

// The mail plug-in's principal class, loaded by the mail launcher: it receives the scanned files and
// the hand-over record, checks the count and size limits and either opens the mail window or hands
// the files to the mail program at once.

#include "sendto/launchers/SendPlugins.h"

#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <memory>

namespace qv::sendto::mail {

class STMConfigWindowController;
class STMMainController;

class MailSendPlugin : public SendPlugin {
public:
    MailSendPlugin();
    ~MailSendPlugin() override;

    int setContentInfo(const QVariantMap& contentInfo) override;
    int initial(const QStringList& files, int openWindow, const QString& configPath, int launchMode) override;

    int setFiles(const QStringList& files);
    int runSTMConfig();
    // YES when the files are within the limits; otherwise the alert and the launch-time close.
    bool checkFileValid();

    STMMainController* mainController() const { return main_.get(); }

private:
    QStringList files_;
    QVariantMap contentInfo_;
    std::unique_ptr<STMMainController> main_;
    std::unique_ptr<STMConfigWindowController> config_;
};

} // namespace qv::sendto::mail

// Hosts open the mail settings window through this entry; the caller owns the controller it stores.
extern "C" __attribute__((visibility("default"))) long runSTMConfigForCarbon(void** controller);
