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
class FrameBlender {
public:
    static constexpr std::int64_t kFlickerWindowUs = 100000;
    static constexpr std::int64_t kPersistenceUs = 50000;
    static constexpr int kHysteresisLevels = 12;

    FrameBlender();

    // The framebuffer at a step boundary of the program. Cheap when the
    // generation is the one seen last.
    void observe(const Framebuffer& pixels, std::uint64_t generation, std::int64_t nowUs);
    // Ends the display interval at endUs; returns true when the picture changed.
    bool endInterval(const ScreenState& state, std::int64_t endUs);
    // Shows the framebuffer exactly as it stands from now on.
    void settle(const Framebuffer& pixels, const ScreenState& state, std::uint64_t generation,
                std::int64_t nowUs);

    // 0xAARRGGBB, row by row.
    const std::vector<std::uint32_t>& picture() const { return picture_; }

private:
    // Linear light, 16 bits and 8 more of fraction, for each of red, green, blue.
    using Light = std::array<std::int32_t, 3>;

    void takeColours(const ScreenState& state);
    Light lightAt(int pixel, std::int64_t atUs) const;

    std::vector<std::uint8_t> colourOf_;
    std::vector<std::int64_t> changedUs_;
    std::vector<std::int64_t> changedBeforeUs_;
    std::vector<Light> lightAtChange_;
    std::vector<std::uint32_t> picture_;
    std::array<bool, kScreenHeightPx> rowChanged_{};
    std::array<bool, kScreenHeightPx> rowActive_{};

    std::array<Rgb, 4> rgb_{};
    std::array<Light, 4> light_{};
    bool coloursChanged_ = true;
    std::uint64_t generation_ = 0;
    std::int64_t observedUs_ = 0;
    std::int64_t intervalStartUs_ = 0;
};
