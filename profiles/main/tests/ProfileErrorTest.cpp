// The profile error codes and their message records.
#include "qv/profiles/main/ProfileError.h"

#include "qv/profiles/LocalizedString.h"

#include <gtest/gtest.h>

using namespace qv::profiles;
using PE = QVProfileError;

namespace {

// Checks the six groups of profile error codes and the message record generateMsgMode builds for
// each code. The tests move from code lists and raw lookups, through full records of chosen codes,
// to a sweep over all codes for the fields they share. The last test installs environment hooks to
// show that some records depend on outside state, then clears them and checks formatMessage.
// Expected button texts pass through this helper, so they are compared in whatever form
// localizedString returns.
QString L(const char* id) {
    return localizedString(id);
}

// Keeps the order of allCodes, which lets front() and back() check the first and last number. The
// group has to be named at the call because no argument reveals it.
template <class Code> QList<qint64> raws() {
    QList<qint64> out;
    for (Code c : PE::allCodes<Code>())
        out << PE::rawValue(c);
    return out;
}

TEST(ProfileErrorTest, EachGroupHasItsCasesAndNoOthers) {
    // Adding or removing a code in a group means changing its count here.
    EXPECT_EQ(PE::allCodes<PE::QVSettingErrorCode>().size(), 54);
    EXPECT_EQ(PE::allCodes<PE::QVUIErrorCode>().size(), 97);
    EXPECT_EQ(PE::allCodes<PE::QVEnvErrorCode>().size(), 91);
    EXPECT_EQ(PE::allCodes<PE::QVCertRegisterErrorCode>().size(), 7);
    EXPECT_EQ(PE::allCodes<PE::QVManagerErrorCode>().size(), 36);
    EXPECT_EQ(PE::allCodes<PE::QVCloudCommunicationErrorCode>().size(), 26);
    // With 54 codes, a first value of 1 and a last of 54 fit a run without gaps; 0 and 55, tried
    // below, lie just outside it.
    EXPECT_EQ(raws<PE::QVSettingErrorCode>().front(), 1);
    EXPECT_EQ(raws<PE::QVSettingErrorCode>().back(), 54);
    // A number without an enumerator must give an empty result, where a plain cast would let it
    // through.
    for (qint64 gap : {96, 97, 98, 99})
        EXPECT_FALSE(PE::codeFromRaw<PE::QVUIErrorCode>(gap)) << gap;
    for (qint64 gap : {50, 51, 66, 75, 78, 82})
        EXPECT_FALSE(PE::codeFromRaw<PE::QVEnvErrorCode>(gap)) << gap;
    for (qint64 none : {0, 55})
        EXPECT_FALSE(PE::codeFromRaw<PE::QVSettingErrorCode>(none)) << none;
    // 0x1000 has no code although 0x1003 below does, so values near a valid one are not accepted
    // either.
    for (qint64 none : {9, 0x1000})
        EXPECT_FALSE(PE::codeFromRaw<PE::QVManagerErrorCode>(none)) << none;
    EXPECT_FALSE(PE::codeFromRaw<PE::QVCertRegisterErrorCode>(-4));
    EXPECT_EQ(PE::codeFromRaw<PE::QVManagerErrorCode>(0x1003), PE::QVManagerErrorCode::configSaveErrForZQ);
    EXPECT_EQ(PE::caseName(PE::QVManagerErrorCode::configSaveErrForZQ), "configSaveErrForZQ");
}

TEST(ProfileErrorTest, RecordsCarryNumberMessageButtonsAndHelp) {
    // One row holds a code and the record expected for it; `name` only labels a failure.
    struct Case {
        const char* name;
        PE error;
        // The group's base plus the raw value, as in 0xA0000000 + 0x1003 = 0xA0001003. That
        // exceeds a signed 32-bit integer, hence qint64.
        qint64 errCode;
        // A plain record carries the message id itself, while a composite one carries two
        // localized texts joined by a line break.
        QString info;
        // Needs three entries in button order, with "" for a missing button, because it is
        // compared with a list of exactly three.
        QStringList buttons;
        // Separate from the topic: a record may show help and still have an empty topic, as
        // profileImpSuccessModify does.
        bool help;
        QString topic;
    };
    const std::vector<Case> cases = {
        {"setting 1",
         {PE::QVSettingErrorCode::unsupportFileFormat},
         0x10000001,
         "IDS_MSG_UNSUPPORT_FILEFORMAT",
         {L("IDS_MSG_YES"), L("IDS_MSG_NO"), ""},
         false,
         ""},
        {"manager ZQ save",
         {PE::QVManagerErrorCode::configSaveErrForZQ},
         0xA0001003,
         "IDS_MSG_CONFIGSAVEERR",
         {L("IDS_BTN_OK"), "", ""},
         false,
         ""},
        {"manager save",
         {PE::QVManagerErrorCode::configSaveErr},
         0xA0000003,
         "IDS_MSG_CONFIGSAVEERR",
         {"", "", ""},
         false,
         ""},
        {"manager no error",
         {PE::QVManagerErrorCode::noErr},
         0xA0000000,
         "",
         {L("IDS_MSG_YES"), L("IDS_MSG_NO"), ""},
         false,
         ""},
        {"manager in use",
         {PE::QVManagerErrorCode::deviceInUseSyncErr},
         0xA0000010,
         "IDS_MSG_DEVICEINUSESYNCERRFOREDIT",
         {"", "", ""},
         false,
         ""},
        {"ui in use",
         {PE::QVUIErrorCode::deviceInUseSyncErrForEdit},
         0x20000017,
         "IDS_MSG_DEVICEINUSESYNCERRFOREDIT",
         {L("IDS_TITLE_OK"), "", ""},
         false,
         ""},
        {"ui three buttons",
         {PE::QVUIErrorCode::typeCancel},
         0x20000000,
         "IDS_MSG_PROFILE_CHANGED",
         {L("IDS_MSG_SAVE"), L("IDS_TITLE_CANCEL"), L("IDS_MSG_NOSAVE")},
         false,
         ""},
        {"ui help topic",
         {PE::QVUIErrorCode::invalidLimitCharForZQ},
         0x20000049,
         "IDS_MSG_INVALIDLIMITCHARFORZQ",
         {L("IDS_TITLE_OK"), "", ""},
         true,
         "tb_nwfolder_filename_char"},
        {"ui help without topic",
         {PE::QVUIErrorCode::profileImpSuccessModify},
         0x20000023,
         "IDS_PROFILE_IMP_MSG_SUCCESS_MODIFY",
         {L("IDS_TITLE_OK"), "", ""},
         true,
         ""},
        {"ui composite",
         {PE::QVUIErrorCode::predefineAppNotInstall},
         0x2000002E,
         L("IDS_MSG_CLOUDAPPNOTINSTALL") + "\n" + L("IDS_MSG_PREDEFINEAPPNOTINSTALL"),
         {L("IDS_TITLE_OK"), "", ""},
         false,
         ""},
        {"cert negative",
         {PE::QVCertRegisterErrorCode::QV_CERT_FILE_NOT_EXISTS},
         -1,
         "IDS_MSG_CERTIFICATE_FILE_NOT_EXIST",
         {L("IDS_TITLE_OK"), "", ""},
         false,
         ""},
        {"cert ok",
         {PE::QVCertRegisterErrorCode::QV_OK},
         0x70000000,
         "IDS_MSG_CERTIFICATE_SUCCESS",
         {L("IDS_TITLE_OK"), "", ""},
         false,
         ""},
        {"env three buttons",
         {PE::QVEnvErrorCode::basicMoveDataInfo},
         0x80000007,
         "IDS_MSG_MOVEDATAINFO",
         {L("IDS_MSG_CHANGING_BTN_MOVE"), L("IDS_TITLE_CANCEL"), L("IDS_MSG_CHANGING_BTN_NOMOVE")},
         false,
         ""},
        {"cloud composite",
         {PE::QVCloudCommunicationErrorCode::qvAccountNotSignin},
         0xC0000017,
         L("IDS_PROFILE_IMP_TOOLTIP_QVACCOUNT_NOT_SIGNIN_TEXT") + "\n" +
             L("IDS_PROFILE_IMP_MSG_QVACCOUNT_NOT_SIGNIN_TEXT"),
         {L("IDS_Title_Button_YES"), L("IDS_Title_Button_NO"), ""},
         false,
         ""},
    };
    for (const Case& c : cases) {
        // Builds the record through an error object; the sweep in the next test passes the bare
        // code to the static form.
        const MessageMode m = c.error.generateMsgMode();
        EXPECT_EQ(m.errCode, c.errCode) << c.name;
        EXPECT_EQ(m.strInfo, c.info) << c.name;
        EXPECT_EQ((QStringList{m.strFirstButton, m.strSecondButton, m.strThirdButton}), c.buttons) << c.name;
        EXPECT_EQ(m.showHelp, c.help) << c.name;
        EXPECT_EQ(m.topic, c.topic) << c.name;
    }
}

TEST(ProfileErrorTest, EveryRecordHasTheWindowTitleAndNoIconOrDetail) {
    // Generic because each group is its own enum type, and numberBase picks the base from that
    // type.
    auto check = [](auto codes) {
        for (auto code : codes) {
            const MessageMode m = PE::generateMsgMode(code);
            EXPECT_EQ(m.strTxt, L("IDS_Default_Window_Name")) << qPrintable(PE::caseName(code));
            EXPECT_TRUE(m.strIcon.isEmpty() && m.detailId.isEmpty() && !m.showScannerType);
            // A negative raw value is the error number as it stands, so -1 stays -1. Others are
            // added to the base: QV_OK, with raw value 0, gives 0x70000000.
            EXPECT_EQ(m.errCode, PE::rawValue(code) < 0
                                     ? PE::rawValue(code)
                                     : PE::numberBase<decltype(code)>() + PE::rawValue(code));
        }
    };
    check(PE::allCodes<PE::QVSettingErrorCode>());
    check(PE::allCodes<PE::QVUIErrorCode>());
    check(PE::allCodes<PE::QVEnvErrorCode>());
    check(PE::allCodes<PE::QVCertRegisterErrorCode>());
    check(PE::allCodes<PE::QVManagerErrorCode>());
    check(PE::allCodes<PE::QVCloudCommunicationErrorCode>());
}

TEST(ProfileErrorTest, ConditionalRecordsReadTheirStateEachTime) {
    // Both locals are captured by reference below, so assigning them changes what the hooks
    // return.
    bool ai = true;
    QVariant service = "Box Storage";
    PE::setEnvironment(
        {[&] { return ai; },
         [&](const QString& key) { return key == "AvailableSyncToISV" ? service : QVariant(); }});
    const MessageMode withAI = PE::generateMsgMode(PE::QVEnvErrorCode::signOut);
    // Only the local changes, not the environment. A different text for the same code therefore
    // shows that the state is read on each call and not kept from the first.
    ai = false;
    const MessageMode without = PE::generateMsgMode(PE::QVEnvErrorCode::signOut);
    EXPECT_EQ(withAI.strInfo, "IDS_MSG_SIGNOUT_ERR_AI");
    EXPECT_EQ(without.strInfo, "IDS_MSG_SIGNOUT_ERR");
    EXPECT_EQ(without.strFirstButton, L("IDS_SETTING_USER_ACCOUNT_SIGNOUT"));
    EXPECT_EQ(without.strSecondButton, L("IDS_MSG_CANCEL"));

    // The text of the refresh-token record is a format; without a translation it is the id.
    EXPECT_EQ(PE::generateMsgMode(PE::QVEnvErrorCode::dataSyncRefreshTokenInvalid).strInfo,
              L("IDS_DATASYNCED_REFRESHTOKEN_ERROR_MSG"));
    // The hooks refer to locals of this test, so they must be gone before it returns; a later call
    // would otherwise read dead variables.
    PE::setEnvironment({});
    // A null text counts as empty: %1 disappears and the spaces on both sides of it remain.
    EXPECT_EQ(formatMessage("Sync to %1 failed", {QString()}), "Sync to  failed");
    // Arguments fill placeholders by position, 2 for %1 and "five" for %2. With no third argument,
    // %3 stays as written.
    EXPECT_EQ(formatMessage("%1 of %2 (%3)", {2, "five"}), "2 of five (%3)");
    // A percent sign without a digit after it is ordinary text.
    EXPECT_EQ(formatMessage("100%", {}), "100%");
}

} // namespace
