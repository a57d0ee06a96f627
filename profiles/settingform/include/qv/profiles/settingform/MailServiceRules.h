#pragma once

// The mail service of the internet pane: the settings page's address, the answer of the mail
// settings window, the use-policy step of EU accounts, and the mail-address check that waits for the
// profile's save.

#include <QObject>
#include <QUrl>
#include <QVariant>

#include <atomic>
#include <memory>
#include <thread>

namespace qv {
class Clock;
}

namespace qv::profiles::settingform {

// "document", "card", "receipt", "photo" for 1-4, else "".
QString mailDocTypeWord(qint64 nAutoDocType);
// The settings page: `authorizeURI` with "lang", "prof_id" and "doc_type" as an encoded query.
QUrl mailPageAddress(const QString& authorizeURI, const QString& language, const QString& profileID,
                     qint64 nAutoDocType);

// The mail settings window closed with `response`.
enum class MailWindowAnswer { ReopenServiceSheet, CheckMailAddress, RestoreOnly };
MailWindowAnswer mailWindowAnswer(int response, bool showServiceView);

// EU accounts accept the mail use policy first: 0 from the policy check continues at once, 1 asks
// for the newer policy, anything else fails. Other accounts continue.
enum class UsePolicyStep { Continue, AcceptNewerPolicy, Fail };
UsePolicyStep usePolicyStep(const QVariant& countryInfo, int policyCheck);

// Waits for the profile's save after the mail settings: ends on saveEnded() or after 30.5 s on the
// clock, whichever comes first, and then emits finished() once on the GUI thread.
class MailAddressCheck : public QObject {
    Q_OBJECT
public:
    static constexpr double kWaitSeconds = 30.5;
    explicit MailAddressCheck(std::shared_ptr<qv::Clock> clock, QObject* parent = nullptr);
    ~MailAddressCheck() override;
    void start();
    void saveEnded();
    bool isRunning() const { return running_; }

    Q_INVOKABLE void timedOut();

signals:
    void finished(bool saved);

private:
    void finish(bool saved);
    std::shared_ptr<qv::Clock> clock_;
    std::shared_ptr<std::atomic<bool>> waiting_ = std::make_shared<std::atomic<bool>>(false);
    std::thread waiter_;
    bool running_ = false;
};

} // namespace qv::profiles::settingform
