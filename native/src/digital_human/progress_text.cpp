/*
 * Turns a progress fraction into display text, so prefix "P " and 0.5 give "P 50%".
 */
#include "progress_text.h"

#include "number_text.h"

namespace pelkin::digital_human {

std::string percent_message(std::string_view prefix, double progress) {
  return std::string(prefix) + whole_number(progress * 100) + "%";
}

}  // namespace pelkin::digital_human
