// SPDX-License-Identifier: GPL-3.0-or-later
// @ts-check
// The key queue the program takes its keys from (qv_take_key): the
// keyboard's lesson keys, and what the key strip and the typing field
// press. A key typed while one of the page's controls has the focus is the
// page's; the lesson's picture, when it has the focus, is the lesson.
import { isLessonsKey, modifiersOf } from './key_rules.js';

/** @typedef {{code: string, key: string, modifiers: number}} QueuedKey */

/** @type {QueuedKey[]} */
export const keyQueue = [];

const state = { typed: false, pressed: () => {} };

// Whether a key has been pressed since the page opened.
export function keyTyped() {
  return state.typed;
}

/**
 * What the page does on every key queued (sound may start, the program wakes).
 * @param {() => void} pressed
 */
export function onKeyPressed(pressed) {
  state.pressed = pressed;
}

/**
 * @param {string} code
 * @param {string} key
 * @param {number} modifiers
 */
export function pressKey(code, key, modifiers) {
  keyQueue.push({ code: code, key: key, modifiers: modifiers });
  state.typed = true;
  state.pressed();
}

/**
 * @param {HTMLElement} typing the hidden typing field, whose keys are the lesson's
 * @param {HTMLElement} picture the lesson's picture
 */
export function listenForKeys(typing, picture) {
  addEventListener('keydown', (event) => {
    const focused = document.activeElement;
    const onControl = focused && focused !== document.body && focused !== typing && focused !== picture;
    if (event.isComposing || onControl || !isLessonsKey(event)) {
      return;
    }
    event.preventDefault();
    pressKey(event.code, event.key, modifiersOf(event));
  }, true);
}
