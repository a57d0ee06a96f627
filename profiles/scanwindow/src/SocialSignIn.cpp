/*
 * Builds the address at which a social sign-in starts and matches the reply to the sign-in that
 * asked for it. PendingSignIn::make draws two random tokens; socialLoginURL sends the state and a
 * hash of the verifier, never the verifier itself. A waiter registered under the state with the
 * shared SignInReplyRouter receives the reply text once, through deliver. signInReply then reads
 * the authorisation code from such a text, and signInErrorFor sorts numeric error codes into the
 * few that the window tells apart.
 */
#include "qv/profiles/scanwindow/SocialSignIn.h"

#include "QVLog/QVLog.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>

namespace qv::profiles::scanwindow {

namespace {

// Returns the first value under the name, percent-decoded. `found` separates a parameter that is
// absent from one that is present but empty.
QString queryValue(const QUrl& url, const QString& name, bool* found) {
    const QUrlQuery query(url);
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key != name) continue;
        *found = true;
        return value;
    }
    *found = false;
    return {};
}

QString randomToken() {
    // The 32 bytes are eight 32-bit words for the generator. They encode to 43 characters without
    // padding, which is the shortest verifier PKCE accepts.
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(bytes.data()),
                                         reinterpret_cast<quint32*>(bytes.data() + bytes.size()));
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

// A name that is neither of the two gives 0, which the functions below treat as Google.
int socialProviderFor(const QString& name) {
    if (name == QLatin1String(kMicrosoftDomain)) return 1;
    if (name == QLatin1String(kAppleDomain)) return 2;
    return 0;
}

QString socialProviderDomain(int provider) {
    return QString::fromLatin1(provider == 1   ? kMicrosoftDomain
                               : provider == 2 ? kAppleDomain
                                               : kGoogleDomain);
}

QString socialProviderTitleKey(int provider) {
    return provider == 1   ? QStringLiteral("IDS_SOCIAL_MICROSOFT_SIGNIN")
           : provider == 2 ? QStringLiteral("IDS_SOCIAL_APPLE_SIGNIN")
                           : QStringLiteral("IDS_SOCIAL_GOOGLE_SIGNIN");
}

// The S256 form of PKCE: the hash in URL-safe base64 without padding. The verifier is plain ASCII,
// so toLatin1 loses nothing.
QString PendingSignIn::challenge() const {
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

PendingSignIn PendingSignIn::make() {
    return {randomToken(), randomToken()};
}

std::optional<QString> socialLoginURL(const QString& address, const QString& domain,
                                      const PendingSignIn& pending) {
    // The placeholders are filled before parsing, so the strict check sees the finished address.
    QString filled = address;
    filled.replace(QStringLiteral("{0}"), QLatin1String(kSignInScheme));
    filled.replace(QStringLiteral("{1}"), domain);
    QUrl url(filled, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;
    // Starts from the address's own query, because setQuery replaces the whole of it and
    // parameters already there would be lost.
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("state"), pending.state);
    query.addQueryItem(QStringLiteral("code_challenge"), pending.challenge());
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

SignInReply signInReply(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return {std::nullopt, QVEnvErrorCode::userErr2, QStringLiteral("Invalid URL")};
    bool found = false;
    const QString code = queryValue(url, QStringLiteral("code"), &found);
    // An empty code counts as a missing one.
    if (!found || code.isEmpty())
        return {std::nullopt, QVEnvErrorCode::userErr2, QStringLiteral("authorization_code is nil")};
    // The error field is filled here too: the presence of the code is what marks success.
    return {code, QVEnvErrorCode::userErr2, {}};
}

QVEnvErrorCode signInErrorFor(std::optional<qint64> code) {
    static const qint64 userErr1[] = {0x10401, 0x10500, 0x11401, 0x12401, 0x13401, 0x14401, 0x15400, 0x15401,
                                      0x16401, 0x17401, 0x1F401, 0x20401, 0x21401, 0x22401, 0x23401};
    // A missing code ends like an unknown one, as userLocked.
    if (!code) return QVEnvErrorCode::userLocked;
    for (const qint64 c : userErr1)
        if (c == *code) return QVEnvErrorCode::userErr1;
    if (*code == 0x10409) return QVEnvErrorCode::socialExist;
    return QVEnvErrorCode::userLocked;
}

SignInReplyRouter& SignInReplyRouter::shared() {
    static SignInReplyRouter router;
    return router;
}

void SignInReplyRouter::wait(const QString& state, Waiter waiter) {
    std::lock_guard lock(mutex_);
    // A second wait under the same state replaces the first waiter.
    waiters_[state] = std::move(waiter);
}

void SignInReplyRouter::cancel(const QString& state) {
    std::lock_guard lock(mutex_);
    waiters_.erase(state);
}

bool SignInReplyRouter::deliver(const QString& text) {
    bool found = false;
    // A sign-in comes back with its state, an outside service's consent with its nonce.
    QString state = queryValue(QUrl(text), QStringLiteral("state"), &found);
    if (!found) state = queryValue(QUrl(text), QStringLiteral("nonce"), &found);
    // The waiter is moved out under the lock and run after its release, so it can call wait or
    // cancel itself. Erasing it first means that a repeated reply finds nobody.
    Waiter waiter;
    {
        std::lock_guard lock(mutex_);
        const auto it = found ? waiters_.find(state) : waiters_.end();
        if (it != waiters_.end()) {
            waiter = std::move(it->second);
            waiters_.erase(it);
        }
    }
    if (!waiter) {
        // The URL's query may hold an authorisation code: it is not logged.
        QV_LOG_WARN(QStringLiteral("a sign-in reply without a pending sign-in was dropped"));
        return false;
    }
    waiter(text);
    return true;
}

} // namespace qv::profiles::scanwindow
