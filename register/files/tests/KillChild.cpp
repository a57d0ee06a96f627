// The child of the kill, fault and permission tests (the fault plan comes from QV_FS_FAULT):
//   qvregfiles_killchild move <folder> <store>   moves <folder>/src1..3 to <folder>/out/dst1..3 and
//                                                records them as one new content in the store
//   qvregfiles_killchild batched <folder> <store>  the same as one change of a batch (a scan's
//                                                content), then the batch's end: the journal flushed
//   qvregfiles_killchild recover <store>         start-up recovery of the file journal
//   qvregfiles_killchild copy <src> <dst>        copyFileToDesFullPath without a hard link
// Prints "result=<ActionErr> changes=<count>".

#include "register/files/FileHandler.h"
#include "register/files/FileJournal.h"
#include "register/files/FileTransaction.h"

#include "qv/fs/FaultHooks.h"

#include <cstdio>
#include <cstring>

using namespace qv::reg;

namespace {

int report(int result) {
    std::printf("result=%d changes=%llu\n", result,
                static_cast<unsigned long long>(qv::fs::faults::changeCount()));
    return 0;
}

std::unique_ptr<qv::db::DataStackManager> openStore(const char* path) {
    try {
        return qv::db::DataStackManager::setUp(QString::fromLocal8Bit(path));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "store: %s\n", e.what());
        return nullptr;
    }
}

} // namespace

int main(int argc, char** argv) {
    const bool batched = argc == 4 && std::strcmp(argv[1], "batched") == 0;
    if (argc == 4 && (batched || std::strcmp(argv[1], "move") == 0)) {
        const QString dir = QString::fromLocal8Bit(argv[2]);
        auto stack = openStore(argv[3]);
        if (!stack) return 2;
        FileJournal journal(*stack);
        FileTransaction t(journal, QStringLiteral("test move"));
        t.setBatched(batched);
        for (int i = 1; i <= 3; ++i)
            t.move(dir + QStringLiteral("/src%1").arg(i), dir + QStringLiteral("/out/dst%1").arg(i));
        const ActionErr result = t.run([](qv::db::TransactionContext& tc) {
            tc.create<qv::db::QVContentMO>([](qv::db::QVContentMO& c) { c.setValue("fileName", "out"); });
        });
        if (batched && result == ActErr_OK && !journal.flushClosed()) return report(ActErr_DBCoreDataError);
        return report(result);
    }
    if (argc == 3 && std::strcmp(argv[1], "recover") == 0) {
        auto stack = openStore(argv[2]);
        if (!stack) return 2;
        FileJournal journal(*stack);
        return report(recoverFileJournal(journal));
    }
    if (argc == 4 && std::strcmp(argv[1], "copy") == 0)
        return report(FileHandler::copyFileToDesFullPath(QString::fromLocal8Bit(argv[2]),
                                                         QString::fromLocal8Bit(argv[3]), false));
    std::fprintf(stderr, "usage: %s move <folder> <store> | recover <store> | copy <src> <dst>\n", argv[0]);
    return 2;
}
