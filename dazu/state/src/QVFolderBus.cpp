#include "dazu/state/QVFolderActionCreator.h"

#include <mutex>

namespace qv::dazu {

namespace {

class ClientFolderBus final : public FolderBus {
public:
    QString initFolder(MessageHandler reply, CommunicateError error) override {
        return qvCommunicateClient().initFolder(std::move(reply), std::move(error));
    }
    QString searchFloder(const QString& with, MessageHandler reply, CommunicateError error) override {
        return qvCommunicateClient().searchFloder(with, std::move(reply), std::move(error));
    }
    QString addFolder(const QString& with, const QString& dst, AddFolderOption option, MessageHandler reply,
                      CommunicateError error) override {
        return qvCommunicateClient().addFolder(with, dst, option, std::move(reply), std::move(error));
    }
    QString moveToTrashFloder(const QStringList& with, bool bDelSyncFiles, MessageHandler reply,
                              MessageHandler progress, CommunicateError error) override {
        return qvCommunicateClient().moveToTrashFloder(with, bDelSyncFiles, std::move(reply),
                                                       std::move(progress), std::move(error));
    }
    QString renameFolder(const QString& with, const QString& name, ReplaceFolderOption option,
                         MessageHandler reply, CommunicateError error) override {
        return qvCommunicateClient().renameFolder(with, name, option, std::move(reply), std::move(error));
    }
    QString moveFloder(const QStringList& with, const QString& dst, const QList<int>& option,
                       MessageHandler reply, MessageHandler progress, CommunicateError error) override {
        return qvCommunicateClient().moveFloder(with, dst, option, std::move(reply), std::move(progress),
                                                std::move(error));
    }
    QString removeTrash(bool all, const QStringList& folderIDs, const QStringList& fileIDs,
                        MessageHandler reply, MessageHandler progress, CommunicateError error) override {
        return qvCommunicateClient().removeTrash(all, folderIDs, fileIDs, std::move(reply),
                                                 std::move(progress), std::move(error));
    }
    QString orderFolder(const QStringList& with, MessageHandler reply, CommunicateError error) override {
        return qvCommunicateClient().orderFolder(with, std::move(reply), std::move(error));
    }
    QString userFolderAdd(const QString& path, MessageHandler reply, MessageHandler progress,
                          CommunicateError error) override {
        return qvCommunicateClient().userFolderAdd(path, std::move(reply), std::move(progress),
                                                   std::move(error));
    }
    QString userRootFolderAdd(const QString& path, MessageHandler reply, MessageHandler progress,
                              CommunicateError error) override {
        return qvCommunicateClient().userRootFolderAdd(path, std::move(reply), std::move(progress),
                                                       std::move(error));
    }
    QString userFolderRemove(const QString& with, bool bDelSyncFiles, MessageHandler reply,
                             MessageHandler progress, CommunicateError error) override {
        return qvCommunicateClient().userFolderRemove(with, bDelSyncFiles, std::move(reply),
                                                      std::move(progress), std::move(error));
    }
    QString unwarpFolder(const QString& with, bool state, MessageHandler reply,
                         CommunicateError error) override {
        return qvCommunicateClient().unwarpFolder(with, state, std::move(reply), std::move(error));
    }
    void confirmCancel(const QString& sessionID, int confirmInfo, const QString& ignoreProcess,
                       CommunicateError error) override {
        qvCommunicateClient().confirmCancel(sessionID, confirmInfo, ignoreProcess, std::move(error));
    }
    QString exportUserData(const QString& with, const QString& exportFilePath, int isContainContentsInfo,
                           int isContinueExport, MessageHandler reply, MessageHandler progress,
                           CommunicateError error) override {
        return qvCommunicateClient().exportUserData(with, exportFilePath, isContainContentsInfo,
                                                    isContinueExport, std::move(reply), std::move(progress),
                                                    std::move(error));
    }
    QString importUserData(const QString& with, const QString& folderPath, const QString& zipFilePath,
                           const QString& exportFilePath, int mergeOption, int isContainContentsInfo,
                           int isImportContinue, bool isSrcPlaceImport, MessageHandler reply,
                           MessageHandler progress, CommunicateError error) override {
        return qvCommunicateClient().importUserData(
            with, folderPath, zipFilePath, exportFilePath, mergeOption, isContainContentsInfo,
            isImportContinue, isSrcPlaceImport, std::move(reply), std::move(progress), std::move(error));
    }
};

std::mutex& seamMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<FolderBus>& seam() {
    static std::shared_ptr<FolderBus> bus;
    return bus;
}

} // namespace

std::shared_ptr<FolderBus> folderBus() {
    std::lock_guard lock(seamMutex());
    if (!seam()) seam() = std::make_shared<ClientFolderBus>();
    return seam();
}

void setFolderBus(std::shared_ptr<FolderBus> bus) {
    std::lock_guard lock(seamMutex());
    seam() = std::move(bus);
}

} // namespace qv::dazu
