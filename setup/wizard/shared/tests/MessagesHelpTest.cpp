// Confirmation messages through the recording alert presenter, and help addresses through a
// recording opener.

#include "qv/wizard/Help.h"
#include "qv/wizard/Messages.h"
#include "qv/wizard/SystemQueries.h"
#include "qv/wizard/WizardConstants.h"

#include "LogCapture.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/profiles/main/QVHelp.h"
#include "qv/strings/LocalizedString.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QUrl>
#include <QUrlQuery>

using namespace qv::wizard;
using qv::appkit::RecordingAlertPresenter;

namespace {

// Qt allows one application object per process, so the tests share this one. It is created on
// first use and not deleted. argc and argv are static because QApplication keeps referring to them
// for as long as it lives.
QApplication& app() {
    static int argc = 1;
    static char name[] = "wizardshared_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        // The platform is chosen while QApplication is being constructed, so the variable has to
        // be set before that. With "offscreen" the widgets need no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *a;
}

// Replaces the alert presenter for the length of one test, so that messages are recorded instead
// of shown.
class Messages : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        // The raw pointer is taken before the move, since ownership passes to setCurrent. recorder
        // must not be used after TearDown, which replaces the presenter.
        auto presenter = std::make_unique<RecordingAlertPresenter>(QString(), 0);
        recorder = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
    }
    void TearDown() override { qv::appkit::AlertPresenter::setCurrent(nullptr); }
    RecordingAlertPresenter* recorder = nullptr;
    // Member initialisers run before SetUp, and a QWidget can't be made without an application.
    // The comma expression therefore calls app() first and then creates the widget.
    std::unique_ptr<QWidget> owner = (app(), std::make_unique<QWidget>());
    // Must stay below owner: members are initialised in order of declaration, and this one
    // dereferences owner.
    QWidget& window = *owner;
};

// Is a QObject as well as a delegate, so it can be passed where the test below passes a plain
// QObject. It keeps the topics it was asked for, in order.
class HelpWindow : public QObject, public QVAlertDelegate {
public:
    QList<helpIconButtonTopic> asked;
    void alertShowHelp(const QVAlert& alert) override { asked << alert.helpIconTopic; }
};

// Collects addresses instead of opening them. The installed function captures this, so the
// destructor has to replace the environment before urls goes away. Because it resets the whole
// environment, two of these objects must not overlap.
class OpenedUrls {
public:
    OpenedUrls() {
        qv::profiles::QVHelp::setEnvironment({{}, [this](const QString& url) { urls << url; }});
    }
    ~OpenedUrls() { qv::profiles::QVHelp::setEnvironment({}); }
    QStringList urls;
};

} // namespace

TEST_F(Messages, ButtonsAreTheNonEmptyTitlesInOrderAndAnswerFromOneThousand) {
    MessageMode fresh;
    EXPECT_EQ(fresh.strInfo, QStringLiteral(" "));

    QList<qint64> responses;
    const auto record = [&responses](qint64 r) { responses << r; };
    // Four empty titles leave no button, so the message falls back to a single OK.
    showComfirmMessage(nullptr, &window, MessageMode::make("", "", "", ""), record);
    ASSERT_EQ(recorder->alerts().size(), 1);
    EXPECT_EQ(recorder->alerts()[0].buttons, QStringList{qv::strings::localizedString("IDS_BTN_OK")});
    EXPECT_EQ(recorder->alerts()[0].informative, QStringLiteral(" "));
    EXPECT_TRUE(recorder->shown()[0].sheet);
    EXPECT_EQ(recorder->shown()[0].parent, &window);

    // Empty titles are dropped without leaving a gap: OK in the second place becomes button 0 and
    // Cancel in the fourth becomes button 1.
    MessageMode mode = MessageMode::make("", IDS_BTN_OK, "", IDS_BTN_CANCEL);
    mode.strTxt = QStringLiteral("Continue?");
    showComfirmMessage(nullptr, &window, mode, record);
    const qv::appkit::Alert& two = recorder->alerts()[1];
    EXPECT_EQ(two.buttons, (QStringList{qv::strings::localizedString(IDS_BTN_OK),
                                        qv::strings::localizedString(IDS_BTN_CANCEL)}));
    EXPECT_EQ(two.defaultButton, 0);
    EXPECT_EQ(two.message, QStringLiteral("Continue?"));
    // Answers from now on with the second button.
    recorder->setAnswer(1);
    showComfirmMessage(nullptr, &window, mode, record);
    // The presenter answers from the event loop, as a sheet's end does.
    EXPECT_TRUE(responses.isEmpty());
    QCoreApplication::processEvents();
    // A response is 1000 plus the button's index. All three arrive during processEvents, after
    // setAnswer(1), yet the first two stay 1000: the answer is settled when the message is shown,
    // not when it is delivered.
    EXPECT_EQ(responses, (QList<qint64>{1000, 1000, 1001}));

    // Without a callback the sheet just closes.
    showComfirmMessage(nullptr, &window, mode, nullptr);
    EXPECT_EQ(recorder->alerts().size(), 4);
}

