// The crop plist handler over small files, and the shared functions' tables.

#include "QVMCCropPlist.h"
#include "QVMCUtilities.h"

#include "qvh/CropInfo.h"
#include "qvh/ScanSettings.h"

#include "../../../server/shared/tests/ScanSettingsFixture.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qv::multicrop;

namespace {

// A scan's work folder on disk for one test. The path members are built from dir, so dir must stay
// declared before them.
struct Sheet {
    QString dir = QString::fromStdString(qv::testing::makeTempDir("sheet"));
    QString path = dir + "/CropInfo_1.plist";
    QString image = dir + "/sheet.jpg";
    // Another scan's folder, with settings and a sheet image, and a link to it from this one.
    QString outside = QString::fromStdString(qv::testing::makeTempDir("other"));
    Sheet() {
        // Both folders get the same valid contents, so when a path into the other one is refused,
        // the reason is where it lies and not a missing file.
        for (const QString& folder : {dir, outside}) {
            EXPECT_TRUE(qv::plist::writePlist(folder + "/ScanSettings.plist",
                                              qvh::fixtures::scanSettingsDict(), qv::plist::Format::Xml));
            QFile f(folder + "/sheet.jpg");
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            // Four bytes that are no real image are enough, because the tests need the file to
            // exist but never decode it.
            f.write("jpeg");
        }
        EXPECT_TRUE(QFile::link(outside, dir + "/link"));
    }
    // Makes one crop item for each status, all on the same sheet image. An invalid QVariant leaves
    // the status key out, which is how a missing status is tested.
    QVariantMap dict(const QVariantList& statuses) const {
        QVariantList items;
        for (const QVariant& s : statuses) {
            QVariantMap item{{"Original Image Path", image}};
            if (s.isValid()) item.insert("Crop Info Status", s);
            items << item;
        }
        return {{"Scanned Settings", dir + "/ScanSettings.plist"},
                {"Device Type", 16},
                {"Crop Mode", 1},
                {"Crop Image Info", items}};
    }
    // Overwrites the plist at path each time, so a second call in a test replaces the file, while
    // a handler returned earlier keeps what it has read.
    QVMCCropPlist handler(const QVariantMap& d) const {
        EXPECT_TRUE(qv::plist::writePlist(path, d, qv::plist::Format::Xml));
        QVMCCropPlist h(path);
        EXPECT_EQ(h.readPlist(), 1);
        return h;
    }
};

// Of the statuses 0, 4, 2, 1 the second is pending and the third deleted, which leaves indexes 0
// and 3 in use. In front of index 3 only index 0 counts, hence 1. An index equal to the number of
// items gives -1 as its status.
TEST(CropPlist, UsedAndFrontCountsSkipDeletedAndPendingAreas) {
    Sheet s;
    QVMCCropPlist h = s.handler(s.dict({0, 4, 2, 1}));
    h._nCurrentCropIndex = 3;
    EXPECT_EQ(h.getFrontUsedCropCount(), 1);
    EXPECT_EQ(h._nUsedCropCount, 2);
    EXPECT_EQ(h.getCropStatusAtIndex(1), kCropPending);
    EXPECT_EQ(h.getCropStatusAtIndex(4), -1);
    // A missing status reads as detected.
    QVMCCropPlist m = s.handler(s.dict({QVariant(), 2}));
    EXPECT_EQ(m.getCropStatusAtIndex(0), kCropDetected);
    EXPECT_EQ(m._nUsedCropCount, 1);
}

// Only indexes 1 and 3 are in use here, with unused areas before, between and after them, so each
// move has something to skip.
TEST(CropPlist, SelectingAndFilteringWalkTheAreasInUse) {
    Sheet s;
    QVMCCropPlist h = s.handler(s.dict({2, 0, 4, 1, 2}));
    struct Case {
        const char* name;
        int32_t current, how, result, after;
    } cases[] = {
        {"next", 1, kSelectNext, 3, 3},         {"next from the last used", 3, kSelectNext, -1, 3},
        {"previous", 3, kSelectPrevious, 1, 1}, {"first", 3, kSelectFirst, 1, 1},
        {"last", 1, kSelectLast, 3, 3},         {"unknown", 1, 3, -1, 1},
    };
    for (const Case& c : cases) {
        // Set again for each case, because a successful selection moves the current index. A
        // failed one returns -1 and must leave the index where it was.
        h._nCurrentCropIndex = c.current;
        EXPECT_EQ(h.selectNextCrop(c.how), c.result) << c.name;
        EXPECT_EQ(h._nCurrentCropIndex, c.after) << c.name;
    }
    EXPECT_EQ(h.filterCropIndex(5, true), -1); // the count itself
    EXPECT_EQ(h.filterCropIndex(-1, true), -1);
    // Index 4 is deleted and false searches backwards, so the search ends at 3.
    EXPECT_EQ(h.filterCropIndex(4, false), 3);
}

// Follows one list through its edits. It starts with a detected and an added area, the first
// becomes edited, a pending one is appended, the first two change places and the appended one is
// deleted.
TEST(CropPlist, EditsOfTheAreaList) {
    Sheet s;
    QVMCCropPlist h = s.handler(s.dict({0, 1}));
    h._nCurrentCropIndex = 0;
    // With false as the last argument the current item is rewritten; with true a new item is
    // appended, which is why three items follow.
    h.saveActionCropInfo({10.9, -3.7, 1, 2, 3, 4, 5, 6}, kCropEdited, false);
    h.saveActionCropInfo({1, 1, 1, 1, 1, 1, 1, 1}, kCropPending, true);
    const QVariantList items = h.getCropInfo();
    ASSERT_EQ(items.size(), 3);
    const QVariantMap rect = items[0].toMap().value("Rect").toMap();
    // Coordinates are cut towards zero, not rounded: 10.9 is stored as 10 and -3.7 as -3. The
    // upper right corner comes last in the list of eight numbers, so its y is the 6.
    EXPECT_EQ(rect.value("left upperX").toLongLong(), 10);
    EXPECT_EQ(rect.value("left upperY").toLongLong(), -3);
    EXPECT_EQ(rect.value("right upperY").toLongLong(), 6);
    EXPECT_EQ(h.getCropStatusAtIndex(0), kCropEdited);
    EXPECT_EQ(h.getCropStatusAtIndex(2), kCropPending);
    h.exchangeCropIndex(0, 1);
    // The added area moved to the front together with its status, so whole items change places.
    EXPECT_EQ(h.getCropStatusAtIndex(0), kCropAdded);
    h.updateCurCropStatus(kCropDeleted, 2);
    // There is no item 9; the call must leave the list alone.
    h.updateCurCropStatus(kCropDeleted, 9);
    EXPECT_EQ(h.getCropStatusAtIndex(2), kCropDeleted);
    ASSERT_EQ(h.savePlist(), 1);
    QVMCCropPlist back(s.path);
    ASSERT_EQ(back.readPlist(), 1);
    // Reading the saved file into a fresh handler shows that the edits reached the disk: the added
    // and the edited area count, the deleted one does not.
    EXPECT_EQ(back._nUsedCropCount, 2);
}

// Checks the two stages apart. readPlist refuses settings that cannot be loaded and paths that
// lead out of the work folder. verifyValidatePlist then judges what was read: the crop mode, the
// crop list and the sheet images. Each case is a good dictionary with one thing changed, so a
// failure points to a single rule.
TEST(CropPlist, ReadingAndValidation) {
    Sheet s;
    struct Case {
        const char* name;
        QVariantMap dict;
        int reads, valid;
    } cases[] = {
        {"well formed", s.dict({0}), 1, 1},
        {"no crop mode",
         [&] {
             auto d = s.dict({0});
             d.remove("Crop Mode");
             return d;
         }(),
         1, 0},
        {"negative crop mode",
         [&] {
             auto d = s.dict({0});
             d["Crop Mode"] = -2;
             return d;
         }(),
         1, 0},
        {"no crop list",
         [&] {
             auto d = s.dict({0});
             d.remove("Crop Image Info");
             return d;
         }(),
         1, 0},
        {"missing sheet image",
         [&] {
             auto d = s.dict({});
             // The path lies inside the work folder, so reading succeeds and only the validation
             // notices that there is no file.
             d["Crop Image Info"] = QVariantList{QVariantMap{{"Original Image Path", s.dir + "/none.jpg"}}};
             return d;
         }(),
         1, 0},
        {"sheet image is a folder",
         [&] {
             auto d = s.dict({});
             // A folder does exist at this path, so a test for mere existence would let it
             // through.
             QDir().mkpath(s.dir + "/sub");
             d["Crop Image Info"] = QVariantList{QVariantMap{{"Original Image Path", s.dir + "/sub"}}};
             return d;
         }(),
         1, 0},
        {"settings outside the work folder",
         [&] {
             auto d = s.dict({0});
             d["Scanned Settings"] = s.outside + "/ScanSettings.plist";
             return d;
         }(),
         0, 0},
        {"settings through a link out",
         [&] {
             auto d = s.dict({0});
             // As text the path stays inside the work folder; only following the link shows that
             // it leads out.
             d["Scanned Settings"] = s.dir + "/link/ScanSettings.plist";
             return d;
         }(),
         0, 0},
        {"sheet image outside",
         [&] {
             auto d = s.dict({});
             // The second item is good, but a single outside image refuses the whole plist.
             d["Crop Image Info"] =
                 QVariantList{QVariantMap{{"Original Image Path", s.outside + "/sheet.jpg"}},
                              QVariantMap{{"Original Image Path", s.image}}};
             return d;
         }(),
         0, 0},
        {"later sheet image by dot-dot",
         [&] {
             auto d = s.dict({0});
             auto items = d["Crop Image Info"].toList();
             // The bad item comes after a good one, so each item has to be checked and not just
             // the first. Its path begins with the work folder's own text, so comparing prefixes
             // without resolving the dots would accept it.
             items << QVariantMap{
                 {"Original Image Path", s.dir + "/../" + QFileInfo(s.outside).fileName() + "/sheet.jpg"}};
             d["Crop Image Info"] = items;
             return d;
         }(),
         0, 0},
        {"settings that do not load",
         [&] {
             auto d = s.dict({0});
             // Points at the crop plist itself: a readable plist in the right folder, but not one
             // with scan settings.
             d["Scanned Settings"] = s.path;
             return d;
         }(),
         0, 0},
        {"settings not a string",
         [&] {
             auto d = s.dict({0});
             // A number instead of a path has to be refused, not turned into the text "3".
             d["Scanned Settings"] = 3;
             return d;
         }(),
         0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(qv::plist::writePlist(s.path, c.dict, qv::plist::Format::Xml));
        QVMCCropPlist h(s.path);
        EXPECT_EQ(h.readPlist(), c.reads) << c.name;
        // Validation is tried only after a successful read, so the 0 for valid in the refused
        // cases is not tested.
        if (c.reads) EXPECT_EQ(h.verifyValidatePlist(), c.valid) << c.name;
    }
    // The server's layout: the plist in the work folder's "CropInfo" folder.
    QDir().mkpath(s.dir + "/CropInfo");
    // The settings and the image lie one level above this plist, so here the parent of the
    // CropInfo folder has to count as the work folder.
    ASSERT_TRUE(qv::plist::writePlist(s.dir + "/CropInfo/raw1.plist", s.dict({0}), qv::plist::Format::Xml));
    QVMCCropPlist served(s.dir + "/CropInfo/raw1.plist");
    EXPECT_EQ(served.readPlist(), 1);
    EXPECT_EQ(served.verifyValidatePlist(), 1);
    EXPECT_EQ(QVMCCropPlist(QString()).readPlist(), 0);
    EXPECT_EQ(QVMCCropPlist(s.dir).readPlist(), 0);
    // The file does exist at this path, but a handler that has not read it has nothing to save and
    // must not overwrite it.
    EXPECT_EQ(QVMCCropPlist(s.path).savePlist(), 0); // nothing read: nothing written
}

// Modes 0 and 9 have no entry and take the default of 300, and device type 40 turns the 600 of
// mode 4 into 300. Among the comments, type 16 reaches the default and type 12 shares its text
// with type 10.
TEST(BundleUtilities, ResolutionAndCommentTables) {
    struct Res {
        int mode, device, dpi;
    } resolutions[] = {{0, 14, 300}, {4, 40, 300}, {1, 14, 150}, {2, 14, 200},
                       {3, 14, 300}, {4, 14, 600}, {9, 14, 300}};
    for (const Res& r : resolutions)
        EXPECT_EQ(getMinRes(r.mode, r.device), r.dpi) << r.mode << "/" << r.device;
    EXPECT_STREQ(GetCommentWithHardWareType(16), "Quvindra Manager #Osprey");
    EXPECT_STREQ(GetCommentWithHardWareType(12), "Quvindra Manager #ThrushM");
    EXPECT_STREQ(GetCommentWithHardWareType(23), "Quvindra Manager #Heroni");
}

TEST(BundleUtilities, ReadingAScanFileChecksAnExpectedLength) {
    const QString path = QString::fromStdString(qv::testing::makeTempDir("read")) + "/f.bin";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(999, 'x'));
    // Closed before reading, so that all 999 bytes have left the file object's own buffer.
    f.close();
    std::unique_ptr<uint8_t[]> buffer;
    // One more than the file holds, so the length check must refuse it. The result is 0 for
    // success and failure alike; only the buffer tells them apart.
    size_t size = 1000;
    EXPECT_EQ(ReadScanTempFile(path, &buffer, &size), 0);
    EXPECT_FALSE(buffer);
    // Zero accepts any length. It has to be set again because the refused call left 1000 in place.
    size = 0;
    EXPECT_EQ(ReadScanTempFile(path, &buffer, &size), 0);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(size, 999u);
    size = 0;
    EXPECT_EQ(ReadScanTempFile(path + ".none", &buffer, &size), 0);
    // The buffer filled by the call before must be gone, or old data would be taken for the
    // missing file's.
    EXPECT_FALSE(buffer);
}

} // namespace

