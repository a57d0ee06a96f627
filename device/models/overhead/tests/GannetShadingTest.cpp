/*
 * Follows the shading table through its three sources, as LastLoadSource() reports them: 1 for the
 * table already in memory, 2 for the file pair on disk, 3 for the scanner. The simulator's read
 * counter backs this up, since a full load costs 302 reads and a reused table 2. The files are
 * real ones on disk, cleared before each test so that leftovers cannot stand in for the scanner's
 * data. The last test applies the table to a page.
 */
#include "GannetFixture.h"

#include "qv/Paths.h"

#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace qv;
using namespace qv::device;
using namespace qv::device::devtest;
using namespace qv::scannersim;

namespace {

std::string shadingFolder() {
    return qv::paths::joinPath(qv::paths::applicationSupportDir(), "Quvindra");
}
std::vector<std::string> shadingFiles() {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a missing folder gives an empty list instead of an exception. Directory
    // order is unspecified, hence the sort below; upper case sorts first, so .SHD precedes .bin.
    for (const auto& e : std::filesystem::directory_iterator(shadingFolder(), ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct GannetShadingFixture : GannetFixture {
    void SetUp() override {
        GannetFixture::SetUp();
        std::filesystem::remove_all(shadingFolder());
    }
    std::string shdPath() {
        for (const auto& n : shadingFiles())
            if (n.size() > 4 && n.substr(n.size() - 4) == ".SHD") return shadingFolder() + "/" + n;
        return {};
    }
};

} // namespace

TEST_F(GannetShadingFixture, TheFirstLoadReadsTheScannerAndKeepsAPrivateFilePair) {
    open();
    EXPECT_EQ(dev->Shading().LastLoadSource(), 3);
    // 366 x 279 x 3 bytes in 1,024-byte pieces, the header and the camera block.
    EXPECT_EQ(shadingReads(), 300u + 2u);
    const auto files = shadingFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], "Osprey-0012d687-20310302140509-S246-C0.SHD");
    EXPECT_EQ(files[1], "Osprey-0012d687-20310302140509-S246-C0.bin");
    for (const auto& f : files) {
        struct stat st {};
        ASSERT_EQ(::stat((shadingFolder() + "/" + f).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << f;
    }
    const CLBMAP_GannetSHDINFO& info = dev->Shading().Info(0);
    // 366 x 16 = 5856 pixels and 279 x 8 = 2232 lines.
    EXPECT_EQ(info.width, 5856);
    EXPECT_EQ(info.lines, 2232);

    // The same object keeps its table; a new one (a restart) takes the files.
    const uint32_t reads = shadingReads();
    EXPECT_TRUE(dev->Shading().LoadGannetShading(*dev, dev->ScannerIdentification()));
    EXPECT_EQ(dev->Shading().LastLoadSource(), 1);
    EXPECT_EQ(shadingReads(), reads + 2);
    const uint16_t gain = dev->Shading().Gain(1000, 3000);
    dev->ReleaseDevice();
    newDevice();
    ASSERT_EQ(dev->CreateDevice(), QV_OK);
    EXPECT_EQ(dev->Shading().LastLoadSource(), 2);
    // Two reads for the reload above and two for the new object, although the table itself came
    // from the files.
    EXPECT_EQ(shadingReads(), reads + 4);
    EXPECT_EQ(dev->Shading().Gain(1000, 3000), gain);
}

TEST_F(GannetShadingFixture, BadFilePairsAreDeletedAndReadAgainFromTheScanner) {
    open();
    const std::string shd = shdPath();
    ASSERT_FALSE(shd.empty());
    const std::string bin = shd.substr(0, shd.size() - 4) + ".bin";
    struct Case {
        const char* what;
        std::function<void()> spoil;
    } cases[] = {
        {"checksum", [&] { std::ofstream(bin, std::ios::trunc) << "12345"; }},
        {"missing sum", [&] { std::filesystem::remove(bin); }},
        {"lying size",
         [&] {
             // A white info far beyond the buffers, with a sum that matches the records.
             std::fstream f(shd, std::ios::in | std::ios::out | std::ios::binary);
             // 400000 x 400000 is 160,000,000,000, so a size computed in 32 bits would wrap and
             // could look acceptable.
             const int32_t huge[2] = {400000, 400000};
             f.seekp(16);
             f.write(reinterpret_cast<const char*>(huge), 8);
         }},
    };
    for (const Case& c : cases) {
        c.spoil();
        // A fresh object has no table in memory, so it must turn to the spoiled files; each reread
        // leaves a good pair for the next case to spoil.
        newDevice();
        const uint32_t reads = shadingReads();
        ASSERT_EQ(dev->CreateDevice(), QV_OK) << c.what;
        EXPECT_EQ(dev->Shading().LastLoadSource(), 3) << c.what;
        EXPECT_EQ(shadingReads(), reads + 302) << c.what;
        EXPECT_EQ(shadingFiles().size(), 2u) << c.what;
    }
}

TEST_F(GannetShadingFixture, ANewCalibrationReplacesTheOlderFiles) {
    open();
    cal.day = 3;
    cal.level = 100; // target 210
    // Changing cal alone does not reach the scanner already on the bus; it has to be installed
    // again.
    InstallOverheadCalibration(*sim, cal);
    newDevice();
    ASSERT_EQ(dev->CreateDevice(), QV_OK);
    const auto files = shadingFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], "Osprey-0012d687-20310303140509-S210-D0.SHD");
}

TEST_F(GannetShadingFixture, ImpossibleGeometryIsRefusedWithoutReadingData) {
    cal.width = 9000; // 9,000 x 16 pixels a line: beyond the scanner's page and the buffers
    cal.lines = 4;
    plug();
    ASSERT_EQ(dev->CreateDevice(), QV_OK); // a failed shading load does not stop the creation
    EXPECT_FALSE(dev->Shading().Usable());
    // One read against the 302 of a full load: the size is judged before the table data is
    // requested.
    EXPECT_EQ(shadingReads(), 1u);
}

TEST_F(GannetShadingFixture, AFlatPageStaysFlatAfterShading) {
    open();
    const uint8_t level = 200;
    const uint32_t rows = 64;
    Sheet page = OverheadFlatPage(cal, level, rows);
    int worst = 0;
    for (int firstLine : {0, 300, 4400}) {
        // GannetShading() works in place, so each start line gets its own copy of the raw page.
        std::vector<uint8_t> block = page.front;
        dev->Shading().GannetShading(block.data(), 5572, int(rows), firstLine);
        for (uint8_t v : block)
            worst = std::max(worst, std::abs(int(v) - level));
    }
    EXPECT_LE(worst, 2);
    // The raw page itself is far from flat.
    int rawSpread = 0;
    // Compares the first line with its middle sample, at pixel 2786. Were the raw page already
    // flat, the limit of 2 above would prove nothing.
    for (size_t i = 0; i < 5572 * 3; ++i)
        rawSpread = std::max(rawSpread, std::abs(int(page.front[i]) - int(page.front[5572 * 3 / 2])));
    EXPECT_GT(rawSpread, 20);
}
