// The detector's own units: the entry's result rules, the script model's loader and the log.
#include "Entry.h"
#include "LangModel.h"
#include "TryLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tryzarn;

namespace {

// Checks pure rules with tables of values, and the model loader and the log through real files.
// The loader tests start from one small valid model, serialise it, then either expect it back
// equal or alter one thing and expect null. The log test rewrites the settings file and
// initialises again for each mode, so its steps depend on their order. The file tests take their
// folders from TMPDIR and XDG_STATE_HOME, which must be set.
TEST(EntryRules, DetectionStatusesAndScriptClasses) {
    struct Code {
        int32_t status, expected;
    };
    for (const Code& c : {Code{0, 0}, Code{0xFFFE, 0}, Code{0xFFFF, 34}, Code{-10000, 34}, Code{-1, 34}})
        EXPECT_EQ(EntryCode(c.status), c.expected) << c.status;
    struct Script {
        int32_t horizontal, vertical, expected;
    };
    for (const Script& s :
         {Script{-1, 2, 2}, Script{-1, -1, -1}, Script{1, 2, 1}, Script{0, -1, 0}, Script{3, 3, 3}})
        EXPECT_EQ(ScriptResult(s.horizontal, s.vertical), s.expected) << s.horizontal << "," << s.vertical;
}

// The sizes have to agree for the model to load: 6 feature values enter the projection, which
// gives K = 3, the first layer size, and the last layer size equals NC = 4. A layer holds one
// value more than its inputs for each output, so 5 * 4 and 4 * 6.
LangModel NetworkModel() {
    LangModel m;
    m.featType[1] = 1; // a profile of six bins
    m.featType[2] = 6;
    m.featType[12] = 6;
    m.D = 6;
    m.N = 3;
    m.type = kMultiLayer;
    m.NC = 4;
    m.P = 1;
    m.K = 3;
    m.mean = {0.5f, -1, 2, 3, 4, 5};
    // Values that differ from one another make a shifted or swapped projection show up in the
    // comparison.
    for (int i = 0; i < m.K * m.D; ++i)
        m.projection.push_back(float(i) / 7);
    m.layerSizes = {3, 5, 4};
    m.layers = {std::vector<float>(5 * 4, 0.25f), std::vector<float>(4 * 6, -0.5f)};
    return m;
}

// Overwrites four bytes in the machine's own byte order. memcpy allows any offset, but at + 4 must
// lie within the vector.
void PutInt(std::vector<uint8_t>& bytes, size_t at, int32_t v) {
    std::memcpy(bytes.data() + at, &v, 4);
}

TEST(ScriptModel, ReadsBackEqualFromTheDictionaryFolder) {
    const fs::path folder = fs::path(std::getenv("TMPDIR")) / "lang-dic";
    fs::create_directories(folder);
    // One model for each classifier type, as each stores a different block at the end. The second
    // also drops the projection, so the classifier block follows without a mean or matrix.
    for (LangModel model : {NetworkModel(),
                            [] {
                                LangModel m = NetworkModel();
                                m.P = -1; // no projection block at all
                                m.K = 0;
                                m.mean.clear();
                                m.projection.clear();
                                m.type = kSingleLayer;
                                m.layerSizes.clear();
                                m.layers.clear();
                                // Four classes with N + 1 = 4 weights each.
                                m.weights.assign(4 * 4, 1.5f);
                                return m;
                            }(),
                            [] {
                                LangModel m = NetworkModel();
                                m.type = kTemplateClassifier;
                                m.layerSizes.clear();
                                m.layers.clear();
                                m.templatesPerClass = 2;
                                // Four classes, two templates each, N = 3 values per template.
                                m.templates.assign(4 * 2 * 3, 0.75f);
                                return m;
                            }()}) {
        SCOPED_TRACE(model.type);
        const std::vector<uint8_t> bytes = SerializeLangModel(model);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // LangInit opens it. Truncation keeps the tail of a longer earlier model out of a shorter
        // one.
        std::ofstream(folder / "lang_model.dat", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        const auto read = LangInit(folder.string());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(*read, model);
    }
    // The layout's fixed offsets: NC at 84, P at 88, K at 92.
    const std::vector<uint8_t> bytes = SerializeLangModel(NetworkModel());
    int32_t at84 = 0, at92 = 0;
    std::memcpy(&at84, bytes.data() + 84, 4);
    std::memcpy(&at92, bytes.data() + 92, 4);
    EXPECT_EQ(at84, 4);
    EXPECT_EQ(at92, 3);
    fs::remove(folder / "lang_model.dat");
    EXPECT_EQ(LangInit(folder.string()), nullptr);
}

TEST(ScriptModel, DamagedFilesAreRefused) {
    const std::vector<uint8_t> good = SerializeLangModel(NetworkModel());
    ASSERT_NE(ParseLangModel(good), nullptr);
    // 92 + 4 + 24 + 72 = 192, where the number of layer sizes stands. The sizes follow it, so + 8
    // is the middle layer and + 12 the output layer.
    const size_t layersAt = 92 + 4 + 6 * 4 + 18 * 4; // after K, the mean and the projection
    struct Case {
        const char* what;
        size_t at; // offset of the 32-bit field to change, or the length to cut to when value is absent
        int64_t value;
    };
    for (const Case& c : {
             Case{"cut in the header", 40, INT64_MIN},
             Case{"cut in the last layer", good.size() - 1, INT64_MIN},
             Case{"no classes", 84, 0},
             Case{"negative classes", 84, -3},
             Case{"no feature vector", 8, 0},
             Case{"projection beyond the file", 92, 0x7FFFFFFF},
             Case{"negative projection input", 72, -6},
             Case{"unknown classifier", 80, 7},
             Case{"one layer only", layersAt, 1},
             Case{"layers beyond the file", layersAt, 0x40000000},
             Case{"empty layer", layersAt + 8, 0},
             Case{"output layer unlike the classes", layersAt + 12, 5},
             Case{"layer beyond the file", layersAt + 8, 0x7FFFFFFF},
             Case{"family longer than the vector", 48, 7},
             Case{"unknown family", 4, 10},

         }) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        // INT64_MIN cannot be a 32-bit field value, so it marks the cases that shorten the file.
        // The others change one field and leave the length as it was.
        if (c.value == INT64_MIN)
            bytes.resize(c.at);
        else
            PutInt(bytes, c.at, int32_t(c.value));
        EXPECT_EQ(ParseLangModel(bytes), nullptr);
    }
}

// Whole files whose lengths agree with their counts, but whose parts read past one another.
TEST(ScriptModel, PartsThatReadPastTheirInputAreRefused) {
    // The mean and the matrix grow along with D, so the block lengths still add up and only the
    // check against the 6 feature values can refuse the file.
    LangModel wideProjection = NetworkModel();
    wideProjection.D = 7; // the feature vector has 6 values
    wideProjection.mean.push_back(0);
    wideProjection.projection.assign(size_t(wideProjection.K) * 7, 0.5f);
    LangModel wideNetwork = NetworkModel();
    wideNetwork.layerSizes[0] = 4; // the projection gives 3
    // Five outputs with 4 + 1 values each, in step with the changed input size. Only the mismatch
    // with K = 3 remains.
    wideNetwork.layers[0].assign(5 * 5, 0.25f);
    LangModel wideTemplates = NetworkModel();
    wideTemplates.P = 0;
    wideTemplates.type = kTemplateClassifier;
    // Seven values per template are more than the feature vector's 6.
    wideTemplates.N = 7;
    wideTemplates.templatesPerClass = 1;
    wideTemplates.templates.assign(4 * 7, 0.0f);
    for (const LangModel& model : {wideProjection, wideNetwork, wideTemplates})
        EXPECT_EQ(ParseLangModel(SerializeLangModel(model)), nullptr);
}

// The stream is closed on return, so a ZarnLogInit that follows reads the whole file.
void WriteSettings(const fs::path& folder, int logMode) {
    std::ofstream out(folder / kSettingsFile, std::ios::trunc);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>COMMON</key><dict>"
        << "<key>LogMode</key><integer>" << logMode << "</integer></dict></dict></plist>\n";
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(DiagnosticLog, LineFormat) {
    EXPECT_EQ(FormatLogLine("20270104 05:06:07", 1234, 64, "lines=3"),
              "20270104 05:06:07, 0x04D2, 0x40, lines=3\n");
    // The padding is a minimum width: 1234 becomes 0x04D2, while 0x12345 keeps its five digits. An
    // empty message still leaves the separator before the line end.
    EXPECT_EQ(FormatLogLine("20270104 05:06:07", 0x12345, 1, ""), "20270104 05:06:07, 0x12345, 0x01, \n");
}

TEST(DiagnosticLog, ModesFolderAndCut) {
    const fs::path module = fs::path(std::getenv("TMPDIR")) / "log-module";
    fs::create_directories(module);
    const fs::path logs = std::getenv("XDG_STATE_HOME");
    // Deletes the whole folder that XDG_STATE_HOME names, so the variable must point to a
    // throwaway one. Logs left by an earlier run would break the checks that nothing was made.
    fs::remove_all(logs);

    // No settings file: nothing is made.
    EXPECT_EQ(ZarnLogInit(module.string()), 0);
    TryLog(kLogError, "dropped");
    EXPECT_FALSE(fs::exists(logs));
    EXPECT_TRUE(TryLogFilePath().empty());

    // Mode 2 makes the folder and writes nothing.
    WriteSettings(module, 2);
    EXPECT_EQ(ZarnLogInit(module.string()), 1);
    const std::string folder = TryLogFolder();
    ASSERT_FALSE(folder.empty());
    // rfind from position 0 can only match at the start, which makes it a prefix test.
    EXPECT_EQ(folder.rfind(logs.string(), 0), 0u) << folder << " is not in the user's log folder";
    EXPECT_TRUE(fs::is_directory(folder));
    TryLog(kLogError, "dropped");
    EXPECT_FALSE(fs::exists(TryLogFilePath()));

    // Mode 1 writes each line, a long message cut at 10239 characters.
    WriteSettings(module, 1);
    EXPECT_EQ(ZarnLogInit(module.string()), 1);
    TryLog(kLogTrace, "lines=%d", 3);
    TryLog(kLogError, "%s", std::string(12000, 'x').c_str());
    const std::string text = ReadAll(TryLogFilePath());
    std::smatch m;
    ASSERT_TRUE(
        std::regex_search(text, m, std::regex(R"(^\d{8} \d\d:\d\d:\d\d, 0x[0-9A-F]{4,}, 0x40, lines=3\n)")))
        << text.substr(0, 80);
    const auto second = text.find('\n') + 1;
    const std::string line2 = text.substr(second);
    // The separator is 8 characters long, so what remains is the message and its line end: 10239
    // of the 12000 characters plus 1. A third line in the file would break the sum too.
    EXPECT_EQ(line2.size() - line2.find(", 0x01, ") - 8, 10239u + 1);
    fs::remove(module / kSettingsFile);
    // With the settings file gone this turns the log off again for tests that run later in the
    // same process.
    ZarnLogInit(module.string());
}

} // namespace
