#pragma once

// The message windows a running scan may need: the error and caution window, the continue-scan
// window, the front/back merge window, the v-ozav message window, the PDF password window and the
// multi-feed window. The daemon has no window classes for them yet: each controller keeps its
// window's state off screen and hands what the window would show to a presenter, which answers as
// the user would. Tests replace the presenter.

#include <QString>

#include <cstdint>
#include <functional>

namespace qv::resident {

enum class ScanWindowKind {
    Error,
    Caution,
    ContinueScan,
    FrontBackMerge,
    EScanMessage,
    PdfPassword,
    MultiFeed,
};

// What a window is opened with.
struct ScanWindowRequest {
    ScanWindowKind kind = ScanWindowKind::Error;
    uint8_t mode = 0;    // window mode (error and continue-scan windows)
    int message = 0;     // message number
    int allPages = 0;    // the scan's page count
    int paperCount = 0;  // scanned sheets
    int64_t rawCode = 0; // the code behind the message
    bool forceMerge = false;
    bool allWhitePages = false;
};

// What the window answers once shown.
struct ScanWindowAnswer {
    int result = 0;                 // the open result
    bool imageError = false;        // the window shows an image-processing error
    bool registrationError = false; // ... or a registration error
    bool canContinueScan = false;   // the user may go on scanning
    bool allWhitePages = false;     // the last pages were all white
};

using ScanWindowPresenter = std::function<ScanWindowAnswer(const ScanWindowRequest&)>;
// Replaces the presenter (nullptr restores the off-screen one, which logs and answers 0).
void setScanWindowPresenter(ScanWindowPresenter presenter);

// One window of a kind: opened through the presenter, open until closed; its answers stay valid
// after it closes.
class QVScanMessageWindow {
public:
    QVScanMessageWindow(ScanWindowKind kind, uint8_t mode) : m_kind(kind), m_mode(mode) {}

    ScanWindowKind kind() const { return m_kind; }
    uint8_t windowMode() const { return m_mode; }
    void setErrorWindowMembers(int message, int allPages, int paperCount, int64_t rawCode);
    void setForceMerge(bool on) { m_forceMerge = on; }
    bool forceMerge() const { return m_forceMerge; }
    void setAllWhitePages(bool on) { m_allWhitePages = on; }
    // Whether the pages of the last scan were all white (the window judged them when it was shown).
    bool isScanAllWhitePage() const { return m_answer.allWhitePages; }
    const ScanWindowRequest& lastRequest() const { return m_request; }

    // Shows the window as `kind` (Error or Caution for the error window): the open result.
    int open(ScanWindowKind kind);
    int open() { return open(m_kind); }
    void close() { m_open = false; }
    bool isWindowOpen() const { return m_open; }
    bool bImgErr() const { return m_answer.imageError; }
    bool bDBErr() const { return m_answer.registrationError; }
    bool canContinueScan() const { return m_answer.canContinueScan; }

private:
    ScanWindowKind m_kind;
    uint8_t m_mode;
    int m_message = 0;
    int m_allPages = 0;
    int m_paperCount = 0;
    int64_t m_rawCode = 0;
    bool m_forceMerge = false;
    bool m_allWhitePages = false;
    bool m_open = false;
    ScanWindowRequest m_request;
    ScanWindowAnswer m_answer;
};

} // namespace qv::resident
