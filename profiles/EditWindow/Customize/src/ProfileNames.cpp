/*
 * Decides which profile names count as used and proposes one that is not. takenNames filters the
 * profiles by kind and owner, nameTaken looks a name up in that result, and freeName counts
 * numbered suffixes upwards against it. These lookups compare through equalNames, so a composed
 * and a decomposed spelling are one name. No state is kept: profiles and owners come in with each
 * call.
 */
#include "qv/profiles/edit/ProfileNames.h"

#include "qv/profiles/TextCuts.h"

namespace qv::profiles::profile_names {

namespace {

// A tab is a control character outside Separator_Space, so it needs its own test. Line feeds match
// neither test and stay in the name.
bool blank(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

bool listed(const QStringList& names, const QString& name) {
    for (const QString& n : names)
        if (equalNames(n, name)) return true;
    return false;
}

QString suffix(int n) {
    return QStringLiteral("_(%1)").arg(n);
}

} // namespace

QString trimmed(const QString& name) {
    qsizetype begin = 0, end = name.size();
    while (begin < end && blank(name.at(begin)))
        ++begin;
    while (end > begin && blank(name.at(end - 1)))
        --end;
    return name.mid(begin, end - begin);
}

bool equalNames(const QString& a, const QString& b) {
    if (a == b) return true;
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

bool isCloudKind(qint64 kind) {
    return kind == 2 || kind == 3;
}

// Destination 2 is matched against the account without hyphens: "ab-cd-01" becomes "abcd01" and
// matches a UserID of "ABCD01". Destination 3 takes the account as written, or the common user.
// Without an account nothing matches, not even the common user.
bool ownsCloudProfile(const QVProfile& p, const Owners& owners) {
    if (!owners.accountID) return false;
    if (p.Destination == 2) {
        QString account = *owners.accountID;
        account.remove(QLatin1Char('-'));
        return p.UserID.compare(account, Qt::CaseInsensitive) == 0;
    }
    if (p.Destination == 3) {
        if (p.UserID.compare(*owners.accountID, Qt::CaseInsensitive) == 0) return true;
        return owners.commonUserID && p.UserID.compare(*owners.commonUserID, Qt::CaseInsensitive) == 0;
    }
    return false;
}

QStringList takenNames(const QList<QVProfile>& profiles, qint64 kind, const Owners& owners,
                       const QString& leaveOutID, bool allWithoutCommon) {
    QStringList names;
    for (const QVProfile& p : profiles) {
        if (!leaveOutID.isEmpty() && p.ProfileID == leaveOutID) continue;
        bool counts = false;
        // The kind only picks the rule. For either cloud kind, profiles of both destinations 2 and
        // 3 count.
        if (isCloudKind(kind))
            counts = ownsCloudProfile(p, owners);
        else if (owners.commonUserID)
            counts = p.UserID == *owners.commonUserID;
        else
            counts = allWithoutCommon;
        if (counts) names << p.SettingName;
    }
    return names;
}

bool nameTaken(const QString& name, const QList<QVProfile>& profiles, qint64 kind, const Owners& owners,
               const QString& leaveOutID, bool allWithoutCommon) {
    return listed(takenNames(profiles, kind, owners, leaveOutID, allWithoutCommon), name);
}

QString freeName(const QString& name, const QList<QVProfile>& profiles, qint64 kind, const Owners& owners,
                 const QString& copyBase) {
    // Nothing is left out: the proposal must differ from every name of the user, the edited one too.
    const QStringList taken = takenNames(profiles, kind, owners);
    QString base = name;
    int n = 1;
    QString tail = suffix(1);
    QString candidate;
    // A given name gets a suffix at once, even when it is itself unused. An empty name tries the
    // bare base first; n starts at 0 so that the first clash leads to "_(1)".
    if (name.isEmpty()) {
        base = copyBase.isEmpty() ? QStringLiteral("(1)") : copyBase;
        n = 0;
        candidate = base;
    } else {
        candidate = base + tail;
    }
    for (;;) {
        if (listed(taken, candidate)) {
            ++n;
            tail = suffix(n);
            candidate = base + tail;
            continue;
        }
        if (candidate.size() <= kNameLimit) return candidate;
        // Too long: the base is cut to leave room for the suffix, and the cut name is tested again;
        // a later number starts from the whole base once more.
        const QString cut = substringToIndexEnsureCharacterIntegrity(base, int(kNameLimit - tail.size()));
        candidate = cut + tail;
        if (!listed(taken, candidate)) return candidate;
        ++n;
        tail = suffix(n);
        candidate = base + tail;
    }
}

} // namespace qv::profiles::profile_names
