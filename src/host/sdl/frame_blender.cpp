/*
 * Turns a framebuffer of four colours, watched as it changes, into an ARGB picture in which
 * flickering pixels show as a steady mix and the others in their plain colour. observe credits the
 * time a pixel spent in the colour it leaves; endInterval blends those times in linear light,
 * starts the next interval and tells whether the picture changed. settle drops the history and
 * paints the screen as it stands. They share per-pixel times and per-row flags, and need times
 * that do not run backwards.
 */
#include "host/sdl/frame_blender.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <limits>

namespace {

constexpr int kPixels = kScreenWidthPx * kScreenHeightPx;
// A quarter of the minimum, so that subtracting it from a time of the run does not overflow and
// still gives an age beyond the flicker window.
constexpr std::int64_t kLongAgoUs = std::numeric_limits<std::int64_t>::min() / 4;
constexpr int kLinearMax = 65535;
constexpr int kLinearToSrgbShift = 4;

// Light adds up linearly, the eye and the display's values do not.
struct LightTables {
    std::array<std::uint16_t, 256> linearOfSrgb{};
    // 65535 >> 4 is 4095, so 4096 entries cover the linear range; the last one, for 65520, still
    // rounds to 255 and white stays white.
    std::array<std::uint8_t, (kLinearMax >> kLinearToSrgbShift) + 1> srgbOfLinear{};

    LightTables()
    {
        for (int value = 0; value < 256; ++value) {
            const double s = value / 255.0;
            const double linear = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
            linearOfSrgb[value] = static_cast<std::uint16_t>(std::lround(linear * kLinearMax));
        }
        for (std::size_t i = 0; i < srgbOfLinear.size(); ++i) {
            const double linear = static_cast<double>(i << kLinearToSrgbShift) / kLinearMax;
            const double s = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
            srgbOfLinear[i] = static_cast<std::uint8_t>(std::clamp(std::lround(s * 255), 0L, 255L));
        }
    }
};

const LightTables& lightTables()
{
    static const LightTables tables;
    return tables;
}

std::uint32_t argb(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return 0xFF000000u | (std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) | blue;
}

std::uint32_t argb(const Rgb& rgb)
{
    return argb(rgb.red, rgb.green, rgb.blue);
}

int channel(std::uint32_t argb, int shift)
{
    return static_cast<int>((argb >> shift) & 0xFF);
}

}  // namespace

FrameBlender::FrameBlender()
    : colourOf_(kPixels, 0),
      changedUs_(kPixels, kLongAgoUs),
      changedBeforeUs_(kPixels, kLongAgoUs),
      weightUs_(kPixels, {0, 0, 0, 0}),
      persisted_(kPixels, {0, 0, 0}),
      picture_(kPixels, argb(0, 0, 0))
{
}

void FrameBlender::takeColours(const ScreenState& state)
{
    const std::array<Rgb, 4> rgb = displayColours(state);
    if (rgb == rgb_) {
        return;
    }
    const LightTables& tables = lightTables();
    rgb_ = rgb;
    for (std::size_t c = 0; c < rgb.size(); ++c) {
        linear_[c] = {tables.linearOfSrgb[rgb[c].red], tables.linearOfSrgb[rgb[c].green],
                      tables.linearOfSrgb[rgb[c].blue]};
    }
    // Makes the next endInterval repaint rows in which no pixel changed.
    coloursChanged_ = true;
}

void FrameBlender::observe(const Framebuffer& pixels, std::uint64_t generation, std::int64_t nowUs)
{
    // Nothing was drawn, but the time moves on, as it is the earliest moment the next change can
    // have happened.
    if (generation == generation_) {
        observedUs_ = nowUs;
        return;
    }
    generation_ = generation;
    // The change happened somewhere since the last step boundary; the middle
    // is the fairest guess.
    const std::int64_t changeUs = std::max((observedUs_ + nowUs) / 2, intervalStartUs_);
    // With the last look at 1000 and this one at 3000 the change counts from 2000, or from 2500 if
    // the interval began there: time before that is already shared out.
    observedUs_ = nowUs;
    for (int y = 0; y < kScreenHeightPx; ++y) {
        const int rowStart = y * kScreenWidthPx;
        const std::uint8_t* now = pixels.pixels.data() + rowStart;
        std::uint8_t* seen = colourOf_.data() + rowStart;
        if (std::memcmp(now, seen, kScreenWidthPx) == 0) {
            continue;
        }
        rowChanged_[y] = true;
        for (int x = 0; x < kScreenWidthPx; ++x) {
            if (now[x] == seen[x]) {
                continue;
            }
            const int p = rowStart + x;
            // The old colour earns the time since it appeared or since the interval began,
            // whichever is later. endInterval adds the last colour's share, so the weights sum to
            // the interval's length.
            weightUs_[p][seen[x] & 3] += static_cast<std::int32_t>(changeUs - std::max(changedUs_[p], intervalStartUs_));
            seen[x] = now[x] & 3;
            // The last change but one decides whether a pixel flickers, so a single change after a
            // long rest shows at once, unblended.
            changedBeforeUs_[p] = changedUs_[p];
            changedUs_[p] = changeUs;
        }
    }
}

