// SPDX-License-Identifier: GPL-3.0-or-later
// @ts-check
// The controls' bar: high contrast, full screen, sound.
import { setMuted } from './tones.js';

/** @param {string} id */
function button(id) {
  return /** @type {HTMLButtonElement} */ (document.getElementById(id));
}

// High contrast: white text on black and a bright box cursor. The program
// asks for the view whenever it takes keys (`changed` wakes it); the choice
// is kept in this browser for the next lessons.
/**
 * @param {{highContrast: boolean}} view
 * @param {string} key where the browser keeps the choice
 * @param {() => void} changed
 */
export function setUpContrastButton(view, key, changed) {
  const contrast = button('contrast');
  contrast.setAttribute('aria-pressed', String(view.highContrast));
  contrast.onclick = () => {
    view.highContrast = !view.highContrast;
    contrast.setAttribute('aria-pressed', String(view.highContrast));
    contrast.blur();
    try {
      localStorage.setItem(key, view.highContrast ? 'high' : 'faithful');
    } catch (error) {
      // A full or refused storage keeps the choice for this page only.
    }
    changed();
  };
}

// In full screen Esc is the lesson's too (held down, it leaves). A browser
// without full screen for a page (an iPhone's, Safari before 16.4) has no
// button for it.
export function setUpFullscreenButton() {
  const fullscreen = button('fullscreen');
  fullscreen.hidden = !document.documentElement.requestFullscreen;
  fullscreen.onclick = () => {
    fullscreen.blur();
    if (document.fullscreenElement) {
      document.exitFullscreen();
      return;
    }
    document.documentElement.requestFullscreen().then(() => {
      const keyboard = /** @type {any} */ (navigator).keyboard;
      if (keyboard && keyboard.lock) {
        keyboard.lock(['Escape']).catch(() => {});
      }
    }, () => {});
  };
}

// The button says what it does; the state stands beside it.
export function setUpMuteButton() {
  const mute = button('mute');
  let muted = false;
  mute.onclick = () => {
    muted = !muted;
    mute.textContent = muted ? 'Unmute' : 'Mute';
    /** @type {HTMLElement} */ (document.getElementById('sound-state')).textContent = muted ? 'Sound off' : 'Sound on';
    mute.blur();
    setMuted(muted);
  };
}
