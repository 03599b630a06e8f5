#pragma once
// What the jobs share when they read an engine status.
#include <string>
#include <string_view>

namespace pelkin::digital_human {

// "{prefix}{progress x 100, whole}%", the message when the engine sent none.
std::string percent_message(std::string_view prefix, double progress);

}  // namespace pelkin::digital_human
