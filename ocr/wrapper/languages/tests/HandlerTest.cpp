/*
 * Writes small language packages into a temporary folder and checks which languages the handler
 * lists from them, in what order, and which codes it gives. LanguageEntry and Package build a
 * description, WriteBundle puts it on disk, and the fixture's Base and Extra place it where the
 * handler looks. Environment variables lead the handler there and choose the interface language.
 * The tests share one Controller, so the fixture empties it around each test; within a test its
 * state carries over between calls.
 */
#include "Handler.h"

#include "QvSvcOCRHandler/QvSvcOCRHandler.h"

#include "qv/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace qvocrhandler;
using qv::plist::Value;

namespace {

namespace fs = std::filesystem;

// localID fills the name, the log ID and the local ID alike, and the font name is built from the
// id, so 8 gives "Font8". The engine flag follows libocr: 0 makes it true, 0x411 makes it false.
qv::plist::Dict LanguageEntry(int id, const char* localID, int sortIndex, int sdk = 0, int libocr = 0) {
    return {{"languageID", id},
            {"TUNGSTENLanguageID", "L"},
            {"SDKLanguageID", sdk},
            {"languageName", localID},
            {"icon", ""},
            {"logID", localID},
            {"languageFontName", std::string("Font") + std::to_string(id)},
            {"languageLocalID", localID},
            {"bMarkerOCR", false},
            {"bIsTUNGSTENEngine", libocr == 0},
            {"encoding", 1},
            {"sortIndex", sortIndex},
            {"minOSMajorVersion", 0},
            {"minOSMinorVersion", 0},
            {"LIBOCRID", libocr}};
}

// A null version leaves packageTUNGSTENVersion out of the description altogether, for a package
// that declares none.
qv::plist::Dict Package(int id, const char* version, qv::plist::Array languages) {
    qv::plist::Dict d{{"packageID", id},
                      {"packageLV", "1"},
                      {"packageName", std::string("Package ") + std::to_string(id)},
                      {"packageTUNGSTENOCRIFVersion", 1},
                      {"packageTNOCRIFVersion", 1},
                      {"languages", std::move(languages)}};
    if (version != nullptr) d["packageTUNGSTENVersion"] = Value(version);
    return d;
}

// Writing to a path used before replaces its description, so a test can change the base package
// halfway. A failed ASSERT leaves only this helper; the calling test goes on, marked as failed.
void WriteBundle(const std::string& path, const qv::plist::Dict& description) {
    ASSERT_TRUE(qv::paths::ensureDir(path + "/Contents/Resources"));
    ASSERT_TRUE(qv::plist::writeFile(path + "/Contents/Info.plist",
                                     Value(qv::plist::Dict{{"CFBundleIdentifier", "test.package"}}),
                                     qv::plist::Format::Xml));
    ASSERT_TRUE(qv::plist::writeFile(path + "/Contents/Resources/OCRPackage.plist", Value(description),
                                     qv::plist::Format::Xml));
}

class Handler : public ::testing::Test {
protected:
    void SetUp() override {
        // The environment is set first because the paths asked for below are meant to lie under
        // root.
        root = qv::paths::makeTempDir(qv::paths::cacheHome(), "handler");
        ::setenv("QV_LIBRARY_DIR", (root + "/lib").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (root + "/share").c_str(), 1);
        ::setenv("LANGUAGE", "en_US", 1);
        software = SoftwareFolders().front();
        ASSERT_TRUE(qv::paths::ensureDir(software));
        Controller::shared().reset();
    }
    void TearDown() override {
        ::unsetenv("QV_LIBRARY_DIR");
        ::unsetenv("LANGUAGE");
        Controller::shared().reset();
    }
    void Base(const qv::plist::Dict& d) { WriteBundle(BasePackagePath(), d); }
    // An additional package at <root>/extra/<app>, announced by a plist under `name`.
    void Extra(const std::string& name, const std::string& app, const qv::plist::Dict* d) {
        // A null description writes the announcement alone, which then points at a bundle that
        // does not exist.
        if (d != nullptr) WriteBundle(root + "/extra/" + app, *d);
        ASSERT_TRUE(qv::plist::writeFile(software + "/" + name,
                                         Value(qv::plist::Dict{{"Path", root + "/extra"}, {"App", app}}),
                                         qv::plist::Format::Xml));
    }
    // Reads the list as it stands and loads nothing, so a test must first call a Controller method
    // that loads.
    std::vector<uint64_t> Ids() const {
        std::vector<uint64_t> ids;
        for (const Language& l : Controller::shared().languages())
            ids.push_back(l.languageID);
        return ids;
    }
    std::string root, software;
};

TEST_F(Handler, TheFirstPackageToSupplyAnIdWinsAndTheListGoesBySortIndex) {
    // Id 5 is in both packages with different sort indexes, 3 here and 1 in the extra package, so
    // its place in the list shows which entry was taken.
    Base(Package(0, "5", {LanguageEntry(5, "Spanish", 3), LanguageEntry(1, "English", 2)}));
    auto extra = Package(7, "5", {LanguageEntry(5, "Other", 1), LanguageEntry(3, "German", 1)});
    Extra("jp.co.quelt.quvindra.DazuOCRPackage.extra.plist", "Extra.bundle", &extra);
    ASSERT_EQ(Controller::shared().languageCount(), 3);
    // English is the interface language: first; then German (sort index 1) and Spanish (3).
    EXPECT_EQ(Ids(), (std::vector<uint64_t>{1, 3, 5}));
    EXPECT_EQ(Controller::shared().languages()[2].packageID, 0u); // the base package's 5
    EXPECT_EQ(Controller::shared().languages()[2].languageLocalID, "Spanish");

    // The interface language comes first, any case; then the rest by sort index.
    ::setenv("LANGUAGE", "fr_FR:en", 1);
    // The new base no longer supplies 5, so the next count takes it from the extra package with
    // sort index 1. French leads despite its 9; 5 and 3 tie at 1 and keep their package's order;
    // English follows with 4. A list kept from the first count would still hold Spanish at 3,
    // behind German.
    Base(Package(0, "5", {LanguageEntry(1, "English", 4), LanguageEntry(2, "FRENCH", 9)}));
    ASSERT_EQ(Controller::shared().languageCount(), 4);
    EXPECT_EQ(Ids(), (std::vector<uint64_t>{2, 5, 3, 1}));
}

TEST_F(Handler, LocalisationNames) {
    struct Case {
        const char* given;
        const char* name;
    };
    // A longer name that merely begins like a known one falls back to English: "zh-Hans" gives
    // zh_CN but "zh-hans-CN" does not, and "germanic" is not German.
    for (const Case& c :
         {Case{nullptr, "English"}, Case{"en_GB", "English"}, Case{"english", "English"},
          Case{"fr", "French"}, Case{"French", "French"}, Case{"ja_JP", "Japanese"}, Case{"de", "German"},
          Case{"es", "Spanish"}, Case{"it", "Italian"}, Case{"pt_BR", "Portuguese"}, Case{"ru", "Russian"},
          Case{"ko", "Korean"}, Case{"zh-Hans", "zh_CN"}, Case{"zh_CN", "zh_CN"}, Case{"zh-hant", "zh_TW"},
          Case{"zh_TW", "zh_TW"}, Case{"zh-hans-CN", "English"}, Case{"nl", "English"},
          Case{"germanic", "English"}})
        EXPECT_EQ(Controller::ConvertLanguageString(c.given), c.name) << (c.given ? c.given : "(null)");
}

TEST_F(Handler, BrokenAnnouncementsAreSkippedAndAMissingBaseStopsTheScan) {
    Base(Package(0, "5", {LanguageEntry(1, "English", 1)}));
    Extra("jp.co.quelt.quvindra.DazuOCRPackage.gone.plist", "Missing.bundle", nullptr); // folder missing
    // This name fits the announcing prefix only if case is ignored, and Path holds a number
    // instead of a string. Either way nothing may be loaded from it.
    ASSERT_TRUE(qv::plist::writeFile(software + "/JP.CO.QUELT.QUVINDRA.DAZUOCRPACKAGE.bad.PLIST",
                                     Value(qv::plist::Dict{{"Path", 3}, {"App", "x"}}),
                                     qv::plist::Format::Xml));
    auto other = Package(9, "5", {LanguageEntry(4, "Italian", 1)});
    WriteBundle(root + "/extra/Unannounced.bundle", other);
    // The bundle is complete and its path is right; only the name of this plist lacks the prefix.
    // Italian must stay out, which leaves a count of 1 for English.
    ASSERT_TRUE(
        qv::plist::writeFile(software + "/another.prefix.plist",
                             Value(qv::plist::Dict{{"Path", root + "/extra"}, {"App", "Unannounced.bundle"}}),
                             qv::plist::Format::Xml));
    EXPECT_EQ(Controller::shared().languageCount(), 1);

    fs::remove_all(BasePackagePath());
    // The scan before this succeeded, so the error shows that languageCount looks at the disk
    // again. The code comes back in place of the count.
    EXPECT_EQ(Controller::shared().languageCount(), OCRHANDLER_ERR_NO_BASE);
    EXPECT_FALSE(Controller::shared().languageCheckBase());
}

TEST_F(Handler, LookupsLoadOnlyTheLanguageAskedFor) {
    Base(Package(0, "5", {LanguageEntry(1, "English", 1, 0), LanguageEntry(8, "Japanese", 2, 119, 0x411)}));
    // The calls are not expected to give 99, so a 0 afterwards proves that the code was written.
    int code = 99;
    auto d = Controller::shared().languageInfoWith("LIBOCR_ID", 0x411, &code, true);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(code, 0);
    EXPECT_EQ((*d)["ID"].asInteger(), 8);
    EXPECT_EQ((*d)["Font"].asString() != nullptr, true);
    EXPECT_EQ((*d)["bTUNGSTENEngine"].asBool(), false);
    EXPECT_EQ(Ids(), std::vector<uint64_t>{8}); // the keyed load added one language

    code = 99;
    EXPECT_FALSE(Controller::shared().languageInfoWith("SDKLanguageID", 555, &code, true).has_value());
    EXPECT_EQ(code, 0);
    // storeCode is false, yet the argument error is still stored: the flag governs just the code
    // of the load.
    EXPECT_FALSE(Controller::shared().languageInfoWith("ID", -2, &code, false).has_value());
    EXPECT_EQ(code, OCRHANDLER_ERR_ARGUMENT);

    EXPECT_FALSE(Controller::shared().languageInfoInIndex(0x80000000u, &code).has_value());
    EXPECT_EQ(code, OCRHANDLER_ERR_ARGUMENT);
    auto first = Controller::shared().languageInfoInIndex(0, &code); // runs a full load first
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ((*first)["ID"].asInteger(), 1);
    // Two languages exist, so the last valid index is 1. Had the full load added Japanese a second
    // time, index 2 would have an entry.
    EXPECT_FALSE(Controller::shared().languageInfoInIndex(2, &code).has_value());

    bool found = true;
    // Package and key are both null, and the package error is the one expected, so the package is
    // checked first.
    EXPECT_EQ(Controller::shared().analyzeOCRPkg(nullptr, nullptr, 0, &found), OCRHANDLER_ERR_NO_PACKAGE);
    PackageObject p;
    EXPECT_EQ(Controller::shared().analyzeOCRPkg(&p, "Name", 0, &found), OCRHANDLER_ERR_KEY);
    EXPECT_FALSE(found);
    EXPECT_FALSE(Controller::convertLanguageModeltoDict(nullptr).has_value());
}

TEST_F(Handler, PackagesMustAgreeOnTheOutsideEngineVersion) {
    Base(Package(0, "5", {LanguageEntry(1, "English", 1)}));
    auto same = Package(1, "5", {LanguageEntry(2, "French", 1)});
    auto none = Package(2, nullptr, {LanguageEntry(3, "German", 1)});
    Extra("jp.co.quelt.quvindra.DazuOCRPackage.a.plist", "A.bundle", &same);
    Extra("jp.co.quelt.quvindra.DazuOCRPackage.b.plist", "B.bundle", &none);
    int code = 99;
    // Packages 0 and 1 both declare 5 and package 2 declares nothing, which still counts as
    // agreement.
    EXPECT_TRUE(Controller::shared().languageCheckPakage(&code));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(Controller::shared().languageCheckID(2, &code));
    EXPECT_TRUE(Controller::shared().languageCheckID(3, &code)); // no version declared
    EXPECT_FALSE(Controller::shared().languageCheckID(42, &code));
    EXPECT_FALSE(Controller::shared().languageCheckID(-1, &code));
    EXPECT_EQ(code, OCRHANDLER_ERR_ARGUMENT);
    EXPECT_TRUE(Controller::shared().languageCheckWithEngineVersion("5", &code));
    EXPECT_TRUE(Controller::shared().languageCheckWithEngineVersion(nullptr, &code));
    EXPECT_FALSE(Controller::shared().languageCheckWithEngineVersion("6", &code));

    auto other = Package(3, "6", {LanguageEntry(4, "Italian", 1)});
    Extra("jp.co.quelt.quvindra.DazuOCRPackage.c.plist", "C.bundle", &other);
    // One package declaring 6 breaks the agreement of the whole set, and its own language 4 is
    // refused although the package is present.
    EXPECT_FALSE(Controller::shared().languageCheckPakage(&code));
    EXPECT_FALSE(Controller::shared().languageCheckID(4, &code));

    std::vector<Dict> packages;
    EXPECT_EQ(Controller::shared().loadOCRPkg(nullptr, -1, nullptr), OCRHANDLER_ERR_ARGUMENT);
    EXPECT_EQ(Controller::shared().loadOCRPkg(&packages, 3, nullptr), OCRHANDLER_ERR_ARGUMENT);
}

// Fills the description by hand from the shipped plist, without loadWithBundle or the fixture's
// folders, so a value missing from that plist fails here.
TEST_F(Handler, TheShippedBasePackageAnswersTheInterface) {
    auto description = qv::plist::readFile(std::string(QVOCRHANDLER_BASE_PACKAGE) + "/OCRPackage.plist");
    ASSERT_TRUE(description.has_value());
    PackageObject p;
    p.description = *description;
    EXPECT_TRUE(p.answersInterface());
    EXPECT_EQ(p.packageID(), 0);
    EXPECT_EQ(p.languageCount(), 4u);
}

} // namespace
