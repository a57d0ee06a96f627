#pragma once

// What the send-to launchers ask of the plug-in they host.
//
// A plug-in is a shared module in the suite's plug-in folder that exports one C function,
// QVSendPrincipalClass, answering a new instance of its principal class (owned by the caller). The
// launchers call only the functions of their own kind; the defaults answer kNotImplemented.
//
// The folder plug-in reports its end by posting kApplicationReturnCode on the default notification
// centre with {"Return code": number, "bundleID": the folder launcher's bundle identifier}.

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace qv::sendto {

inline constexpr char kPrincipalClassSymbol[] = "QVSendPrincipalClass";
inline constexpr char kApplicationReturnCode[] = "Application return code";
inline constexpr char kReturnCodeKey[] = "Return code";
inline constexpr char kBundleIdKey[] = "bundleID";

inline constexpr int kNotImplemented = -1;

// In the mail plug-in's content information: 1 when the files are a library's stored documents
// (handed over by the home window's Send To) rather than a scan's export. Those are the library's own
// files: they are sent as copies and never deleted or written over.
inline constexpr char kStoredDocumentsKey[] = "STOREDDOCUMENTS";

class SendPlugin {
public:
    virtual ~SendPlugin() = default;

    // Folder plug-in.
    virtual int initializeWithFiles(const QStringList& /*paths*/, int /*launchMode*/) {
        return kNotImplemented;
    }
    virtual int runSettingWindow() { return kNotImplemented; }
    virtual int getReturnCode() const { return 2; }

    // Mail plug-in.
    virtual int setContentInfo(const QVariantMap& /*contentInfo*/) { return kNotImplemented; }
    // Mail and print plug-ins: the files, 1 to open the send window (0 the settings), the preference
    // file and the launch mode.
    virtual int initial(const QStringList& /*files*/, int /*openWindow*/, const QString& /*configPath*/,
                        int /*launchMode*/) {
        return kNotImplemented;
    }

    // Print plug-in: one password per file, "" for none, given before initial().
    virtual void setFilePassword(const QStringList& /*passwords*/) {}
};

using SendPrincipalClassFunction = SendPlugin* (*)();

} // namespace qv::sendto
