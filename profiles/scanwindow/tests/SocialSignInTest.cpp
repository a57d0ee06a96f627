// The social sign-in without a window: the provider, the sign-in address, the reply URL, the failed
// exchange's message, and the binding of a reply to the sign-in that asked for it.
#include "qv/profiles/scanwindow/SocialSignIn.h"

#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace qv::profiles;
using namespace qv::profiles::scanwindow;

// The provider is a number, 1 or 2 for the two known domains, and 0 stands for none, whether the
// domain is empty or differs just in letter case.
TEST(SocialSignIn, TheProviderByExactDomainAndTheAddress) {
    EXPECT_EQ(socialProviderFor(kMicrosoftDomain), 1);
    EXPECT_EQ(socialProviderFor(kAppleDomain), 2);
    EXPECT_EQ(socialProviderFor("Microsoft.com"), 0) << "letter case counts";
    EXPECT_EQ(socialProviderFor(""), 0);
    EXPECT_EQ(socialProviderTitleKey(2), "IDS_SOCIAL_APPLE_SIGNIN");

    const PendingSignIn pending = PendingSignIn::make();
    // The state is the key the router matches a reply by, so it has to be long and new for each
    // sign-in; two equal ones could hand a reply to the wrong waiter.
    EXPECT_GE(pending.state.size(), 40);
    EXPECT_NE(pending.state, PendingSignIn::make().state);
    // {0} takes the application's URL scheme in both places and {1} the provider's domain, while
    // the state and the challenge are added as query items the template does not name.
    const auto url = socialLoginURL("https://auth.example.invalid/{1}/login?redirect={0}://signin&back={0}",
                                    socialProviderDomain(1), pending);
    ASSERT_TRUE(url);
    const QUrl parsed(*url);
    EXPECT_EQ(parsed.path(), "/microsoft.com/login");
    const QUrlQuery q(parsed);
    EXPECT_EQ(q.queryItemValue("redirect", QUrl::FullyDecoded), "quvindrahome://signin");
    EXPECT_EQ(q.queryItemValue("back"), "quvindrahome");
    EXPECT_EQ(q.queryItemValue("state"), pending.state);
    // With S256 the address carries a SHA-256 hash and not the secret behind it; challenge() has
    // to give the same value each time it is asked.
    EXPECT_EQ(q.queryItemValue("code_challenge"), pending.challenge());
    EXPECT_EQ(q.queryItemValue("code_challenge_method"), "S256");
    EXPECT_FALSE(socialLoginURL("not a url", "x", pending));
}

TEST(SocialSignIn, TheReplyURLGivesItsCodeOrTheNetworkMessage) {
    // When code is repeated the first value counts, and an empty value or a name in another letter
    // case is no code. Both failures end in userErr2, so the log line is what tells a missing code
    // from an unreadable URL.
    struct Case {
        const char* url;
        const char* code; // nullptr: none
        const char* log;
    } cases[] = {
        {"quvindrahome://signin?code=abc&state=s", "abc", ""},
        {"quvindrahome://signin?code=first&code=second", "first", ""},
        {"quvindrahome://signin?code=", nullptr, "authorization_code is nil"},
        {"quvindrahome://signin?Code=abc", nullptr, "authorization_code is nil"},
        {"quvindrahome://signin", nullptr, "authorization_code is nil"},
        {"::", nullptr, "Invalid URL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const SignInReply r = signInReply(c.url);
        EXPECT_EQ(r.code.has_value(), c.code != nullptr);
        if (c.code) {
            EXPECT_EQ(*r.code, c.code);
        } else {
            EXPECT_EQ(r.error, QVEnvErrorCode::userErr2);
        }
        EXPECT_EQ(r.logLine, QString(c.log));
    }
}

TEST(SocialSignIn, TheFailedExchangesMessage) {
    EXPECT_EQ(signInErrorFor(0x13401), QVEnvErrorCode::userErr1);
    EXPECT_EQ(signInErrorFor(0x10500), QVEnvErrorCode::userErr1);
    EXPECT_EQ(signInErrorFor(0x10409), QVEnvErrorCode::socialExist);
    EXPECT_EQ(signInErrorFor(0x13402), QVEnvErrorCode::userLocked);
    // No error number at all is answered like 0x13402, not like the userErr1 numbers.
    EXPECT_EQ(signInErrorFor(std::nullopt), QVEnvErrorCode::userLocked);
}

TEST(SocialSignIn, AReplyReachesOnlyTheWaiterOfItsStateAndOnlyOnce) {
    auto& router = SignInReplyRouter::shared();
    QStringList first, second;
    // The router is shared by the whole process and the callbacks hold references to local lists,
    // so each waiter has to be used up or cancelled before the test ends.
    router.wait("s1", [&](const QString& url) { first << url; });
    router.wait("s2", [&](const QString& url) { second << url; });
    EXPECT_FALSE(router.deliver("quvindrahome://signin?code=x")) << "no state: dropped";
    EXPECT_FALSE(router.deliver("quvindrahome://signin?code=x&state=other"));
    EXPECT_TRUE(router.deliver("quvindrahome://signin?code=x&state=s2"));
    EXPECT_FALSE(router.deliver("quvindrahome://signin?code=y&state=s2")) << "a second reply finds no waiter";
    EXPECT_TRUE(first.isEmpty());
    EXPECT_EQ(second, QStringList{"quvindrahome://signin?code=x&state=s2"});
    router.cancel("s1");
    EXPECT_FALSE(router.deliver("quvindrahome://signin?code=x&state=s1"))
        << "a cancelled sign-in hears nothing";

    // An outside service's consent comes back with its nonce; a state, when there is one, decides.
    QStringList consent;
    router.wait("n1", [&](const QString& url) { consent << url; });
    // A state that matches no waiter is not rescued by a matching nonce, and the refused reply
    // leaves the n1 waiter in place, which is why the next delivery succeeds.
    EXPECT_FALSE(router.deliver("quvindrahome://authorize?state=other&nonce=n1"));
    EXPECT_TRUE(router.deliver("quvindrahome://authorize?nonce=n1"));
    EXPECT_FALSE(router.deliver("quvindrahome://authorize?nonce=n1")) << "once";
    EXPECT_EQ(consent, QStringList{"quvindrahome://authorize?nonce=n1"});
}
