// Truncated and mutated receipt databases and settings files: each gives a status, never a
// crash, and a failed upgrade leaves the file as it was. Run under the sanitizers too.
#include "ReceiptTestSupport.h"

#include "convert/legacy/receipt/QVRPlist.h"

#include "qv/testing/ReceiptDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <random>

using namespace qv::convert::receipt;

namespace {

// Feeds cut and altered bytes to the version check, the upgrade and the settings reader, and
// checks the status and the files left behind. Each test starts from one well-formed original,
// derives its damaged inputs from a fixed random seed and writes them one by one to the place the
// code reads. The database test goes on to updateDBData() only when checkDBVersion() asks for an
// upgrade.
class ReceiptFuzz : public receipttest::ReceiptDbTest {};

TEST_F(ReceiptFuzz, DamagedDatabasesGiveAStatusAndStayAsTheyWere) {
    const QString pristine = folder + "/pristine.qvrd";
    QString error;
    ASSERT_TRUE(qv::testing::makeReceiptDatabase(
        pristine, "4.0.0", qv::testing::standardReceiptContent("4.0.0"), folder + "/qvrimg/body", &error))
        << error.toStdString();
    QFile f(pristine);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray original = f.readAll();
    f.close();

    std::mt19937 random(297);
    QList<QByteArray> corpus;
    // The cuts give an empty file, half of SQLite's 100-byte header, the header alone, a third, a
    // half, and all but the last byte.
    for (qsizetype cut : {qsizetype(0), qsizetype(50), qsizetype(100), original.size() / 3,
                          original.size() / 2, original.size() - 1})
        corpus << original.left(cut);
    for (int i = 0; i < 24; ++i) {
        QByteArray mutated = original;
        // Changes one to four bytes: i = 5 gives 1 + 5 % 4 = 2. A position can come up twice.
        for (int j = 0; j < 1 + i % 4; ++j)
            mutated[int(random() % mutated.size())] = char(random() & 0xff);
        corpus << mutated;
    }
    for (int i = 0; i < corpus.size(); ++i) {
        SCOPED_TRACE(i);
        // The whole data folder goes, so no copy, backup or journal of the former input can affect
        // this one.
        QDir(folder + "/qvrdat").removeRecursively();
        QDir().mkpath(folder + "/qvrdat");
        QFile out(dbPath);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(corpus[i]);
        out.close();
        const int check = manager().checkDBVersion();
        EXPECT_TRUE(check == 0 || check == -71 || check == -72) << check;
        // Only -71 asks for an upgrade; 0 and -72 (a newer version) end the case here.
        if (check != -71) continue;
        const int status = manager().updateDBData();
        EXPECT_TRUE(status == 0 || status == -16) << status;
        if (status != 0) {
            // A refused upgrade has to leave exactly the damaged bytes it was given, and no
            // receipt_copy.qvrd beside them.
            EXPECT_EQ(receipttest::digest(dbPath),
                      QCryptographicHash::hash(corpus[i], QCryptographicHash::Sha256));
            EXPECT_FALSE(QFileInfo::exists(folder + "/qvrdat/receipt_copy.qvrd"));
        } else {
            // An upgrade that reports success holds a readable database of the current version.
            EXPECT_EQ(receipttest::sqlite(dbPath, "select DBVersion from Version;"), "5.0.0");
        }
        manager().close();
    }
}

TEST_F(ReceiptFuzz, DamagedSettingsFilesAreReadWithoutHarm) {
    const QString user = folder + "/user.plist";
    const QString templatePath = QStringLiteral(QV_RECEIPT_TEMPLATE);
    QFile t(templatePath);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    const QByteArray original = t.readAll();
    std::mt19937 random(118);
    for (int i = 0; i < 24; ++i) {
        // The first six inputs are cuts at i sixths, from empty (i = 0) to five sixths; the others
        // keep the length and change one to five bytes.
        QByteArray mutated = i < 6 ? original.left(original.size() * i / 6) : original;
        if (i >= 6)
            for (int j = 0; j < 1 + i % 5; ++j)
                mutated[int(random() % mutated.size())] = char(random() & 0xff);
        QFile out(user);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(mutated);
        out.close();
        const QVRPlist settings(templatePath, user);
        // The list has its 17 entries even when the user's file is empty.
        EXPECT_EQ(settings.arrListView.size(), 17);
        QFile back(user);
        ASSERT_TRUE(back.open(QIODevice::ReadOnly));
        EXPECT_EQ(back.readAll(), mutated) << "the user's file is only read";
    }
}

} // namespace
