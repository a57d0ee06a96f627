// Languages and countries of the recognitions, resolution identifiers, the scaling of OCR page results,
// the searchable OCR of a page and the forwarders to the OCR wrapper and the OCR result library.
#include "Pipeline.h"

#include "ImageLibs.h"
#include "qv/TestSwitches.h"

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>
#include <QvSvcOCRHandler/HandlerClient.h>
#include <qv/Paths.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qvfw {
namespace {

// Codes 8 to 11 are missing here on purpose of the selection below: `SettingLangageTable` hands
// each of them out alone, not mixed into the full list.
constexpr int32_t kDefaultList[kLangListSize] = {1,   2,   3,   4,   5,   6,   7,   500, 510, 520, 530,
                                                 540, 550, 560, 570, 580, 590, 600, 100, 300, 310, 320};
// Language code of each OCR pack slot.
constexpr int32_t kSlotCodes[26] = {1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  100, 300,
                                    310, 320, 500, 510, 520, 530, 540, 550, 560, 570, 580, 590, 600};

// The one loaded copy of the language-package handler.
struct OcrHandler {
    // Null means that the module is not loaded; the entries are usable only while this is set.
    void* handle = nullptr;
    qv::ocrhandler::HandlerEntries entries;
};
// The record is created at the first call and shared by loading, releasing and the package query.
OcrHandler& ocrHandler() {
    static OcrHandler handler;
    return handler;
}

// Looks the symbol up at each call. A library that is not loaded and a symbol it lacks both give
// null, so the forwarders need a single test.
template <typename Fn> Fn* WrapperEntry(void* library, const char* name) {
    return library != nullptr ? reinterpret_cast<Fn*>(dlsym(library, name)) : nullptr;
}

// The country part of the user's locale ("GB" of "en_GB.UTF-8"), or empty.
std::string LocaleCountry() {
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (const char* n : names) {
        const char* v = std::getenv(n);
        // Unset and empty variables are passed over, but the first one with a value decides alone.
        // With `LC_ALL` set to "C" the result is empty even if `LANG` names a country.
        if (v == nullptr || *v == 0) continue;
        std::string s(v);
        const size_t u = s.find('_');
        // Two characters have to follow the underscore. In "en_GB.UTF-8" it stands at 2, and 2 + 3
        // is within the length.
        if (u == std::string::npos || u + 3 > s.size()) return {};
        return s.substr(u + 1, 2);
    }
    return {};
}

// True for anything that can be looked up under the path, including folders; a null or empty path
// is false.
bool FileExists(const char* path) {
    struct stat st {};
    return path != nullptr && *path != 0 && ::stat(path, &st) == 0;
}

// Tests count the page recognitions of a run across its programs: with $QV_OCR_PAGE_MARK_DIR set,
// each one leaves a file of its own in that folder, named "read-..." when the engine reads the page
// and "earlier-..." when the page's earlier results are taken instead.
void MarkPageRecognition(const char* kind) {
    const std::string dir = qv::testswitches::testSwitchOr(qv::testswitches::kOcrPageMarkDir);
    if (dir.empty()) return;
    std::string name = dir + "/" + kind + "-XXXXXX";
    // `mkstemp` fills in the X's with a unique name, so parallel programs do not overwrite each
    // other's marks. A mark that cannot be created is silently left out.
    if (const int fd = ::mkstemp(name.data()); fd >= 0) ::close(fd);
}

} // namespace

// Codes from 12 up become 1 unless `keep` is set; for example 100 gives 1.
int32_t JudgeOCRLang(int32_t code, int32_t keep) {
    return keep != 0 || code < 12 ? code : 1;
}

// Builds the list by priority: the requested language alone, then a fallback of 8 to 11 alone,
// then one language if `single`, else the whole default list. `list` therefore needs room for
// `kLangListSize` entries. With `single`, a fallback of 500 becomes 1.
void SettingLangageTable(int32_t requested, int32_t fallback, bool single, int32_t* count, int32_t* list) {
    if (requested != 0) {
        *count = 1;
        list[0] = requested;
    } else if (fallback >= 8 && fallback <= 11) {
        *count = 1;
        list[0] = fallback;
    } else if (single) {
        *count = 1;
        list[0] = fallback <= 11 ? fallback : 1;
    } else {
        *count = kLangListSize;
        std::copy(std::begin(kDefaultList), std::end(kDefaultList), list);
    }
}

