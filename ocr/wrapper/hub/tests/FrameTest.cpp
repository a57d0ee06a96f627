/*
 * Runs the wrapper's start and end against fake companion libraries linked into a temporary
 * folder, and checks how its settings file is read. A test chooses what the library folder or the
 * settings file holds, calls wrpInitialize or ReadModeSettings, and then inspects the records
 * behind libraries(), settings() and errorSpecify(). Those records and the environment variables
 * belong to the whole process, so the fixture resets the wrapper before and after each test to
 * keep one test's state out of the next.
 */
#include "HubTestSupport.h"

#include "qv/plist/Plist.h"

#include <cstring>
#include <fstream>

using namespace ocrhub;
using ocrhubtest::LibraryFolder;
using ocrhubtest::LogCapture;

namespace {

class Frame : public ::testing::Test {
protected:
    void SetUp() override {
        ocrhubtest::ResetWrapper();
        ::unsetenv("QV_FAKE_INVOICE_INITIALISED");
        ::unsetenv("QV_FAKE_LANGUAGE_COUNT");
        std::filesystem::remove(SettingsPath());
    }
    void TearDown() override { ocrhubtest::ResetWrapper(); }

    // An ASSERT in here returns from this helper only: a failed write is recorded as a failure,
    // but the calling test carries on.
    static void WriteSettings(qv::plist::Dict root) {
        ASSERT_TRUE(qv::paths::ensureDir(qv::paths::preferencesDir()));
        ASSERT_TRUE(
            qv::plist::writeFile(SettingsPath(), qv::plist::Value(std::move(root)), qv::plist::Format::Xml));
    }
};

TEST_F(Frame, InitializeLoadsTheCompanionsInOrderAndStopsAtTheFirstMissing) {
    struct Case {
        std::vector<std::string> present;
        int32_t code;
        // Which companions must still be held after wrpInitialize returns. A failed start keeps
        // the ones it had already loaded.
        bool handler, invoice, runtime;
    };
    // The fourth row links incomplete/libOPQV.so under its bare file name, so a runtime is found
    // but not accepted: same code as a missing one, and its reference stays null.
    const Case cases[] = {
        {{}, WRP_ERR_HANDLER, false, false, false},
        {{"libQvSvcOCRHandler.so"}, WRP_ERR_INVOICE_LIBRARY, true, false, false},
        {{"libQvSvcOCRHandler.so", "libbillfields.so"}, WRP_ERR_OUTSIDE_RUNTIME, true, true, false},
        {{"libQvSvcOCRHandler.so", "libbillfields.so", "incomplete/libOPQV.so"},
         WRP_ERR_OUTSIDE_RUNTIME,
         true,
         true,
         false},
        {{"libQvSvcOCRHandler.so", "libbillfields.so", "libOPQV.so"}, WRP_OK, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "companions present: " << c.present.size());
        // SetUp runs once for the whole test, so each row has to drop the handles and the marker
        // variable of the row before, or the null checks would see leftovers.
        ocrhubtest::ResetWrapper();
        ::unsetenv("QV_FAKE_INVOICE_INITIALISED");
        LibraryFolder folder;
        for (const std::string& f : c.present)
            folder.add(f);
        EXPECT_EQ(wrpInitialize(), c.code);
        EXPECT_EQ(libraries().handler != nullptr, c.handler);
        EXPECT_EQ(libraries().invoice != nullptr, c.invoice);
        // The variable was unset above, so finding it now means this start set it.
        EXPECT_EQ(std::getenv("QV_FAKE_INVOICE_INITIALISED") != nullptr, c.invoice);
        EXPECT_EQ(libraries().runtime != nullptr, c.runtime);
        // The table is filled completely or not at all; the incomplete runtime must not leave some
        // entries set.
        for (void* fn : libraries().outside.fn)
            EXPECT_EQ(fn != nullptr, c.runtime);
    }
}

TEST_F(Frame, FinalizeClosesEverythingSoLaterCallsFindNullReferences) {
    LibraryFolder folder;
    for (const char* f : {"libQvSvcOCRHandler.so", "libbillfields.so", "libOPQV.so"})
        folder.add(f);
    ASSERT_EQ(wrpInitialize(), WRP_OK);
    // Set by hand so that the check further down sees wrpFinalize clear the flag, not one that was
    // false all along.
    SetOutsideEngineInitialised(true);
    // The own engine was never started: finalising answers 0.
    EXPECT_EQ(wrpFinalize(), WRP_OK);
    EXPECT_EQ(libraries().handler, nullptr);
    EXPECT_EQ(libraries().languageCount, nullptr);
    EXPECT_EQ(libraries().invoice, nullptr);
    EXPECT_EQ(libraries().initializeInvoiceOCR, nullptr);
    EXPECT_EQ(libraries().runtime, nullptr);
    for (void* fn : libraries().outside.fn)
        EXPECT_EQ(fn, nullptr);
    EXPECT_FALSE(OutsideEngineInitialised());
    // A second start loads again; a second end is harmless.
    EXPECT_EQ(wrpInitialize(), WRP_OK);
    EXPECT_EQ(wrpFinalize(), WRP_OK);
    EXPECT_EQ(wrpFinalize(), WRP_OK);
}

TEST_F(Frame, TheHighestReportedLanguageCountIsKept) {
    LibraryFolder folder;
    folder.add("libQvSvcOCRHandler.so");
    ::setenv("QV_FAKE_LANGUAGE_COUNT", "3", 1);
    // The result is ignored: with only the handler present the start stops at the invoice library,
    // but by then the count of 3 has been taken.
    wrpInitialize();
    EXPECT_EQ(libraries().highestLanguageCount, 3);
    ::setenv("QV_FAKE_LANGUAGE_COUNT", "2", 1);
    // 2 is below the kept 3 and changes nothing; the 5 reported next replaces it.
    RememberLanguageCount();
    EXPECT_EQ(libraries().highestLanguageCount, 3);
    ::setenv("QV_FAKE_LANGUAGE_COUNT", "5", 1);
    RememberLanguageCount();
    EXPECT_EQ(libraries().highestLanguageCount, 5);
}

TEST_F(Frame, SettingsAreReadBeforeLoadingAndCurrencyModeStaysWithinOneToThree) {
    LibraryFolder folder; // empty: the handler is missing, the settings still count
    // Pairs of the value written and the value kept: 0, 4 and -2 lie outside the range and become
    // 1, the others pass through.
    const std::pair<int, int> currency[] = {{0, 1}, {4, 1}, {-2, 1}, {1, 1}, {2, 2}, {3, 3}};
    for (auto [given, taken] : currency) {
        settings() = Settings{};
        WriteSettings({{"Mode", qv::plist::Dict{{"OCRMode", 7}, {"ZonesMode", 2}}},
                       {"ReceiptCurrency", qv::plist::Dict{{"CurrencyMode", given}}}});
        // The file is read again on every start, without a ResetWrapper in between, which is why
        // each pair takes effect.
        EXPECT_EQ(wrpInitialize(), WRP_ERR_HANDLER);
        EXPECT_EQ(settings().currencyMode, taken) << given;
        EXPECT_EQ(settings().ocrMode, 7);
        EXPECT_EQ(settings().zonesMode, 2);
        EXPECT_EQ(settings().convertMode, 0); // absent: the default stays
    }
}

TEST_F(Frame, AMissingWorkingCopyComesFromTheTemplateAndAnUnreadableOneKeepsTheDefaults) {
    ::setenv("QV_SHARE_DIR", qv::paths::makeTempDir(qv::paths::cacheHome(), "share").c_str(), 1);
    const std::string templateDir = qv::paths::resourceDir("ocrhub");
    ASSERT_TRUE(qv::paths::ensureDir(templateDir));
    std::filesystem::copy_file(std::string(OCRHUB_TEMPLATE_DIR) + "/ocrhub.plist",
                               templateDir + "/ocrhub.plist");
    {
        // 9 differs from the default of 4, so reading it back proves the value came from the
        // template.
        qv::plist::Dict root{{"Mode", qv::plist::Dict{{"OCRMode", 9}}}};
        ASSERT_TRUE(qv::plist::writeFile(templateDir + "/ocrhub.plist", qv::plist::Value(root),
                                         qv::plist::Format::Xml));
    }
    ReadModeSettings();
    EXPECT_TRUE(std::filesystem::exists(SettingsPath()));
    EXPECT_EQ(settings().ocrMode, 9);

    settings() = Settings{};
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the next read. The file exists, so it is not replaced from the template: OCRMode ends as 4,
    // not 9.
    std::ofstream(SettingsPath(), std::ios::trunc) << "not a property list";
    LogCapture log;
    ReadModeSettings();
    EXPECT_TRUE(log.contains("Error-[readSettingPlist]: file not exist"));
    EXPECT_EQ(settings().ocrMode, 4);
    EXPECT_EQ(settings().zonesMode, 0);
    EXPECT_EQ(settings().convertMode, 0);
    EXPECT_EQ(settings().currencyMode, 1);
    ::unsetenv("QV_SHARE_DIR");
}

TEST_F(Frame, StartingAnOperationClearsTheErrorDetail) {
    errorSpecify().code = 1;
    errorSpecify().detail = strdup("dictionary broken");
    LibraryFolder folder;
    // The empty folder makes this start fail at the handler; the detail is cleared all the same.
    wrpInitialize();
    // Filled with values other than the expected ones, so the 0 and the null below must have been
    // written by the call.
    _wrpErrorSpecify detail{7, "x"};
    EXPECT_EQ(wrpGetErrorSpecify(&detail), WRP_OK);
    EXPECT_EQ(detail.code, 0);
    EXPECT_EQ(detail.detail, nullptr);
    EXPECT_EQ(wrpGetErrorSpecify(nullptr), WRP_ERR_ARGUMENT);
}

} // namespace