bool FrameBlender::endInterval(const ScreenState& state, std::int64_t endUs)
{
    takeColours(state);
    const std::int64_t lengthUs = endUs - intervalStartUs_;
    // An empty interval would divide by zero below; weights and flags are kept for the next one.
    if (lengthUs <= 0) {
        return false;
    }
    const LightTables& tables = lightTables();
    // How far to move towards the new average, in 65536ths. It grows with the interval, so the
    // fade does not hang on the frame rate; a length of kPersistenceUs gives 41427, about 63%.
    const auto alpha = static_cast<std::int64_t>(
        std::lround(65536.0 * (1.0 - std::exp(-static_cast<double>(lengthUs) / kPersistenceUs))));
    bool pictureChanged = false;
    for (int y = 0; y < kScreenHeightPx; ++y) {
        // An active row is worked on without new changes too, since its blend still moves and must
        // end in the plain colour once the window has passed.
        if (!rowChanged_[y] && !rowActive_[y] && !coloursChanged_) {
            continue;
        }
        bool rowActive = false;
        for (int p = y * kScreenWidthPx; p < (y + 1) * kScreenWidthPx; ++p) {
            std::array<std::int32_t, 4>& weightUs = weightUs_[p];
            const int colour = colourOf_[p];
            std::uint32_t shown;
            if (endUs - changedBeforeUs_[p] >= kFlickerWindowUs) {
                persisted_[p] = linear_[colour];
                shown = argb(rgb_[colour]);
            } else {
                rowActive = true;
                weightUs[colour] += static_cast<std::int32_t>(endUs - std::max(changedUs_[p], intervalStartUs_));
                std::array<std::uint8_t, 3> srgb{};
                for (int ch = 0; ch < 3; ++ch) {
                    std::int64_t sum = 0;
                    for (int c = 0; c < 4; ++c) {
                        sum += std::int64_t{weightUs[c]} * linear_[c][ch];
                    }
                    // Half white and half black averages 32767, which comes out near sRGB 187, not
                    // 128, once the persisted value has caught up.
                    const std::int64_t average = sum / lengthUs;
                    const std::int64_t before = persisted_[p][ch];
                    const std::int64_t after = before + (average - before) * alpha / 65536;
                    persisted_[p][ch] = static_cast<std::uint16_t>(std::clamp<std::int64_t>(after, 0, kLinearMax));
                    srgb[ch] = tables.srgbOfLinear[persisted_[p][ch] >> kLinearToSrgbShift];
                }
                shown = picture_[p];
                const int shifts[3] = {16, 8, 0};
                for (int ch = 0; ch < 3; ++ch) {
                    // Measured against the colour shown, not the last blend: small ripples leave
                    // the picture alone, while a slow drift adds up until it passes the limit.
                    if (std::abs(srgb[ch] - channel(shown, shifts[ch])) > kHysteresisLevels) {
                        shown = argb(srgb[0], srgb[1], srgb[2]);
                        break;
                    }
                }
            }
            // Cleared for settled pixels too, as observe adds weight to them as well.
            weightUs = {0, 0, 0, 0};
            if (shown != picture_[p]) {
                if (std::getenv("QV_DEBUG")) std::fprintf(stderr, "%lld px %d,%d %08x -> %08x\n", (long long)endUs, p % 320, p / 320, picture_[p], shown);
                picture_[p] = shown;
                pictureChanged = true;
            }
        }
        rowChanged_[y] = false;
        rowActive_[y] = rowActive;
    }
    coloursChanged_ = false;
    intervalStartUs_ = endUs;
    return pictureChanged;
}

void FrameBlender::settle(const Framebuffer& pixels, const ScreenState& state, std::uint64_t generation,
                          std::int64_t nowUs)
{
    takeColours(state);
    for (int p = 0; p < kPixels; ++p) {
        const int colour = pixels.pixels[p] & 3;
        colourOf_[p] = static_cast<std::uint8_t>(colour);
        changedUs_[p] = kLongAgoUs;
        changedBeforeUs_[p] = kLongAgoUs;
        weightUs_[p] = {0, 0, 0, 0};
        persisted_[p] = linear_[colour];
        picture_[p] = argb(rgb_[colour]);
    }
    rowChanged_.fill(false);
    rowActive_.fill(false);
    coloursChanged_ = false;
    generation_ = generation;
    observedUs_ = nowUs;
    intervalStartUs_ = nowUs;
}
