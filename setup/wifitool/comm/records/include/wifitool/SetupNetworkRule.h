#pragma once

// The rule by which a scanner derives the password of its setup network from the network's name.
// The scanner's firmware uses the same values; the scanner simulator in testing/ keeps its own copy.

namespace wifitool::setupnet {

// Rounds of the digest: the base count plus the value of the name's last character (a digit counts
// its value, a letter its place in the alphabet modulo 16, anything else 0).
inline constexpr int kBaseRounds = 7;
// Each password character is a 32-bit word of the digest modulo the alphabet's size, shifted right
// by this many bits first.
inline constexpr int kWordShift = 3;
inline constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

} // namespace wifitool::setupnet
