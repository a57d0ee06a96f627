#pragma once
// The requests of the content edits (type change, metadata edit, re-recognition) and of the option
// lists, behind one seam: by default through the home application's bus client; tests put an
// in-process service in its place.

#include "dazu/QVCommunicationClient.h"

#include <memory>

namespace qv::dazu {

class EditBus {
public:
    using MessageHandler = QVCommunicationClient::MessageHandler;
    using CommunicateError = QVCommunicationClient::CommunicateError;

    virtual ~EditBus() = default;
    virtual QString changeFilesType(const QStringList& contentIDs, bool isInvoice, MessageHandler reply,
                                    MessageHandler progress, CommunicateError error) = 0;
    virtual QString editMetaData(const QStringList& objectIDs, const QVariantMap& metaInfo,
                                 QVHMETAINFO_RESULT_SOURCE resultSource, MessageHandler reply,
                                 MessageHandler progress, CommunicateError error) = 0;
    virtual QString reRecognise(const QStringList& objectIDs, int language, int recogniseType,
                                bool doSearchable, int ombraOcrType, MessageHandler reply,
                                CommunicateError error) = 0;
    virtual QString initMetaData(const QStringList& kinds, MessageHandler reply, MessageHandler progress,
                                 CommunicateError error) = 0;
    virtual QString addMetaData(const QString& kind, const QString& name, const QString& parentID,
                                MessageHandler reply, MessageHandler progress, CommunicateError error) = 0;
    virtual QString renameLabel(const QString& labelID, const QString& name, MessageHandler reply,
                                CommunicateError error) = 0;
    virtual QString orderLabel(const QStringList& labelIDs, MessageHandler reply, CommunicateError error) = 0;
    virtual QString removeLabel(const QString& labelID, MessageHandler reply, CommunicateError error) = 0;
    virtual QString listManager(const QVariantMap& info, MessageHandler reply, CommunicateError error) = 0;
    virtual QString getContentsEditByScanTo(MessageHandler reply, CommunicateError error) = 0;
    virtual void confirmExecute(const QString& sessionID, int confirmInfo, CommunicateError error) = 0;
    // The AI recognition state: reset the errors of contents, and ask for the contents in AI
    // processing (of a folder, when one is given). A seam without them reports a failed request.
    virtual QString resetAIOCRStatus(const QStringList& contentIDs, MessageHandler reply,
                                     MessageHandler progress, CommunicateError error);
    virtual QString getDatasInAIOCR(const std::optional<QString>& folderID, MessageHandler reply,
                                    CommunicateError error);
    // Whether the engine may use a file or folder (of a network volume).
    virtual QString newOSCheckFoderAccess(const QString& path, bool isDir, bool isNetwork,
                                          MessageHandler reply, CommunicateError error);
};

// The seam in use; the bus client's when none was set.
std::shared_ptr<EditBus> editBus();
// Replaces the seam (null restores the bus client's).
void setEditBus(std::shared_ptr<EditBus> bus);

} // namespace qv::dazu
