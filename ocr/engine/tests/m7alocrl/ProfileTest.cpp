// The analyser's profile: defaults, profile files, the file search and the dictionary slots.
// This file is compiled with Shift_JIS literals, as the analyser's keys are.
#include "m7alocrl/ozne/Profile.h"
#include "m7alocrl/ctrie/Trie.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace glyphread::morph;

namespace {

// Covers the analyser's settings from the built-in defaults through profile files to the numeric
// parameters, and then the search for dictionary files and their opening. Profile and dictionaries
// are global state, so TearDown closes the dictionaries, frees the profile and only then deletes
// the files. Defaults have to be loaded before a profile file is read over them or the numbers are
// taken from them.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "profile-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        dict_end();
        profile_free();
        std::filesystem::remove_all(dir);
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    std::string dir;
};

TEST_F(ProfileTest, DefaultsAndNumericParameters) {
    ASSERT_EQ(set_default_parameters(), 0);
    EXPECT_STREQ(profile_source(), "(default)");
    EXPECT_STREQ(get_field_value("辞書ファイル名"), "tovra.dic");
    EXPECT_STREQ(get_field_value("辞書検索パス"), "");
    EXPECT_STREQ(get_field_value("未登録語接続情報"), "1 1 85");
    // Turns the text values of the profile into the numbers in ozne_parameters, so it must come
    // after the defaults are loaded.
    set_parameters();
    EXPECT_EQ(ozne_parameters.default_connect_cost, 10000);
    EXPECT_EQ(ozne_parameters.sc_connect_cost, -11);
    // 64 bytes are 32 two-byte characters.
    EXPECT_EQ(ozne_parameters.long_word_length, 64); // lengths in bytes
    EXPECT_EQ(ozne_parameters.hiragana_both_ends_cost, 13700);
    int cells = 0;
    for (PROFILE_CELL* c = profile_info; c; c = c->next)
        ++cells;
    // Adding or removing a default setting changes this count.
    EXPECT_EQ(cells, 55);
}

TEST_F(ProfileTest, ProfileLinesKeepTheKeyAsWrittenAndSkipLinesWithoutColon) {
    ASSERT_EQ(set_default_parameters(), 0);
    std::string file = path("p");
    std::ofstream(file)
        << "# comment\n\n  未登録語コスト : 50 \nno colon here\n接続不可連接コスト:\t10001\t\n";
    FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_EQ(profile_read(f, file.c_str()), 0);
    std::fclose(f);
    // Only the value is trimmed; blanks around the key stay part of it. The line therefore made a
    // separate entry, and the setting under the plain name still has its default 42. The last line
    // has its key written exactly, so it replaces the default.
    EXPECT_STREQ(get_field_value("  未登録語コスト "), "50");
    EXPECT_STREQ(get_field_value("未登録語コスト"), "42");
    EXPECT_STREQ(get_field_value("接続不可連接コスト"), "10001");
    EXPECT_EQ(get_field_value("no colon here"), nullptr);
    EXPECT_STREQ(profile_source(), file.c_str());
}

TEST_F(ProfileTest, FileSearch) {
    std::filesystem::create_directory(path("sub"));
    std::ofstream(path("sub/a.dic")) << "x";
    std::filesystem::create_directory(path("sub/d.dic"));
    char out[4096];
    // Directories are separated by semicolons and tried in turn; one that does not exist is passed
    // over.
    EXPECT_EQ(search_file("a.dic", (path("none") + ";" + path("sub")).c_str(), out, sizeof(out)), 0);
    EXPECT_EQ(std::string(out), path("sub/a.dic"));
    EXPECT_EQ(search_file(path("sub/a.dic").c_str(), "/nowhere", out, sizeof(out)),
              0);                                                              // absolute names as they are
    EXPECT_EQ(search_file("d.dic", path("sub").c_str(), out, sizeof(out)), 1); // not a regular file
    // A failed search clears the buffer, which still held the earlier result.
    EXPECT_STREQ(out, "");
    // The next searches are relative. An empty path gives the bare name, while "." is put in front
    // as "./".
    ASSERT_EQ(chdir(path("sub").c_str()), 0);
    EXPECT_EQ(search_file("a.dic", "", out, sizeof(out)), 0);
    EXPECT_STREQ(out, "a.dic");
    EXPECT_EQ(search_file("a.dic", ".", out, sizeof(out)), 0);
    EXPECT_STREQ(out, "./a.dic");
    // Leaves the temporary directory before TearDown deletes it.
    ASSERT_EQ(chdir("/"), 0);
}

TEST_F(ProfileTest, AtMostSixteenDictionaries) {
    // One small trie, listed under seventeen names.
    std::string list = path("list"), index = path("one.dic");
    // The length is given because the data contains null bytes, which would otherwise cut the
    // string short. The literal is split before "a" because that letter is a hexadecimal digit and
    // would join the \x01 escape.
    std::ofstream(list, std::ios::binary) << std::string("\x08\x01"
                                                         "a\x04\x01\x00\x00\x00",
                                                         8);
    std::string args[] = {"crtctriet", "-p", "m", "-b", "1",  "-s", "4",  "-c",
                          "1",         "-M", "c", "-d", list, "-i", index};
    // Fifteen arguments and the closing null pointer.
    char* argv[16];
    for (int i = 0; i < 15; ++i)
        argv[i] = args[i].data();
    argv[15] = nullptr;
    TP* tp = nullptr;
    MPTable* tree = nullptr;
    // This call reports success with 1, unlike those that return 0.
    ASSERT_EQ(crtctriet(&tp, &tree, 15, argv), 1);
    closet(tp);
    free_mptable(tree);
    std::string names;
    for (int i = 0; i < 17; ++i) {
        std::string name = "d" + std::to_string(i) + ".dic";
        std::filesystem::copy_file(index, path(name));
        names += (i ? "," : "") + name;
    }
    dict_start();
    // Eighteen names are listed, one of them absent, and the call still returns 0. Names beyond
    // the sixteenth slot are dropped without an error, so a caller has to look at dict_count.
    EXPECT_EQ(open_dicts((names + ",absent.dic").c_str(), dir.c_str(), "r"), 0);
    EXPECT_EQ(dict_count(), 16);
    EXPECT_TRUE(dict_is_opened(15));
    EXPECT_FALSE(dict_is_opened(16));
    ASSERT_NE(dict_handle(0), nullptr);
    // The key put into the trie is found through the slot, so the dictionary is usable and not
    // merely counted.
    EXPECT_NE(getl(dict_handle(0), reinterpret_cast<const unsigned char*>("a"), 5), nullptr);
}

} // namespace
