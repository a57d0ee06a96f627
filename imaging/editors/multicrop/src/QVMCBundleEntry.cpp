// The one entry point of the multi-crop bundle: its principal class.

#include "QVMCBundle.h"

namespace {

qv::imgconfirm::QVMCImgConfirmDelegate* createBundle() {
    return new qv::multicrop::QVMCBundle;
}

const qv::imgconfirm::QVMCBundleClass kPrincipalClass{"QVMCBundle", &createBundle};

} // namespace

extern "C" __attribute__((visibility("default"))) const qv::imgconfirm::QVMCBundleClass*
QVMCPrincipalClass() {
    return &kPrincipalClass;
}
