// SPDX-License-Identifier: GPL-3.0-or-later
// @ts-check
// Tones: a square wave with soft edges; sound may start only after a key.

const kRampS = 0.005;
const kLoudness = 0.15;

const sound = {
  /** @type {AudioContext | null} */
  audio: null,
  muted: false,
  /** @type {OscillatorNode[]} */
  playing: [],
};

export function startSound() {
  if (!sound.audio && window.AudioContext) {
    sound.audio = new AudioContext();
  }
}

/** @param {boolean} muted */
export function setMuted(muted) {
  sound.muted = muted;
  if (muted) {
    silence();
  }
}

/**
 * @param {number} delayMs
 * @param {number} frequencyHz
 * @param {number} durationMs
 */
export function tone(delayMs, frequencyHz, durationMs) {
  const audio = sound.audio;
  if (!audio || sound.muted) {
    return;
  }
  const start = audio.currentTime + Math.max(0, delayMs) / 1000;
  const end = start + durationMs / 1000;
  const oscillator = audio.createOscillator();
  const gain = audio.createGain();
  oscillator.type = 'square';
  oscillator.frequency.value = frequencyHz;
  gain.gain.setValueAtTime(0, start);
  gain.gain.linearRampToValueAtTime(kLoudness, start + kRampS);
  gain.gain.setValueAtTime(kLoudness, end - kRampS);
  gain.gain.linearRampToValueAtTime(0, end);
  oscillator.connect(gain).connect(audio.destination);
  oscillator.start(start);
  oscillator.stop(end);
  sound.playing.push(oscillator);
  oscillator.onended = () => {
    sound.playing.splice(sound.playing.indexOf(oscillator), 1);
  };
}

export function silence() {
  sound.playing.slice().forEach((oscillator) => oscillator.stop());
}
