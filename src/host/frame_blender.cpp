// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/frame_blender.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// Turns a framebuffer of four colour numbers into an ARGB picture in which fast flicker is blended
// as on a slowly fading screen. follow drives it: it ends each display interval that is due, using
// the pixels seen so far, then observe records what has changed since. For every pixel the last
// two changes and the light at the last one are kept, from which endInterval decides between the
// plain colour, a kept outline and a blend. Row flags limit the redrawing to rows that need it.
// settle starts afresh from a finished picture.
constexpr int kPixels = kScreenWidthPx * kScreenHeightPx;
// A quarter of the minimum leaves room to subtract it from a real time, or shift it in skip,
// without overflow.
constexpr std::int64_t kLongAgoUs = std::numeric_limits<std::int64_t>::min() / 4;
constexpr int kLightFractionBits = 8;
constexpr int kLinearMax = 65535;
// Drops the fraction and four more bits to index srgbOfLinear: the largest light, 65535 << 8,
// becomes 4095, the last of its 4096 entries.
constexpr int kSrgbTableShift = 4 + kLightFractionBits;
// The persistence's decay factors, in 1/65536, for elapsed times in steps.
constexpr std::int64_t kDecayStepUs = 64;
// After eight persistence times about 0.03 % of the difference is left (e to the power -8), and
// lightAt takes the target as reached.
constexpr int kDecaySteps = static_cast<int>(8 * FrameBlender::kPersistenceUs / kDecayStepUs);

// Light adds up linearly, the eye and the display's values do not.
struct LightTables {
    std::array<std::uint16_t, 256> linearOfSrgb{};
    std::array<std::uint8_t, (kLinearMax >> 4) + 1> srgbOfLinear{};
    std::array<std::int32_t, kDecaySteps> decay{};

    LightTables()
    {
        for (int value = 0; value < 256; ++value) {
            const double s = value / 255.0;
            // The standard sRGB curve, with its straight piece near black; the loop below applies
            // its inverse.
            const double linear = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
            linearOfSrgb[value] = static_cast<std::uint16_t>(std::lround(linear * kLinearMax));
        }
        for (std::size_t i = 0; i < srgbOfLinear.size(); ++i) {
            const double linear = static_cast<double>(i << 4) / kLinearMax;
            const double s = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
            srgbOfLinear[i] = static_cast<std::uint8_t>(std::clamp(std::lround(s * 255), 0L, 255L));
        }
        for (int step = 0; step < kDecaySteps; ++step) {
            const double elapsed = static_cast<double>(step * kDecayStepUs) / FrameBlender::kPersistenceUs;
            decay[step] = static_cast<std::int32_t>(std::lround(65536.0 * std::exp(-elapsed)));
        }
    }
};

const LightTables& lightTables()
{
    static const LightTables tables;
    return tables;
}

std::uint32_t argb(int red, int green, int blue)
{
    return 0xFF000000u | (static_cast<std::uint32_t>(red) << 16) | (static_cast<std::uint32_t>(green) << 8) |
           static_cast<std::uint32_t>(blue);
}

std::uint32_t argb(const Rgb& rgb)
{
    return argb(rgb.red, rgb.green, rgb.blue);
}

// Index 0 is red, 1 green and 2 blue, by shifts of 16, 8 and 0.
int channel(std::uint32_t argb, int index)
{
    return static_cast<int>((argb >> (16 - 8 * index)) & 0xFF);
}

// Text is colour 3 on colour 0; what stands in colour 1 or 2 was drawn as a line.
bool isLineColour(int colour)
{
    return colour == 1 || colour == 2;
}

}  // namespace

FrameBlender::FrameBlender()
    : colourOf_(kPixels, 0),
      colourBefore_(kPixels, 0),
      changedUs_(kPixels, kLongAgoUs),
      changedBeforeUs_(kPixels, kLongAgoUs),
      lightAtChange_(kPixels, {0, 0, 0}),
      picture_(kPixels, argb(0, 0, 0)),
      lineDrawnUs_(kLongAgoUs)
{
    textRowChangedUs_.fill(kLongAgoUs);
    // Made with the buffers, not at the first picture.
    lightTables();
}

