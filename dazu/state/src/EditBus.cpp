/*
 * Carries editing requests to the home application's client, or to whatever bus was set in its
 * place. Callers fetch the bus with editBus() and call it; the default implementation passes each
 * request on to qvCommunicateClient() and returns the client's answer. For three of the requests
 * the base class has bodies of its own, which report a failure, so a replacement bus need not
 * implement them. The bus in use is one shared pointer guarded by a mutex.
 */
#include "dazu/state/EditBus.h"

#include <mutex>

namespace qv::dazu {

namespace {

// Holds no state: the client is asked for anew at each call, and the handlers are moved on to it,
// so none is kept here.
class ClientEditBus final : public EditBus {
public:
    QString changeFilesType(const QStringList& contentIDs, bool isInvoice, MessageHandler reply,
                            MessageHandler progress, CommunicateError error) override {
        // The client takes the flag before the ids, the reverse of this interface.
        return qvCommunicateClient().ChangeFilesType(isInvoice, contentIDs, std::move(reply),
                                                     std::move(progress), std::move(error));
    }
    QString editMetaData(const QStringList& objectIDs, const QVariantMap& metaInfo,
                         QVHMETAINFO_RESULT_SOURCE resultSource, MessageHandler reply,
                         MessageHandler progress, CommunicateError error) override {
        return qvCommunicateClient().editMetaData(objectIDs, metaInfo, resultSource, std::move(reply),
                                                  std::move(progress), std::move(error));
    }
    QString reRecognise(const QStringList& objectIDs, int language, int recogniseType, bool doSearchable,
                        int ombraOcrType, MessageHandler reply, CommunicateError error) override {
        // The client takes the searchable choice as a number, 1 or 0.
        return qvCommunicateClient().reRecognise(objectIDs, language, recogniseType, doSearchable ? 1 : 0,
                                                 ombraOcrType, std::move(reply), std::move(error));
    }
    QString initMetaData(const QStringList& kinds, MessageHandler reply, MessageHandler progress,
                         CommunicateError error) override {
        return qvCommunicateClient().initMetaData(kinds, std::move(reply), std::move(progress),
                                                  std::move(error));
    }
    QString addMetaData(const QString& kind, const QString& name, const QString& parentID,
                        MessageHandler reply, MessageHandler progress, CommunicateError error) override {
        return qvCommunicateClient().addMetaData(kind, name, parentID, std::move(reply), std::move(progress),
                                                 std::move(error));
    }
    QString renameLabel(const QString& labelID, const QString& name, MessageHandler reply,
                        CommunicateError error) override {
        return qvCommunicateClient().renameLabel(labelID, name, std::move(reply), std::move(error));
    }
    QString orderLabel(const QStringList& labelIDs, MessageHandler reply, CommunicateError error) override {
        return qvCommunicateClient().orderLabel(labelIDs, std::move(reply), std::move(error));
    }
    QString removeLabel(const QString& labelID, MessageHandler reply, CommunicateError error) override {
        return qvCommunicateClient().removeLabel(labelID, std::move(reply), std::move(error));
    }
    QString listManager(const QVariantMap& info, MessageHandler reply, CommunicateError error) override {
        return qvCommunicateClient().listManager(info, std::move(reply), std::move(error));
    }
    QString getContentsEditByScanTo(MessageHandler reply, CommunicateError error) override {
        return qvCommunicateClient().getContentsEditByScanTo(std::move(reply), std::move(error));
    }
    // The one request here without a return value or a reply handler; `error` is the only way its
    // caller hears anything back.
    void confirmExecute(const QString& sessionID, int confirmInfo, CommunicateError error) override {
        qvCommunicateClient().confirmExecute(sessionID, confirmInfo, std::move(error));
    }
    QString resetAIOCRStatus(const QStringList& contentIDs, MessageHandler reply, MessageHandler progress,
                             CommunicateError error) override {
        return qvCommunicateClient().resetAIOCRStatus(contentIDs, std::move(reply), std::move(progress),
                                                      std::move(error));
    }
    // An absent folder is passed on as absent, not turned into an empty id.
    QString getDatasInAIOCR(const std::optional<QString>& folderID, MessageHandler reply,
                            CommunicateError error) override {
        return qvCommunicateClient().getDatasInAIOCR(folderID, std::move(reply), std::move(error));
    }
    QString newOSCheckFoderAccess(const QString& path, bool isDir, bool isNetwork, MessageHandler reply,
                                  CommunicateError error) override {
        return qvCommunicateClient().newOSCheckFoderAccess(path, isDir, isNetwork, std::move(reply),
                                                           std::move(error));
    }
};

// Created at first use, so the bus can be asked for during start-up whatever the order in which
// files are initialised.
std::mutex& seamMutex() {
    static std::mutex m;
    return m;
}
// Hands out a bare reference to the shared pointer, so callers must hold seamMutex() for as long
// as they use it.
std::shared_ptr<EditBus>& seam() {
    static std::shared_ptr<EditBus> bus;
    return bus;
}

} // namespace

// Used by a bus that does not override the request. The error handler runs before the call
// returns, so a caller that keeps the returned id hears of the failure first; `reply` and
// `progress` are never called.
QString EditBus::resetAIOCRStatus(const QStringList&, MessageHandler, MessageHandler,
                                  CommunicateError error) {
    if (error) error(QVXPCError{QString(), -1, QStringLiteral("not available")});
    return {};
}

// Fails in the same way, with code -1 and no reply.
QString EditBus::getDatasInAIOCR(const std::optional<QString>&, MessageHandler, CommunicateError error) {
    if (error) error(QVXPCError{QString(), -1, QStringLiteral("not available")});
    return {};
}

// Nothing is checked here: a bus without this request answers with an error, not with a refusal of
// access.
QString EditBus::newOSCheckFoderAccess(const QString&, bool, bool, MessageHandler, CommunicateError error) {
    if (error) error(QVXPCError{QString(), -1, QStringLiteral("not available")});
    return {};
}

// Returns a share of the bus, so one that is replaced in the middle of a call lives on until that
// caller lets go of it.
std::shared_ptr<EditBus> editBus() {
    std::lock_guard lock(seamMutex());
    // Test and creation happen under one lock, so two threads cannot each make a bus. This also
    // brings the default back after a null was set.
    if (!seam()) seam() = std::make_shared<ClientEditBus>();
    return seam();
}

// The former bus may be destroyed while the mutex is held. The mutex is not recursive, so the
// destructor of a bus must not call editBus() or setEditBus().
void setEditBus(std::shared_ptr<EditBus> bus) {
    std::lock_guard lock(seamMutex());
    seam() = std::move(bus);
}

} // namespace qv::dazu
