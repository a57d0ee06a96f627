/*
 * Keeps the process-wide state in file-local variables and gives access to it through static
 * methods. Numbers and flags are atomics, so reading or writing one needs no lock, while the four
 * texts share one mutex and go through readText and writeText. Each value stands alone: nothing
 * here makes a change of two values visible as one step.
 */
#include "RKXGlobalData.h"

#include <atomic>

namespace {

std::atomic<int> g_logLevel{0};
std::atomic<bool> g_silent{false}, g_fromInstaller{false}, g_integration{false}, g_installing{false},
    g_selfUpdate{false};
std::atomic<int> g_showingWnd{0};
std::mutex g_textsLock;
QString g_localLanguage, g_helpTopic, g_helpNotification, g_helpUpdatelist;

// Takes the variable by reference so that the copy is made while the lock is held; a copy made by
// the caller before the call would race with writeText.
QString readText(const QString& value) {
    std::lock_guard guard(g_textsLock);
    return value;
}

void writeText(QString& target, const QString& value) {
    std::lock_guard guard(g_textsLock);
    target = value;
}

} // namespace

// Created on first use, once even when several threads arrive together. Being recursive, it can be
// locked again by the thread that holds it.
std::recursive_mutex& RKXGlobalData::messageLock() {
    static std::recursive_mutex lock;
    return lock;
}

int RKXGlobalData::logLevel() {
    return g_logLevel;
}
void RKXGlobalData::setLogLevel(int level) {
    g_logLevel = level;
}
bool RKXGlobalData::isSilentStart() {
    return g_silent;
}
void RKXGlobalData::setIsSilentStart(bool value) {
    g_silent = value;
}
bool RKXGlobalData::isRunFromInstaller() {
    return g_fromInstaller;
}
void RKXGlobalData::setIsRunFromInstaller(bool value) {
    g_fromInstaller = value;
}
bool RKXGlobalData::isRunFromIntegration() {
    return g_integration;
}
void RKXGlobalData::setIsRunFromIntegration(bool value) {
    g_integration = value;
}
bool RKXGlobalData::isInstalling() {
    return g_installing;
}
void RKXGlobalData::setIsInstalling(bool value) {
    g_installing = value;
}
int RKXGlobalData::showingWnd() {
    return g_showingWnd;
}
void RKXGlobalData::setShowingWnd(int code) {
    g_showingWnd = code;
}
bool RKXGlobalData::isRunSelfUpdate() {
    return g_selfUpdate;
}
void RKXGlobalData::setIsRunSelfUpdate(bool value) {
    g_selfUpdate = value;
}
QString RKXGlobalData::localLanguage() {
    return readText(g_localLanguage);
}
void RKXGlobalData::setLocalLanguage(const QString& language) {
    writeText(g_localLanguage, language);
}
QString RKXGlobalData::helpTopicLink() {
    return readText(g_helpTopic);
}
void RKXGlobalData::setHelpTopicLink(const QString& link) {
    writeText(g_helpTopic, link);
}
QString RKXGlobalData::helpNotificationLink() {
    return readText(g_helpNotification);
}
void RKXGlobalData::setHelpNotificationLink(const QString& link) {
    writeText(g_helpNotification, link);
}
QString RKXGlobalData::helpUpdatelistLink() {
    return readText(g_helpUpdatelist);
}
void RKXGlobalData::setHelpUpdatelistLink(const QString& link) {
    writeText(g_helpUpdatelist, link);
}

// With no argument, or with two or more, the flags keep the values they had. The comparison is
// exact, so "yes" gives a visible start.
void RKXGlobalData::setRunModeFromArguments(const QStringList& arguments) {
    if (arguments.size() != 1) return;
    if (arguments.first() == u"RunFromInstaller") {
        setIsRunFromInstaller(true);
        setIsSilentStart(true);
    } else {
        setIsSilentStart(arguments.first() == u"YES");
    }
}

void RKXGlobalData::reset() {
    g_logLevel = 0;
    g_silent = g_fromInstaller = g_integration = g_installing = g_selfUpdate = false;
    g_showingWnd = 0;
    setLocalLanguage({});
    setHelpTopicLink({});
    setHelpNotificationLink({});
    setHelpUpdatelistLink({});
}