// Replaces in place each language whose pack slot does not have bit 0 set, or that has no slot, by
// 1. The count stays the same, so 1 can appear more than once: {1, 2, 3} with only the first slot
// set becomes {1, 1, 1}. Code 100, for example, is looked up in slot 11.
void ConsiderOCRPackInfo(int32_t* count, int32_t* list, QC_OCRPACK_INFO pack) {
    for (int32_t i = 0; i < *count; ++i) {
        const int32_t* slot = std::find(std::begin(kSlotCodes), std::end(kSlotCodes), list[i]);
        if (slot == std::end(kSlotCodes) || (pack.flags[slot - kSlotCodes] & 1) == 0) list[i] = 1;
    }
}

bool loadOCRHandleModule() {
    OcrHandler& h = ocrHandler();
    // Repeated calls are cheap once the module is loaded. After a failure the handle is still
    // null, so the next call tries again.
    if (h.handle != nullptr) return true;
    const std::string path = qv::paths::joinPath(LibraryDir(), qv::ocrhandler::kHandlerLibraryName);
    if (!FileExists(path.c_str())) {
        QVFW_LOG("loadOCRHandleModule", 0, "loadOCRHandle:QvSvcOCRHandler.dylib is not exist.");
        return false;
    }
    std::string error;
    // `RTLD_NODELETE` keeps the library mapped even after `releaseOCRHandle` closes it, and
    // `RTLD_NOW` makes unresolved symbols show up here instead of at a later call.
    h.handle = qv::ocrhandler::openHandler(path, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE, &h.entries, &error);
    if (h.handle == nullptr) QVFW_LOG("loadOCRHandleModule", 0, error.c_str());
    return h.handle != nullptr;
}

void releaseOCRHandle() {
    OcrHandler& h = ocrHandler();
    if (h.handle != nullptr) ::dlclose(h.handle);
    // Clears the entries along with the handle, so that `isLanguagePackInstall` answers false
    // instead of calling through old pointers.
    h = OcrHandler{};
}

// Needs `loadOCRHandleModule` to have succeeded before; without the module every language counts
// as not installed.
bool isLanguagePackInstall(int32_t languageId) {
    const OcrHandler& h = ocrHandler();
    if (h.handle == nullptr || h.entries.infoWithID == nullptr) return false;
    int error = 0;
    size_t length = 0;
    void* info = h.entries.infoWithID(languageId, &error, &length);
    // An error is only logged. The answer rests on whether `takeRecord` yields a record from what
    // the handler returned.
    if (error != 0) {
        const std::string message =
            "languageInfoWithID:get language info failed, errorCode = " + std::to_string(error);
        QVFW_LOG("isLanguagePackInstall", uint32_t(error), message.c_str());
    }
    return qv::ocrhandler::takeRecord(h.entries, info, length).has_value();
}

// Delivers one country. A requested one wins, otherwise it follows from the language, and the
// user's locale matters only for languages 1 and 2.
void SettingReceiptCountryTable(int32_t requested, int32_t language, int32_t* count, int32_t* list) {
    *count = 1;
    if (requested != 0) {
        // The unsigned comparison also catches negative values: 1 to 14 are kept, while 20 or -1
        // become 15.
        list[0] = static_cast<uint32_t>(requested) < 15u ? requested : 15;
        return;
    }
    const std::string locale = LocaleCountry();
    switch (language) {
    case 1:
        // With language 1 a locale of "en_AU.UTF-8" gives 1, and a locale without one of these
        // four countries gives 15.
        list[0] = locale == "GB" ? 14 : locale == "AU" ? 1 : locale == "SG" ? 10 : locale == "CA" ? 2 : 15;
        break;
    case 2:
        list[0] = locale == "CA" ? 2 : 4;
        break;
    case 3:
        list[0] = 5;
        break;
    case 4:
        list[0] = 6;
        break;
    case 5:
        list[0] = 12;
        break;
    case 6:
        list[0] = 8;
        break;
    case 7:
        list[0] = 9;
        break;
    case 8:
        list[0] = 7;
        break;
    case 9:
        list[0] = 13;
        break;
    case 10:
        list[0] = 3;
        break;
    case 11:
        list[0] = 11;
        break;
    default:
        list[0] = 15;
        break;
    }
}

