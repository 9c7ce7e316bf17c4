// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include <SDL.h>

#include "platform/host_interfaces.h"

// The samples of one tone: a square wave at a moderate level, with a short
// ramp at each end so that it does not click.
std::vector<std::int16_t> toneSamples(int frequencyHz, std::int64_t durationUs, int sampleRateHz);

// Plays the tones on the default audio device. The program-time queue is the
// platform's; this only plays what it is given, one tone after the other.
// The device is looked for once the program first rests, behind the title's
// first picture. An open device wakes its thread for every buffer, silent or
// not, so it is closed while the program rests and opened again for the next
// tone.
class SdlTonePlayer final : public ToneSink {
public:
    static constexpr int kSampleRateHz = 48000;

    SdlTonePlayer() = default;
    ~SdlTonePlayer() override;
    SdlTonePlayer(const SdlTonePlayer&) = delete;
    SdlTonePlayer& operator=(const SdlTonePlayer&) = delete;

    void toneQueued(std::int64_t startUs, int frequencyHz, std::int64_t durationUs) override;
    void silence() override;
    // Lets what is still queued play out, for at most maxMs of wall time.
    void drain(int maxMs);
    // The program rests: the device is looked for the first time, and closes
    // once the last tone has played.
    void rest();

private:
    // Without an audio device the player says so once and stays silent; the
    // program runs on.
    void lookForDevice();
    bool open();

    SDL_AudioDeviceID device_ = 0;
    bool lookedFor_ = false;
    bool hasDevice_ = false;
    std::chrono::steady_clock::time_point playsUntil_;
};
