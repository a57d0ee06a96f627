// The child of the kill, fault and permission tests (the fault plan comes from QV_FS_FAULT):
//   qvregfiles_killchild move <folder> <store>   moves <folder>/src1..3 to <folder>/out/dst1..3 and
//                                                the store rows T_FILE with them
//   qvregfiles_killchild recover <store>         start-up recovery of the file journal
//   qvregfiles_killchild copy <src> <dst>        copyFileToDesFullPath without a hard link
// Prints "result=<ActionErr> changes=<count>".

#include "register/files/FileHandler.h"
#include "register/files/FileJournal.h"
#include "register/files/FileTransaction.h"

#include "qv/fs/FaultHooks.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstring>

using namespace qv::reg;

namespace {

int report(int result) {
    std::printf("result=%d changes=%llu\n", result,
                static_cast<unsigned long long>(qv::fs::faults::changeCount()));
    return 0;
}

bool updateRow(sqlite3* db, const QString& from, const QString& to) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "UPDATE T_FILE SET path = ? WHERE path = ?", -1, &st, nullptr);
    const QByteArray a = to.toUtf8(), b = from.toUtf8();
    sqlite3_bind_text(st, 1, a.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, b.constData(), -1, SQLITE_TRANSIENT);
    const bool ok = sqlite3_step(st) == SQLITE_DONE && sqlite3_changes(db) == 1;
    sqlite3_finalize(st);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "move") == 0) {
        const QString dir = QString::fromLocal8Bit(argv[2]);
        auto journal = FileJournal::open(QString::fromLocal8Bit(argv[3]));
        if (!journal) return 2;
        FileTransaction t(*journal, QStringLiteral("test move"));
        for (int i = 1; i <= 3; ++i)
            t.move(dir + QStringLiteral("/src%1").arg(i), dir + QStringLiteral("/out/dst%1").arg(i));
        return report(t.run([&](sqlite3* db) {
            for (int i = 1; i <= 3; ++i)
                if (!updateRow(db, dir + QStringLiteral("/src%1").arg(i),
                               dir + QStringLiteral("/out/dst%1").arg(i)))
                    return false;
            return true;
        }));
    }
    if (argc == 3 && std::strcmp(argv[1], "recover") == 0) {
        auto journal = FileJournal::open(QString::fromLocal8Bit(argv[2]));
        if (!journal) return 2;
        return report(recoverFileJournal(*journal));
    }
    if (argc == 4 && std::strcmp(argv[1], "copy") == 0)
        return report(FileHandler::copyFileToDesFullPath(QString::fromLocal8Bit(argv[2]),
                                                         QString::fromLocal8Bit(argv[3]), false));
    std::fprintf(stderr, "usage: %s move <folder> <store> | recover <store> | copy <src> <dst>\n", argv[0]);
    return 2;
}
