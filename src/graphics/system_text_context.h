// The platform context of the scratch bitmap: a text canvas the size of the
// bitmap, into which its rows are loaded around each piece of drawing.
#pragma once

#include <memory>

#include "graphics/bitmap.h"
#include "platform/text/system_fonts.h"

namespace orva {

class SystemTextContext final : public PlatformContext {
 public:
  explicit SystemTextContext(std::unique_ptr<TextCanvas> canvas) : canvas_(std::move(canvas)) {}
  TextCanvas& canvas() { return *canvas_; }

 private:
  std::unique_ptr<TextCanvas> canvas_;
};

}  // namespace orva
