// The generated GBK set at the engine's initialisation for the GBK code page: the set as made loads;
// each of its files missing, cut short or with a count or range that does not fit is refused with
// its code, and a clean initialisation follows every refusal.
#include "glyphread/VumoOcr.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kNames[8] = {"evec.bin",  "dist.bin",    "basic.dic", "basic.kanri",
                                   "user1.dic", "user1.kanri", "user2.dic", "user2.kanri"};

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& p, const std::string& data) {
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(data.data(), std::streamsize(data.size()));
}

// A copy of the generated set in a folder of its own, and the engine's dictionary paths into it.
struct SetCopy {
    fs::path dir;
    std::string paths[8];
    explicit SetCopy(const std::string& name) : dir(qv::testing::makeTempDir(name)) {
        for (int i = 0; i < 8; ++i) {
            fs::copy_file(fs::path(GLYPHREAD_GBK_DIC_DIR) / kNames[i], dir / kNames[i],
                          fs::copy_options::overwrite_existing);
            paths[i] = (dir / kNames[i]).string();
        }
    }
    VUMOOCR_DICINFO info() const {
        return VUMOOCR_DICINFO{paths[0].c_str(), paths[1].c_str(), paths[2].c_str(), paths[3].c_str(),
                               paths[4].c_str(), paths[5].c_str(), paths[6].c_str(), paths[7].c_str(),
                               nullptr,          nullptr};
    }
    uint32_t init() const { return vumo_ocr_init_globalization("GBK", nullptr, info()); }
};

// The set loads, and a second initialisation of the same set after the end does too.
TEST(GeneratedGbkSet, LoadsForTheGbkCodePage) {
    SetCopy set("gbk-good");
    ASSERT_EQ(set.init(), 0u);
    // The code page has no MQDF refinement: no eigenspace may be named.
    EXPECT_EQ(vumo_ocr_init_mqdf(nullptr), 0u);
    EXPECT_EQ(vumo_ocr_end(), 0u);
    ASSERT_EQ(set.init(), 0u);
    EXPECT_EQ(vumo_ocr_end(), 0u);
    EXPECT_NE(readAll(set.dir / "basic.kanri").find("KANJI "), std::string::npos);
    EXPECT_EQ(readAll(set.dir / "basic.kanri").find("HIRAGANA"), std::string::npos) << "GBK has no kana";
}

struct Damage {
    std::string name;
    std::function<void(const fs::path&)> apply;
    uint32_t expected; // 0: either of 0x20005 (read) and 0x20006 (malformed)
};

TEST(GeneratedGbkSet, RefusesEachDamagedFileAndLoadsCleanlyAfter) {
    std::vector<Damage> cases;
    for (int i = 0; i < 8; ++i) {
        const std::string file = kNames[i];
        cases.push_back({file + " missing", [file](const fs::path& d) { fs::remove(d / file); }, 0x20004u});
        // Cut to its first bytes (through the header); a binary file also to half and by one byte, a
        // management file after the first value of its last line.
        const bool text = file.find(".kanri") != std::string::npos;
        for (const char* cut : {"to 8 bytes", "to half", "by one byte", "in its last line"}) {
            const std::string how = cut;
            if (text != (how == "in its last line") && how != "to 8 bytes") continue;
            cases.push_back({file + " cut " + how,
                             [file, how](const fs::path& d) {
                                 std::string data = readAll(d / file);
                                 if (how == "to 8 bytes") data.resize(8);
                                 if (how == "to half") data.resize(data.size() / 2);
                                 if (how == "by one byte") data.pop_back();
                                 if (how == "in its last line") data.resize(data.rfind(' ', data.size() - 2));
                                 writeAll(d / file, data);
                             },
                             0});
        }
    }
    auto editKanri = [](const std::string& file, std::function<std::string(std::string)> edit) {
        return [file, edit](const fs::path& d) { writeAll(d / file, edit(readAll(d / file))); };
    };
    // Counts and ranges that do not fit the dictionary beside them.
    cases.push_back({"basic count one above its entries",
                     editKanri("basic.kanri",
                               [](std::string k) {
                                   const size_t at = k.find("MOJI_NUM ") + 9;
                                   const size_t end = k.find('\n', at);
                                   return k.replace(at, end - at,
                                                    std::to_string(std::stoul(k.substr(at, end - at)) + 1));
                               }),
                     0x20006u});
    cases.push_back({"basic count one below its entries",
                     editKanri("basic.kanri",
                               [](std::string k) {
                                   const size_t at = k.find("MOJI_NUM ") + 9;
                                   const size_t end = k.find('\n', at);
                                   return k.replace(at, end - at,
                                                    std::to_string(std::stoul(k.substr(at, end - at)) - 1));
                               }),
                     0x20006u});
    // The basic dictionary holds 65,535 entries, as many as a 16-bit range can reach: a range beyond
    // a count is made in a user dictionary.
    cases.push_back(
        {"hanzi range beyond the count",
         editKanri("user1.kanri",
                   [](std::string) { return std::string("USERKANRIFILE\nMOJI_NUM 0\nKANJI 0 1\n"); }),
         0x20006u});
    cases.push_back({"range key with one value",
                     editKanri("basic.kanri", [](std::string k) { return k + "KANJI 5\n"; }), 0x20006u});
    cases.push_back(
        {"user count without entries",
         editKanri("user1.kanri", [](std::string) { return std::string("USERKANRIFILE\nMOJI_NUM 3\n"); }),
         0});

    int refused = 0;
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        SetCopy set("gbk-damaged");
        c.apply(set.dir);
        const uint32_t rc = set.init();
        if (c.expected)
            EXPECT_EQ(rc, c.expected) << std::hex << rc;
        else
            EXPECT_TRUE(rc == 0x20005u || rc == 0x20006u) << std::hex << rc;
        if (rc == 0) vumo_ocr_end();
        refused += rc != 0;
        // The clean set initialises after the refusal.
        SetCopy good("gbk-clean");
        ASSERT_EQ(good.init(), 0u);
        ASSERT_EQ(vumo_ocr_end(), 0u);
    }
    std::printf("GBK set: %d damaged sets refused, each followed by a clean initialisation\n", refused);
}

} // namespace
