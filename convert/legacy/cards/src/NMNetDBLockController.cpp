/*
 * Keeps one process-wide open mode in an atomic, so threads can set and read it without a lock,
 * and picks an unused cxdb path beside a store without creating anything there.
 */
#include "convert/legacy/cards/NMNetDBLockController.h"

#include "convert/engine/QVRLog.h"

#include <QFileInfo>

#include <atomic>

namespace qv::convert::cards {

namespace {
std::atomic<int> g_dbOpenMode{0};
}

int NMNetDBLockController::dbOpenMode() {
    return g_dbOpenMode.load();
}

void NMNetDBLockController::setDbOpenMode(int mode) {
    g_dbOpenMode = mode;
}

std::optional<QString> NMNetDBLockController::generateWorkDBPath(const QString& path) {
    if (path.isEmpty()) {
        NMNSLog("Parameter error.");
        return std::nullopt;
    }
    const QString own = QFileInfo(path).suffix();
    // A cxdb suffix keeps its own spelling, so a.CXDB stays a.CXDB, while cards.nmdb becomes
    // cards.cxdb.
    const QString ext =
        own.compare(QLatin1String("cxdb"), Qt::CaseInsensitive) == 0 ? own : QStringLiteral("cxdb");
    const QString stem = own.isEmpty() ? path : path.left(path.size() - own.size() - 1);
    // exists() follows links, so a dangling link needs the second test to count as taken.
    auto free = [](const QString& p) { return !QFileInfo::exists(p) && !QFileInfo(p).isSymLink(); };
    const QString first = QStringLiteral("%1.%2").arg(stem, ext);
    if (free(first)) return first;
    for (int n = 1; n <= 9999; ++n) {
        const QString candidate = QStringLiteral("%1_%2.%3").arg(stem).arg(n).arg(ext);
        if (free(candidate)) return candidate;
    }
    return std::nullopt;
}

} // namespace qv::convert::cards
