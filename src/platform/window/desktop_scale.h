// The scale the desktop asks of high-density displays, for a window whose
// scale the player did not choose: so that a game is not a postage stamp on
// a 4K screen.
#pragma once

#include <optional>
#include <string>

namespace orva {

struct DesktopScaleHints {
  bool wayland = false;           // the window is a Wayland surface
  std::string gdk_scale;          // $GDK_SCALE (a whole number)
  std::string qt_scale_factor;    // $QT_SCALE_FACTOR (may have a fraction)
  std::optional<double> xft_dpi;  // the X resource Xft.dpi
};

// 1 to 8. On Wayland the compositor's output scale already applies to
// window points (the renderer draws at the output's density), so the scale
// in points is 1. On X: GDK_SCALE, else QT_SCALE_FACTOR rounded, else
// Xft.dpi / 96 rounded (144 and up gives 2), else 1.
int desktop_scale(const DesktopScaleHints& hints);

// The value of Xft.dpi in an X resource database's text, if it has one.
std::optional<double> xft_dpi_in(const std::string& resources);

}  // namespace orva
