// The frame every entry point shares: the engine exception, settings, log, timing profile, guarded
// buffers, image dumps, record files and the image converters.
#pragma once

#include "qv/book/libdewarp.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace dewarp {

// Internal status codes.
constexpr int kDone = -4096;
constexpr int kBadArgument = -4097;
constexpr int kInvalidCorners = -4098;
constexpr int kModelRejected = -4099;

// Engine exception codes.
constexpr int kParameterError = -8194;
constexpr int kMemoryExhausted = -8193;
constexpr int kDetectionFailed = -8192;

// The engine's one exception type, thrown as a pointer; the catcher deletes it.
struct BookException {
    BookException(int c, std::string m, int l, std::string fn, std::string fl)
        : code(c), message(std::move(m)), line(l), function(std::move(fn)), file(std::move(fl)) {}
    int code;
    std::string message;
    int line;
    std::string function;
    std::string file;
};

[[noreturn]] void throwBook(int code, const std::string& message, int line, const char* function,
                            const char* file);
#define DEWARP_THROW(code, message) ::dewarp::throwBook((code), (message), __LINE__, __func__, __FILE__)
#define DEWARP_PARAM_ERROR() DEWARP_THROW(::dewarp::kParameterError, "parameter error ")

// The tuning-key store: every key of the built-in table with the value the settings file gives it
// (the default when the file gives none, an unparsable one or one out of range).
class IniFile {
public:
    static constexpr const char* SECTION_DEFAULT = "globals";
    static constexpr const char* SECTION_TRACE = "trace";

    // Throws std::invalid_argument ("duplicate default ini key") when the table names a key twice.
    explicit IniFile(const std::string& path);
    virtual ~IniFile() = default;

    int getIntValue(const char* key, const char* section) const;
    double getDoubleValue(const char* key, const char* section) const;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    std::map<std::string, int32_t> m_ints;
    std::map<std::string, double> m_doubles;
    mutable std::mutex m_intLock;
    mutable std::mutex m_doubleLock;
};

// Parses the leading number of `text` the way a stream extraction does; false when there is none.
bool parseLeadingInt(const std::string& text, int32_t* out);
bool parseLeadingDouble(const std::string& text, double* out);

// Library state set up at load.
struct LibraryState {
    std::string libraryDir;   // folder of the loaded library file, with a trailing "/"
    std::string settingsPath; // libraryDir + "libdewarp.plist"
    std::string workDir;      // where logs, dumps and record files go, with a trailing "/"
    IniFile* ini = nullptr;
};
LibraryState& state();

// Settings at the moment of use; a store that failed to load is a parameter error.
int iniInt(const char* key, const char* section = IniFile::SECTION_DEFAULT);
double iniDouble(const char* key, const char* section = IniFile::SECTION_DEFAULT);
bool traceOn(const char* key);

// The text log: one line per call of writeLog, serialised by its own lock.
void writeLog(const std::string& text);
// "ERROR " or "WARNING " line of a caught exception, when LOG_MSG is 1.
void logException(const char* kind, const BookException& e);

// A timing scope: with LOG_PRF 1 its end writes name + "() time=" + milliseconds.
class LibdewarpProfile {
public:
    explicit LibdewarpProfile(const char* name);
    ~LibdewarpProfile();
    LibdewarpProfile(const LibdewarpProfile&) = delete;
    LibdewarpProfile& operator=(const LibdewarpProfile&) = delete;

private:
    const char* m_name;
    bool m_active;
    std::chrono::steady_clock::time_point m_start;
};

// A guarded work buffer; throws -8194 for a negative size and -8193 when it cannot be had.
class LibDewarpHeapMemory {
public:
    LibDewarpHeapMemory(int64_t size, int line, const char* function, const char* file);
    ~LibDewarpHeapMemory();
    LibDewarpHeapMemory(const LibDewarpHeapMemory&) = delete;
    LibDewarpHeapMemory& operator=(const LibDewarpHeapMemory&) = delete;
    unsigned char* data() const { return m_data; }
    int64_t size() const { return m_size; }
    void release();

private:
    unsigned char* m_data = nullptr;
    int64_t m_size = 0;
};
#define DEWARP_HEAP(size) ::dewarp::LibDewarpHeapMemory((size), __LINE__, __func__, __FILE__)

// Image dumps: width, height, widthstep (int32 each), then height x widthstep bytes. `kind` is
// "original", "gradient", "dewarped", "both_page", "left_page", "right_page" or "mask".
void writeImageTrace(const char* function, const char* kind, int width, int height, int widthstep,
                     const unsigned char* data);

// The "API parameter" line; `fields` is the text after the interface name.
void writeApiParameter(const char* function, const std::string& fields);

// Record files (written when their switch is on; -8194 "invalid parameter" when one cannot be written).
void saveBookModel(const char* function, const tagBOOK_MODEL* model);
void saveCorrectionParameter(const char* function, const tagBOK_CRR_PRM* prm);
void saveInputPoints(const char* function, const tagINPUT_POINTS* points);
void saveOutputCorners(const char* function, const tagOUTPUT_CORNERS* corners);
// Record file bytes, as written.
std::string bookModelBytes(const tagBOOK_MODEL& model);
std::string correctionParameterBytes(const tagBOK_CRR_PRM& prm);
std::string inputPointsBytes(const tagINPUT_POINTS& points);
// Reads a model file back into a model whose arrays hold `capacity` samples each; false when the
// file's length does not agree with its counts or a count exceeds the capacity.
bool loadBookModel(const std::string& path, tagBOOK_MODEL* model, int capacity);

// Image arguments as every entry point checks them.
bool validImage(const unsigned char* data, int width, int height, int widthstep, int depth);
int64_t minWidthstep(int width, int depth);

// The converters between a caller's image and the packed 24-bit work format.
void InImage2ColorFormat(const unsigned char* src, int width, int height, int widthstep, int depth,
                         unsigned char* packed);
void ColorImage2InFormat(const unsigned char* packed, int width, int height, int widthstep, int depth,
                         unsigned char* dst);
void GetUnalignedColorData(unsigned char* image, int width, int height, int widthstep, int depth,
                           unsigned char* padding);
void GetAlignedColorData(unsigned char* image, int width, int height, int widthstep, int depth,
                         const unsigned char* padding);

// The caller's input image as a packed 24-bit image for the length of a call: compacted in place (24
// bits) or expanded into a guarded buffer (8 and 1 bit). restore() gives the caller its layout back;
// the destructor does so too, so no path leaves the caller's image compacted.
class PackedInput {
public:
    PackedInput(unsigned char* image, int width, int height, int widthstep, int depth);
    ~PackedInput();
    PackedInput(const PackedInput&) = delete;
    PackedInput& operator=(const PackedInput&) = delete;
    unsigned char* data() const { return m_packed; }
    void restore();

private:
    unsigned char* m_image;
    int m_width, m_height, m_widthstep, m_depth;
    LibDewarpHeapMemory m_padding;
    LibDewarpHeapMemory m_work;
    unsigned char* m_packed = nullptr;
    bool m_compacted = false;
};

// Runs the body of an entry point: BookException* is logged ("ERROR ") and mapped (-8193 -> -2,
// -8194 -> -3, other -> -4), a failed allocation gives -2 and any other exception -4.
template <class F> int32_t guarded(F&& body) noexcept;

int32_t mapException(int code);

} // namespace dewarp

#include "FrameGuard.inl"
