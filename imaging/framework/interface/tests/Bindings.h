// Runs a test twice: once with the framework initialised and the primitive library bound through its
// loader, once with nothing bound (every primitive wrapper then answers kQvErrNoEntry).
#pragma once

#include "TestSupport.h"

namespace qvfwtest {

class BothBindings : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!bound()) {
            ASSERT_EQ(g_pIPPDylib, nullptr);
            return;
        }
        UseBuildLibraryFolder();
        QVSVC_IMAGE_GLOBAL_PARAMS params{};
        params.ucHardWareType = 100;
        ASSERT_EQ(QvSvcImgFrmwkInit(&params, 0), 0u);
        ASSERT_NE(g_pIPPDylib, nullptr);
    }
    void TearDown() override {
        if (bound()) QvSvcImgFrmwkReset(1);
    }
    bool bound() const { return GetParam(); }
};

inline std::string BindingName(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "WithPrimitives" : "WithoutPrimitives";
}

} // namespace qvfwtest

#define QVFW_BOTH_BINDINGS(Suite)                                                                            \
    INSTANTIATE_TEST_SUITE_P(, Suite, ::testing::Bool(), ::qvfwtest::BindingName)