void FrameBlender::setContrast(Contrast contrast)
{
    // Or-ed so that a change still waiting for endInterval is not lost when the same contrast is
    // set again.
    coloursChanged_ = coloursChanged_ || contrast != contrast_;
    contrast_ = contrast;
}

void FrameBlender::takeColours(const ScreenState& state)
{
    const std::array<Rgb, 4> rgb = displayColours(state, contrast_);
    // Equal colours must return early: setting the flag below makes endInterval go through every
    // row.
    if (rgb == rgb_) {
        return;
    }
    const LightTables& tables = lightTables();
    rgb_ = rgb;
    for (std::size_t c = 0; c < rgb.size(); ++c) {
        const std::uint8_t values[3] = {rgb[c].red, rgb[c].green, rgb[c].blue};
        for (int ch = 0; ch < 3; ++ch) {
            light_[c][ch] = std::int32_t{tables.linearOfSrgb[values[ch]]} << kLightFractionBits;
        }
    }
    coloursChanged_ = true;
}

// Since its last change the pixel's light has moved from what it was then
// towards its colour, as a phosphor does.
FrameBlender::Light FrameBlender::lightAt(int pixel, std::int64_t atUs) const
{
    const Light& target = light_[colourOf_[pixel]];
    const std::int64_t step = (atUs - changedUs_[pixel]) / kDecayStepUs;
    // Also keeps the index inside the decay table.
    if (step >= kDecaySteps) {
        return target;
    }
    const std::int64_t factor =
        lightTables().decay[static_cast<std::size_t>(std::max<std::int64_t>(step, 0))];
    Light light{};
    for (int ch = 0; ch < 3; ++ch) {
        // The distance still to go shrinks by the factor: from 1000 towards 0, a factor of 32768
        // gives 500. The product can reach about 2 to the 40th, hence 64 bits.
        const std::int64_t away = lightAtChange_[pixel][ch] - target[ch];
        light[ch] = static_cast<std::int32_t>(target[ch] + away * factor / 65536);
    }
    return light;
}

// A line that flickers shows whole. One that the text wiped a moment after it
// was drawn stays until a line is drawn anywhere or the text row changes.
int FrameBlender::outlineColour(int pixel) const
{
    if (isLineColour(colourOf_[pixel])) {
        return colourOf_[pixel];
    }
    const std::int64_t wipedUs = changedUs_[pixel];
    const bool wasFlickering = wipedUs - changedBeforeUs_[pixel] < kFlickerWindowUs;
    // The wiping change also stamped its own text row with the same time, so that comparison must
    // allow equality. The one with lineDrawnUs_ is strict: a line drawn in the same observation
    // already ends the old outline.
    if (isLineColour(colourBefore_[pixel]) && wasFlickering && wipedUs > lineDrawnUs_ &&
        wipedUs >= textRowChangedUs_[static_cast<std::size_t>(pixel / kScreenWidthPx / kCellPx)]) {
        return colourBefore_[pixel];
    }
    return -1;
}

