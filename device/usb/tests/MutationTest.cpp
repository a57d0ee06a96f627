// Device replies and page data are outside input: mutated replies and images must give a clean
// error or a clean result, never a crash; each case checks what it got (run under ASan as well).

#include "PetrelFixture.h"

#include "qv/device/QVImageServices.h"
#include "qv/scannersim/JpegFixture.h"
#include "qv/testing/TestEnv.h"

#include <filesystem>
#include <random>
#include <thread>

using namespace qv;
using namespace qv::device;
using namespace qv::device::devtest;
using namespace qv::scannersim;

// The generator has a fixed seed, so each run replays the same 400 rounds and a failing round
// number can be reproduced. A round damages a copy of one good image, cuts it at a random length,
// then gives the same bytes first to the reader and then to the height rewriter.
TEST(Mutation, JpegHeaderWalkersStayInBounds) {
    const auto base = makeJpeg(48, 32, 3);
    std::mt19937 rng(12345);
    int read = 0, rewritten = 0;
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        std::vector<uint8_t> j = base;
        const int flips = 1 + int(rng() % 8);
        // Writes start at index 2, so the two-byte start marker survives and the walkers get as
        // far as the damaged segments. The range ends 700 bytes further on, or at the end of a
        // smaller image.
        for (int f = 0; f < flips; ++f)
            j[2 + rng() % std::min<size_t>(j.size() - 2, 700)] = uint8_t(rng());
        // The cut runs from 0 to the full size inclusive, so both an empty input and an uncut
        // image can occur.
        const uint32_t cut = uint32_t(rng() % (j.size() + 1));
        // Copy into a buffer of exactly the cut length so that any overread is caught.
        std::vector<uint8_t> exact(j.begin(), j.begin() + cut);
        JpegFacts facts;
        if (ReadJpegFacts(exact.data(), exact.size(), &facts)) {
            ++read;
            EXPECT_TRUE(facts.width > 0 && facts.width <= 65535 && facts.height > 0 && facts.height <= 65535)
                << facts.width << "x" << facts.height;
            EXPECT_TRUE(facts.xResolution > 0 && facts.yResolution > 0)
                << facts.xResolution << "x" << facts.yResolution;
        }
        // A rewrite touches the two height bytes of the frame header and nothing else; a refused
        // one touches nothing.
        const std::vector<uint8_t> before = exact;
        // Heights run from 1 to 70000. The 4465 values above 65535 do not fit the two height
        // bytes.
        const uint32_t height = 1 + rng() % 70000;
        // An empty vector may still return a non-null pointer, so the null case is passed
        // explicitly, with length 0.
        const uint32_t rc = ChangeJPEGHeight(exact.empty() ? nullptr : exact.data(), cut, height);
        size_t changed = 0;
        for (size_t i = 0; i < exact.size(); ++i)
            changed += exact[i] != before[i];
        if (rc != QV_OK) {
            EXPECT_EQ(changed, 0u) << "refused with " << rc;
            continue;
        }
        ++rewritten;
        // Fewer than two bytes may differ because a byte can keep its value: going from height 32
        // (00 20) to 288 (01 20) changes just one.
        EXPECT_LE(changed, 2u);
        JpegFacts after;
        // A rewrite can succeed on data whose facts cannot be read, so dimensions are compared
        // only when both the old and the new bytes parse.
        if (height <= 65535 && ReadJpegFacts(before.data(), before.size(), &facts) &&
            ReadJpegFacts(exact.data(), exact.size(), &after)) {
            EXPECT_EQ(after.height, int(height)) << "the bytes changed are the height";
            EXPECT_EQ(after.width, facts.width);
        }
    }
    // The corpus reaches the accepting paths too.
    EXPECT_GT(read, 20);
    EXPECT_GT(rewritten, 20);
}

namespace {
using MutatedReplies = SimDeviceFixture<>;
}

TEST_F(MutatedReplies, BatchesUnderRandomTransferFaultsEndOnce) {
    // All rounds write to this one directory, so the file counts below are running totals, not
    // counts for one round.
    host.working = qv::testing::makeTempDir("mut");
    std::mt19937 rng(777);
    uint32_t loc = 0x10000000;
    size_t filesHanded = 0;
    const std::string folder = host.working + "/ScanFiles";
    for (int round = 0; round < 40; ++round) {
        SimConfig cfg;
        cfg.locationId = loc += 0x00100000;
        // The old device is released before the host lists are cleared, so nothing reported during
        // the release is counted in the new round.
        if (dev && dev->DeviceOpened()) dev->ReleaseDevice();
        host.errors.clear();
        host.completes.clear();
        host.pages.clear();
        open(cfg);
        const QV_PROP list[] = {prop8(PROP_SCAN_FACE, uint8_t(1 + rng() % 3)), prop16(PROP_X_RES, 300),
                                prop16(PROP_Y_RES, 300), prop16(PROP_PAPER_SIZE, PAPER_AUTO)};
        ASSERT_EQ(dev->WriteProps(list, 4), QV_OK);
        for (int i = 0; i < 3; ++i)
            sim->addSheet(makeSheet(40, 30, i, true));
        const int faults = 1 + int(rng() % 3);
        for (int f = 0; f < faults; ++f) {
            FaultHook h;
            h.pipe = rng() % 2 ? PipeSel::In : PipeSel::Out;
            h.skip = int(rng() % 60);
            h.fault = static_cast<CallFault>(rng() % 5);
            h.shortBy = 1 + rng() % 20;
            sim->addFault(h);
        }
        // Start must succeed even with faults armed. They have to surface through the host's error
        // or completion lists, not through this return value.
        ASSERT_EQ(dev->Start(), QV_OK);
        ASSERT_TRUE(host.waitOutcome()) << "round " << round;
        // The outcome can reach the host shortly before the loop has ended, so the flag gets up to
        // 2000 short sleeps to drop.
        for (int i = 0; i < 2000 && dev->Scanning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_FALSE(dev->Scanning());
        // The sum covers both ways to go wrong: 0 means the batch ended silently, 2 means that it
        // ended twice.
        EXPECT_EQ(host.errors.size() + host.completes.size(), 1u) << "round " << round;
        for (uint32_t code : host.errors)
            EXPECT_NE(code, QV_OK) << "round " << round << ": a failure is never reported as success";
        // Every page handed on has its files; no file is left that was not handed on.
        for (const auto& page : host.pages) {
            EXPECT_FALSE(fileBytes(page.frontUrl).empty()) << "round " << round;
            ++filesHanded;
            if (!page.backUrl.empty()) {
                EXPECT_FALSE(fileBytes(page.backUrl).empty()) << "round " << round;
                ++filesHanded;
            }
        }
        // The folder may not exist while no page has been written, and directory_iterator throws
        // on a path that is not there.
        size_t filesThere = 0;
        if (std::filesystem::exists(folder))
            for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder))
                ++filesThere;
        EXPECT_EQ(filesThere, filesHanded) << "round " << round;
        bus.deliverPending();
    }
    EXPECT_GT(filesHanded, 0u) << "some batches hand pages on";
}
