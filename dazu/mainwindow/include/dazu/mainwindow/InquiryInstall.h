#pragma once

// Sets the support inquiry sheet and the country file up for the home application: the one sheet
// controller of the run, the inquiry command, the privacy links of the inquiry and log-collection
// alerts, the country file of the terms-of-use command and its removal at start.

namespace qv::dazu {

class QVHInquiryWndCtl;

// When the application delegate is made; a later call installs the answers again, with the same
// controller.
void installInquiryWindow();
// The sheet controller of the run; null before installInquiryWindow().
QVHInquiryWndCtl* inquiryWnd();

} // namespace qv::dazu