void FrameBlender::observe(const Framebuffer& pixels, std::uint64_t generation, std::int64_t nowUs)
{
    if (generation == generation_) {
        // Nothing changed, but the time still moves on, so that the next change is dated after
        // this look.
        observedUs_ = nowUs;
        return;
    }
    generation_ = generation;
    // The change happened somewhere since the last step boundary; the middle
    // is the fairest guess.
    const std::int64_t changeUs = std::max((observedUs_ + nowUs) / 2, intervalStartUs_);
    observedUs_ = nowUs;
    bool lineDrawn = false;
    for (int y = 0; y < kScreenHeightPx; ++y) {
        const int rowStart = y * kScreenWidthPx;
        const std::uint8_t* now = pixels.pixels.data() + rowStart;
        std::uint8_t* seen = colourOf_.data() + rowStart;
        if (std::memcmp(now, seen, kScreenWidthPx) == 0) {
            continue;
        }
        rowChanged_[y] = true;
        const int textRow = y / kCellPx;
        textRowChangedUs_[static_cast<std::size_t>(textRow)] = changeUs;
        // A new change in the text row ends the outlines kept there, so all pixel rows of that
        // cell row that hold one must be redrawn.
        for (int row = textRow * kCellPx; row < (textRow + 1) * kCellPx; ++row) {
            rowChanged_[row] = rowChanged_[row] || rowKeepsOutline_[row];
        }
        for (int x = 0; x < kScreenWidthPx; ++x) {
            if (now[x] == seen[x]) {
                continue;
            }
            const int p = rowStart + x;
            // A pixel that was still shows its new colour whole (see
            // endInterval); if it goes on changing, its light fades from there.
            const bool wasStill = changeUs - changedUs_[p] >= kFlickerWindowUs;
            // Must come before the assignments below: lightAt reads colourOf_, which seen points
            // into, and changedUs_.
            const Light light = wasStill ? Light{} : lightAt(p, changeUs);
            colourBefore_[p] = seen[x];
            seen[x] = now[x] & 3;
            lineDrawn = lineDrawn || isLineColour(seen[x]);
            lightAtChange_[p] = wasStill ? light_[seen[x]] : light;
            changedBeforeUs_[p] = changedUs_[p];
            changedUs_[p] = changeUs;
        }
    }
    if (lineDrawn) {
        lineDrawnUs_ = changeUs;
        // A line drawn anywhere ends every kept outline, also in rows whose own pixels stayed the
        // same.
        for (int y = 0; y < kScreenHeightPx; ++y) {
            rowChanged_[y] = rowChanged_[y] || rowKeepsOutline_[y];
        }
    }
}

// Brings picture_ up to date for endUs and tells whether any pixel of it changed. Rows where light
// is still fading stay active and are computed again each interval, even when the framebuffer no
// longer changes.
bool FrameBlender::endInterval(const ScreenState& state, std::int64_t endUs)
{
    takeColours(state);
    const LightTables& tables = lightTables();
    bool pictureChanged = false;
    for (int y = 0; y < kScreenHeightPx; ++y) {
        if (!rowChanged_[y] && !rowActive_[y] && !coloursChanged_) {
            continue;
        }
        bool rowActive = false;
        bool rowKeepsOutline = false;
        for (int p = y * kScreenWidthPx; p < (y + 1) * kScreenWidthPx; ++p) {
            std::uint32_t shown = 0;
            // Tests the change before the last, so a single recent change does not count as
            // flicker. With a window of 100 ms, changes at 0 and 300 are still at 310, while
            // changes at 290 and 300 blend until 390.
            const bool still = endUs - changedBeforeUs_[p] >= kFlickerWindowUs;
            const int outline = contrast_ == Contrast::high ? outlineColour(p) : -1;
            if (outline >= 0 && !(still && outline == colourOf_[p])) {
                shown = argb(rgb_[static_cast<std::size_t>(outline)]);
                rowActive = rowActive || !still;
                // Once still, a kept outline needs no work per interval; this flag lets observe
                // wake the row when something ends it.
                rowKeepsOutline = rowKeepsOutline || outline != colourOf_[p];
            } else if (still) {
                shown = argb(rgb_[colourOf_[p]]);
            } else {
                rowActive = true;
                const Light light = lightAt(p, endUs);
                int srgb[3] = {0, 0, 0};
                for (int ch = 0; ch < 3; ++ch) {
                    srgb[ch] = tables.srgbOfLinear[static_cast<std::size_t>(
                        std::clamp(light[ch], 0, kLinearMax << kLightFractionBits) >> kSrgbTableShift)];
                }
                // The old value stays unless some channel is off by more than kHysteresisLevels,
                // which stops shimmer from tiny ripples. With a limit of 4, 100 stays at 103 but
                // moves at 105, and then all three channels are replaced together.
                shown = picture_[p];
                for (int ch = 0; ch < 3; ++ch) {
                    if (std::abs(srgb[ch] - channel(shown, ch)) > kHysteresisLevels) {
                        shown = argb(srgb[0], srgb[1], srgb[2]);
                        break;
                    }
                }
            }
            if (shown != picture_[p]) {
                picture_[p] = shown;
                pictureChanged = true;
            }
        }
        rowChanged_[y] = false;
        rowActive_[y] = rowActive;
        rowKeepsOutline_[y] = rowKeepsOutline;
    }
    // Cleared only after the loop, since every row tests it.
    coloursChanged_ = false;
    intervalStartUs_ = endUs;
    return pictureChanged;
}