namespace {

// Damaged copies of a good crop plist and of its scan settings: bytes overwritten, cut short, a
// value's type changed. Neither reader crashes, refuses quietly, and what it accepts it writes back.
TEST(CropPlist, DamagedFilesAreRefusedOrReadWhole) {
    Sheet s;
    QVariantMap good = s.dict({0, 1, 3});
    // Adds a second list with nested values, so that damage can also fall outside the crop items.
    good.insert("Book Image Info", QVariantList{QVariantMap{{"Image Position Type", 1}, {"Image Index", 2}}});
    ASSERT_TRUE(qv::plist::writePlist(s.path, good, qv::plist::Format::Xml));
    QFile original(s.path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // The bytes as written to disk are kept, since the damage is done to the stored text and not
    // to the dictionary.
    const QByteArray bytes = original.readAll();
    original.close();
    QFile settingsFile(s.dir + "/ScanSettings.plist");
    ASSERT_TRUE(settingsFile.open(QIODevice::ReadOnly));
    const QByteArray settings = settingsFile.readAll();
    settingsFile.close();
    // A fixed seed gives the same numbers on each run, so a failing round can be repeated. The
    // unsigned arithmetic wraps round by definition, which this generator relies on.
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    const char* junk[] = {"<",  ">", "</dict>",  "<string>", "<integer>x</integer>",
                          "\0", "&", "<array/>", "-1"};
    int read = 0;
    for (int round = 0; round < 400; ++round) {
        // Every fourth round damages the scan settings instead, 100 of the 400, because the crop
        // plist can only be read together with them.
        const bool damageSettings = round % 4 == 3;
        QByteArray damaged = damageSettings ? settings : bytes;
        switch (next() % 3) {
        case 0:
            // The new length is below the old one, so at least one byte is lost and the file may
            // end up empty.
            damaged.truncate(int(next() % uint32_t(damaged.size())));
            break;
        case 1:
            // The limit is drawn anew at each pass but lies between 1 and 4, so at least one and
            // at most four bytes are overwritten.
            for (int k = 0; k < 1 + int(next() % 4); ++k)
                damaged[int(next() % uint32_t(damaged.size()))] = char(next() & 0xFF);
            break;
        default:
            // Inserting shifts the rest and overwrites nothing, so tags can become unbalanced
            // while the old text is still there. The 9 must match the number of entries in junk.
            damaged.insert(int(next() % uint32_t(damaged.size())), junk[next() % 9]);
            break;
        }
        const QString target = damageSettings ? s.dir + "/ScanSettings.plist" : s.path;
        {
            // The inner block closes the file before the readers open it, so they see all the
            // damaged bytes.
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(damaged);
        }
        QVMCCropPlist handler(s.path);
        if (handler.readPlist() == 1) {
            ++read;
            // The results of these calls are not compared, since damage can change them in many
            // ways. The calls only have to come through whatever was accepted.
            handler.verifyValidatePlist();
            handler.selectNextCrop(kSelectLast);
            handler.getFrontUsedCropCount();
        }
        // The second reader gets the same file whether or not the first accepted it. If it
        // accepts, its settings must be loaded and it must be able to write, which goes to another
        // file so that the input is not touched.
        if (auto p = qvh::CropInfoPlist::initWithContentOfFile(s.path, qvh::CropInfoForm::Viewer)) {
            EXPECT_TRUE(p->scanSettingPlist && p->scanSettingPlist->bInitOK);
            EXPECT_TRUE(p->writeToPath(s.dir + "/back.plist"));
        }
        // Put both files back for the next round.
        for (const auto& [path, content] :
             {std::pair{s.path, bytes}, std::pair{s.dir + "/ScanSettings.plist", settings}}) {
            // Without this the damage would add up from round to round, and spoilt settings would
            // make the following rounds fail for the wrong reason.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(content);
        }
    }
    // Guards against a test that passes for nothing: if each round were refused, the calls on an
    // accepted plist would never have run.
    EXPECT_GT(read, 0); // some damage leaves a readable file
}

} // namespace
