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
// An open device wakes its thread for every buffer, silent or not, so the
// device is closed while the program rests and opened again for the next tone.
class SdlTonePlayer final : public ToneSink {
public:
    static constexpr int kSampleRateHz = 48000;

    // Without an audio device the player stays silent; the program runs on.
    SdlTonePlayer();
    ~SdlTonePlayer() override;
    SdlTonePlayer(const SdlTonePlayer&) = delete;
    SdlTonePlayer& operator=(const SdlTonePlayer&) = delete;

    bool hasDevice() const { return hasDevice_; }
    void toneQueued(std::int64_t startUs, int frequencyHz, std::int64_t durationUs) override;
    void silence() override;
    // Lets what is still queued play out, for at most maxMs of wall time.
    void drain(int maxMs);
    // The program rests: once the last tone has played, the device closes.
    void rest();

private:
    bool open();

    SDL_AudioDeviceID device_ = 0;
    bool hasDevice_ = false;
    std::chrono::steady_clock::time_point playsUntil_;
};