// Fills one kind's setting: the main language, its country and the second language. A value of 0
// means "not requested" and lets the detected language take its place.
void JudgeLangSetting(int32_t requested, int32_t country, int32_t second, int32_t detected, bool single,
                      LangSetting* out, QC_OCRPACK_INFO pack) {
    out->requested = requested;
    out->requestedCountry = country;
    out->effective = requested != 0 ? requested : detected;
    SettingLangageTable(requested, out->effective, single, &out->count, out->list);
    // Has to follow the building of the list, which it edits. `effective` keeps the language even
    // if its pack is missing and the list says 1.
    ConsiderOCRPackInfo(&out->count, out->list, pack);
    SettingReceiptCountryTable(country, out->effective, &out->countryCount, out->countries);
    out->requestedSecond = second;
    // The second language falls back to the detected one, not to the first language requested, and
    // may receive the full default list because `single` is false.
    out->effectiveSecond = second != 0 ? second : detected;
    SettingLangageTable(second, out->effectiveSecond, false, &out->secondCount, out->secondList);
    ConsiderOCRPackInfo(&out->secondCount, out->secondList, pack);
}

// Detected 9, 10 or 11 is believed only if it equals the machine's language. Detected 11 on a
// machine set to 1 gives 8, while on a machine set to 11 it stays 11.
int32_t ReceiptFieldsLanguage(int32_t detected, int32_t machine) {
    return (detected == 9 || detected == 10 || detected == 11) && detected != machine ? 8 : detected;
}

// Needs `all->initial` to be set beforehand, since the receipt rule compares against it.
void JudgeLangAllSettings(int32_t detected, LangAllSettings* all, const KindOcrSetting kinds[5],
                          QC_OCRPACK_INFO pack) {
    all->detected = detected;
    // Whether each kind is limited to one language, in the order in which `KindSettingsOf` fills
    // its array: document, card, receipt, photo, auto.
    static constexpr bool kSingle[5] = {false, true, true, false, false};
    for (int k = 0; k < 5; ++k)
        JudgeLangSetting(kinds[k].language, kinds[k].country, kinds[k].second, detected, kSingle[k],
                         &all->kinds[k], pack);
    // The fields of a receipt that names no language of its own are read in the language judged from
    // its few short lines, where a single line of digits can outweigh the others as Chinese or Korean.
    LangSetting& receipt = all->kinds[kLangReceipt];
    const int32_t fields = ReceiptFieldsLanguage(detected, all->initial);
    // Everything derived from the language is rebuilt, or list and country would still belong to
    // the old one. Detected 11 with an initial 1 gives the list {8}, if its pack is there, and
    // country 7. A requested country still wins, and the second language stays as judged.
    if (receipt.requested == 0 && fields != detected) {
        receipt.effective = fields;
        SettingLangageTable(0, fields, kSingle[kLangReceipt], &receipt.count, receipt.list);
        ConsiderOCRPackInfo(&receipt.count, receipt.list, pack);
        SettingReceiptCountryTable(receipt.requestedCountry, fields, &receipt.countryCount,
                                   receipt.countries);
    }
    all->valid = 1;
}

void KindSettingsOf(const QVSVC_IMAGE_PARAMS_ALL* p, KindOcrSetting out[5]) {
    // This order is relied on by `JudgeLangAllSettings`, so both places must change together.
    const QVSVC_CFG_KIND* kinds[5] = {&p->stCfgDocument, &p->stCfgCard, &p->stCfgReceipt, &p->stCfgPhoto,
                                      &p->stCfgAuto};
    for (int k = 0; k < 5; ++k)
        out[k] = KindOcrSetting{kinds[k]->iOCRLang, kinds[k]->u32Country, kinds[k]->u32SearchableOCRLang};
}

