// The engine's one rule for Shift JIS (code page 932) lead bytes, shared by the compatibility
// layer's conversions and the recognisers that walk Shift JIS texts byte by byte.
#pragma once

namespace glyphread::compat {

// True for the lead bytes of a double-byte character: 0x81 to 0x9F and 0xE0 to 0xFC.
bool isShiftJisLeadByte(unsigned char c);

} // namespace glyphread::compat
