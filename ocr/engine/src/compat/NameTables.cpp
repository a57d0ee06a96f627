/*
 * Answers Windows-style calls for loading modules and finding functions from fixed in-process name
 * tables, without opening a file. bindModuleFunction puts a function into a table slot, the
 * per-module resolvers read it back, and GetProcAddress tries the tables one after another.
 * Withholding flags sit beside the bindings and hide them at lookup without erasing them. Tables
 * and flags are shared state under gBindMutex. A name must be bound before it resolves; until then
 * its lookup gives null, just as for an unknown name.
 */
#include "compat/NameTables.h"

#include "glyphread/Compat.h"

#include <array>
#include <cstring>
#include <mutex>

namespace glyphread::compat {
namespace {

struct Entry {
    const char* name;
    FARPROC function;
    // The tables below initialise only name and function, so this starts false. It is separate
    // from function so that lifting the flag brings the binding back.
    bool withheld = false;
};

// Binding fills a slot but cannot add one, so a new module function needs a line here and a
// matching array size. A size larger than the list would leave entries with a null name, which the
// strcmp in find must not receive.
std::array<Entry, 8> gLanguage = {{{"vumo_ocr_lang_process", nullptr},
                                   {"vumo_ocr_lang_process2", nullptr},
                                   {"vumo_ocr_lang_init", nullptr},
                                   {"vumo_ocr_register_word", nullptr},
                                   {"vumo_ocr_remove_word", nullptr},
                                   {"vumo_ocr_lang_destroy", nullptr},
                                   {"vumo_ocr_get_langdict", nullptr},
                                   {"vumo_ocr_lang_evaluate", nullptr}}};

std::array<Entry, 19> gBinarization = {{{"NiblackDeltaG", nullptr},
                                        {"Niblack_DeltaG_PostProcess_SubPixel", nullptr},
                                        {"Niblack_DeltaG_PostProcess_SubPixel_Fast", nullptr},
                                        {"Niblack_DeltaG_PostProcess_SubPixel_Smooth2", nullptr},
                                        {"BlkOtsu_SubPixel_Otsu", nullptr},
                                        {"BlkOtsu_SubPixel_Niblack", nullptr},
                                        {"BlkOtsu_SubPixel_NiblackF", nullptr},
                                        {"BlkOtsu_TSubNibFast", nullptr},
                                        {"NDG_SPOtsu", nullptr},
                                        {"NDG_SPNibFast", nullptr},
                                        {"NDG_TSubNibFast", nullptr},
                                        {"EdgeNib_SPOtsu", nullptr},
                                        {"EdgeNib_SPNibFast", nullptr},
                                        {"BinarizeMobile", nullptr},
                                        {"Otsu", nullptr},
                                        {"Niblack_DeltaG_NoizeRemove_fast", nullptr},
                                        {"Niblack_DeltaG_NoizeRemove_Tensen_fast", nullptr},
                                        {"FreeBinImg", nullptr},
                                        {"GetCharImg", nullptr}}};

std::array<Entry, 12> gTable = {{{"TableMain", nullptr},
                                 {"FreeHYOUALL", nullptr},
                                 {"newlb_xy2_api", nullptr},
                                 {"TableMain1", nullptr},
                                 {"TableMain2", nullptr},
                                 {"KeisenMain", nullptr},
                                 {"FreeKeisen", nullptr},
                                 {"CellMain", nullptr},
                                 {"FreeGrid", nullptr},
                                 {"SetTableExtractParam", nullptr},
                                 {"SetTableEnableThread", nullptr},
                                 {"SetTableMaxLabel", nullptr}}};

std::array<Entry, 5> gGreyClassifier = {{{"init_MQDF", nullptr},
                                         {"release", nullptr},
                                         {"recogonechar", nullptr},
                                         {"recogonechar_graybin1", nullptr},
                                         {"set_range_JP", nullptr}}};

std::array<Entry, 3> gGreyImage = {
    {{"Zoom", nullptr}, {"EdgeImageExtraction_rate", nullptr}, {"StrokeGeneration", nullptr}}};

// Guards the function and withheld fields of the tables as well as gModuleWithheld. It is not
// recursive: find, findIn and withheld take no lock and rely on their caller holding it, and code
// that holds it must not call resolve or moduleWithheld.
std::mutex gBindMutex;

// Modules withheld from the compatibility layer, by Module value (tests of the paths a missing
// module takes).
std::array<bool, 6> gModuleWithheld{};

// The file name of each linked module as the engine opens it (after the library folder prefix).
constexpr struct {
    const char* file;
    Module module;
} kModuleFiles[] = {{"libm7alocrl.a", Module::Language},
                    {"libm7awzbin.a", Module::Binarization},
                    {"libm7awztbl.a", Module::Table},
                    {"DualEigen1.dll", Module::GreyClassifier},
                    {"ImageBase.dll", Module::GreyImage}};

// The enumerator's value is the array index, so gModuleWithheld must grow when Module gains a
// value.
bool withheld(Module module) {
    return gModuleWithheld[static_cast<size_t>(module)];
}

template <size_t N> Entry* find(std::array<Entry, N>& table, const char* name) {
    if (!name) return nullptr;
    for (Entry& e : table)
        if (std::strcmp(e.name, name) == 0) return &e;
    return nullptr;
}

// Unknown name, unbound slot, withheld name and withheld module all end in the same null, so a
// caller cannot tell them apart. The lock is released before the function is used; clearing a
// binding later does not take back a pointer already handed out.
template <size_t N> FARPROC resolve(std::array<Entry, N>& table, Module module, const char* name) {
    std::lock_guard lock(gBindMutex);
    Entry* e = find(table, name);
    return e && !e->withheld && !withheld(module) ? e->function : nullptr;
}

// The switch is needed because the tables are arrays of different sizes and so of different types;
// the shared result is a pointer to the entry itself, through which the callers write.
Entry* findIn(Module module, const char* name) {
    switch (module) {
    case Module::Own:
        return nullptr; // the engine's own table is empty
    case Module::Language:
        return find(gLanguage, name);
    case Module::Binarization:
        return find(gBinarization, name);
    case Module::Table:
        return find(gTable, name);
    case Module::GreyClassifier:
        return find(gGreyClassifier, name);
    case Module::GreyImage:
        return find(gGreyImage, name);
    }
    return nullptr;
}

} // namespace

bool bindModuleFunction(Module module, const char* name, FARPROC function) {
    std::lock_guard lock(gBindMutex);
    Entry* e = findIn(module, name);
    if (!e) return false;
    // A second binding replaces the first, and a null function unbinds the name. The withheld flag
    // is left as it is.
    e->function = function;
    return true;
}

void withholdModule(Module module, bool withhold) {
    std::lock_guard lock(gBindMutex);
    gModuleWithheld[static_cast<size_t>(module)] = withhold;
}

bool withholdModuleFunction(Module module, const char* name, bool withhold) {
    std::lock_guard lock(gBindMutex);
    Entry* e = findIn(module, name);
    if (!e) return false;
    e->withheld = withhold;
    return true;
}

// Only the part after the last '/' is compared, exactly and with case: "lib/ImageBase.dll" gives
// "ImageBase.dll" and matches, "imagebase.dll" does not. A null path or a file outside
// kModuleFiles counts as not withheld.
bool moduleWithheld(const char* path) {
    if (!path) return false;
    const char* slash = std::strrchr(path, '/');
    const char* file = slash ? slash + 1 : path;
    std::lock_guard lock(gBindMutex);
    for (const auto& m : kModuleFiles)
        if (std::strcmp(file, m.file) == 0) return withheld(m.module);
    return false;
}

// Resets the functions only. Withheld names and modules stay withheld and have to be released
// through the withhold calls.
void clearModuleBindings() {
    std::lock_guard lock(gBindMutex);
    for (Entry& e : gLanguage)
        e.function = nullptr;
    for (Entry& e : gBinarization)
        e.function = nullptr;
    for (Entry& e : gTable)
        e.function = nullptr;
    for (Entry& e : gGreyClassifier)
        e.function = nullptr;
    for (Entry& e : gGreyImage)
        e.function = nullptr;
}

} // namespace glyphread::compat