// Closes the gaps between the number ranges: 51 to 54 become 16 to 19, and 61 to 64 become 20 to
// 23. Types in between, such as 55, give 0.
int32_t ConvertCardTypeRAVODAtoIF(int32_t type) {
    if (type >= 1 && type <= 15) return type;
    if (type >= 51 && type <= 54) return type - 35;
    if (type >= 61 && type <= 64) return type - 41;
    return 0;
}

int32_t ConvertReceiptTypeRAVODAtoIF(int32_t type) {
    return type < 25 ? type : 0;
}

int32_t ConvertResoIDtoVALUE(int32_t id) {
    switch (id) {
    case 1:
        return 150;
    case 2:
        return 200;
    case 3:
        return 300;
    case 4:
        return 600;
    default:
        return 0;
    }
}

// A resolution that is already set wins. Otherwise the short side in millimetres decides: an A4
// page of 2480 pixels at 300 dpi is about 210 mm wide and gets 200, a slip 80 mm wide gets 300.
// Without a usable description the finer 300 is taken.
int32_t JudgeDecidedResolution(int32_t resolution, ImageDescriptionExHandle desc) {
    if (resolution != 0) return resolution;
    if (desc == nullptr || *desc == nullptr || (*desc)->hRes <= 0 || (*desc)->vRes <= 0) return 300;
    const double w = (*desc)->width * 25.4 / (*desc)->hRes, h = (*desc)->height * 25.4 / (*desc)->vRes;
    return std::min(w, h) > 115.0 ? 200 : 300;
}

// Truncates instead of rounding: 10 mm at 300 dpi is 118.1 and gives 118.
int32_t ConvMMToPix(int32_t mm, double resolution) {
    return static_cast<int32_t>(mm * resolution / 25.4);
}

// Gives the opposite turn: 1 and 3 change places, 2 stays, and anything else is 0.
int32_t ConvertRotationImageToOCRResult(int32_t rotation) {
    return rotation >= 1 && rotation <= 3 ? 4 - rotation : 0;
}

// Rescales all rectangles of a page result, from page through blocks and lines down to characters.
// The factor comes from the two arguments, not from the resolution stored in the result.
void ResizeOCRResultSrcToDst(int32_t target, int32_t source, _OcrPageResults* r) {
    if (r == nullptr || target == source || source == 0) return;
    const double f = double(target) / source;
    auto scale = [f](_OcrRect& rc) {
        // Coordinates are truncated to whole pixels: from 200 to 300 dpi, 101 becomes 151.
        rc.left = int32_t(rc.left * f);
        rc.top = int32_t(rc.top * f);
        rc.right = int32_t(rc.right * f);
        rc.bottom = int32_t(rc.bottom * f);
    };
    scale(r->rect);
    // The array pointers are tested in the loop conditions, so a result with a count but no array
    // is passed over at that level.
    for (uint32_t b = 0; r->arrayBlockResults != nullptr && b < r->blockCount; ++b) {
        _OcrBlockResults& block = r->arrayBlockResults[b];
        scale(block.rect);
        for (int32_t l = 0; block.arrayLineResults != nullptr && l < block.lineCount; ++l) {
            _OcrLineResults& line = block.arrayLineResults[l];
            scale(line.rect);
            for (int32_t c = 0; line.arrayCharResults != nullptr && c < line.charCount; ++c)
                scale(line.arrayCharResults[c].rect);
        }
    }
    // Recorded last, so the result states the resolution its coordinates now have.
    r->resolution = target;
}

