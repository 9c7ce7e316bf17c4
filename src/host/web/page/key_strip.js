// SPDX-License-Identifier: GPL-3.0-or-later
// @ts-check
// Tablets: a strip of the keys the lesson needs, shown when the device has
// no fine pointer, or after a tap while no key was typed. Its Keyboard
// button brings up the system's keyboard through a hidden field, whose text
// goes to the lesson character by character as typed keys do. An on-screen
// keyboard that composes a word (Android's) shows it in the field until it
// commits it: only committed text is the lesson's.
import { keyTyped, pressKey } from './keys.js';

/**
 * @param {HTMLElement} lessonBox
 * @param {HTMLElement} keyStrip
 * @param {HTMLInputElement} typing
 */
export function setUpKeyStrip(lessonBox, keyStrip, typing) {
  if (!matchMedia('(pointer: fine)').matches) {
    keyStrip.hidden = false;
  }
  lessonBox.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'touch' && !keyTyped()) {
      keyStrip.hidden = false;
    }
  });
  keyStrip.addEventListener('click', (event) => {
    const button = /** @type {HTMLElement} */ (event.target).closest('button');
    if (!button) {
      return;
    }
    if (button.id === 'keyboard') {
      typing.focus();
      return;
    }
    button.blur();
    pressKey(button.dataset.code || '', button.dataset.key || '', 0);
  });
  const send = (/** @type {TypedKey[]} */ keys) => {
    keys.forEach((key) => pressKey(key.code, key.key, 0));
    typing.value = '';
  };
  typing.addEventListener('input', (event) => {
    const input = /** @type {InputEvent} */ (event);
    send(keysOfTyping(input.inputType, input.isComposing, typing.value));
  });
  typing.addEventListener('compositionend', () => send(keysOfTyping('insertText', false, typing.value)));
}

/** @typedef {{code: string, key: string}} TypedKey */

/**
 * The lesson's keys of an input event of the typing field: nothing while a
 * word is composed; a line break as Enter, a deletion as Backspace, and the
 * field's text character by character once committed.
 * @param {string} inputType
 * @param {boolean} composing
 * @param {string} value the field's text
 * @returns {TypedKey[]}
 */
export function keysOfTyping(inputType, composing, value) {
  if (composing) {
    return [];
  }
  /** @type {TypedKey[]} */
  const keys = [];
  if (inputType === 'insertLineBreak') {
    keys.push({ code: 'Enter', key: 'Enter' });
  } else if (inputType === 'deleteContentBackward') {
    keys.push({ code: 'Backspace', key: 'Backspace' });
  }
  return keys.concat(Array.from(value).map((character) => ({ code: '', key: character })));
}