using namespace glyphread::compat;

extern "C" {

FARPROC glyphreadResolveFuncName(const char*) {
    return nullptr;
}
FARPROC m7alocrlResolveFuncName(const char* name) {
    return resolve(gLanguage, Module::Language, name);
}
FARPROC m7awzbinResolveFuncName(const char* name) {
    return resolve(gBinarization, Module::Binarization, name);
}
FARPROC m7awztblResolveFuncName(const char* name) {
    return resolve(gTable, Module::Table, name);
}

// The handle is ignored, so a name is looked up in every table whichever module the caller opened.
// The first table with a usable function wins, which gives the right module only as long as no
// name stands in two tables. Each table is locked on its own, not the search as a whole.
FARPROC GetProcAddress(HMODULE, const char* name) {
    if (!name) return nullptr;
    if (FARPROC f = glyphreadResolveFuncName(name)) return f;
    if (FARPROC f = m7alocrlResolveFuncName(name)) return f;
    if (FARPROC f = m7awzbinResolveFuncName(name)) return f;
    if (FARPROC f = m7awztblResolveFuncName(name)) return f;
    if (FARPROC f = resolve(gGreyClassifier, Module::GreyClassifier, name)) return f;
    return resolve(gGreyImage, Module::GreyImage, name);
}

// Success means only "not withheld": a null or unknown path also gets the handle. The value 1 is a
// mere non-null marker and must not be dereferenced.
HMODULE LoadLibrary(const char* path) {
    if (moduleWithheld(path)) return nullptr;
    return reinterpret_cast<HMODULE>(static_cast<intptr_t>(1));
}
// Nothing was loaded, so there is nothing to release and no count to keep; a non-null handle
// reports success.
BOOL FreeLibrary(HMODULE module) {
    return module ? 1 : 0;
}
HMODULE GetModuleHandle(const char*) {
    return nullptr;
}
// Zero is the failure result, and the buffer is left unwritten, so callers must check the length
// before reading it.
DWORD GetModuleFileName(HMODULE, char*, DWORD) {
    return 0;
}

} // extern "C"
