// An outside runtime for the wrapper's tests with every function but OPQV_ConvertDocument, which the
// complete build adds.
#define FAKE extern "C" __attribute__((visibility("default"))) int
FAKE OPQV_InitEngine() {
    return 0;
}
FAKE OPQV_RecognizePage() {
    return 0;
}
FAKE OPQV_FreeOCROutput() {
    return 0;
}
FAKE OPQV_FreeImage() {
    return 0;
}
FAKE OPQV_ProcessZones() {
    return 0;
}
FAKE OPQV_ProcessCard() {
    return 0;
}
FAKE OPQV_FreeCard() {
    return 0;
}
FAKE OPQV_ProcessReceipt() {
    return 0;
}
FAKE OPQV_FreeReceipt() {
    return 0;
}
FAKE OPQV_ConvertToDate() {
    return 0;
}
#ifdef FAKE_COMPLETE
FAKE OPQV_ConvertDocument() {
    return 0;
}
#endif
