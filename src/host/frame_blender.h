// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/display_colours.h"
#include "platform/screen.h"

inline constexpr std::int64_t kDisplayIntervalUs = 16667;

// Builds the picture a viewer of the screen sees from the framebuffer's states
// over program time. A pixel that changed at most once lately shows its
// colour as it stands. A pixel that keeps changing (the box cursor that each
// idle pass draws and the text rewrite wipes) shows its colours averaged over
// time in linear light, with a short persistence, and a hysteresis holds it
// still once the flicker is steady: an idle screen stops changing the picture.
// The picture is new at the end of each display interval: every
// kDisplayIntervalUs, or earlier when asked (after a key, see
// ScreenFollower). All of it in program time, so every host shows alike.
//
// In the high-contrast view the picture keeps where the box is, not how faint
// it is: a pixel that a line (colour 1 or 2) keeps crossing shows the line's
// colour whole, and so does one the text has just wiped, until a line is
// drawn anywhere or its text row changes again; so the box stays whole while
// the lesson waits for the correction, when the text no longer flickers.
class FrameBlender {
public:
    static constexpr std::int64_t kFlickerWindowUs = 100000;
    static constexpr std::int64_t kPersistenceUs = 50000;
    static constexpr int kHysteresisLevels = 12;

    FrameBlender();

    // The program at a step boundary: ends the display intervals due and
    // observes the framebuffer. Returns true when the picture changed.
    bool follow(const Framebuffer& pixels, const ScreenState& state, std::uint64_t generation,
                std::int64_t nowUs);
    // The colours shown; the whole picture takes them at the next interval.
    void setContrast(Contrast contrast);
    Contrast contrast() const { return contrast_; }
    // Ends a display interval at endUs, the last moment followed, before it is
    // due; returns true when the picture changed.
    bool endInterval(const ScreenState& state, std::int64_t endUs);
    std::int64_t intervalStartUs() const { return intervalStartUs_ + skippedUs_; }
    // Program time jumped by us while the screen only repeated what it did
    // before: the picture goes on from where it stood, as if no time had passed.
    // Costs nothing: the blender's own clock leaves out the time skipped.
    void skip(std::int64_t us) { skippedUs_ += us; }
    // True when the picture changes no more unless the framebuffer does.
    bool settled() const;
    // Shows the framebuffer exactly as it stands from now on.
    void settle(const Framebuffer& pixels, const ScreenState& state, std::uint64_t generation,
                std::int64_t nowUs);

    // 0xAARRGGBB, row by row.
    const std::vector<std::uint32_t>& picture() const { return picture_; }
    // The picture a display interval ending at nowUs, the last moment
    // followed, would show in that contrast; the blender goes on as if it had
    // not been asked.
    std::vector<std::uint32_t> pictureAt(const ScreenState& state, std::int64_t nowUs,
                                         Contrast contrast) const;

private:
    // Linear light, 16 bits and 8 more of fraction, for each of red, green, blue.
    using Light = std::array<std::int32_t, 3>;

    // The blender's own time, which every time it keeps is in: program time
    // without the time skipped.
    std::int64_t ownTime(std::int64_t programUs) const { return programUs - skippedUs_; }
    bool endOwnInterval(const ScreenState& state, std::int64_t endUs);
    // Cheap when the generation is the one seen last.
    void observe(const Framebuffer& pixels, std::uint64_t generation, std::int64_t nowUs);
    void takeColours(const ScreenState& state);
    Light lightAt(int pixel, std::int64_t atUs) const;
    // The line colour the high-contrast view shows at a pixel, or -1.
    int outlineColour(int pixel) const;

    std::vector<std::uint8_t> colourOf_;
    std::vector<std::uint8_t> colourBefore_;  // before its last change
    std::vector<std::int64_t> changedUs_;
    std::vector<std::int64_t> changedBeforeUs_;
    std::vector<Light> lightAtChange_;
    std::vector<std::uint32_t> picture_;
    std::array<bool, kScreenHeightPx> rowChanged_{};
    std::array<bool, kScreenHeightPx> rowActive_{};
    // Rows that show a line the text wiped; redone when a line is drawn or
    // their text row changes.
    std::array<bool, kScreenHeightPx> rowKeepsOutline_{};
    std::array<std::int64_t, kScreenHeightPx / kCellPx> textRowChangedUs_{};
    std::int64_t lineDrawnUs_ = 0;
    Contrast contrast_ = Contrast::faithful;

    std::array<Rgb, 4> rgb_{};
    std::array<Light, 4> light_{};
    bool coloursChanged_ = true;
    std::uint64_t generation_ = 0;
    std::int64_t observedUs_ = 0;
    std::int64_t intervalStartUs_ = 0;
    std::int64_t nextIntervalUs_ = kDisplayIntervalUs;
    std::int64_t skippedUs_ = 0;
};
