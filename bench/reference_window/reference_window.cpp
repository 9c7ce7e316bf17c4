// SPDX-License-Identifier: GPL-3.0-or-later
// The reference of the window benchmarks: the least an SDL2 window does. It
// opens as the program's window does (hidden until its renderer is made,
// accelerated with vsync), shows one cyan picture and then only waits for
// events; each key press shows the other colour at once.
//   reference_window [SCALE]
#include <SDL.h>

#include <cstdlib>
#include <cstdint>
#include <vector>

int main(int argc, char** argv)
{
    const int scale = argc > 1 ? std::atoi(argv[1]) : 1;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("REFERENCE", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          320 * scale, 240 * scale, SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 320, 200);
    SDL_ShowWindow(window);
    std::vector<std::uint32_t> picture(320 * 200, 0xFF00AAAA);
    const auto show = [&] {
        SDL_UpdateTexture(texture, nullptr, picture.data(), 320 * 4);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    };
    show();
    SDL_Event event;
    while (SDL_WaitEvent(&event) != 0 && event.type != SDL_QUIT) {
        if (event.type == SDL_KEYDOWN) {
            for (std::uint32_t& pixel : picture) {
                pixel ^= 0x00AAAA00;
            }
            show();
        } else if (event.type == SDL_WINDOWEVENT) {
            show();
        }
    }
    SDL_Quit();
    return 0;
}
