// The message records of the profile error codes, from the one table.
#include "qv/profiles/main/ProfileError.h"

#include "qv/profiles/LocalizedString.h"

#include <QRegularExpression>

#include <mutex>

namespace qv::profiles {

namespace {

using PE = QVProfileError;

struct Row {
    const char* group;
    qint64 raw;
    const char* name;
    const char* message;
    const char* buttons;
    bool showHelp;
    const char* topic;
};

#define QV_PROFILE_MESSAGE_ROW(group, raw, name, message, buttons, help, topic)                              \
    Row{#group, raw, #name, message, buttons, help, topic},
constexpr Row kRows[] = {QV_PROFILE_MESSAGE_RECORDS(QV_PROFILE_MESSAGE_ROW)};
#undef QV_PROFILE_MESSAGE_ROW

template <class Code> struct GroupOf;
template <> struct GroupOf<PE::QVSettingErrorCode> {
    static constexpr const char* name = "Setting";
    static constexpr qint64 base = 0x10000000;
};
template <> struct GroupOf<PE::QVUIErrorCode> {
    static constexpr const char* name = "UI";
    static constexpr qint64 base = 0x20000000;
};
template <> struct GroupOf<PE::QVEnvErrorCode> {
    static constexpr const char* name = "Env";
    static constexpr qint64 base = 0x80000000;
};
template <> struct GroupOf<PE::QVCertRegisterErrorCode> {
    static constexpr const char* name = "CertRegister";
    static constexpr qint64 base = 0x70000000;
};
template <> struct GroupOf<PE::QVManagerErrorCode> {
    static constexpr const char* name = "Manager";
    static constexpr qint64 base = 0xA0000000;
};
template <> struct GroupOf<PE::QVCloudCommunicationErrorCode> {
    static constexpr const char* name = "CloudCommunication";
    static constexpr qint64 base = 0xC0000000;
};

template <class Code> const Row* rowOf(qint64 raw) {
    for (const Row& row : kRows)
        if (row.raw == raw && qstrcmp(row.group, GroupOf<Code>::name) == 0) return &row;
    return nullptr;
}

std::mutex environmentMutex;
PE::Environment& environment() {
    static PE::Environment e;
    return e;
}

bool showAIControl() {
    std::function<bool()> f;
    {
        std::lock_guard lock(environmentMutex);
        f = environment().isShowAIControl;
    }
    return f && f();
}

QString availableSyncService() {
    std::function<QVariant(const QString&)> f;
    {
        std::lock_guard lock(environmentMutex);
        f = environment().qcloudInfo;
    }
    const QVariant v = f ? f(QStringLiteral("AvailableSyncToISV")) : QVariant();
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

// Message ids joined by "+" are the lines of one finished text.
QString messageText(const QString& ids) {
    if (!ids.contains(u'+')) return ids;
    QStringList lines;
    for (const QString& id : ids.split(u'+'))
        lines << localizedString(id);
    return lines.join(u'\n');
}

template <class Code> MessageMode build(Code code) {
    const qint64 raw = static_cast<qint64>(code);
    const Row* row = rowOf<Code>(raw);
    const bool cert = std::is_same_v<Code, PE::QVCertRegisterErrorCode>;
    MessageMode mode = cert ? MessageMode(QStringLiteral("IDS_TITLE_OK"), QString())
                            : MessageMode(QStringLiteral("IDS_MSG_YES"), QStringLiteral("IDS_MSG_NO"));
    mode.errCode = raw < 0 ? raw : GroupOf<Code>::base + raw;
    if (!row) return mode;
    mode.strInfo = messageText(QString::fromLatin1(row->message));
    const QStringList buttons = QString::fromLatin1(row->buttons).split(u' ', Qt::SkipEmptyParts);
    QString* titles[] = {&mode.strFirstButton, &mode.strSecondButton, &mode.strThirdButton};
    for (int i = 0; i < 3; ++i)
        *titles[i] = i < buttons.size() ? localizedString(buttons[i]) : QString();
    mode.showHelp = row->showHelp;
    if (row->showHelp) mode.topic = QString::fromLatin1(row->topic);
    return mode;
}

} // namespace

MessageMode::MessageMode(const QString& first, const QString& second)
    : strTxt(localizedString("IDS_Default_Window_Name")),
      strFirstButton(first.isEmpty() ? QString() : localizedString(first)),
      strSecondButton(second.isEmpty() ? QString() : localizedString(second)) {}

template <class Code> std::optional<Code> QVProfileError::codeFromRaw(qint64 raw) {
    if (!rowOf<Code>(raw)) return std::nullopt;
    return static_cast<Code>(raw);
}

template <class Code> qint64 QVProfileError::numberBase() {
    return GroupOf<Code>::base;
}

template <class Code> QString QVProfileError::caseName(Code code) {
    const Row* row = rowOf<Code>(static_cast<qint64>(code));
    return row ? QString::fromLatin1(row->name) : QString();
}

template <class Code> QList<Code> QVProfileError::allCodes() {
    QList<Code> codes;
    for (const Row& row : kRows)
        if (qstrcmp(row.group, GroupOf<Code>::name) == 0) codes << static_cast<Code>(row.raw);
    return codes;
}

#define QV_PROFILE_ERROR_INSTANTIATE(Code)                                                                   \
    template std::optional<PE::Code> QVProfileError::codeFromRaw<PE::Code>(qint64);                          \
    template qint64 QVProfileError::numberBase<PE::Code>();                                                  \
    template QString QVProfileError::caseName<PE::Code>(PE::Code);                                           \
    template QList<PE::Code> QVProfileError::allCodes<PE::Code>();
QV_PROFILE_ERROR_INSTANTIATE(QVSettingErrorCode)
QV_PROFILE_ERROR_INSTANTIATE(QVUIErrorCode)
QV_PROFILE_ERROR_INSTANTIATE(QVEnvErrorCode)
QV_PROFILE_ERROR_INSTANTIATE(QVCertRegisterErrorCode)
QV_PROFILE_ERROR_INSTANTIATE(QVManagerErrorCode)
QV_PROFILE_ERROR_INSTANTIATE(QVCloudCommunicationErrorCode)
#undef QV_PROFILE_ERROR_INSTANTIATE

MessageMode QVProfileError::generateMsgMode(QVSettingErrorCode code) {
    return build(code);
}
MessageMode QVProfileError::generateMsgMode(QVUIErrorCode code) {
    return build(code);
}
MessageMode QVProfileError::generateMsgMode(QVEnvErrorCode code) {
    MessageMode mode = build(code);
    if (code == QVEnvErrorCode::signOut)
        mode.strInfo = showAIControl() ? QStringLiteral("IDS_MSG_SIGNOUT_ERR_AI")
                                       : QStringLiteral("IDS_MSG_SIGNOUT_ERR");
    else if (code == QVEnvErrorCode::dataSyncRefreshTokenInvalid)
        mode.strInfo =
            formatMessage(localizedString("IDS_DATASYNCED_REFRESHTOKEN_ERROR_MSG"), {availableSyncService()});
    return mode;
}
MessageMode QVProfileError::generateMsgMode(QVCertRegisterErrorCode code) {
    return build(code);
}
MessageMode QVProfileError::generateMsgMode(QVManagerErrorCode code) {
    return build(code);
}
MessageMode QVProfileError::generateMsgMode(QVCloudCommunicationErrorCode code) {
    return build(code);
}

MessageMode QVProfileError::generateMsgMode() const {
    return std::visit([](auto code) { return generateMsgMode(code); }, value);
}

void QVProfileError::setEnvironment(Environment e) {
    std::lock_guard lock(environmentMutex);
    environment() = std::move(e);
}

QString formatMessage(const QString& text, const QVariantList& arguments) {
    static const QRegularExpression placeholder(QStringLiteral("%(\\d+)"));
    if (arguments.isEmpty()) return text;
    QString out;
    qsizetype last = 0;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const int n = m.captured(1).toInt();
        out += text.mid(last, m.capturedStart() - last);
        out += n >= 1 && n <= arguments.size() ? arguments[n - 1].toString() : m.captured();
        last = m.capturedEnd();
    }
    return out + text.mid(last);
}

} // namespace qv::profiles
