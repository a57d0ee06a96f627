// The scan session's message windows, kept off screen.

#include "ScanWindows.h"

#include "QVLog/QVLog.h"

#include <mutex>

namespace qv::resident {

namespace {

std::mutex g_presenterMutex;
ScanWindowPresenter g_presenter;

// Copies the presenter under the lock and calls it after the lock is released, so a presenter may
// itself call setScanWindowPresenter without deadlocking on this non-recursive mutex.
ScanWindowAnswer present(const ScanWindowRequest& request) {
    ScanWindowPresenter presenter;
    {
        std::lock_guard lock(g_presenterMutex);
        presenter = g_presenter;
    }
    if (presenter) return presenter(request);
    QVLOG_NOTICE("scan window %d: message %d, code 0x%llx.", int(request.kind), request.message,
                 static_cast<unsigned long long>(request.rawCode));
    return {};
}

} // namespace

// A window being presented keeps the copy it took; the replacement applies from the next open.
void setScanWindowPresenter(ScanWindowPresenter presenter) {
    std::lock_guard lock(g_presenterMutex);
    g_presenter = std::move(presenter);
}

void QVScanMessageWindow::setErrorWindowMembers(int message, int allPages, int paperCount, int64_t rawCode) {
    m_message = message;
    m_allPages = allPages;
    m_paperCount = paperCount;
    m_rawCode = rawCode;
}

// The request is a snapshot of the members at this moment, so setters called later show up only in
// the next open. The window counts as open once the presenter has returned, whatever the result.
int QVScanMessageWindow::open(ScanWindowKind kind) {
    m_request = ScanWindowRequest{kind,         m_mode,    m_message,    m_allPages,
                                  m_paperCount, m_rawCode, m_forceMerge, m_allWhitePages};
    m_answer = present(m_request);
    m_open = true;
    return m_answer.result;
}

} // namespace qv::resident
