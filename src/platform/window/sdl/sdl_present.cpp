// The window's renderer and its streaming texture: the paint pass converts
// the presented rectangle of the screen bitmap straight into the locked
// texture, and a render shows the texture in the window; screenshots read
// the rendered window back. Where the only GL is one that rasterises on the
// CPU (a virtual display), the software renderer is used instead: it draws
// into the window's own pixels, so a paint draws and sends only the part
// that changed, where GL would redraw the whole window for every change.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/process/log_text.h"
#include "platform/window/screenshot_file.h"
#include "platform/window/sdl/sdl_platform.h"
#include "platform/window/sdl/sdl_platform_convert.h"

namespace orva {

namespace {

// Bitmap pixels are (spare, red, green, blue) in memory; as a little-endian
// word that is BGRX8888, and its byte swap is ARGB8888 / XRGB8888.
bool swap_converts_to(uint32_t format) {
  return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
}

const char* env_lookup(const char* name) { return std::getenv(name); }

// Whether the renderer draws through a GL that rasterises on the CPU.
bool renders_with_software_gl(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned);
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned GL_RENDERER_NAME = 0x1F01;
  const unsigned char* name = get_string ? get_string(GL_RENDERER_NAME) : nullptr;
  if (!name) return false;
  const std::string text(reinterpret_cast<const char*>(name));
  for (const char* rasteriser : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
    if (text.find(rasteriser) != std::string::npos) return true;
  }
  return false;
}

PixelRect united(const PixelRect& a, const PixelRect& b) {
  if (a.left >= a.right || a.top >= a.bottom) return b;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace

bool SdlPlatform::create_renderer() {
  // The window's own pixels, when a renderer draws into them, are sent to
  // the display as they are (not through another GL texture), so that a
  // part can be sent alone.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && renders_with_software_gl(renderer_)) {
    SDL_DestroyRenderer(renderer_);
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    // A video driver that cannot give a window its own pixels (Wayland)
    // refuses the software renderer: the GL one it had still draws.
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  }
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    std::fprintf(stderr, "orva: cannot create a renderer: %s\n", SDL_GetError());
    return false;
  }
  SDL_RendererInfo info{};
  const bool known = SDL_GetRendererInfo(renderer_, &info) == 0;
  renders_in_window_pixels_ = known && std::strcmp(info.name, "software") == 0;
  if (known && info.num_texture_formats > 0) {
    texture_format_ = info.texture_formats[0];
    // A format with a different size per pixel, or a planar one, cannot
    // take the bitmap's rows.
    if (SDL_ISPIXELFORMAT_FOURCC(texture_format_) || SDL_BYTESPERPIXEL(texture_format_) != 4) {
      texture_format_ = SDL_PIXELFORMAT_ARGB8888;
    }
  }
  return true;
}

bool SdlPlatform::ensure_texture(int width, int height) {
  if (!renderer_ || width <= 0 || height <= 0) return false;
  if (texture_ && width == texture_width_ && height == texture_height_) return true;
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = SDL_CreateTexture(renderer_, texture_format_, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!texture_) {
    std::fprintf(stderr, "orva: cannot create a %dx%d texture: %s\n", width, height, SDL_GetError());
    texture_width_ = texture_height_ = 0;
    return false;
  }
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  texture_width_ = width;
  texture_height_ = height;
  texture_changed_ = PixelRect{0, 0, width, height};  // all of it is new
  // A new screen starts black, as the bitmap does.
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
    for (int y = 0; y < height; ++y)
      std::memset(static_cast<uint8_t*>(pixels) + size_t(y) * pitch, 0, size_t(width) * 4);
    SDL_UnlockTexture(texture_);
  }
  return true;
}

