/*
 * Gives the rest of the state code one replaceable route to the communication client. A caller
 * takes the current bus from stateBus() and calls it; the default bus holds no state of its own
 * and hands each call, with its handlers moved along, to qvCommunicateClient(). setStateBus()
 * swaps in another implementation, and one mutex guards the shared pointer both functions use.
 * File operations come in as a single request record that is unpacked here into the matching
 * client call.
 */
#include "dazu/state/StateBus.h"

#include <mutex>

namespace qv::dazu {

namespace {

class ClientBus final : public StateBus {
public:
    QString searchFiles(const QVariantMap& with, MessageHandler reply, CommunicateError error,
                        Predicate accept) override {
        // The client takes a second argument that this interface does not offer, so it is passed
        // as nullopt on each search.
        return qvCommunicateClient().searchFiles(with, std::nullopt, std::move(reply), std::move(error),
                                                 std::move(accept));
    }
    void confirmCancel(const QString& sessionID, int confirmInfo, const QString& ignoreProcess,
                       CommunicateError error) override {
        qvCommunicateClient().confirmCancel(sessionID, confirmInfo, ignoreProcess, std::move(error));
    }
    QString getConnectAppList(MessageHandler reply, CommunicateError error) override {
        return qvCommunicateClient().getConnectAppList(std::move(reply), std::move(error));
    }
    QString searchCandidatesMetaData(const QStringList& kinds, bool isKeywordSearch,
                                     const std::optional<QVariantMap>& predicate, const QString& text,
                                     int limit, MessageHandler reply, MessageHandler progress,
                                     CommunicateError error) override {
        return qvCommunicateClient().searchCandidatesMetaData(kinds, isKeywordSearch, predicate, text, limit,
                                                              std::move(reply), std::move(progress),
                                                              std::move(error));
    }
    // Turns one request record into one of nine client calls. Which fields count depends on op:
    // folderID is read for import, move and copy, options for those three and returnTrash, flag
    // for moveToTrash, favorite and dataSync, and title for rename. Fields that an operation does
    // not read are ignored silently.
    QString fileOperation(const FileRequest& r, MessageHandler reply, MessageHandler progress,
                          CommunicateError error) override {
        auto& c = qvCommunicateClient();
        using Op = FileRequest::Op;
        switch (r.op) {
        case Op::importFiles:
            return c.importFiles(r.items, r.folderID, r.options, std::move(reply), std::move(progress),
                                 std::move(error));
        case Op::move:
            return c.moveFiles(r.items, r.folderID, r.options, std::move(reply), std::move(progress),
                               std::move(error));
        case Op::copy:
            return c.copyFiles(r.items, r.folderID, r.options, std::move(reply), std::move(progress),
                               std::move(error));
        case Op::moveToTrash:
            return c.moveToTrashFiles(r.items, r.flag, std::move(reply), std::move(progress),
                                      std::move(error));
        case Op::removeTrash:
            return c.removeTrash(false, {}, r.items, std::move(reply), std::move(progress), std::move(error));
        case Op::rename:
            // A rename is a metadata edit. With the title "Notes" the map sent is {"Base":
            // {"title": "Notes"}}, and it applies to all of r.items, so several items would get
            // the same title.
            return c.editMetaData(
                r.items,
                QVariantMap{{QStringLiteral("Base"), QVariantMap{{QStringLiteral("title"), r.title}}}},
                QVHMETAINFO_RESULT_SOURCE::Default, std::move(reply), std::move(progress), std::move(error));
        case Op::returnTrash:
            return c.returnTrash(false, {}, r.items, r.options, std::move(reply), std::move(progress),
                                 std::move(error));
        case Op::favorite:
            return c.favoriteFiles(r.flag, r.items, std::move(reply), std::move(progress), std::move(error));
        case Op::dataSync:
            return c.dataSync(r.flag, r.items, std::move(reply), std::move(progress), std::move(error));
        }
        // Reached only when op holds a value outside the cases above. The caller then gets an
        // empty string and none of the handlers is called. With no default label, a compiler can
        // warn when an enumerator is added but not handled here.
        return {};
    }
    QString removeSyncFiles(const QVariantList& files, MessageHandler reply, MessageHandler progress,
                            CommunicateError error) override {
        return qvCommunicateClient().removeSyncFiles(files, std::move(reply), std::move(progress),
                                                     std::move(error));
    }
    QString getSyncFiles(const QVariantMap& searchInfo, bool doMerge, MessageHandler reply,
                         MessageHandler progress, CommunicateError error) override {
        return qvCommunicateClient().getSyncFiles(searchInfo, doMerge, std::move(reply), std::move(progress),
                                                  std::move(error));
    }
};

// A function-local static is built on first use and its construction is thread-safe, so the bus
// can be fetched even while other static objects are still being initialised.
std::mutex& seamMutex() {
    static std::mutex m;
    return m;
}
// Returns a reference to the shared slot itself, so seamMutex() must be held for as long as the
// reference is used.
std::shared_ptr<StateBus>& seam() {
    static std::shared_ptr<StateBus> bus;
    return bus;
}

} // namespace

std::shared_ptr<StateBus> stateBus() {
    std::lock_guard lock(seamMutex());
    // The default bus is made on first demand. It is also made again after setStateBus(nullptr),
    // which makes passing null the way back to the default.
    if (!seam()) seam() = std::make_shared<ClientBus>();
    // The caller gets its own shared pointer, so a bus in use stays alive even if setStateBus()
    // replaces it in the meantime.
    return seam();
}

void setStateBus(std::shared_ptr<StateBus> bus) {
    std::lock_guard lock(seamMutex());
    seam() = std::move(bus);
}

} // namespace qv::dazu
