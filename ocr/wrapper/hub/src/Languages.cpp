// The wrapper's recognition language numbers, the engine and engine codes of each, and the current
// language, engine, symbol filter and receipt country.
#include "Internal.h"

#include <algorithm>
#include <iterator>
#include <mutex>

namespace ocrhub {

namespace {

// Keeps the recognition language choice per thread and lets threads that never chose one follow
// the latest choice made elsewhere. BeginLanguageCall and EndLanguageCall bracket a call: the
// first loads the shared g_lastSet into a thread without a state of its own, the second publishes
// the thread's values when the call set them. The work between them reads and writes plain
// thread_local variables, so only g_lastSet needs a lock. Engine and code lookups are independent
// of that state and search one constant table.
struct LanguageRow {
    int32_t language;
    int32_t engine;
    int32_t outsideCode;
    int32_t ownEngineId;
};

// The rows are not sorted by number (7 stands before 6), so lookups have to scan.
constexpr LanguageRow kLanguages[] = {
    {0, kEngineOutside, 0, 0},     {1, kEngineOutside, 0, 0},     {2, kEngineOutside, 2, 0},
    {3, kEngineOutside, 1, 0},     {4, kEngineOutside, 13, 0},    {5, kEngineOutside, 10, 0},
    {7, kEngineOutside, 36, 0},    {6, kEngineOutside, 45, 0},    {8, kEngineOwn, 119, 0x0411},
    {9, kEngineOwn, 121, 0x0404},  {10, kEngineOwn, 120, 0x0804}, {11, kEngineOwn, 122, 0x0412},
    {100, kEngineOutside, 124, 0}, {560, kEngineOutside, 15, 0},  {530, kEngineOutside, 24, 0},
    {580, kEngineOutside, 16, 0},  {500, kEngineOutside, 5, 0},   {510, kEngineOutside, 4, 0},
    {520, kEngineOutside, 6, 0},   {540, kEngineOutside, 3, 0},   {550, kEngineOutside, 7, 0},
    {570, kEngineOutside, 19, 0},  {590, kEngineOutside, 17, 0},  {600, kEngineOutside, 22, 0},
    {310, kEngineOutside, 63, 0},  {320, kEngineOutside, 123, 0}, {300, kEngineOutside, 126, 0},
};
constexpr int kLanguageRows = sizeof kLanguages / sizeof kLanguages[0];

const LanguageRow* Find(int32_t language) {
    for (const LanguageRow& row : kLanguages)
        if (row.language == language) return &row;
    return nullptr;
}

} // namespace

// The rows are listed by index, so a new row in kLanguages needs its own ROW(i) here. The {-1, -1}
// entry must stay last because EngineForLanguage stops on it.
const EngineSelect g_engineSelectTbl[] = {
#define ROW(i)                                                                                               \
    { kLanguages[i].language, kLanguages[i].engine }
    ROW(0),  ROW(1),  ROW(2),  ROW(3),  ROW(4),  ROW(5),  ROW(6),  ROW(7),   ROW(8),  ROW(9),
    ROW(10), ROW(11), ROW(12), ROW(13), ROW(14), ROW(15), ROW(16), ROW(17),  ROW(18), ROW(19),
    ROW(20), ROW(21), ROW(22), ROW(23), ROW(24), ROW(25), ROW(26), {-1, -1},
#undef ROW
};
// 27 language rows plus the end entry make 28; a row added to only one table stops the build here.
static_assert(sizeof g_engineSelectTbl / sizeof g_engineSelectTbl[0] == kLanguageRows + 1);

// The initializer puts -1 in slot 0 and 0 in any further slot, while ResetLanguageState writes -1
// to every slot.
constinit thread_local int32_t g_recogLangID[kLangSlots] = {-1};
constinit thread_local int32_t g_recogLangIDNum = 0;
constinit thread_local int32_t g_recogEngineID = -1;
constinit thread_local RejectSymbolFilter g_lpfnIsRejectSymbol = nullptr;
constinit thread_local int32_t g_recognizeCountry = 0;
constinit thread_local int32_t g_receiptCountryForAI = 0;

namespace {

// A copy of the six thread variables above. A new variable must be added here and in both Capture
// and Apply, or it will not travel between threads.
struct LanguageState {
    int32_t ids[kLangSlots] = {-1};
    int32_t count = 0;
    int32_t engine = -1;
    bool (*reject)(int32_t) = nullptr;
    int32_t country = 0;
    int32_t receiptCountry = 0;
    // Compares the id array slot by slot, including slots beyond count; EndLanguageCall detects
    // changes with it.
    bool operator==(const LanguageState&) const = default;
};

LanguageState Capture() {
    LanguageState s;
    std::copy(std::begin(g_recogLangID), std::end(g_recogLangID), s.ids);
    s.count = g_recogLangIDNum;
    s.engine = g_recogEngineID;
    s.reject = g_lpfnIsRejectSymbol;
    s.country = g_recognizeCountry;
    s.receiptCountry = g_receiptCountryForAI;
    return s;
}

void Apply(const LanguageState& s) {
    std::copy(std::begin(s.ids), std::end(s.ids), g_recogLangID);
    g_recogLangIDNum = s.count;
    g_recogEngineID = s.engine;
    g_lpfnIsRejectSymbol = s.reject;
    g_recognizeCountry = s.country;
    g_receiptCountryForAI = s.receiptCountry;
}

std::mutex g_lastSetLock;
LanguageState g_lastSet; // the state last changed on any thread
// Once true, it stays true: the thread keeps its own values and no longer takes over g_lastSet.
thread_local bool t_ownState = false;
thread_local bool t_setInCall = false;
thread_local LanguageState t_atCallStart;

} // namespace

void BeginLanguageCall() {
    if (!t_ownState) {
        std::lock_guard<std::mutex> g(g_lastSetLock);
        Apply(g_lastSet);
    }
    // Taken after Apply, so values adopted from another thread do not look like a change made by
    // this call.
    t_atCallStart = Capture();
    t_setInCall = false;
}

// Makes EndLanguageCall publish even if the values set equal the old ones. It has to run after
// BeginLanguageCall, which clears t_setInCall.
void OwnLanguageState() {
    t_ownState = true;
    t_setInCall = true;
}

void EndLanguageCall() {
    const LanguageState now = Capture();
    // A call that only read the state leaves t_ownState alone, so the thread goes on following the
    // others.
    if (now == t_atCallStart && !t_setInCall) return;
    t_ownState = true;
    std::lock_guard<std::mutex> g(g_lastSetLock);
    g_lastSet = now;
}

// Holds 42 codes and a closing 0, which ends the scan in IsRejectSymbolCJK.
const int32_t rejectSymbolTable[43] = {0x21,   0x22,   0x23,   0x24,   0x25,   0x26,   0x27,   0x2A,   0x2B,
                                       0x2C,   0x2D,   0x2E,   0x2F,   0x3A,   0x3B,   0x3C,   0x3D,   0x3E,
                                       0x3F,   0x5C,   0x5E,   0x5F,   0x60,   0x7B,   0x7C,   0x7D,   0x7E,
                                       0xA5,   0x2018, 0x2019, 0x201A, 0x201B, 0x201C, 0x201D, 0x201E, 0x201F,
                                       0x2032, 0x2033, 0x2034, 0x2035, 0x2036, 0x2037, 0};

int Get_g_recogLangIDNum() {
    return g_recogLangIDNum;
}

const int32_t* Get_g_recogLangID() {
    return g_recogLangID;
}

int32_t EngineForLanguage(int32_t language) {
    for (const EngineSelect* e = g_engineSelectTbl; e->language != -1; ++e)
        if (e->language == language) return e->engine;
    return 0;
}

// Unknown languages give -1, since 0 is a real code here (languages 0 and 1).
int32_t OutsideCodeForLanguage(int32_t language) {
    const LanguageRow* row = Find(language);
    return row != nullptr ? row->outsideCode : -1;
}

// The result 0 covers both an unknown language and one whose row has no own engine id.
int32_t OwnEngineIdForLanguage(int32_t language) {
    const LanguageRow* row = Find(language);
    return row != nullptr ? row->ownEngineId : 0;
}

bool IsRejectSymbolCJK(int32_t code) {
    for (const int32_t* p = rejectSymbolTable; *p != 0; ++p)
        if (*p == code) return true;
    return false;
}

// Publishes the cleared state at once, without waiting for EndLanguageCall, so following threads
// pick it up at their next BeginLanguageCall.
void ResetLanguageState() {
    for (int32_t& slot : g_recogLangID)
        slot = -1;
    g_recogLangIDNum = 0;
    g_recogEngineID = -1;
    g_lpfnIsRejectSymbol = nullptr;
    g_recognizeCountry = 0;
    g_receiptCountryForAI = 0;
    t_ownState = true;
    std::lock_guard<std::mutex> g(g_lastSetLock);
    g_lastSet = Capture();
}

} // namespace ocrhub
