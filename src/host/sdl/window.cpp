// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/sdl/window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/sdl/x11_guard.h"
#include "platform/screen.h"

namespace {

// The original screen showed its 320 x 200 pixels on a 4:3 tube.
constexpr int kShownHeightPx = 240;
// The floor for a scale chosen automatically, also used when the desktop's size is unknown; a
// scale that was asked for may go down to 1.
constexpr int kSmallestFittingScale = 2;

int shownHeight(bool squarePixels)
{
    return squarePixels ? kScreenHeightPx : kShownHeightPx;
}

// The largest whole scale whose picture fits the usable desktop, 0 when none does.
int largestScale(int usableWidth, int usableHeight, bool squarePixels)
{
    // Whole divisions drop the fraction, and the tighter side decides: 1920 x 1080 gives min(6, 4)
    // = 4 in the 4:3 shape and min(6, 5) = 5 with square pixels.
    return std::min(usableWidth / kScreenWidthPx, usableHeight / shownHeight(squarePixels));
}

bool sameRow(const std::uint32_t* before, const std::uint32_t* after, int row)
{
    const std::size_t start = static_cast<std::size_t>(row) * kScreenWidthPx;
    return std::memcmp(before + start, after + start, kScreenWidthPx * sizeof(std::uint32_t)) == 0;
}

}  // namespace

RowSpan changedRows(const std::uint32_t* before, const std::uint32_t* after)
{
    int first = 0;
    while (first < kScreenHeightPx && sameRow(before, after, first)) {
        ++first;
    }
    if (first == kScreenHeightPx) {
        return {};
    }
    // Row first is known to differ, so the scan from the bottom stops there at the latest and the
    // count is at least 1. Changes in rows 50 and 60 alone give {50, 11}, equal rows between them
    // included.
    int end = kScreenHeightPx;
    while (end > first && sameRow(before, after, end - 1)) {
        --end;
    }
    return {first, end - first};
}

PictureRect pictureRect(int drawableWidth, int drawableHeight, bool squarePixels)
{
    const int shapeHeight = shownHeight(squarePixels);
    PictureRect rect;
    // Compares the two shapes by cross-multiplying, in 64 bits, so nothing is rounded or
    // overflows. For 1920 x 1080 at 4:3, 460800 > 345600: the height is filled, the width becomes
    // 1440 and x 240.
    if (std::int64_t{drawableWidth} * shapeHeight > std::int64_t{drawableHeight} * kScreenWidthPx) {
        rect.height = drawableHeight;
        rect.width = static_cast<int>(std::int64_t{drawableHeight} * kScreenWidthPx / shapeHeight);
    } else {
        rect.width = drawableWidth;
        rect.height = static_cast<int>(std::int64_t{drawableWidth} * shapeHeight / kScreenWidthPx);
    }
    rect.x = (drawableWidth - rect.width) / 2;
    rect.y = (drawableHeight - rect.height) / 2;
    return rect;
}

PictureRect windowSizeAtScale(int scale, bool squarePixels)
{
    return {0, 0, scale * kScreenWidthPx, scale * shownHeight(squarePixels)};
}

int fittingScale(int usableWidth, int usableHeight, bool squarePixels)
{
    return std::max(largestScale(usableWidth, usableHeight, squarePixels), kSmallestFittingScale);
}

int scaleThatFits(int requested, int usableWidth, int usableHeight, bool squarePixels)
{
    // With an unknown desktop size there is nothing to check against, so the request stands.
    if (usableWidth <= 0 || usableHeight <= 0) {
        return requested;
    }
    // The request must be at least 1, because clamp needs its bounds in order. Where 4 is the
    // largest that fits, 6 becomes 4 and 3 stays 3.
    return std::clamp(largestScale(usableWidth, usableHeight, squarePixels), 1, requested);
}

Window::~Window()
{
    // Once the X11 window or its connection is gone, the SDL objects are left alone rather than
    // destroyed through it.
    if (x11WindowLost()) {
        return;
    }
    // Texture, renderer, window: each goes before what it was made from. The null checks cover a
    // start that failed part way.
    if (texture_ != nullptr) {
        SDL_DestroyTexture(texture_);
    }
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
}

std::string Window::open(const WindowOptions& options)
{
    squarePixels_ = options.squarePixels;
    SDL_Rect usable{0, 0, 0, 0};
    // A failed query counts as a desktop of 0 x 0, which gives scale 2 by default and leaves a
    // requested scale unchanged.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        usable = {0, 0, 0, 0};
    }
    int scale = fittingScale(usable.w, usable.h, squarePixels_);
    if (options.scale != 0) {
        scale = scaleThatFits(options.scale, usable.w, usable.h, squarePixels_);
        if (scale != options.scale) {
            std::fprintf(
                stderr,
                "quorvane: --scale %d does not fit on the desktop (%d x %d), the window opens at scale %d\n",
                options.scale, usable.w, usable.h, scale);
        }
    }
    const PictureRect size = windowSizeAtScale(scale, squarePixels_);
    // Hidden until the renderer is made, which may make the window anew: the
    // desktop sees one window.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (options.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    window_ = SDL_CreateWindow("QUORVANE", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                               size.height, flags);
    if (window_ == nullptr) {
        return SDL_GetError();
    }
    return {};
}

std::string Window::makeRenderer()
{
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer_ == nullptr) {
        // Without an accelerated renderer that waits for the display's refresh, drawing falls back
        // to software.
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer_ == nullptr) {
        return SDL_GetError();
    }
    // Only now: making the renderer may have made the window anew.
    guardX11Window(window_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 kScreenWidthPx, kScreenHeightPx);
    if (texture_ == nullptr) {
        return SDL_GetError();
    }
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    // The window appears only after every step that can fail has succeeded.
    SDL_ShowWindow(window_);
    return {};
}

void Window::show(const std::uint32_t* picture)
{
    constexpr int kPixels = kScreenWidthPx * kScreenHeightPx;
    RowSpan rows{0, kScreenHeightPx};
    // An empty copy means the texture holds no picture yet, so the first call sends all rows.
    if (shown_.empty()) {
        shown_.resize(kPixels);
    } else {
        rows = changedRows(shown_.data(), picture);
    }
    if (rows.count > 0) {
        const std::size_t start = static_cast<std::size_t>(rows.first) * kScreenWidthPx;
        const std::size_t length = static_cast<std::size_t>(rows.count) * kScreenWidthPx;
        // The copy must take the same rows as the texture, or the next comparison would miss
        // changes.
        std::copy_n(picture + start, length, shown_.begin() + static_cast<std::ptrdiff_t>(start));
        const SDL_Rect area{0, rows.first, kScreenWidthPx, rows.count};
        SDL_UpdateTexture(texture_, &area, picture + start,
                          kScreenWidthPx * static_cast<int>(sizeof(std::uint32_t)));
    }
    // Runs even when no row changed, so a pending redraw is served too.
    present();
}

void Window::present()
{
    int width = 0;
    int height = 0;
    // The size is in pixels, which can differ from window units on a high-DPI display, and is
    // asked for each time so that a resize needs no stored state.
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const PictureRect rect = pictureRect(width, height, squarePixels_);
    const SDL_Rect target{rect.x, rect.y, rect.width, rect.height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // Clearing paints the bars beside or above and below the picture black.
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
}

void Window::toggleFullscreen()
{
    // The state is read from SDL, so no member has to be kept in step with it.
    const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void Window::hide()
{
    SDL_HideWindow(window_);
}
