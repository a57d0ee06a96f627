#pragma once

// The profile side's error, warning and confirmation codes, in six groups, and the message record
// each code yields. The records come from one table (ProfileMessages.tsv): group, raw value, case,
// message id, button ids and help topic.
//
//   QVProfileError::QVManagerErrorCode::configSaveErrForZQ -> errCode 0xA0001003, "IDS_MSG_CONFIGSAVEERR",
//                                                              one button "IDS_BTN_OK"
//   QVProfileError::codeFromRaw<QVProfileError::QVSettingErrorCode>(55) -> nothing

#include "ProfileMessages.inc"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <variant>

namespace qv::profiles {

// One message as the presenter shows it.
struct MessageMode {
    qint64 errCode = 0;
    QString strTxt;  // the window title text
    QString strIcon; // empty in every record of the tables
    QString strInfo; // a message id, or the finished text of a composite record
    QString strFirstButton, strSecondButton, strThirdButton; // localised titles; empty: no button
    bool showHelp = false;
    QString topic;
    QString detailId;
    bool showScannerType = false;

    // The default record from two button ids (localised here): errCode 0, the default window title.
    MessageMode(const QString& first, const QString& second);
    MessageMode() = default;
    friend bool operator==(const MessageMode&, const MessageMode&) = default;
};

#define QV_PROFILE_MESSAGE_CASE(raw, name) name = raw,

struct QVProfileError {
    // One enumeration a group, with the raw values of the table.
    enum class QVSettingErrorCode : qint64 { QV_PROFILE_MESSAGE_CASES_Setting(QV_PROFILE_MESSAGE_CASE) };
    enum class QVUIErrorCode : qint64 { QV_PROFILE_MESSAGE_CASES_UI(QV_PROFILE_MESSAGE_CASE) };
    enum class QVEnvErrorCode : qint64 { QV_PROFILE_MESSAGE_CASES_Env(QV_PROFILE_MESSAGE_CASE) };
    enum class QVCertRegisterErrorCode : qint64 {
        QV_PROFILE_MESSAGE_CASES_CertRegister(QV_PROFILE_MESSAGE_CASE)
    };
    enum class QVManagerErrorCode : qint64 { QV_PROFILE_MESSAGE_CASES_Manager(QV_PROFILE_MESSAGE_CASE) };
    enum class QVCloudCommunicationErrorCode : qint64 {
        QV_PROFILE_MESSAGE_CASES_CloudCommunication(QV_PROFILE_MESSAGE_CASE)
    };

    // The code of a raw value; nothing for a value no case has.
    template <class Code> static std::optional<Code> codeFromRaw(qint64 raw);
    template <class Code> static qint64 rawValue(Code code) { return static_cast<qint64>(code); }

    // The group's number base: errCode is base + raw value (a negative raw value stays as it is).
    template <class Code> static qint64 numberBase();

    using Value = std::variant<QVSettingErrorCode, QVUIErrorCode, QVEnvErrorCode, QVCertRegisterErrorCode,
                               QVManagerErrorCode, QVCloudCommunicationErrorCode>;
    Value value;

    // The record of a code, built fresh each time.
    static MessageMode generateMsgMode(QVSettingErrorCode code);
    static MessageMode generateMsgMode(QVUIErrorCode code);
    static MessageMode generateMsgMode(QVEnvErrorCode code);
    static MessageMode generateMsgMode(QVCertRegisterErrorCode code);
    static MessageMode generateMsgMode(QVManagerErrorCode code);
    static MessageMode generateMsgMode(QVCloudCommunicationErrorCode code);
    MessageMode generateMsgMode() const;

    // The case name of a code ("configSaveErrForZQ"), for logs and tests.
    template <class Code> static QString caseName(Code code);
    // Every code of a group, in declaration order.
    template <class Code> static QList<Code> allCodes();

    // What the two conditional records read: whether the AI-assisted controls are offered (the
    // sign-out text), and a value of the cloud-info settings (the data-sync service name).
    struct Environment {
        std::function<bool()> isShowAIControl;
        std::function<QVariant(const QString& key)> qcloudInfo;
    };
    static void setEnvironment(Environment environment);
};

// A message text with its arguments put in for the placeholders %1, %2 ... it holds; an empty list,
// or a text without placeholders, leaves it as it is.
QString formatMessage(const QString& text, const QVariantList& arguments);

#undef QV_PROFILE_MESSAGE_CASE

} // namespace qv::profiles
