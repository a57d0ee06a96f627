// Mutated files through every image reader: each one gives a whole image or none, never a crash or
// a read outside its buffers (the sanitiser build checks the latter).
#include "glyphread/Dib.h"
#include "glyphread/Memory.h"
#include "lineexe/ImageReaders.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

BITMAPINFO* seedDib(int bits, uint32_t clrUsed) {
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = 19;
    h.biHeight = 7;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bits);
    h.biClrUsed = clrUsed;
    BITMAPINFO probe{};
    probe.bmiHeader = h;
    const size_t size = static_cast<size_t>(40 + 4 * GetPaletteNum(&probe) + GetImageSize(&probe));
    auto* d = static_cast<BITMAPINFO*>(GR_CALLOC(1, size));
    d->bmiHeader = h;
    auto* p = reinterpret_cast<uint8_t*>(d);
    for (size_t i = 40; i < size; ++i)
        p[i] = static_cast<uint8_t>(i * 131);
    return d;
}

// One mutation: flip bytes, overwrite a header word with an extreme value, or cut the file.
std::vector<uint8_t> mutate(const std::vector<uint8_t>& seed, std::mt19937& rng) {
    std::vector<uint8_t> m = seed;
    switch (rng() % 4) {
    case 0:
        for (int i = 0, n = 1 + static_cast<int>(rng() % 4); i < n; ++i)
            m[rng() % m.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
        break;
    case 1: {
        static const uint32_t extremes[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 65535, 65536, 40, 257};
        const size_t at = rng() % std::min<size_t>(m.size() - 3, 60);
        const uint32_t v = extremes[rng() % std::size(extremes)];
        std::memcpy(&m[at], &v, 4);
        break;
    }
    case 2:
        m.resize(rng() % m.size());
        break;
    default:
        m.insert(m.begin() + static_cast<long>(rng() % m.size()), static_cast<uint8_t>(rng()));
        break;
    }
    return m;
}

} // namespace

TEST(GlyphreadReaderCorpus, MutatedFilesGiveAWholeImageOrNone) {
    const std::string dir = qv::testing::makeTempDir("corpus");
    std::vector<std::vector<uint8_t>> bmps;
    for (auto [bits, clr] : {std::pair{1, 0u}, {4, 0u}, {8, 5u}, {24, 0u}, {32, 0u}}) {
        BITMAPINFO* d = seedDib(bits, clr);
        const std::string path = dir + "/seed.bmp";
        ASSERT_EQ(SaveFile(d, path.c_str()), 1);
        bmps.push_back(readAll(path));
        GR_FREE(d);
    }
    const std::string pbmText = "P4\n# c\n19 3\n" + std::string(9, '\x5A');
    const std::vector<uint8_t> pbm(pbmText.begin(), pbmText.end());

    // The mutated files live in memory, so thousands of rewrites cost no disk traffic.
    const int fd = memfd_create("corpus", 0);
    ASSERT_GE(fd, 0);
    const std::string file = "/proc/self/fd/" + std::to_string(fd);
    std::mt19937 rng(20261219);
    int loaded = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::vector<uint8_t>& seed = round % 6 == 5 ? pbm : bmps[round % bmps.size()];
        const std::vector<uint8_t> m = mutate(seed, rng);
        ASSERT_EQ(ftruncate(fd, 0), 0);
        ASSERT_EQ(pwrite(fd, m.data(), m.size(), 0), static_cast<ssize_t>(m.size()));

        if (BITMAPINFO* d = LoadBITMAPFile(file.c_str())) {
            ++loaded;
            // A loaded block is exactly as large as its header says and all of it is readable.
            const int64_t size = GetBITMAPINFOSize(d);
            ASSERT_GT(size, 0);
            ASSERT_EQ(static_cast<int64_t>(GR_MSIZE(d)), size);
            volatile uint8_t sum = 0;
            for (int64_t i = 0; i < size; ++i)
                sum = static_cast<uint8_t>(sum + reinterpret_cast<uint8_t*>(d)[i]);
            GR_FREE(d);
        }
        uint16_t w = 0, h = 0;
        int32_t err = 0;
        if (uint8_t* rows = read_image_bmp(file.c_str(), &w, &h, &err)) {
            ASSERT_GE(GR_MSIZE(rows), static_cast<size_t>((w + 7) / 8) * h);
            GR_FREE(rows);
        } else {
            ASSERT_NE(err, 0);
        }
        if (uint8_t* rows = read_image_pbm(file.c_str(), &w, &h)) {
            ASSERT_GE(GR_MSIZE(rows), static_cast<size_t>((w + 7) / 8) * h);
            GR_FREE(rows);
        }
    }
    EXPECT_GT(loaded, 0); // some mutations leave a valid file
    close(fd);
}