TEST_F(Messages, HelpReachesOnlyADelegateAndOnlyWithShowHelp) {
    HelpWindow delegate;
    // Names a topic but leaves the help flag off, which shows that a topic alone adds no help
    // button.
    MessageMode plain = MessageMode::make(IDS_BTN_OK);
    plain.helpIconTopic = helpIconButtonTopic::tb_connect_cannot;
    showComfirmMessage(&delegate, &window, plain, nullptr);
    EXPECT_FALSE(recorder->alerts()[0].hasHelp());
    EXPECT_FALSE(recorder->alerts()[0].onHelp);

    const MessageMode help =
        MessageMode::make(IDS_BTN_OK, "", "", "", true, helpIconButtonTopic::open_lcd_window);
    showComfirmMessage(&delegate, &window, help, nullptr);
    ASSERT_TRUE(recorder->alerts()[1].hasHelp());
    ASSERT_TRUE(recorder->alerts()[1].onHelp);
    // Calling the handler directly takes the place of a click on the help button and shows that
    // the topic reaches the delegate.
    recorder->alerts()[1].onHelp();
    EXPECT_EQ(delegate.asked, QList<helpIconButtonTopic>{helpIconButtonTopic::open_lcd_window});

    // A delegate of another kind: the help button is there and does nothing.
    QObject other;
    showComfirmMessage(&other, &window, help, nullptr);
    EXPECT_TRUE(recorder->alerts()[2].hasHelp());
    EXPECT_FALSE(recorder->alerts()[2].onHelp);

    // The accessory is compared by address, so the alert must carry this very widget.
    QLineEdit accessory;
    showComfirmMessage(nullptr, &window, MessageMode::make(IDS_BTN_OK, "", "", "", false, {}, &accessory),
                       nullptr);
    EXPECT_EQ(recorder->alerts()[3].accessory, &accessory);
}

TEST_F(Messages, WithoutAWindowNothingIsShownAndNoCallbackRuns) {
    qv::profiles::testing::LogCapture log;
    bool called = false;
    showComfirmMessage(nullptr, nullptr, MessageMode::make(IDS_BTN_OK), [&called](qint64) { called = true; });
    // Callbacks arrive through the event loop, so without this call a wrongly queued one would go
    // unnoticed and the test would pass.
    QCoreApplication::processEvents();
    EXPECT_TRUE(recorder->alerts().isEmpty());
    EXPECT_FALSE(called);
    // Exactly one message at level 1: the refusal is logged, and logged once.
    ASSERT_EQ(log.at(1).size(), 1);
    EXPECT_TRUE(log.at(1)[0].contains(QLatin1String("window is nil"))) << log.at(1)[0].toStdString();
}

