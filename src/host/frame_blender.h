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
// kDisplayIntervalUs, and after a key at every millisecond until it shows the
// key's answer. All of it in program time, so every host shows alike.
class FrameBlender {
public:
    static constexpr std::int64_t kFlickerWindowUs = 100000;
    static constexpr std::int64_t kPersistenceUs = 50000;
    static constexpr int kHysteresisLevels = 12;
    // After a key the picture is looked at this often, and for this long.
    static constexpr std::int64_t kAnswerEveryUs = 1000;
    static constexpr std::int64_t kAnswerWithinUs = 50000;

    FrameBlender();

    // The program at a step boundary: ends the display intervals due and
    // observes the framebuffer. Returns true when the picture changed.
    bool follow(const Framebuffer& pixels, const ScreenState& state, std::uint64_t generation,
                std::int64_t nowUs);
    // A key went to the program.
    void keyPressed(std::int64_t nowUs);
    // Whether the picture is still to show the answer to a key.
    bool awaitingAnswer(std::int64_t nowUs) const { return nowUs < answerUntilUs_; }
    // Shows the framebuffer exactly as it stands from now on.
    void settle(const Framebuffer& pixels, const ScreenState& state, std::uint64_t generation,
                std::int64_t nowUs);

    // 0xAARRGGBB, row by row.
    const std::vector<std::uint32_t>& picture() const { return picture_; }
    // The picture a display interval ending at nowUs, the last moment
    // followed, would show; the blender goes on as if it had not been asked.
    std::vector<std::uint32_t> pictureAt(const ScreenState& state, std::int64_t nowUs) const;

private:
    // Linear light, 16 bits and 8 more of fraction, for each of red, green, blue.
    using Light = std::array<std::int32_t, 3>;

    // Cheap when the generation is the one seen last.
    void observe(const Framebuffer& pixels, std::uint64_t generation, std::int64_t nowUs);
    // Returns true when the picture changed.
    bool endInterval(const ScreenState& state, std::int64_t endUs);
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
    std::int64_t nextIntervalUs_ = kDisplayIntervalUs;
    std::int64_t answerUntilUs_ = 0;
    std::int64_t nextAnswerLookUs_ = 0;
};
