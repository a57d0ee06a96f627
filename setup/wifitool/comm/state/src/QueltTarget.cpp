// Page targets and the dictionaries the frame selects them from.
#include "wifitool/QueltTarget.h"

namespace {

// Gives the address in hexadecimal, or "(null)", so a log line shows which of page and message a
// target has without needing their full types.
QString pointerText(const void* p) {
    return p ? QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(p), 16)
             : QStringLiteral("(null)");
}

} // namespace

// Takes the shared pointers by value and moves them into place, so the target shares ownership of
// its page, message and action. The factories below set either the page or the message and pass
// null for the other.
QueltTarget::QueltTarget(std::shared_ptr<QueltPage> page, std::shared_ptr<QueltMessage> message, int64_t no,
                         int64_t type, std::shared_ptr<QueltAction> action, int64_t selectedNo,
                         int64_t magicNo, int64_t versionCheckNo)
    : m_page(std::move(page)), m_message(std::move(message)), m_no(no), m_type(type),
      m_action(std::move(action)), m_selectedNo(selectedNo), m_magicNo(magicNo),
      m_versionCheckNo(versionCheckNo) {}

std::shared_ptr<QueltTarget> QueltTarget::targetWithPage(std::shared_ptr<QueltPage> page, int64_t no,
                                                         int64_t type, std::shared_ptr<QueltAction> action,
                                                         int64_t selectedNo, int64_t magicNo) {
    return std::make_shared<QueltTarget>(std::move(page), nullptr, no, type, std::move(action), selectedNo,
                                         magicNo);
}

// Fixes the selected number to kNoSelection and the magic number to 0. The other factories leave
// the version check at its default, kNoVersionCheck.
std::shared_ptr<QueltTarget> QueltTarget::targetWithPageAndVersionCheck(std::shared_ptr<QueltPage> page,
                                                                        int64_t no, int64_t type,
                                                                        std::shared_ptr<QueltAction> action,
                                                                        int64_t versionCheckNo) {
    return std::make_shared<QueltTarget>(std::move(page), nullptr, no, type, std::move(action), kNoSelection,
                                         0, versionCheckNo);
}

std::shared_ptr<QueltTarget> QueltTarget::targetWithMessage(std::shared_ptr<QueltMessage> message, int64_t no,
                                                            int64_t type, std::shared_ptr<QueltAction> action,
                                                            int64_t selectedNo) {
    return std::make_shared<QueltTarget>(nullptr, std::move(message), no, type, std::move(action), selectedNo,
                                         0);
}

QString QueltTarget::description() const {
    return QStringLiteral("QueltTarget {thePage:%1 theMessage:%2 theNo:%3 theType:%4 theSelectedNo:%5 }")
        .arg(pointerText(m_page.get()), pointerText(m_message.get()))
        .arg(m_no)
        .arg(m_type)
        .arg(m_selectedNo);
}

void QueltTargetDic::registTarget(std::shared_ptr<QueltTarget> target) {
    // Null targets are dropped here, which lets the selection loops use each entry without a test.
    if (target) m_targets.push_back(std::move(target));
}

std::shared_ptr<QueltTarget> QueltTargetDic::selectTargetWithNo(int64_t no, int64_t typeMask,
                                                                int64_t selectedNo, bool preferLast) const {
    if (preferLast)
        if (auto last = _selectTargetWithNo(no, typeMask, QueltTarget::kLastSelected)) return last;
    return _selectTargetWithNo(no, typeMask, selectedNo);
}

std::shared_ptr<QueltTarget> QueltTargetDic::_selectTargetWithNo(int64_t no, int64_t typeMask,
                                                                 int64_t selectedNo) const {
    // Returns the earliest registered target with the event number that also passes the given
    // test, so among equal candidates the order of registration decides.
    const auto first = [&](auto matches) -> std::shared_ptr<QueltTarget> {
        for (const auto& t : m_targets)
            if (t->theNo() == no && matches(*t)) return t;
        return nullptr;
    };
    // One common bit is enough: type 4 matches mask 6. A mask of 0 matches nothing, which leaves
    // the passes that ignore the mask.
    const auto masked = [typeMask](const QueltTarget& t) { return (t.theType() & typeMask) != 0; };
    const auto selected = [selectedNo](const QueltTarget& t) { return t.theSelectedNo() == selectedNo; };
    // The passes run from strict to loose, and the selected number outranks the mask. Take type 1
    // with selection -9 and type 2 with selection 3, both under the same event number: mask 1 with
    // selection 3 finds nothing in the first pass, and the second returns the type 2 target.
    if (auto t = first([&](const QueltTarget& x) { return masked(x) && selected(x); })) return t;
    if (auto t = first(selected)) return t;
    if (auto t = first(masked)) return t;
    // The last pass accepts the first target with the event number, so a caller can receive one
    // that fits neither the mask nor the selection.
    return first([](const QueltTarget&) { return true; });
}

// Stricter than the selection, since it has no fallback: it can be false for a number and mask for
// which _selectTargetWithNo still returns a target.
bool QueltTargetDic::ifNeedTargetWithNo(int64_t no, int64_t typeMask) const {
    for (const auto& t : m_targets)
        if (t->theNo() == no && (t->theType() & typeMask) != 0) return true;
    return false;
}
