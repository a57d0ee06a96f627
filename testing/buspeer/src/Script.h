#pragma once

// The bus peer's script: what to do when a message with a given ACTION arrives.
//
// One rule a line, "<ACTION or *> <step> [arguments]"; '#' starts a comment. "ACTION[KEY=VALUE]" matches
// only messages whose KEY reads as VALUE. The steps of every rule whose ACTION matches run in file order
// for each received message:
//   reply [ACTION]     send to the sender (SRC_NAME) ACTION (default: the action + "_RE") with
//                      SESSIONID and PROCESSSESSIONID echoed and the keys set so far
//   sessionreply [ACTION]  as reply, with SESSIONID echoed and no PROCESSSESSIONID (an engine's final
//                      reply, which the client must not take for progress)
//   progress N         send N messages <action>_PROGRESS with SESSIONID and PROGRESS = 1 .. N
//   processprogress N  send N progress dictionaries as the engine does: PROCESSSESSIONID only (no
//                      SESSIONID), with COMPLETE_COUNT = 1 .. N and TOTAL_COUNT = N
//   finished           send <action>_FINISHED with SESSIONID and the keys set so far
//   delay MS           wait before the next step (the sender is acknowledged already)
//   await FILE         wait until FILE exists (at most a minute) before the next step: the test
//                      decides when the peer goes on
//   error CODE         set ERRORCODE = CODE for the following replies
//   set KEY VALUE      set KEY (an integer when VALUE is one, else the text) for the following replies
//   setfile KEY FILE   set KEY to the value of the property list FILE for the following replies
//   search STORE       set FILES to the chunks of contents the message's SEARCH finds in the
//                      document store file STORE (the store's search for lists) and ERROR_CODE to
//                      0, for the following replies; ERROR_CODE -1 and no FILES when it cannot search
//   sendfile DEST FILE send to DEST the dictionaries of the property list FILE (one or an array)
//   exit [CODE]        leave once every message sent so far is out

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <vector>

namespace qv::buspeer {

struct Step {
    QString action; // "*" matches every action
    QString verb;
    QStringList args;
};

// Parses rules; false with `error` naming the line on a bad one.
bool parseRules(const QString& text, std::vector<Step>* steps, QString* error);
// The steps for one received message with this action, in order.
std::vector<Step> stepsFor(const std::vector<Step>& steps, const QString& action,
                           const QVariantMap& message = {});
// "12" -> 12, anything else -> the text.
QVariant scriptValue(const QString& text);

} // namespace qv::buspeer
