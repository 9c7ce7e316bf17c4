// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <SDL.h>

#include "host/sdl/window_options.h"

struct PictureRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PictureRect&) const = default;
};

// The 320 x 200 picture's place in a drawable of this size: as large as fits,
// centred, its shape kept (4:3, or square pixels).
PictureRect pictureRect(int drawableWidth, int drawableHeight, bool squarePixels);

// The window's size at a whole scale of the picture's shape.
PictureRect windowSizeAtScale(int scale, bool squarePixels);

// The largest whole scale whose window fits in the usable desktop area,
// at least 2.
int fittingScale(int usableWidth, int usableHeight, bool squarePixels);

// The scale asked for, or the largest that fits (at least 1) when its window
// would not fit on a usable desktop area of known size.
int scaleThatFits(int requested, int usableWidth, int usableHeight, bool squarePixels);

// The rows in which two pictures (320 x 200) differ: from the first that does
// to the last that does; none when they are the same.
struct RowSpan {
    int first = 0;
    int count = 0;
    bool operator==(const RowSpan&) const = default;
};
RowSpan changedRows(const std::uint32_t* before, const std::uint32_t* after);

// The window that shows the screen. Only the main thread uses it.
class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window, hidden; makeRenderer then makes what draws in it and
    // shows it. Each returns nothing when it succeeded, otherwise the reason.
    std::string open(const WindowOptions& options);
    std::string makeRenderer();
    // Takes a new picture (320 x 200, 0xAARRGGBB) and shows it. Only the rows
    // that changed go to the texture: after a key, the box's.
    void show(const std::uint32_t* picture);
    // Shows the last picture again (after a resize or an expose).
    void present();
    void toggleFullscreen();
    void hide();

private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::vector<std::uint32_t> shown_;  // what the texture holds, once it holds a picture
    bool squarePixels_ = false;
};