// ---- Forwarders ----
int32_t wrpSetLanguage(int32_t count, const int32_t* list, int32_t flag) {
    using Fn = int32_t(int32_t, const int32_t*, int32_t);
    auto* fn = WrapperEntry<Fn>(state().ocrWrapper, "wrpSetLanguage");
    return fn != nullptr ? fn(count, list, flag) : kQvErrNoEntry;
}
int32_t wrpPrepareLanguage(int32_t count, const int32_t* list, int32_t pages) {
    using Fn = int32_t(int32_t, const int32_t*, int32_t);
    auto* fn = WrapperEntry<Fn>(state().ocrWrapper, "wrpPrepareLanguage");
    // A wrapper without this entry counts as success, unlike in the other forwarders, so preparing
    // the languages ahead is optional.
    return fn != nullptr ? fn(count, list, pages) : 0;
}
int32_t wrpSetCountry(int32_t count, const int32_t* list) {
    using Fn = int32_t(int32_t, const int32_t*);
    auto* fn = WrapperEntry<Fn>(state().ocrWrapper, "wrpSetCountry");
    return fn != nullptr ? fn(count, list) : kQvErrNoEntry;
}
int32_t wrpGetLayoutAndAllText(KELVAIMG* image, int32_t device, _OcrPageResults* a, _OcrPageResults* b) {
    using Fn = int32_t(KELVAIMG*, int32_t, _OcrPageResults*, _OcrPageResults*);
    auto* fn = WrapperEntry<Fn>(state().ocrWrapper, "wrpGetLayoutAndAllText");
    return fn != nullptr ? fn(image, device, a, b) : kQvErrNoEntry;
}
int32_t wrpGetCardInfo(KELVAIMG* image, int32_t device, _OcrPageResults* results, uint8_t flag) {
    using Fn = int32_t(KELVAIMG*, int32_t, _OcrPageResults*, uint8_t);
    auto* fn = WrapperEntry<Fn>(state().ocrWrapper, "wrpGetCardInfo");
    return fn != nullptr ? fn(image, device, results, flag) : kQvErrNoEntry;
}
int32_t wrpGetReceiptInfo(KELVAIMG* image, int32_t device, int32_t layout, _OcrPageResults* results,
                          uint8_t flag) {
    using Fn = int32_t(KELVAIMG*, int32_t, int32_t, _OcrPageResults*, uint8_t);
    auto* fn = WrapperEntry<Fn>(state().ocrWrapper, "wrpGetReceiptInfo");
    return fn != nullptr ? fn(image, device, layout, results, flag) : kQvErrNoEntry;
}
int32_t wrpDelResLayout(_OcrPageResults* results) {
    using Fn = int32_t(_OcrPageResults*);
    auto* fn = WrapperEntry<Fn>(state().ocrWrapper, "wrpDelResLayout");
    return fn != nullptr ? fn(results) : kQvErrNoEntry;
}
int32_t SaveOCRResultFile(_OcrPageResults* results, const char* path) {
    using Fn = int32_t(_OcrPageResults*, const char*);
    // Saving and loading go to the result library, not to the OCR wrapper that the forwarders
    // above use.
    auto* fn = WrapperEntry<Fn>(state().ocrResultStore, "SaveOCRResultFile");
    return fn != nullptr ? fn(results, path) : kQvErrNoEntry;
}
int32_t LoadOCRResultFile(const char* path, _OcrPageResults* results) {
    using Fn = int32_t(const char*, _OcrPageResults*);
    auto* fn = WrapperEntry<Fn>(state().ocrResultStore, "LoadOCRResultFile");
    return fn != nullptr ? fn(path, results) : kQvErrNoEntry;
}

