#pragma once
// The requests the main-window state sends, behind one seam: by default they go through the home
// application's bus client; tests put an in-process service in its place.

#include "dazu/QVCommunicationClient.h"

#include <memory>

namespace qv::dazu {

// One file operation's request: which operation, and the arguments its request method takes.
struct FileRequest {
    enum class Op {
        importFiles,
        move,
        copy,
        moveToTrash,
        removeTrash,
        rename,
        returnTrash,
        favorite,
        dataSync
    };
    Op op = Op::move;
    QStringList items;  // file paths (import) or object ids
    QString folderID;   // destination folder
    QList<int> options; // replace options
    bool flag = false;  // data-sync deletion, favourite, data sync
    QString title;      // rename
};

class StateBus {
public:
    using MessageHandler = QVCommunicationClient::MessageHandler;
    using CommunicateError = QVCommunicationClient::CommunicateError;
    using Predicate = QVCommunicationClient::Predicate;

    virtual ~StateBus() = default;
    virtual QString searchFiles(const QVariantMap& with, MessageHandler reply, CommunicateError error,
                                Predicate isNeedsUnarchiveResults) = 0;
    virtual void confirmCancel(const QString& sessionID, int confirmInfo, const QString& ignoreProcess,
                               CommunicateError error) = 0;
    virtual QString getConnectAppList(MessageHandler reply, CommunicateError error) = 0;
    virtual QString searchCandidatesMetaData(const QStringList& kinds, bool isKeywordSearch,
                                             const std::optional<QVariantMap>& predicate, const QString& text,
                                             int limit, MessageHandler reply, MessageHandler progress,
                                             CommunicateError error) = 0;
    virtual QString fileOperation(const FileRequest& request, MessageHandler reply, MessageHandler progress,
                                  CommunicateError error) = 0;
    virtual QString removeSyncFiles(const QVariantList& files, MessageHandler reply, MessageHandler progress,
                                    CommunicateError error) = 0;
    virtual QString getSyncFiles(const QVariantMap& searchInfo, bool doMerge, MessageHandler reply,
                                 MessageHandler progress, CommunicateError error) = 0;
};

// The seam in use; the bus client's when none was set.
std::shared_ptr<StateBus> stateBus();
// Replaces the seam (null restores the bus client's).
void setStateBus(std::shared_ptr<StateBus> bus);

} // namespace qv::dazu
