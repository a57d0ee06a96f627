#pragma once
// The registration engine's folder loads in the sidebar's tests, answered from a generated
// document store on the engine's own thread; the other folder requests are taken and not
// answered unless a test overrides them.

#include "FolderBusStub.h"

#include "../../state/tests/FolderFixture.h"

#include "QVDispatch/SerialQueue.h"

#include <QHash>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace sidebartest {

class StoreEngine : public FolderBusStub {
public:
    explicit StoreEngine(foldertest::FolderStore& store) : store_(store) {}
    // The folders a request answers with: the top level, and the children by parent name.
    QStringList topLevel;
    QHash<QString, QStringList> children;
    // Load requests fail with this code (0: answered).
    std::atomic<int> failWith{0};
    // The tree's load ends with this bus error (0: answered), or else is answered with this task
    // error code (0: the folders).
    std::atomic<int> initBusError{0};
    std::atomic<int> initReplyCode{0};
    // Child loads are kept unanswered until release().
    std::atomic<bool> hold{false};

    QStringList searched() const {
        std::lock_guard lock(mutex_);
        return searched_;
    }
    int inits() const {
        std::lock_guard lock(mutex_);
        return inits_;
    }
    void drain() {
        queue_.sync([] {});
    }
    // Answers every held child load, in the order asked.
    void release() {
        std::vector<std::function<void()>> held;
        {
            std::lock_guard lock(mutex_);
            held.swap(held_);
        }
        for (auto& answer : held)
            queue_.async(answer);
    }
    int heldCount() const {
        std::lock_guard lock(mutex_);
        return int(held_.size());
    }

    QString initFolder(MessageHandler reply, CommunicateError error) override {
        {
            std::lock_guard lock(mutex_);
            ++inits_;
        }
        if (const int code = initBusError.load()) {
            queue_.async([error, code] { error(QVXPCError{QString(), code, QString()}); });
            return QStringLiteral("init");
        }
        if (const int code = initReplyCode.load()) {
            queue_.async([reply, code] { reply({{"ERROR_CODE", code}}); });
            return QStringLiteral("init");
        }
        QVariantList records;
        for (const QString& n : topLevel)
            records << store_.record(n);
        queue_.async([reply, records] { reply({{"ERROR_CODE", 0}, {"FOLDERS", records}}); });
        return QStringLiteral("init");
    }
    QString searchFloder(const QString& with, MessageHandler reply, CommunicateError error) override {
        {
            std::lock_guard lock(mutex_);
            searched_ << with;
        }
        if (const int code = failWith.load()) {
            queue_.async([error, code] { error(QVXPCError{QString(), code, QString()}); });
            return QString();
        }
        std::function<void()> answer = [this, with, reply] {
            QStringList names;
            {
                std::lock_guard lock(mutex_);
                names = children.value(labelOf(with));
            }
            reply({{"ERROR_CODE", 0}, {"FOLDERS", store_.records(names)}});
        };
        if (hold.load()) {
            std::lock_guard lock(mutex_);
            held_.push_back(answer);
        } else {
            queue_.async(answer);
        }
        return QStringLiteral("search");
    }

    // A new folder, made in the store under the parent's label and answered with the store's save.
    QString addFolder(const QString& name, const QString& under, AddFolderOption, MessageHandler reply,
                      CommunicateError) override {
        {
            std::lock_guard lock(mutex_);
            added_ << name;
        }
        queue_.async([this, name, under, reply] {
            QString parent;
            {
                std::lock_guard lock(mutex_);
                parent = labelOf(under);
            }
            const QVariantMap save = store_.add({foldertest::FolderStore::Spec(name, parent)});
            {
                std::lock_guard lock(mutex_);
                children[parent] << name;
                children[name] = {};
            }
            reply({{"ERROR_CODE", 0}, {"FOLDER", save}});
        });
        return QStringLiteral("create");
    }
    // A rename in the store; the folder keeps its label here.
    QString renameFolder(const QString& with, const QString& name, ReplaceFolderOption, MessageHandler reply,
                         CommunicateError error) override {
        {
            std::lock_guard lock(mutex_);
            renamed_ << QStringList{with, name};
        }
        if (const int code = failWith.load()) {
            queue_.async([error, code] { error(QVXPCError{QString(), code, QString()}); });
            return QString();
        }
        queue_.async([this, with, name, reply] {
            QString label;
            {
                std::lock_guard lock(mutex_);
                label = labelOf(with);
            }
            const QVariantMap save =
                store_.update(label, [&name](qv::db::QVFolderMO& f) { f.setValue("name", name); });
            reply({{"ERROR_CODE", 0}, {"FOLDER", save}});
        });
        return QStringLiteral("rename");
    }
    // Removals are recorded and answered with success (and no change): the folders moved to the
    // trash, and the trash emptied.
    QString moveToTrashFloder(const QStringList& with, bool, MessageHandler reply, MessageHandler,
                              CommunicateError) override {
        {
            std::lock_guard lock(mutex_);
            trashed_ << with;
        }
        queue_.async([reply] { reply({{"ERROR_CODE", 0}, {"FOLDERS", QVariantList()}}); });
        return QStringLiteral("trash");
    }
    QString removeTrash(bool all, const QStringList&, const QStringList&, MessageHandler reply,
                        MessageHandler, CommunicateError) override {
        {
            std::lock_guard lock(mutex_);
            emptied_ << all;
        }
        queue_.async([reply] { reply({{"ERROR_CODE", 0}}); });
        return QStringLiteral("empty");
    }
    QList<QStringList> trashed() const {
        std::lock_guard lock(mutex_);
        return trashed_;
    }
    QList<bool> emptied() const {
        std::lock_guard lock(mutex_);
        return emptied_;
    }
    QStringList added() const {
        std::lock_guard lock(mutex_);
        return added_;
    }
    QList<QStringList> renamed() const {
        std::lock_guard lock(mutex_);
        return renamed_;
    }

protected:
    // The label of an object id (under the mutex).
    QString labelOf(const QString& id) const {
        for (const QString& n : topLevel)
            if (store_.id(n) == id) return n;
        for (auto it = children.cbegin(); it != children.cend(); ++it)
            if (store_.id(it.key()) == id) return it.key();
        return {};
    }
    QStringList added_;
    QList<QStringList> renamed_;
    QList<QStringList> trashed_;
    QList<bool> emptied_;
    foldertest::FolderStore& store_;
    mutable std::mutex mutex_;
    QStringList searched_;
    int inits_ = 0;
    std::vector<std::function<void()>> held_;
    qv::SerialQueue queue_{"qv.test.engine"};
};

} // namespace sidebartest
