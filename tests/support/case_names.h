// Readable names for the cases of parameterized tests, for the name generator
// argument of INSTANTIATE_TEST_SUITE_P: GoogleTest accepts only letters,
// digits and '_' in a name, and without a generator ctest lists a case by the
// bytes of its parameter.
#pragma once

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace orva::test {

// Letters and digits kept, every other run of characters one '_', none at
// either end ("add.b r40, r50" -> "add_b_r40_r50").
inline std::string sanitized_name(std::string_view text) {
  std::string name;
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c)))
      name += c;
    else if (!name.empty() && name.back() != '_')
      name += '_';
  }
  if (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "case" : name;
}

// The sanitised text with the case index appended, so that cases with the same
// text stay apart ("add.b r40, r50", 3 -> "add_b_r40_r50_3").
inline std::string case_name(std::string_view text, size_t index) {
  return sanitized_name(text) + "_" + std::to_string(index);
}

// The generator for tables whose cases carry a `what` field.
struct WhatName {
  template <typename Info>
  std::string operator()(const Info& info) const {
    return case_name(info.param.what, info.index);
  }
};

}  // namespace orva::test
