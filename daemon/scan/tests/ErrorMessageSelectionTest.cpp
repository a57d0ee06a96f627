// The scan error window's choice of texts, and the texts behind its keys.

#include "ErrorMessageSelection.h"

#include "qv/strings/LocalizedString.h"

#include <gtest/gtest.h>

using namespace qv::resident::scan;

namespace {

// Fills in the four values that most cases vary. The other inputs, such as the document type or
// the paper mode, keep their defaults, and a test that needs them sets them on the result.
ErrorKeyInputs input(int code, int hw, int64_t secondary = 0, bool longPage = false) {
    ErrorKeyInputs in;
    in.code = code;
    in.hardwareType = hw;
    in.secondary = secondary;
    in.longPage = longPage;
    return in;
}

} // namespace

TEST(ErrorMessageSelection, MainKeysByCodeModelAndSecondaryCode) {
    // In these rows the key's last two hex digits are those of the code, and the digit before them
    // picks the variant for the model, the page length or the secondary code. Code 35 is 0x23:
    // secondary 0x30004 gives 0x123, 0x30005 gives 0x323 and 0x10002 gives 0x223.
    struct Case {
        ErrorKeyInputs in;
        uint32_t key;
    } cases[] = {
        {input(1, 30), 0x401},           {input(1, 31), 0x701},           {input(1, 22), 0x301},
        {input(1, 14), 0x201},           {input(1, 40), 0x601},           {input(1, 22, 0, true), 0x501},
        {input(1, 14, 0, true), 0x101},  {input(1, 17), 0x901},           {input(1, 156), 0x801},
        {input(4, 51), 0x704},           {input(4, 50), 0x804},           {input(4, 52), 0x904},
        {input(35, 51, 0x30004), 0x123}, {input(35, 51, 0x30005), 0x323}, {input(35, 51, 0x10002), 0x223},
        {input(2, 22), 0x202},           {input(2, 50), 0x502},           {input(2, 45), 0x402},
        {input(39, 50), 0x327},          {input(39, 17), 0x227},          {input(12295, 1), 0x3107},
        {input(12306, 52), 0x3212},      {input(12306, 1), 0x3112},       {input(32, 1), 0x120},
        {input(550, 1), 0x126},
    };
    for (const Case& c : cases)
        EXPECT_EQ(selectErrorKeys(c.in).mainKey, c.key) << c.in.code << " on " << c.in.hardwareType;

    // The settings are switched on one after the other on the same input, which shows their rank:
    // support for long documents gives 0xC01, and the excellent resolution then overrides it with
    // 0xB01.
    ErrorKeyInputs harrier = input(1, 51);
    harrier.support500DocLen = true;
    EXPECT_EQ(selectErrorKeys(harrier).mainKey, 0xC01u);
    harrier.resolutionExcellent = true;
    EXPECT_EQ(selectErrorKeys(harrier).mainKey, 0xB01u);
    ErrorKeyInputs plover = input(1, 50);
    EXPECT_EQ(selectErrorKeys(plover).mainKey, 0x801u) << "a failed paper-mode read counts as 0";
    plover.lastPaperMode = 1;
    EXPECT_EQ(selectErrorKeys(plover).mainKey, 0xA01u);
    // Code 40 is 0x28. The office file format changes both keys, the main message to 0x228 and the
    // head line to 00001028, so the two texts stay a pair.
    ErrorKeyInputs office = input(40, 1);
    office.docType = 1;
    office.documentFileFormat = 8;
    EXPECT_EQ(selectErrorKeys(office).mainKey, 0x228u);
    EXPECT_EQ(selectErrorKeys(office).headKey, "00001028");
}

TEST(ErrorMessageSelection, HeadLinesAndHelpLinks) {
    // The head key is chosen apart from the main key and may belong to another code: 54 is 0x36
    // but uses the texts of 0x19, and 12306 on model 52 has the head 00003019 beside the main key
    // 0x3212. The help link is mostly the main key with "_ErrorHelpURL" added; the last two rows
    // have endings of their own.
    struct Case {
        ErrorKeyInputs in;
        const char* head;
        HeadForm form;
        const char* help;
    } cases[] = {
        {input(4, 51), "00000004", HeadForm::Plain, "00000704_ErrorHelpURL"},
        {input(4, 50), "00001004", HeadForm::Plain, "00000804_ErrorHelpURL"},
        {input(32, 1), "00000020", HeadForm::Plain, "00000120_ErrorHelpURL"},
        {input(32, 1, 0x1234), "TIMEOUTHEAD", HeadForm::TimeoutText, "00000120_ErrorHelpURL"},
        {input(12306, 52), "00003019", HeadForm::Plain, "00003212_ErrorHelpURL"},
        {input(2, 22), "00001002", HeadForm::Plain, "00000202_ErrorHelpURL"},
        {input(2, 50), "00004002", HeadForm::Plain, "00000502_ErrorHelpURL"},
        {input(2, 40), "00002002", HeadForm::Plain, "00000402_ErrorHelpURL"},
        {input(54, 1), "00000019", HeadForm::FormatDisconnectedModel, "00000119_ErrorHelpURL"},
        {input(16385, 1), "00004001", HeadForm::FormatCode, "00004101_ErrorHelpURL"},
        {input(35, 1, 7), "00000023", HeadForm::FormatSecondary, "00000123_ErrorHelpURL"},
        {input(55, 17), "00000037", HeadForm::FormatModel, "00000137_ErrorHelpURL"},
        {input(1, 32), "Robin_00000001", HeadForm::Plain, "00000701_ErrorHelpURL"},
        {input(12314, 1), "0000301a", HeadForm::Plain, "0000311a_SaveFolderURL"},
        {input(12313, 17), "00003019", HeadForm::Plain, "00003119_Bracken_DeviceOccupyURL"},
    };
    for (const Case& c : cases) {
        const ErrorKeys k = selectErrorKeys(c.in);
        EXPECT_EQ(k.headKey, c.head) << c.in.code << " on " << c.in.hardwareType;
        EXPECT_EQ(k.headForm, c.form) << c.in.code;
        EXPECT_EQ(k.helpLinkKey, c.help) << c.in.code;
    }
    // A due merge puts its own text in the trouble line and makes the help link a text, although
    // code and model alone would give the ordinary link.
    ErrorKeyInputs merge = input(1, 17);
    merge.forceMergeDue = true;
    const ErrorKeys k = selectErrorKeys(merge);
    EXPECT_EQ(k.troubleText, "ForceMergeLink");
    EXPECT_TRUE(k.helpLinkIsText);
    EXPECT_TRUE(k.troubleShown);
}

