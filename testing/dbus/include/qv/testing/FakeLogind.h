#pragma once

// A stand-in for the login manager on the private system bus (see ensureSystemBus): it owns
// org.freedesktop.login1, hands out sleep inhibitors (Inhibit returns a descriptor; the inhibitor
// ends when every copy of it is closed), emits PrepareForSleep when the test says so, and has one
// session (GetSessionByPID answers it for any process) whose Active property the test switches. It serves
// the bus from a thread of its own, so a program under test may call it from any thread.

#include <QString>

#include <memory>

namespace qv::testing {

class FakeLogind {
public:
    FakeLogind();
    ~FakeLogind();
    FakeLogind(const FakeLogind&) = delete;
    FakeLogind& operator=(const FakeLogind&) = delete;

    // False when the private system bus is missing or the name could not be owned.
    bool isValid() const;
    // Inhibitors held now with the given mode ("delay" or "block") for "sleep".
    int activeInhibitors(const QString& mode) const;
    // Inhibitors ever taken with the mode.
    int inhibitorsTaken(const QString& mode) const;
    // Emits PrepareForSleep(start).
    void prepareForSleep(bool start);
    // Sets the session's Active property and emits its change.
    void setSessionActive(bool active);
    static constexpr char kSessionPath[] = "/org/freedesktop/login1/session/_1";

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qv::testing
