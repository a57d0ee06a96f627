#include "FalconFixture.h"

using namespace qv;
using namespace qv::device;
using namespace qv::device::devtest;
namespace {
struct FalconSettings : FalconFixture {};
} // namespace

TEST_F(FalconSettings, Placeholder) {
    openAs(kFalcon);
}
