#pragma once

// Page targets: what happens on an event of a page (a button, an operation asking for the next
// step): the page to show or the message to show, and the operation to run first. Every page and
// every message with buttons owns a dictionary of them; the page frame selects one by event
// number, type mask and selected number.

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QueltPage;
class QueltMessage;
class QueltAction;

class QueltTarget {
public:
    // Selected numbers with a meaning of their own.
    static constexpr int64_t kNoSelection = -9;  // none was given
    static constexpr int64_t kLastSelected = -8; // the target of the list's last row
    static constexpr int64_t kAnySelection = -1; // the communication layer wants no particular one
    // The functional version a target's version check tests when none was given.
    static constexpr int64_t kNoVersionCheck = 9;

    QueltTarget(std::shared_ptr<QueltPage> page, std::shared_ptr<QueltMessage> message, int64_t no,
                int64_t type, std::shared_ptr<QueltAction> action, int64_t selectedNo, int64_t magicNo,
                int64_t versionCheckNo = kNoVersionCheck);

    static std::shared_ptr<QueltTarget> targetWithPage(std::shared_ptr<QueltPage> page, int64_t no,
                                                       int64_t type, std::shared_ptr<QueltAction> action,
                                                       int64_t selectedNo = kNoSelection,
                                                       int64_t magicNo = 0);
    static std::shared_ptr<QueltTarget> targetWithPageAndVersionCheck(std::shared_ptr<QueltPage> page,
                                                                      int64_t no, int64_t type,
                                                                      std::shared_ptr<QueltAction> action,
                                                                      int64_t versionCheckNo);
    static std::shared_ptr<QueltTarget> targetWithMessage(std::shared_ptr<QueltMessage> message, int64_t no,
                                                          int64_t type, std::shared_ptr<QueltAction> action,
                                                          int64_t selectedNo = kNoSelection);

    const std::shared_ptr<QueltPage>& thePage() const { return m_page; }
    const std::shared_ptr<QueltMessage>& theMessage() const { return m_message; }
    int64_t theNo() const { return m_no; }
    int64_t theType() const { return m_type; }
    const std::shared_ptr<QueltAction>& theAction() const { return m_action; }
    int64_t theSelectedNo() const { return m_selectedNo; }
    int64_t theMagicNo() const { return m_magicNo; }
    void setTheMagicNo(int64_t value) { m_magicNo = value; }
    int64_t theVersionCheckNo() const { return m_versionCheckNo; }
    void setTheVersionCheckNo(int64_t value) { m_versionCheckNo = value; }

    // "QueltTarget {thePage:... theMessage:... theNo:.. theType:.. theSelectedNo:.. }" for the log.
    QString description() const;

private:
    std::shared_ptr<QueltPage> m_page;
    std::shared_ptr<QueltMessage> m_message;
    int64_t m_no;
    int64_t m_type;
    std::shared_ptr<QueltAction> m_action;
    int64_t m_selectedNo;
    int64_t m_magicNo;
    int64_t m_versionCheckNo;
};

class QueltTargetDic {
public:
    void registTarget(std::shared_ptr<QueltTarget> target);

    // The target of an event: with `preferLast`, a target registered for the last-selected row wins
    // when there is one; otherwise the selection with `selectedNo`.
    std::shared_ptr<QueltTarget> selectTargetWithNo(int64_t no, int64_t typeMask, int64_t selectedNo,
                                                    bool preferLast) const;
    // The first target, in registration order, that matches the event number together with, in this
    // order of passes: mask and selected number; selected number; mask; nothing more. Null when no
    // target has the number.
    std::shared_ptr<QueltTarget> _selectTargetWithNo(int64_t no, int64_t typeMask, int64_t selectedNo) const;
    // Whether some target has the event number and a type with a bit in common with the mask.
    bool ifNeedTargetWithNo(int64_t no, int64_t typeMask) const;

    const std::vector<std::shared_ptr<QueltTarget>>& theTargetArray() const { return m_targets; }

private:
    std::vector<std::shared_ptr<QueltTarget>> m_targets;
};
