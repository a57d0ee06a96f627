// A 10,000-row receipt CSV through the exporter (columns, option texts, quoting, a staged file flushed
// to the disk and renamed into place) against std::ofstream writing the same bytes, and against the
// same bytes written as the exporter leaves them: a staged file flushed, then renamed. Repetitions
// alternate.
//
// receiptcsv_bench [repetitions]   (default 7, at least 3)

#include "qv/bench/Interleaved.h"
#include "qv/profiles/main/QVExportReceiptCSV.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>

using namespace qv::profiles;
namespace rk = receipt_keys;

// Exports the rows once to obtain the reference bytes, then times the exporter against two ways of
// writing those bytes. The peers do no formatting, so the first ratio covers formatting plus the
// flush and rename, while the second leaves mainly the formatting. A failed setup, export or
// flushed write ends the program with status 3.
int main(int argc, char** argv) {
    const int reps = std::max(3, argc > 1 ? std::atoi(argv[1]) : 7);
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) return 3;

    QVariantList vendors;
    for (int i = 0; i < 50; ++i)
        vendors << QVariantMap{{"code", QString("V%1").arg(i)}, {"value", QString("Vendor %1").arg(i)}};
    // Only the "Vendors" slice has an answer. The lambda holds vendors by reference, so the list
    // must outlive env and every exporter using it.
    QVExportReceiptCSV::Environment env{
        [] { return false; }, [] { return false; }, [] { return false; },
        [] { return std::optional<QList<QVExportReceiptCSV::TaxSetting>>(); },
        [&](const QString& slice) { return slice == "Vendors" ? std::optional(vendors) : std::nullopt; }};
    QVariantList items;
    // Vendor codes wrap at 50 so that each has an entry in vendors, and days stay within 1 to 28.
    // The quotes and comma in the comment force the field to be quoted.
    for (int i = 0; i < 10000; ++i)
        items << QVariantMap{
            {rk::receiptInfoKey,
             QVariantMap{{rk::vendorKey, QString("V%1").arg(i % 50)},
                         {rk::receiptDateKey, QDateTime(QDate(2024, 1, 1 + i % 28), QTime(9, 0), Qt::UTC)},
                         {rk::amountKey, 100.0 + i},
                         {rk::taxKey, 8.5},
                         {rk::commentsKey, QString("note \"%1\", paid").arg(i)}}}};

    const QString ourPath = dir.filePath("ours.csv");
    QVExportReceiptCSV exporter(env);
    if (exporter.exportCSV(ourPath, items) != 0) return 3;
    QFile f(ourPath);
    if (!f.open(QIODevice::ReadOnly)) return 3;
    const QByteArray bytes = f.readAll();
    const std::string peerPath = dir.filePath("peer.csv").toStdString();

    auto ours = [&] {
        if (QVExportReceiptCSV(env).exportCSV(ourPath, items) != 0) std::exit(3);
    };
    auto peer = [&] {
        // The stream closes at the end of the lambda, which hands the bytes to the system without
        // forcing them to disk.
        std::ofstream out(peerPath, std::ios::binary | std::ios::trunc);
        out.write(bytes.constData(), bytes.size());
    };
    // Staged beside the target, because rename() cannot cross file systems.
    const std::string stagedPath = peerPath + ".part";
    auto peerFlushed = [&] {
        const int fd = ::open(stagedPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // The order matters: the data is flushed before the rename makes it visible under the
        // final name. A short write also counts as failure.
        if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size() ||
            ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(stagedPath.c_str(), peerPath.c_str()) != 0)
            std::exit(3);
    };
    std::printf("10,000 rows, %lld bytes, %d repetitions\n", static_cast<long long>(bytes.size()), reps);
    qv::bench::compareInterleaved("receipt CSV export", reps, ours, peer, "exporter", "std::ofstream");
    qv::bench::compareInterleaved("receipt CSV export, both flushed", reps, ours, peerFlushed, "exporter",
                                  "write, fsync, rename");
    return 0;
}
