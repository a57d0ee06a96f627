#pragma once

// The home application's request to send library documents to an application of the user's choice
// ("ACTION_EXTER_EXPORT"): the documents' files, contact files made from business cards, an office
// helper's plist or the print launcher's plist are handed to the application, which is launched;
// the application is recorded on each document and the request answered with
// "ACTION_EXTER_EXPORT_RE".

#include "ExtFileHander.h"

#include "register/files/Errors.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <sys/types.h>

namespace qv::reg {

class ExtAppController {
public:
    static ExtAppController& shared();

    // The validated request (main thread); its outcome leaves only as the reply.
    void handleExtAppMessage(const QVariantMap& userInfo);

    const std::optional<QString>& sessionID() const { return sessionID_; }
    const std::optional<QString>& processsessionID() const { return processsessionID_; }

private:
    ExtAppController() = default;
    void launchExtApplicationFinished(TaskError outcome, pid_t pid, const QVariantList& files);
    // The PDF password stored with the content's profile, as stored.
    static QString getPswByContentID(const QString& contentID);

    std::optional<QString> sessionID_;
    std::optional<QString> processsessionID_;
};

} // namespace qv::reg
