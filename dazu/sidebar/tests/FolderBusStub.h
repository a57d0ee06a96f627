/*
 * Gives the tests a folder bus on which each request does nothing. The requests that return a
 * string return an empty one, and confirmCancel returns nothing. The handlers passed in are
 * dropped when the call ends, neither stored nor called, so code that waits for an answer or an
 * error keeps waiting unless a derived class overrides that request.
 */
#pragma once
// A stand-in for the engine's folder requests in the sidebar's tests: every verb is taken and
// never answered; the tests override the requests they answer.

#include "dazu/state/QVFolderActionCreator.h"

namespace sidebartest {

// The two aliases let the overrides name the option types without their namespace, and being
// protected they serve derived classes as well. The odd spellings in the method names are those of
// the interface: with override, a name or signature that no longer matches it fails to compile.
class FolderBusStub : public qv::dazu::FolderBus {
protected:
    using AddFolderOption = qv::dazu::AddFolderOption;
    using ReplaceFolderOption = qv::dazu::ReplaceFolderOption;

public:
    QString initFolder(MessageHandler, CommunicateError) override { return {}; }
    QString searchFloder(const QString&, MessageHandler, CommunicateError) override { return {}; }
    QString addFolder(const QString&, const QString&, AddFolderOption, MessageHandler,
                      CommunicateError) override {
        return {};
    }
    QString moveToTrashFloder(const QStringList&, bool, MessageHandler, MessageHandler,
                              CommunicateError) override {
        return {};
    }
    QString renameFolder(const QString&, const QString&, ReplaceFolderOption, MessageHandler,
                         CommunicateError) override {
        return {};
    }
    QString moveFloder(const QStringList&, const QString&, const QList<int>&, MessageHandler, MessageHandler,
                       CommunicateError) override {
        return {};
    }
    QString removeTrash(bool, const QStringList&, const QStringList&, MessageHandler, MessageHandler,
                        CommunicateError) override {
        return {};
    }
    QString orderFolder(const QStringList&, MessageHandler, CommunicateError) override { return {}; }
    QString userFolderAdd(const QString&, MessageHandler, MessageHandler, CommunicateError) override {
        return {};
    }
    QString userRootFolderAdd(const QString&, MessageHandler, MessageHandler, CommunicateError) override {
        return {};
    }
    QString userFolderRemove(const QString&, bool, MessageHandler, MessageHandler,
                             CommunicateError) override {
        return {};
    }
    QString unwarpFolder(const QString&, bool, MessageHandler, CommunicateError) override { return {}; }
    // The one request here without a return value, so a caller gets no string back from it.
    void confirmCancel(const QString&, int, const QString&, CommunicateError) override {}
    QString exportUserData(const QString&, const QString&, int, int, MessageHandler, MessageHandler,
                           CommunicateError) override {
        return {};
    }
    QString importUserData(const QString&, const QString&, const QString&, const QString&, int, int, int,
                           bool, MessageHandler, MessageHandler, CommunicateError) override {
        return {};
    }
};

} // namespace sidebartest