TEST(WizardHelp, AddressesOfTheManualAndTheTroubleshootingCentre) {
    app();
    const QString tb = qv::profiles::QVHelp::troubleshootingBaseUrl();
    const QString manual = qv::profiles::QVHelp::manualBaseUrl();
    // One call and the address it should give. A deviceType of -1 stands for no device, id becomes
    // the part after "#", and origin becomes the "from" parameter.
    struct Case {
        const char* localization;
        qint64 deviceType;
        const char* topic;
        bool os;
        const char* id;
        const char* origin;
        QString url;
    };
    // Topics starting with "tb_" go to the troubleshooting site and the others to the manual.
    // Languages are spelled per site: "en" is "en-us" in troubleshooting, and "it" is "al" in the
    // manual. "top" opens top.html without a device and index.html with one. For the model, -1
    // leaves the parameter out, 0 leaves it empty, and the unknown 99 gives lower-case "falcon".
    const Case cases[] = {
        {"ja", 17, "tb_connect_usb", true, "", "QVDazu102",
         tb + "ja/p/forward?topicid=tb_connect_usb&model=Falcon&kind=pc&os=mac&from=QVDazu102"},
        {"en", -1, "tb_account_authentication", false, "", "",
         tb + "en-us/p/forward?topicid=tb_account_authentication&kind=pc"},
        {"en", -1, "top", false, "", "", manual + "quvindra_help/en/pc/topic/top.html"},
        {"en", 19, "top", false, "", "", manual + "quvindra_help/en/pc/topic/index.html?model=Condor"},
        {"en", 19, "ope_lcd_window", true, "", "",
         manual + "quvindra_help/en/pc/topic/ope_lcd_window.html?model=Condor&os=mac"},
        {"en", 51, "ope_profile_change_user", true, "ope_profile_display", "",
         manual + "quvindra_help/en/pc/topic/"
                  "ope_profile_change_user.html?model=Harrier&os=mac#ope_profile_display"},
        {"en", -1, "ope_lcd_window", true, "", "",
         manual + "quvindra_help/en/pc/topic/ope_lcd_window.html?os=mac"},
        {"en", 99, "ope_lcd_window", false, "", "",
         manual + "quvindra_help/en/pc/topic/ope_lcd_window.html?model=falcon"},
        {"it", 0, "ope_lcd_window", false, "", "",
         manual + "quvindra_help/al/pc/topic/ope_lcd_window.html?model="},
        {"it", -1, "tb_wifi_pc", false, "", "", tb + "it/p/forward?topicid=tb_wifi_pc&kind=pc"},
    };
    for (const Case& c : cases) {
        setPreferredLocalizationSource([&c] { return QString::fromLatin1(c.localization); });
        // Made anew for each case, so its list holds just this case's address.
        OpenedUrls opened;
        QVHelp::openURLInBrowser(c.deviceType, QLatin1String(c.topic), 0, c.os, QLatin1String(c.id),
                                 QLatin1String(c.origin));
        EXPECT_EQ(opened.urls, QStringList{c.url}) << c.topic << " " << c.deviceType;
    }
    // The source holds a reference to an element of cases, which ends with this function; a later
    // test would otherwise call it.
    setPreferredLocalizationSource({});

    OpenedUrls opened;
    // With 1 as the third argument nothing opens, although the same topic and device opened above
    // with 0.
    QVHelp::openURLInBrowser(17, QStringLiteral("tb_connect_usb"), 1, false, {}, {});
    EXPECT_TRUE(opened.urls.isEmpty());
}

TEST(WizardHelp, TextsFromCallersAddNoParameterAndOnlyHttpsSitesOpen) {
    app();
    OpenedUrls opened;
    // Topic, id and origin each contain "&" and "=" followed by something that looks like another
    // parameter. Pasted in unescaped, they would add a second model or an os value.
    QVHelp::openURLInBrowser(17, QStringLiteral("tb_a&model=x"), 0, false, QStringLiteral("x&from=y"),
                             QStringLiteral("QVDazu101&os=linux"));
    ASSERT_EQ(opened.urls.size(), 1);
    // The address is parsed rather than compared as text, so the checks hold whichever characters
    // are percent-encoded.
    const QUrl url(opened.urls[0]);
    const QUrlQuery query(url);
    // Asks for all values of "model", so a second one smuggled in through the topic would fail the
    // comparison.
    EXPECT_EQ(query.allQueryItemValues(QStringLiteral("model")), QStringList{QStringLiteral("Falcon")});
    EXPECT_EQ(query.queryItemValue(QStringLiteral("topicid"), QUrl::FullyDecoded),
              QStringLiteral("tb_a&model=x"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("from"), QUrl::FullyDecoded),
              QStringLiteral("QVDazu101&os=linux"));
    EXPECT_FALSE(query.hasQueryItem(QStringLiteral("os")));
    EXPECT_EQ(url.fragment(), QStringLiteral("x&from=y"));
    opened.urls.clear();
    // A topic becomes part of a path, so one that climbs through folders opens nothing.
    QVHelp::openURLInBrowser(17, QStringLiteral("../../etc"), 0, false, {}, {});
    EXPECT_TRUE(opened.urls.isEmpty());

    qv::Defaults::standard()->setValue(QLatin1String(qv::profiles::QVHelp::kTroubleshootingBaseKey),
                                       QStringLiteral("http://faq.quelt.example"));
    // The configured base address uses plain http, so a topic that normally opens is refused.
    QVHelp::openURLInBrowser(17, QStringLiteral("tb_connect_usb"), 0, false, {}, {});
    EXPECT_TRUE(opened.urls.isEmpty()) << opened.urls.join(u' ').toStdString();
    // The defaults are shared by the whole process, so the http address must not remain for later
    // tests.
    qv::Defaults::standard()->setValue(QLatin1String(qv::profiles::QVHelp::kTroubleshootingBaseKey),
                                       QVariant());
}

