#pragma once

// The social sign-in of the scan window without a window: the provider by its domain, the sign-in
// address, and the browser's reply. A sign-in is bound to its request: it makes a random state and a
// code verifier when it starts, the address carries the state and the verifier's challenge, and only
// the waiter of that state gets a reply URL; a URL without a pending state is dropped and logged.

#include "qv/profiles/ManagementCodes.h"

#include <QString>

#include <functional>
#include <map>
#include <mutex>
#include <optional>

namespace qv::profiles::scanwindow {

inline constexpr char kSignInScheme[] = "quvindrahome";
inline constexpr char kGoogleDomain[] = "google.com";
inline constexpr char kMicrosoftDomain[] = "microsoft.com";
inline constexpr char kAppleDomain[] = "apple.com";

// 0 Google, 1 Microsoft, 2 Apple: Microsoft's and Apple's domains by exact equality, anything else
// is Google.
int socialProviderFor(const QString& socialProviderName);
QString socialProviderDomain(int provider);
// "IDS_SOCIAL_GOOGLE_SIGNIN", "IDS_SOCIAL_MICROSOFT_SIGNIN", "IDS_SOCIAL_APPLE_SIGNIN".
QString socialProviderTitleKey(int provider);

// One sign-in in progress: its state and its code verifier (RFC 7636, S256).
struct PendingSignIn {
    QString state;
    QString verifier;
    QString challenge() const;
    static PendingSignIn make();
};

// The cloud's sign-in address with every "{0}" replaced by the program's scheme and every "{1}" by
// the provider's domain, then the sign-in's state and challenge added to its query; nullopt when the
// result is no URL.
std::optional<QString> socialLoginURL(const QString& address, const QString& domain,
                                      const PendingSignIn& pending);

// What a reply URL of a pending sign-in gives: the authorisation code, or the failure to tell
// (QVEnvErrorCode userErr2) with the line to log.
struct SignInReply {
    std::optional<QString> code;
    QVEnvErrorCode error = QVEnvErrorCode::userErr2;
    QString logLine;
};
SignInReply signInReply(const QString& url);

// The message of a failed code exchange by the cloud's "cloud_error_code": userErr1 for the listed
// authorisation faults, socialExist for 0x10409, userLocked otherwise (and without a code).
QVEnvErrorCode signInErrorFor(std::optional<qint64> cloudErrorCode);

// Where the program's reply URLs go: each waiter registers its state (an outside service's consent:
// its nonce); a URL reaches only the waiter whose state, or without one whose nonce, it carries, once.
// Thread-safe; the waiter runs on the delivering thread.
class SignInReplyRouter {
public:
    using Waiter = std::function<void(const QString& url)>;
    static SignInReplyRouter& shared();
    void wait(const QString& state, Waiter waiter);
    void cancel(const QString& state);
    // False (and logged) when the URL carries no pending state.
    bool deliver(const QString& url);

private:
    std::mutex mutex_;
    std::map<QString, Waiter> waiters_;
};

} // namespace qv::profiles::scanwindow