TEST(ErrorMessageSelection, TroubleLinkAndSheetCounts) {
    // The two flags are independent: code 97 on model 17 shows the trouble link without sheet
    // counts, and code 1 on model 1 the counts without the link. The model matters as well, as
    // code 42 shows the link on model 50 but not on 17.
    struct Case {
        int code, hw;
        bool trouble, sheets;
    } cases[] = {{1, 17, true, true},      {1, 1, false, true},   {42, 50, true, true},
                 {42, 1, true, true},      {42, 17, false, true}, {12316, 51, true, true},
                 {12292, 17, false, true}, {97, 17, true, false}, {99, 1, false, false},
                 {12308, 1, false, false}};
    for (const Case& c : cases) {
        const ErrorKeys k = selectErrorKeys(input(c.code, c.hw));
        EXPECT_EQ(k.troubleShown, c.trouble) << c.code << " on " << c.hw;
        EXPECT_EQ(k.sheetCountsShown, c.sheets) << c.code << " on " << c.hw;
    }
}

// The window builds its keys from the code and the model at run time, so no scan of the sources sees
// them: every code the window is opened with, on every model the daemon names and with each setting
// that picks another key, has an English head line and main message.
TEST(TextKeys, EveryErrorTheScanWindowShowsHasItsTexts) {
    // A model the daemon learns to name belongs in this list too; otherwise its keys go unchecked
    // and a missing text shows up only in the window.
    const int models[] = {0,  1,  2,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                          19, 20, 21, 22, 23, 30, 31, 32, 40, 50, 51, 52};
    int checked = 0;
    // Walks through every combination of code, model, page length, secondary code and settings, 24
    // * 2 * 4 * 2 = 384 inputs for each code. The checks are EXPECT and not ASSERT, so one run
    // reports all the missing texts.
    for (const int32_t code : shownErrorCodes())
        for (const int model : models)
            for (const bool longPage : {false, true})
                for (const int64_t secondary : {int64_t(0), int64_t(1), int64_t(0x10001), int64_t(0x30004)})
                    for (const bool variant : {false, true}) {
                        ErrorKeyInputs in = input(code, model, secondary, longPage);
                        if (variant) { // an office file format, the other paper mode, the long documents
                            in.docType = 1;
                            in.documentFileFormat = 8;
                            in.lastPaperMode = 1;
                            in.support500DocLen = true;
                        }
                        const ErrorKeys k = selectErrorKeys(in);
                        // The main message is looked up in every case. The head line depends on
                        // its form: the timeout and unknown forms are put together from a fixed
                        // head and tail, so both halves need a text, while the other forms use
                        // headKey.
                        QStringList keys{numericKey(k.mainKey)};
                        if (k.headForm == HeadForm::TimeoutText)
                            keys << "TIMEOUTHEAD"
                                 << "TIMEOUTTAIL";
                        else if (k.headForm == HeadForm::UnknownText)
                            keys << "UNKNOWERRHEAD"
                                 << "UNKNOWERRTAIL";
                        else
                            keys << k.headKey;
                        for (const QString& key : keys) {
                            ++checked;
                            EXPECT_TRUE(qv::strings::hasLocalizedString(key))
                                << key.toStdString() << " (code " << code << " on model " << model
                                << ") has no text";
                        }
                        // A head line filled in with a code or a name has the place for it.
                        if (k.headForm == HeadForm::FormatCode || k.headForm == HeadForm::FormatModel ||
                            k.headForm == HeadForm::FormatDisconnectedModel)
                            EXPECT_TRUE(qv::strings::localizedString(k.headKey).contains("%1"))
                                << k.headKey.toStdString();
                    }
    // Guards against a loop that passes because it had nothing to do. Each code makes at least 384
    // * 2 = 768 checks, so an empty or very short list of codes stays below this number and fails.
    EXPECT_GT(checked, 10000);
    // The image server's given-up page, the fault that showed its key.
    EXPECT_EQ(qv::strings::localizedString(selectErrorKeys(input(1114113, 1)).headKey),
              "A scanned page could not be processed.");
}