void SdlPlatform::present_pixels(const ScreenPixels& screen, const PixelRect& rect) {
  if (!screen.pixels || !ensure_texture(screen.width, screen.height)) return;
  const int left = std::max(0, rect.left), top = std::max(0, rect.top);
  const int right = std::min(screen.width, rect.right), bottom = std::min(screen.height, rect.bottom);
  if (left >= right || top >= bottom) return;
  const SDL_Rect r{left, top, right - left, bottom - top};
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, &r, &pixels, &pitch) != 0) return;
  const uint8_t* src = screen.pixels + size_t(top) * screen.line_length + size_t(left) * 4;
  auto* dst = static_cast<uint8_t*>(pixels);
  if (swap_converts_to(texture_format_)) {
    swap_pixels_to_argb(dst, size_t(pitch), src, size_t(screen.line_length), r.w, r.h);
  } else {
    SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_BGRX8888, src, screen.line_length, texture_format_, dst, pitch);
  }
  SDL_UnlockTexture(texture_);
  texture_changed_ = united(texture_changed_, {left, top, right, bottom});
}

void SdlPlatform::render_changed() {
  if (!renders_in_window_pixels_ || screenshot_pending_ || !texture_) {
    render();
    return;
  }
  const PixelRect changed = texture_changed_;
  texture_changed_ = PixelRect{};
  const int factor = options_.scale * density();
  const ViewSize view = view_size();
  const int w = std::min(view.width, texture_width_), h = std::min(view.height, texture_height_);
  const int left = std::max(0, changed.left), top = std::max(0, changed.top);
  const int right = std::min(w, changed.right), bottom = std::min(h, changed.bottom);
  if (left >= right || top >= bottom) return;  // nothing the window shows changed
  const SDL_Rect src{left, top, right - left, bottom - top};
  const SDL_Rect dst{left * factor, top * factor, src.w * factor, src.h * factor};
  SDL_RenderCopy(renderer_, texture_, &src, &dst);
  SDL_RenderFlush(renderer_);
  SDL_UpdateWindowSurfaceRects(window_, &dst, 1);
}

void SdlPlatform::render() {
  if (!renderer_) return;
  texture_changed_ = PixelRect{};
  // Black where the window is larger than the screen bitmap, as a new screen is.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const int factor = options_.scale * density();
  const ViewSize view = view_size();
  const int w = std::min(view.width, texture_width_), h = std::min(view.height, texture_height_);
  if (texture_ && w > 0 && h > 0) {
    const SDL_Rect src{0, 0, w, h};
    const SDL_Rect dst{0, 0, w * factor, h * factor};
    SDL_RenderCopy(renderer_, texture_, &src, &dst);
  }
  if (screenshot_pending_) {
    screenshot_pending_ = false;
    take_screenshot();
  }
  SDL_RenderPresent(renderer_);
}

void SdlPlatform::take_screenshot() {
  // The window shows the screen at `factor` device pixels per screen pixel,
  // nearest-neighbour: every factor-th pixel gives the bitmap back exactly.
  const int factor = options_.scale * density();
  const ViewSize view = view_size();
  const int w = std::min(view.width, texture_width_), h = std::min(view.height, texture_height_);
  if (w <= 0 || h <= 0) {
    std::fprintf(stderr, "orva: nothing to take a screenshot of\n");
    return;
  }
  const int dw = w * factor, dh = h * factor;
  std::vector<uint8_t> device(size_t(dw) * size_t(dh) * 3);
  const SDL_Rect r{0, 0, dw, dh};
  if (SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_RGB24, device.data(), dw * 3) != 0) {
    std::fprintf(stderr, "orva: cannot read the window's pixels: %s\n", SDL_GetError());
    return;
  }
  std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::memcpy(&rgb[(size_t(y) * w + x) * 3], &device[(size_t(y) * factor * dw + size_t(x) * factor) * 3], 3);
    }
  }
  const std::string folder = options_.screenshot_dir.empty() ? pictures_folder(env_lookup) : options_.screenshot_dir;
  const std::string path = screenshot_path(folder, title_);
  if (!write_png_rgb(path, w, h, rgb)) {
    write_log_line(stderr, "orva: cannot write the screenshot ", path);
    return;
  }
  last_screenshot_ = path;
  if (options_.log_screenshots) write_log_line(stderr, "orva: screenshot saved to ", path);
}

}  // namespace orva
