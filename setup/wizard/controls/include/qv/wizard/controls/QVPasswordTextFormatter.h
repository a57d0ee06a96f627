#pragma once

// The wizard's password fields: at most maxLength UTF-16 units of printable ASCII, a space only
// after the first character; a refused edit leaves the field as it was. The profile windows'
// certificate password rule, with the field's own limit.

#include "qv/profiles/TextFormatters.h"

namespace qv::wizard {

class QVPasswordTextFormatter : public qv::profiles::QVPSWTextFormatter {
public:
    explicit QVPasswordTextFormatter(qint64 limit = 64) { maxLength = limit; }
};

} // namespace qv::wizard
