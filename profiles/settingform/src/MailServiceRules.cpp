/*
 * Builds the mail page address, turns window and policy answers into next steps, and waits a
 * limited time for a save to end. In MailAddressCheck, start launches a worker that waits on the
 * clock; either saveEnded or the posted timedOut reaches finish first, and running_ makes the
 * later one do nothing. waiting_ is the flag shared with the worker.
 */
#include "qv/profiles/settingform/MailServiceRules.h"

#include "qv/profiles/settingform/FormAlerts.h"

#include "qv/Clock.h"

#include <QCoreApplication>
#include <QThread>
#include <QUrlQuery>

namespace qv::profiles::settingform {

QString mailDocTypeWord(qint64 n) {
    switch (n) {
    case 1:
        return QStringLiteral("document");
    case 2:
        return QStringLiteral("card");
    case 3:
        return QStringLiteral("receipt");
    case 4:
        return QStringLiteral("photo");
    default:
        return QStringLiteral(""); // an empty value, still written as "doc_type="
    }
}

QUrl mailPageAddress(const QString& authorizeURI, const QString& language, const QString& profileID,
                     qint64 nAutoDocType) {
    QUrl url(authorizeURI);
    // Reading the existing query first keeps the parameters already in authorizeURI; the new ones
    // are appended to them.
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("lang"), language);
    query.addQueryItem(QStringLiteral("prof_id"), profileID);
    query.addQueryItem(QStringLiteral("doc_type"), mailDocTypeWord(nAutoDocType));
    url.setQuery(query);
    return url;
}

MailWindowAnswer mailWindowAnswer(int response, bool showServiceView) {
    // Without showServiceView the second button falls through to RestoreOnly, like any other
    // response.
    if (response == kFirstButton + 1 && showServiceView) return MailWindowAnswer::ReopenServiceSheet;
    if (response == kFirstButton) return MailWindowAnswer::CheckMailAddress;
    return MailWindowAnswer::RestoreOnly;
}

UsePolicyStep usePolicyStep(const QVariant& countryInfo, int policyCheck) {
    // The policy result counts only when the country is the string EU; a null or another type
    // continues.
    if (countryInfo.typeId() != QMetaType::QString || countryInfo.toString() != QLatin1String("EU"))
        return UsePolicyStep::Continue;
    if (policyCheck == 0) return UsePolicyStep::Continue;
    if (policyCheck == 1) return UsePolicyStep::AcceptNewerPolicy;
    return UsePolicyStep::Fail;
}

MailAddressCheck::MailAddressCheck(std::shared_ptr<qv::Clock> clock, QObject* parent)
    : QObject(parent), clock_(clock ? std::move(clock) : qv::Clock::shared()) {}

MailAddressCheck::~MailAddressCheck() {
    // The flag is cleared before the wake so that the worker finds its wait over, and the join
    // need not last until the deadline. Destroying a thread that is still joinable would end the
    // process.
    waiting_->store(false);
    clock_->wakeAll();
    if (waiter_.joinable()) waiter_.join();
}

void MailAddressCheck::start() {
    Q_ASSERT(QThread::currentThread() == thread());
    // A second start during a wait leaves the first deadline in force.
    if (running_) return;
    running_ = true;
    waiting_->store(true);
    const uint64_t deadline = clock_->nowMicros() + uint64_t(kWaitSeconds * 1e6);
    // The wait runs off the GUI thread; its end is posted by name, so that nothing the worker made
    // is read on the GUI thread. The destructor joins the worker, so `self` outlives the post.
    MailAddressCheck* self = this;
    auto waiting = waiting_;
    auto clock = clock_;
    waiter_ = std::thread([self, waiting, clock, deadline] {
        if (clock->waitUntilMicros(deadline, *waiting))
            QMetaObject::invokeMethod(self, "timedOut", Qt::QueuedConnection);
    });
}

void MailAddressCheck::timedOut() {
    finish(false);
}

void MailAddressCheck::saveEnded() {
    if (!running_) return;
    waiting_->store(false);
    clock_->wakeAll();
    finish(true);
}

void MailAddressCheck::finish(bool saved) {
    if (!running_) return;
    // Cleared before the signal, so a slot that calls saveEnded from inside it has no effect.
    running_ = false;
    waiting_->store(false);
    emit finished(saved);
}

} // namespace qv::profiles::settingform
