#include "progress_text.h"

#include "number_text.h"

namespace pelkin::digital_human {

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string percent_message(std::string_view prefix, double progress) {
  return std::string(prefix) + whole_number(progress * 100) + "%";
}

}  // namespace pelkin::digital_human
