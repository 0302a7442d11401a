#pragma once
// The value range of a numeric control: which steps and typed digits it
// takes.

#include <cstdlib>
#include <string>

namespace skinctl {

struct ValueRange {
  float minimum = 0.0f;
  float maximum = 100.0f;

  bool Holds(float value) const { return value >= minimum && value <= maximum; }
  // A digit typed anywhere in `text` is judged by the text with the digit
  // at its end, read as an integer.
  bool TakesDigit(const std::string& text, char digit) const {
    return Holds(float(std::atoi((text + digit).c_str())));
  }
};

}  // namespace skinctl
