#include "FalconFixture.h"

using namespace qv;
using namespace qv::device;
using namespace qv::device::devtest;
namespace {
struct FalconAppFunc : FalconFixture {};
} // namespace

TEST_F(FalconAppFunc, Placeholder) {
    openAs(kHarrier);
}
