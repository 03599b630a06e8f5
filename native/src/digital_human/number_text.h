#pragma once
// How numbers are written into engine URLs and into progress messages.
#include <string>

namespace pelkin::digital_human {

// Shortest decimal that reads back as `value`, never with an exponent, and
// without a fractional part when whole: 30 -> "30", 12.5 -> "12.5".
std::string plain_decimal(double value);

// Rounded to a whole number, halfway cases to the even neighbour: 12.5 -> "12".
std::string whole_number(double value);

}  // namespace pelkin::digital_human
