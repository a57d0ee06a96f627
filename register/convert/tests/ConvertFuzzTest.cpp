// Mutated records of the earlier products: truncations and byte changes of cards' and receipts'
// JSON, page records and archived scan parameters must give a record or a refusal, never a crash
// or a hang.
#include "Entity/ImageParam.h"
#include "Entity/QVHCBookInfoPlist.h"
#include "Entity/QVHCNomiroEntity.h"
#include "Entity/QVHCReceiptEntity.h"

#include "qv/plist/Archive.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <random>

using namespace qv::reg;

namespace {

// The truncations of the seed and a fixed set of single-byte changes.
std::vector<QByteArray> mutations(const QByteArray& seed, uint32_t salt) {
    std::vector<QByteArray> out;
    // The step is a 64th of the seed and at least one byte: a 300-byte seed is cut at 0, 4, 8 and
    // so on up to 296, which makes 75 truncations, while a seed under 128 bytes is cut at each
    // length. Without the minimum, a seed under 64 bytes would give a step of 0 and the loop would
    // not end. The first cut is the empty input; the uncut seed is not among them.
    for (qsizetype n = 0; n < seed.size(); n += std::max<qsizetype>(1, seed.size() / 64))
        out.push_back(seed.left(n));
    // The C++ standard fixes the sequence of mt19937, so a salt gives the same changes on each run
    // and a failing input can be reproduced.
    std::mt19937 random(salt);
    // An empty seed has no byte to change, and the remainder below would divide by zero.
    for (int i = 0; i < 200 && !seed.isEmpty(); ++i) {
        QByteArray m = seed;
        m[qsizetype(random() % uint32_t(m.size()))] = char(random() & 0xff);
        out.push_back(m);
    }
    return out;
}

TEST(ConvertMutations, JsonOfCardsAndReceipts) {
    const QByteArray card =
        R"({"cardid":"1","company":"Acme","full_name":"Taro","check":5,"register_date":454843800.5,"address":"a\r\nb"})";
    const QByteArray receipt =
        R"({"ReceiptID":3,"Amount":"1,234.50","Tax":"0","OCRPageNumber":1,"Unchecked":1,"ReceiptDate":"2016-04-01 10:22:00"})";
    const QByteArray image = R"({"ImageID":1,"SkewAngle":1.5,"ImageFile":"T1.jpg","PageNumber":2})";
    // Counts the mutations that still decode; the check at the end fails if the decoders refuse
    // all of them, as the loops would then exercise nothing past the refusal.
    int decoded = 0;
    for (const QByteArray& m : mutations(card, 1))
        if (const auto e = QVHCNomiroEntity::newInstance(QString::fromUtf8(m)))
            decoded += e->presentCount() >= 0;
    for (const QByteArray& m : mutations(receipt, 2))
        if (const auto e = QVHCReceiptEntity::newInstance(QString::fromUtf8(m)))
            decoded += e->presentCount() >= 0;
    for (const QByteArray& m : mutations(image, 3))
        if (QVHCReceiptImageEntity::newInstance(QString::fromUtf8(m))) ++decoded;
    EXPECT_GT(decoded, 0);
}

TEST(ConvertMutations, PageRecordsAndScanParameters) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("mutations"));
    const QByteArray archive = qv::plist::archiveRecord(
        "ImageParam", {{"_uiFileFormat", 0}, {"_bDarkMode", 1}, {"_dPaperSizeLength", 1.5}});
    for (const QByteArray& m : mutations(archive, 4))
        if (const auto p = ImageParam::decode(m)) (void)QVHCImgScanSettingPlist::settings(*p, 1);
    // The archive is nested as data, so byte changes can land inside it as well as in the plist
    // around it, and the image path climbs out of the record's folder.
    const QVariantMap body{{"Crop Mode", 3},
                           {"Scanned Index", 2},
                           {"Scanned Settings", archive},
                           {"Book Image Info", QVariantList{QVariantMap{{"Image Index", 1},
                                                                        {"Image Position Type", 2},
                                                                        {"Original Image Path", "../x.jpg"},
                                                                        {"Result File Path", "r.res"}}}}};
    int read = 0;
    for (const auto format : {qv::plist::Format::Xml, qv::plist::Format::Binary}) {
        for (const QByteArray& m : mutations(qv::plist::toPlistData(body, format), 5)) {
            const QString path = dir + "/bookInfo_1.plist";
            QFile f(path);
            // One path serves all mutations, so Truncate must drop the tail of a longer
            // predecessor, or two inputs would mix.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(m);
            f.close();
            auto r = QVHCBookInfoPlist::init(path);
            if (!r) continue;
            ++read;
            (void)r->getPageNum();
            (void)r->rawFileName();
            RawConvertError err;
            // A refusal is as good as a success here, so err is not looked at.
            r->update(dir, dir + "/raw", dir + "/thumb", dir + "/profile", err);
            QDir(dir + "/profile").removeRecursively();
        }
    }
    EXPECT_GT(read, 0);
}

} // namespace