bool FrameBlender::follow(const Framebuffer& pixels, const ScreenState& state, std::uint64_t generation,
                          std::int64_t nowUs)
{
    bool changed = false;
    // Due intervals end before the new pixels are observed, so these cannot show in a picture of
    // an earlier moment. After a gap each one is made up in turn: with a step of 16, next at 100
    // and now 140, they end at 100, 116 and 132.
    while (nowUs >= nextIntervalUs_) {
        // endInterval stands first in the or; the other way round it would be skipped once changed
        // is true.
        changed = endInterval(state, nextIntervalUs_) || changed;
        nextIntervalUs_ += kDisplayIntervalUs;
    }
    observe(pixels, generation, nowUs);
    return changed;
}

// Moves every stored time by the same amount, so the ages of all changes stay as they were and the
// skipped time fades nothing. A time left out would fall out of step with the others.
void FrameBlender::skip(std::int64_t us)
{
    for (std::int64_t& changedUs : changedUs_) {
        changedUs += us;
    }
    for (std::int64_t& changedUs : changedBeforeUs_) {
        changedUs += us;
    }
    for (std::int64_t& changedUs : textRowChangedUs_) {
        changedUs += us;
    }
    lineDrawnUs_ += us;
    observedUs_ += us;
    intervalStartUs_ += us;
    nextIntervalUs_ += us;
}

// True when ending another interval would redraw nothing, as long as pixels and colours stay the
// same. Rows that merely keep an outline count as settled.
bool FrameBlender::settled() const
{
    const auto any = [](const auto& rows) { return std::find(rows.begin(), rows.end(), true) != rows.end(); };
    return !coloursChanged_ && !any(rowChanged_) && !any(rowActive_);
}

std::vector<std::uint32_t> FrameBlender::pictureAt(const ScreenState& state, std::int64_t nowUs,
                                                   Contrast contrast) const
{
    // Works on a full copy, so the running blend is untouched, at the cost of copying all pixel
    // buffers. A different contrast marks the colours as changed and so redraws every row.
    FrameBlender interval = *this;
    interval.setContrast(contrast);
    interval.endInterval(state, nowUs);
    return std::move(interval.picture_);
}

void FrameBlender::settle(const Framebuffer& pixels, const ScreenState& state, std::uint64_t generation,
                          std::int64_t nowUs)
{
    // Comes first because the loop uses rgb_ and light_. The flag it may set is cleared below, as
    // the whole picture is written here.
    takeColours(state);
    for (int p = 0; p < kPixels; ++p) {
        const int colour = pixels.pixels[static_cast<std::size_t>(p)] & 3;
        colourOf_[p] = static_cast<std::uint8_t>(colour);
        colourBefore_[p] = static_cast<std::uint8_t>(colour);
        // With both changes long ago every pixel is still, so its next change shows at once,
        // without a fade.
        changedUs_[p] = kLongAgoUs;
        changedBeforeUs_[p] = kLongAgoUs;
        lightAtChange_[p] = light_[colour];
        picture_[p] = argb(rgb_[colour]);
    }
    rowChanged_.fill(false);
    rowActive_.fill(false);
    rowKeepsOutline_.fill(false);
    coloursChanged_ = false;
    generation_ = generation;
    observedUs_ = nowUs;
    intervalStartUs_ = nowUs;
    nextIntervalUs_ = nowUs + kDisplayIntervalUs;
}
