// An invoice library for the wrapper's tests: initialising it sets $QV_FAKE_INVOICE_INITIALISED.
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) int initialize_InvoiceOCR() {
    ::setenv("QV_FAKE_INVOICE_INITIALISED", "1", 1);
    return 0;
}
extern "C" __attribute__((visibility("default"))) int getInvoiceInfo() {
    return 0;
}
