// Truncated and mutated card store files and card PDFs: each gives its code, never a crash, the
// store stays as it was, and an upgrade that reports success leaves a work file of the newest
// layout. Run under the sanitizers too.
#include "convert/legacy/cards/NMDatabaseController.h"
#include "convert/legacy/cards/NMImage.h"

#include "qv/testing/CardStore.h"
#include "qv/testing/TestEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <random>

using namespace qv::convert::cards;

namespace {

// A file that does not open gives the same empty array as an empty file.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// Gives 25 inputs: five truncations and twenty copies with one to four byte writes each. The fixed
// seed makes them the same on each run for the same original, so a traced index identifies its
// input. The original must not be empty, because the write position is taken modulo its size.
QList<QByteArray> corpusOf(const QByteArray& original, unsigned seed) {
    std::mt19937 random(seed);
    QList<QByteArray> corpus;
    for (qsizetype cut :
         {qsizetype(0), qsizetype(100), original.size() / 3, original.size() / 2, original.size() - 1})
        corpus << original.left(cut);
    for (int i = 0; i < 20; ++i) {
        QByteArray mutated = original;
        for (int j = 0; j < 1 + i % 4; ++j)
            mutated[int(random() % mutated.size())] = char(random() & 0xff);
        corpus << mutated;
    }
    return corpus;
}

// The exit code is not checked here; a query that fails prints no rows, and the comparison at the
// caller then fails.
QString sqlite(const QString& db, const QString& sql) {
    QProcess p;
    p.start("sqlite3", {"-batch", "-readonly", db, sql});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST(NMFuzz, DamagedStoresGiveACodeAndStayAsTheyWere) {
    const QString root = QString::fromStdString(qv::testing::makeTempDir("nmfuzz"));
    for (const int layout : {1, 51}) {
        SCOPED_TRACE(layout);
        const QString name = layout == 1 ? QStringLiteral("cards.nmdb") : QStringLiteral("cards.cxdb");
        const QString folder = root + '/' + name;
        QDir(folder).removeRecursively();
        QString error;
        ASSERT_TRUE(
            qv::testing::makeCardStore(folder, layout, qv::testing::standardCardContent(layout), &error))
            << error.toStdString();
        const QString file = folder + '/' + qv::testing::cardStoreFileName(layout);
        const QList<QByteArray> corpus = corpusOf(readAll(file), 297 + layout);
        for (int i = 0; i < corpus.size(); ++i) {
            SCOPED_TRACE(i);
            // Only the SQLite file is replaced; the rest of the store is built once per layout and
            // shared by all its inputs.
            ASSERT_TRUE(writeAll(file, corpus[i]));
            // Declared outside the block because the path is still needed for the removal after
            // the controller has gone out of scope.
            QString copy;
            {
                auto ctl = NMDatabaseController::initDBwithPath(folder);
                ASSERT_TRUE(ctl);
                int code = ctl->checkBeforeMigrateOperation();
                // The damage is inside the file and the folder is still complete, so this check
                // passes even for the input cut to 0 bytes. Reading the version is the first step
                // that may fail.
                ASSERT_EQ(code, 0);
                const int v = ctl->databaseVersion(&code);
                // Damage can make the version unreadable or change it to one that needs no
                // upgrade. No copy has been made at this point, so there is none to remove.
                if (code != 0 || v >= 53) continue;
                const int status = ctl->migrateDatabase();
                copy = ctl->workDBFullPath();
                if (status == 0) {
                    EXPECT_EQ(
                        sqlite(copy + "/Nomiro_Convert.sqldb", "select ZDATABASE_VERSION from ZVERSION;"),
                        "2");
                } else {
                    // A failed upgrade must clear the work path as well as delete the folder. For
                    // both store names the folder looked for is cards_verup.cxdb.
                    EXPECT_TRUE(copy.isEmpty());
                    EXPECT_FALSE(QFileInfo::exists(root + '/' + name.section('.', 0, 0) + "_verup.cxdb"))
                        << status;
                }
            }
            EXPECT_EQ(readAll(file), corpus[i]) << "the store's file is only read";
            // Removing the copy frees its name. Otherwise the next upgrade would go to a numbered
            // name, and a later failure would find this folder and be reported as a leftover.
            if (!copy.isEmpty()) QDir(copy).removeRecursively();
        }
    }
}

TEST(NMFuzz, DamagedCardPdfsAreKindsNeverHarm) {
    const QString root = QString::fromStdString(qv::testing::makeTempDir("nmfuzzpdf"));
    const QString folder = root + "/store";
    qv::testing::CardStoreContent content;
    content.pictures = {{"two.pdf", 2}};
    QString error;
    ASSERT_TRUE(qv::testing::makeCardStore(folder, 53, content, &error)) << error.toStdString();
    const QString images = folder + "/Images/";
    const QList<QByteArray> corpus = corpusOf(readAll(images + "two.pdf"), 131);
    for (int i = 0; i < corpus.size(); ++i) {
        SCOPED_TRACE(i);
        const QString source = root + QStringLiteral("/mutated%1.pdf").arg(i);
        ASSERT_TRUE(writeAll(source, corpus[i]));
        const int kind = CheckPDF(source);
        EXPECT_TRUE(kind >= 1 && kind <= 3) << kind;
        // The count is not compared with anything, since damage may change it; the call only has
        // to return.
        GetPDFPageCount(source);
        QStringList operators;
        parsePageContents(source, 0, 0, &operators);
        const auto sizes = pageXObjectSizes(source, 0);
        int x = 0, y = 0;
        const int dpi = AcquirePageDpiByXObject(&sizes, &operators, &x, &y);
        EXPECT_TRUE(dpi == 0 || dpi == 2) << dpi;
        // The start value is not an allowed result, so the check also proves that the call sets
        // the angle for damaged data.
        int degrees = -1;
        GetRotateDegreeFromStreamData(corpus[i], &degrees);
        EXPECT_TRUE(degrees == 0 || degrees == 90 || degrees == 180 || degrees == 270) << degrees;
        QVariantMap card;
        // A fresh id for each input keeps the files of an earlier successful import from being
        // taken for leftovers of a failed one.
        const QString id = QStringLiteral("M%1").arg(i);
        const int code = importCardImageFile(&card, id, source, folder, 0);
        // An import either succeeds or leaves no trace: on failure neither page file exists and
        // the card has gained no fields.
        if (code != 0) {
            EXPECT_FALSE(QFileInfo::exists(images + id + "_N1.pdf")) << code;
            EXPECT_FALSE(QFileInfo::exists(images + id + "_N2.pdf")) << code;
            EXPECT_TRUE(card.isEmpty());
        }
        const QByteArray before = readAll(source);
        // The rotation works on the source itself, so a failure must leave it byte for byte as it
        // was read just before.
        if (RotatePDFPage(source, 0, 90) != 0) {
            EXPECT_EQ(readAll(source), before);
        }
    }
}

} // namespace
