// The handler's entry points over a package list that the test writes.

#include "qv/plist/Plist.h"

#include <cstdlib>
#include <cstring>
#include <optional>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The file is read again on every call, so a test can change the list or the variable between
// calls. An unset or empty variable, an unreadable file and a root that is no dictionary all count
// as no list.
std::optional<qv::plist::Value> packages() {
    const char* path = std::getenv("QV_FAKE_OCR_PACKAGES");
    if (!path || !*path) return std::nullopt;
    auto v = qv::plist::readFile(path);
    if (!v || !v->isDict()) return std::nullopt;
    return v;
}

// The result points into p, so p must outlive it.
const qv::plist::Array* languages(const std::optional<qv::plist::Value>& p) {
    if (!p) return nullptr;
    const qv::plist::Value* l = p->find("Languages");
    return l ? l->asArray() : nullptr;
}

// The copy is malloc'd because QvSvcOCRHandler_freeInfo releases it with free.
void* handOut(const qv::plist::Value& record, size_t* length) {
    const std::string data = qv::plist::serialize(record, qv::plist::Format::Binary);
    void* out = std::malloc(data.size());
    std::memcpy(out, data.data(), data.size());
    if (length) *length = data.size();
    return out;
}

// err receives the list's InfoError even when a record is found. A miss returns null but leaves
// err at that value, 0 by default.
void* findBy(const char* key, int value, int* err, size_t* length) {
    const auto p = packages();
    if (err) *err = p ? int(p->integerFor("InfoError", 0)) : 0;
    // Records without the key read as -1 below, so a negative value must be turned away before it
    // could match them.
    if (value < 0) {
        if (err) *err = -1;
        return nullptr;
    }
    if (const auto* list = languages(p))
        for (const auto& r : *list)
            if (r.integerFor(key, -1) == value) return handOut(r, length);
    return nullptr;
}

} // namespace

// Returns 1 when CheckError is 0 or absent; without a list err becomes -10 and the result 0.
FAKE_EXPORT int QvSvcOCRHandler_languageCheckPakage(int* err) {
    const auto p = packages();
    const int code = p ? int(p->integerFor("CheckError", 0)) : -10;
    if (err) *err = code;
    return code == 0;
}

FAKE_EXPORT int QvSvcOCRHandler_languageCount(void) {
    const auto p = packages();
    const auto* list = languages(p);
    return list ? int(list->size()) : 0;
}

FAKE_EXPORT void* QvSvcOCRHandler_languageInfoInIndex(unsigned index, int* err, size_t* length) {
    const auto p = packages();
    if (err) *err = p ? int(p->integerFor("InfoError", 0)) : 0;
    const auto* list = languages(p);
    // Unlike a miss in findBy, a missing list or an index past the end replaces InfoError with -1.
    if (!list || index >= list->size()) {
        if (err) *err = -1;
        return nullptr;
    }
    return handOut((*list)[index], length);
}

FAKE_EXPORT void* QvSvcOCRHandler_languageInfoWithID(int id, int* err, size_t* length) {
    return findBy("ID", id, err, length);
}

FAKE_EXPORT void* QvSvcOCRHandler_languageInfoWithSDKID(int id, int* err, size_t* length) {
    return findBy("SDKLanguageID", id, err, length);
}

FAKE_EXPORT void* QvSvcOCRHandler_languageInfoWithLIBOCRID(int id, int* err, size_t* length) {
    return findBy("LIBOCR_ID", id, err, length);
}

FAKE_EXPORT void QvSvcOCRHandler_freeInfo(void* info) {
    std::free(info);
}

FAKE_EXPORT int QvSvcOCRHandler_languageCheckID(int id, int* err) {
    size_t length = 0;
    void* found = findBy("ID", id, err, &length);
    // Only the record's existence matters here, so the copy is dropped at once; free accepts the
    // null of a miss.
    std::free(found);
    return found != nullptr;
}
