// Device replies and page data are outside input: mutated replies and images must give a clean
// error or a clean result, never a crash (this file is most useful under the ASan build).

#include "PetrelFixture.h"

#include "qv/device/QVImageServices.h"
#include "qv/scannersim/JpegFixture.h"
#include "qv/testing/TestEnv.h"

#include <random>
#include <thread>

using namespace qv;
using namespace qv::device;
using namespace qv::device::devtest;
using namespace qv::scannersim;

TEST(Mutation, JpegHeaderWalkersStayInBounds) {
    const auto base = makeJpeg(48, 32, 3);
    std::mt19937 rng(12345);
    for (int round = 0; round < 400; ++round) {
        std::vector<uint8_t> j = base;
        const int flips = 1 + int(rng() % 8);
        for (int f = 0; f < flips; ++f)
            j[2 + rng() % std::min<size_t>(j.size() - 2, 700)] = uint8_t(rng());
        const uint32_t cut = uint32_t(rng() % (j.size() + 1));
        // Copy into a buffer of exactly the cut length so that any overread is caught.
        std::vector<uint8_t> exact(j.begin(), j.begin() + cut);
        JpegFacts facts;
        ReadJpegFacts(exact.data(), exact.size(), &facts);
        ChangeJPEGHeight(exact.empty() ? nullptr : exact.data(), cut, 1 + rng() % 70000);
    }
}

namespace {
using MutatedReplies = SimDeviceFixture<>;
}

TEST_F(MutatedReplies, BatchesUnderRandomTransferFaultsEndOnce) {
    host.working = qv::testing::makeTempDir("mut");
    std::mt19937 rng(777);
    uint32_t loc = 0x10000000;
    for (int round = 0; round < 40; ++round) {
        SimConfig cfg;
        cfg.locationId = loc += 0x00100000;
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
        ASSERT_EQ(dev->Start(), QV_OK);
        ASSERT_TRUE(host.waitOutcome()) << "round " << round;
        for (int i = 0; i < 2000 && dev->Scanning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_FALSE(dev->Scanning());
        EXPECT_EQ(host.errors.size() + host.completes.size(), 1u) << "round " << round;
        bus.deliverPending();
    }
}
