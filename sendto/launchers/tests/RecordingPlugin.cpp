// A stand-in send-to plug-in: appends every call it gets to the property list named by
// QV_SENDPLUGIN_RECORD (an array of dictionaries) and, as the folder plug-in, reports its end with
// the return code QV_SENDPLUGIN_RETURN (1 when unset) once its window would have closed.
#include "sendto/launchers/SendPlugins.h"

#include "QVDispatch/NotificationCenter.h"
#include "qv/plist/QtPlist.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

using namespace qv::sendto;

void record(const QVariantMap& call) {
    const QString path = qEnvironmentVariable("QV_SENDPLUGIN_RECORD");
    if (path.isEmpty()) return;
    QVariantList calls = qv::plist::readPlist(path).toList();
    calls.append(call);
    qv::plist::writePlist(path, calls, qv::plist::Format::Xml);
}

class RecordingPlugin : public SendPlugin {
public:
    int initializeWithFiles(const QStringList& paths, int launchMode) override {
        record({{"call", "initializeWithFiles"}, {"files", paths}, {"mode", launchMode}});
        return 0;
    }
    int runSettingWindow() override {
        record({{"call", "runSettingWindow"}});
        QTimer::singleShot(0, [this] {
            code_ = qEnvironmentVariableIsSet("QV_SENDPLUGIN_RETURN")
                        ? qEnvironmentVariableIntValue("QV_SENDPLUGIN_RETURN")
                        : 1;
            qv::NotificationCenter::defaultCenter().post(QString::fromLatin1(kApplicationReturnCode), this,
                                                         {{QString::fromLatin1(kReturnCodeKey), code_}});
        });
        return 0;
    }
    int getReturnCode() const override {
        record({{"call", "getReturnCode"}, {"code", code_}});
        return code_;
    }
    int setContentInfo(const QVariantMap& info) override {
        record({{"call", "setContentInfo"}, {"info", info}});
        return 0;
    }
    int initial(const QStringList& files, int openWindow, const QString& configPath,
                int launchMode) override {
        record({{"call", "initial"},
                {"files", files},
                {"open", openWindow},
                {"config", configPath},
                {"mode", launchMode}});
        // The mail and print plug-ins end the program themselves.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        return 0;
    }
    void setFilePassword(const QStringList& passwords) override {
        record({{"call", "setFilePassword"}, {"passwords", passwords}});
    }

private:
    int code_ = 2;
};

} // namespace

extern "C" __attribute__((visibility("default"))) SendPlugin* QVSendPrincipalClass() {
    return new RecordingPlugin;
}
