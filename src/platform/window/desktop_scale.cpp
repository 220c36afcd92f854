/*
 * Picks a whole-number window scale from the desktop's hints. A text hint goes through number(),
 * and one that is missing or unreadable falls through to the next source. xft_dpi_in() reads its
 * value with the same parser.
 */
#include "platform/window/desktop_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace orva {

namespace {

constexpr int MAX_SCALE = 8;

std::optional<double> number(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  while (*end == ' ' || *end == '\t') ++end;
  // Text left over, as in "2x", rejects the whole value; blanks alone convert to 0 and fail the
  // last test.
  if (*end != '\0' || !std::isfinite(v) || v <= 0) return std::nullopt;
  return v;
}

int rounded_scale(double v) { return std::clamp(static_cast<int>(std::floor(v + 0.5)), 1, MAX_SCALE); }

}  // namespace

int desktop_scale(const DesktopScaleHints& hints) {
  if (hints.wayland) return 1;
  // Floored first, so 1.9 gives 1 rather than 2.
  if (const auto gdk = number(hints.gdk_scale)) return rounded_scale(std::floor(*gdk));
  if (const auto qt = number(hints.qt_scale_factor)) return rounded_scale(*qt);
  if (hints.xft_dpi && *hints.xft_dpi > 0) return rounded_scale(*hints.xft_dpi / 96.0);
  return 1;
}

std::optional<double> xft_dpi_in(const std::string& resources) {
  std::istringstream in(resources);
  for (std::string line; std::getline(in, line);) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos || line.substr(0, colon) != "Xft.dpi") continue;
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    // The first matching line decides, even when its value is unreadable.
    return number(value);
  }
  return std::nullopt;
}

}  // namespace orva
