// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/sdl/tone_player.h"

#include <algorithm>
#include <cstdio>

#ifdef QUORVANE_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace {

constexpr std::int16_t kLevel = 6000;
constexpr std::int64_t kRampUs = 2000;
// A tail shorter than this is left to play out when the program silences the
// speaker, so that the end of a tone keeps its ramp.
constexpr std::int64_t kTailUs = 20000;
// The device's own buffers still play this long after the queue is empty.
constexpr auto kDeviceLatency = std::chrono::milliseconds(200);

std::int64_t samplesIn(std::int64_t us, int sampleRateHz)
{
    return us * sampleRateHz / 1000000;
}

#ifdef QUORVANE_HAVE_ALSA
extern "C" void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
#endif

// A missing sound device is the player's to report, in one line, not the
// sound library's, in many.
void quietSoundLibrary()
{
#ifdef QUORVANE_HAVE_ALSA
    snd_lib_error_set_handler(ignoreAlsaMessage);
#endif
}

}  // namespace

std::vector<std::int16_t> toneSamples(int frequencyHz, std::int64_t durationUs, int sampleRateHz)
{
    const std::int64_t count = samplesIn(durationUs, sampleRateHz);
    const std::int64_t ramp = std::max<std::int64_t>(1, samplesIn(kRampUs, sampleRateHz));
    std::vector<std::int16_t> samples(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)));
    for (std::int64_t i = 0; i < count; ++i) {
        // Two half periods in each period: the sign follows which half i is in.
        const bool high = (i * frequencyHz * 2 / sampleRateHz) % 2 == 0;
        const std::int64_t edge = std::min({i, count - 1 - i, ramp});
        samples[static_cast<std::size_t>(i)] =
            static_cast<std::int16_t>((high ? kLevel : -kLevel) * edge / ramp);
    }
    return samples;
}

void SdlTonePlayer::lookForDevice()
{
    lookedFor_ = true;
    quietSoundLibrary();
    hasDevice_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && open();
    if (!hasDevice_) {
        std::fprintf(stderr, "quorvane: no sound device, the lesson runs silent\n");
    }
}

bool SdlTonePlayer::open()
{
    SDL_AudioSpec wanted{};
    wanted.freq = kSampleRateHz;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 1024;
    SDL_AudioSpec obtained{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ != 0) {
        SDL_PauseAudioDevice(device_, 0);
    }
    return device_ != 0;
}

void SdlTonePlayer::rest()
{
    if (!lookedFor_) {
        lookForDevice();
    }
    if (device_ != 0 && SDL_GetQueuedAudioSize(device_) == 0 &&
        std::chrono::steady_clock::now() >= playsUntil_ + kDeviceLatency) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
}

SdlTonePlayer::~SdlTonePlayer()
{
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
    }
    if (lookedFor_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlTonePlayer::toneQueued(std::int64_t, int frequencyHz, std::int64_t durationUs)
{
    if (!lookedFor_) {
        lookForDevice();
    }
    if (!hasDevice_ || (device_ == 0 && !open())) {
        return;
    }
    const std::vector<std::int16_t> samples = toneSamples(frequencyHz, durationUs, kSampleRateHz);
    SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size() * sizeof(std::int16_t)));
    playsUntil_ =
        std::max(playsUntil_, std::chrono::steady_clock::now()) + std::chrono::microseconds(durationUs);
}

void SdlTonePlayer::silence()
{
    if (device_ == 0) {
        return;
    }
    const auto tailBytes = static_cast<Uint32>(samplesIn(kTailUs, kSampleRateHz) * sizeof(std::int16_t));
    if (SDL_GetQueuedAudioSize(device_) > tailBytes) {
        SDL_ClearQueuedAudio(device_);
    }
}

void SdlTonePlayer::drain(int maxMs)
{
    if (device_ == 0) {
        return;
    }
    for (int waitedMs = 0; waitedMs < maxMs && SDL_GetQueuedAudioSize(device_) > 0; waitedMs += 5) {
        SDL_Delay(5);
    }
}
