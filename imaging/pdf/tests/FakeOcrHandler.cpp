// A language-package handler for the tests: it knows one language, 42.
extern "C" __attribute__((visibility("default"))) int QvSvcOCRHandler_languageCount() {
    return 1;
}

extern "C" __attribute__((visibility("default"))) const char* QvSvcOCRHandler_languageFontWithID(int id,
                                                                                                 int* err) {
    if (id == 42) {
        *err = 0;
        return "QvTestFont-Regular";
    }
    *err = -1;
    return nullptr;
}