TEST(WizardHelp, HelpButtonTopicsOpenTheirPages) {
    app();
    setPreferredLocalizationSource([] { return QStringLiteral("en"); });
    OpenedUrls opened;
    openHelpForTopic(helpIconButtonTopic::open_lcd_window, 19);
    openHelpForTopic(helpIconButtonTopic::tb_connect_cannot, 19);
    // noErrorTopic still opens a page, the manual's index for the model. Its address ends after
    // the model, without the os parameter that the first page carries.
    openHelpForTopic(helpIconButtonTopic::noErrorTopic, 19);
    ASSERT_EQ(opened.urls.size(), 3);
    EXPECT_TRUE(opened.urls[0].endsWith(QLatin1String("/ope_lcd_window.html?model=Condor&os=mac")));
    EXPECT_TRUE(opened.urls[1].contains(QLatin1String("topicid=tb_connect_cannot&model=Condor")));
    EXPECT_TRUE(opened.urls[2].endsWith(QLatin1String("/pc/topic/index.html?model=Condor")));
    setPreferredLocalizationSource({});
}

TEST(WizardLanguage, LocalisationsByPrefixThenWhole) {
    struct Case {
        const char* localization;
        Languages language;
    };
    // A region isn't simply cut off: "pt-BR" gives Portuguese, but "de-CH" and "zh-HK" fall back
    // to English. "DE" shows that case doesn't matter, and the empty string and "sv" show the
    // fallback for no language and an unlisted one.
    for (const Case& c :
         {Case{"zh-Hant", Languages::LAN_ZT}, Case{"zh-HK", Languages::LAN_EN},
          Case{"pt-BR", Languages::LAN_PT}, Case{"de-CH", Languages::LAN_EN}, Case{"DE", Languages::LAN_DE},
          Case{"ja", Languages::LAN_JA}, Case{"ar", Languages::LAN_AR}, Case{"", Languages::LAN_EN},
          Case{"sv", Languages::LAN_EN}})
        EXPECT_EQ(languageForLocalization(QLatin1String(c.localization)), c.language) << c.localization;
}

// The completion page's tutorial video: offered for Japan in Japanese and for the United States,
// Canada and Britain in English; its page is the Japanese one only for Japan in Japanese, with the
// model's code when it has one, and only on an https site.
TEST(WizardVideo, OfferedAndAddressedByRegionAndLanguage) {
    app();
    struct Case {
        const char* region;
        const char* language;
        const char* code;
        QVShowVideo shown;
        const char* url; // empty: none
    };
    // Whether the video is offered and what its address is are separate answers: Japan in English
    // isn't offered the video but still has the English page's address. An empty region or
    // language gives no address, and an empty code drops the "d" parameter.
    const Case cases[] = {
        {"JP", "ja-JP", "HRR", QVShowVideo::DisPalyVideo,
         "https://www.quelt.example/quvindra/r/video/video_jp.html?v=200&d=HRR"},
        {"JP", "en-JP", "HRR", QVShowVideo::NoDisPlayVideo,
         "https://www.quelt.example/quvindra/r/video/video_en.html?v=200&d=HRR"},
        {"US", "en-US", "MRL", QVShowVideo::DisPalyVideo,
         "https://www.quelt.example/quvindra/r/video/video_en.html?v=200&d=MRL"},
        {"CA", "en-CA", "", QVShowVideo::DisPalyVideo,
         "https://www.quelt.example/quvindra/r/video/video_en.html?v=200"},
        {"GB", "en-GB", "HRR", QVShowVideo::DisPalyVideo,
         "https://www.quelt.example/quvindra/r/video/video_en.html?v=200&d=HRR"},
        {"CA", "fr-CA", "HRR", QVShowVideo::NoDisPlayVideo,
         "https://www.quelt.example/quvindra/r/video/video_en.html?v=200&d=HRR"},
        {"DE", "de-DE", "HRR", QVShowVideo::NoDisPlayVideo,
         "https://www.quelt.example/quvindra/r/video/video_en.html?v=200&d=HRR"},
        {"", "en-US", "HRR", QVShowVideo::NoDisPlayVideo, ""},
        {"US", "", "HRR", QVShowVideo::NoDisPlayVideo, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isDisplayVideo(c.region, c.language), c.shown) << c.region << " " << c.language;
        EXPECT_EQ(tutorialVideoUrl(c.region, c.language, c.code), QString::fromLatin1(c.url))
            << c.region << " " << c.language;
    }
    // A code is a query value: it adds no parameter of its own.
    EXPECT_EQ(tutorialVideoUrl("US", "en", "x&v=1"),
              "https://www.quelt.example/quvindra/r/video/video_en.html?v=200&d=x%26v%3D1");
    // Switching the main site to http makes the address empty even for a region and language that
    // are offered the video.
    qv::Defaults::standard()->setValue(QLatin1String(kMainSiteKey),
                                       QStringLiteral("http://www.quelt.example"));
    EXPECT_EQ(tutorialVideoUrl("US", "en", "HRR"), QString());
    // Clears the setting again, because other tests read the same defaults.
    qv::Defaults::standard()->setValue(QLatin1String(kMainSiteKey), QVariant());
}