// ---- Searchable OCR ----
int32_t ExtnXferQvImgGetSearchableOCR(QVIMG* image, ImageDescriptionExHandle desc, const LangAllSettings*,
                                      int32_t count, const int32_t* list, int32_t resolution,
                                      int32_t titleRequest, int32_t fileRequest, _OcrPageResults* a,
                                      _OcrPageResults* b, QcImgProcRes*, const char* earlierA,
                                      const char* earlierB) {
    static constexpr const char* kFn = "ExtnXferQvImgGetSearchableOCR";
    // With neither a title nor a file asked for, this succeeds before any checks and leaves `a`
    // and `b` as they were.
    if (titleRequest == 0 && fileRequest == 0) return 0;
    if (image == nullptr || desc == nullptr || *desc == nullptr || a == nullptr || b == nullptr) {
        QVFW_LOG(kFn, kQvSvcErrParam, "Invalid Parameter");
        return kQvSvcErrParam;
    }
    QVIMG* work = nullptr;
    ImageDescriptionExHandle workDesc = nullptr;
    // Used on the exits from here on. `work` can be the caller's own image, which must not be
    // disposed.
    auto release = [&] {
        if (work != image) DisposeQVIMG(work);
        DisposeHandle(workDesc);
    };
    const uint8_t model = globalParams().ucHardWareType;
    // These two models use the page's pixels directly; for the others a converted copy is made,
    // leaving the original as it is.
    if (model == 100 || model == 101) {
        work = image;
    } else if (!MakeSRGBAnotherBuffer(image, &work, desc, false, true)) {
        QVFW_LOG(kFn, kQvErrTitle, "ExtnXferQvImgGetSearchableOCR() Failed.");
        return kQvErrTitle;
    }
    ImageDescriptionExHandle viewDesc = desc;
    // Pages are only scaled down, never up, and a resolution of 0 keeps the size.
    if (resolution > 0 && (*desc)->hRes > resolution) {
        workDesc = CopyDescHandle(desc);
        if (workDesc == nullptr) {
            QVFW_LOG(kFn, kQvErrKelvaMemory, "malloc failed");
            release();
            return kQvErrKelvaMemory;
        }
        // The resize works through `&work`, so the caller's image has to be replaced by a copy
        // before it.
        if (work == image) {
            work = CopyQVIMG(image);
            if (work == nullptr) {
                QVFW_LOG(kFn, kQvErrKelvaMemory, "malloc failed");
                release();
                return kQvErrKelvaMemory;
            }
        }
        if (QvSvcResoResize_Dazu_EX(&work, workDesc, 0, resolution, nullptr) != 0) {
            QVFW_LOG(kFn, kQvSvcErrProcessStep, "QvSvcResoResize_Dazu failed");
            release();
            return kQvSvcErrProcessStep;
        }
        viewDesc = workDesc;
    }
    KELVAIMG view{};
    QVIMG2KELVAIMG(work, viewDesc, &view);
    int32_t err = wrpSetLanguage(count, list, 0);
    // A failed language setting is tried once more before the page is given up.
    if (err != 0) err = wrpSetLanguage(count, list, 0);
    if (err != 0) {
        QVFW_LOG(kFn, uint32_t(err), "ExtnXferQvImgGetSearchableOCR() Failed.");
        release();
        return kQvErrTitle;
    }
    // Results are collected in locals, so `a` and `b` change only on full success.
    _OcrPageResults ta{}, tb{};
    // Both earlier files must exist; with only one of them the page is read again.
    const bool earlier = FileExists(earlierA) && FileExists(earlierB);
    MarkPageRecognition(earlier ? "earlier" : "read");
    if (earlier) {
        if (LoadOCRResultFile(earlierA, &ta) != 0 || LoadOCRResultFile(earlierB, &tb) != 0) {
            QVFW_LOG(kFn, kQvErrTitle, "ExtnXferQvImgGetSearchableOCR(): LoadOCRResultFile Failed.");
            wrpDelResLayout(&ta);
            wrpDelResLayout(&tb);
            release();
            return kQvErrTitle;
        }
        // Loaded coordinates may be in another resolution than the analysed image, so they are
        // brought to that image's horizontal one.
        for (_OcrPageResults* r : {&ta, &tb})
            if (r->analyzeImage != nullptr)
                ResizeOCRResultSrcToDst(r->analyzeImage->nXReso, r->resolution, r);
    } else if (wrpGetLayoutAndAllText(&view, 0, &ta, &tb) != 0) {
        QVFW_LOG(kFn, kQvErrTitle, "ExtnXferQvImgGetSearchableOCR(): wrpGetLayoutAndAllText Failed.");
        // Either result may be partly filled after a failure, so both go back to the wrapper for
        // release.
        wrpDelResLayout(&ta);
        wrpDelResLayout(&tb);
        release();
        return kQvErrTitle;
    }
    *a = ta;
    *b = tb;
    // The results now belong to the caller, so only the working image and its descriptor are
    // released. This must wait until here because `view` was made from `work`.
    release();
    return 0;
}

} // namespace qvfw
