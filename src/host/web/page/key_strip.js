// SPDX-License-Identifier: GPL-3.0-or-later
// @ts-check
// Tablets: a strip of the keys the lesson needs, shown when the device has
// no fine pointer, or after a tap while no key was typed. Its Keyboard
// button brings up the system's keyboard through a hidden field, whose text
// goes to the lesson character by character as typed keys do.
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
  typing.addEventListener('input', (event) => {
    const inputType = /** @type {InputEvent} */ (event).inputType;
    if (inputType === 'insertLineBreak') {
      pressKey('Enter', 'Enter', 0);
    } else if (inputType === 'deleteContentBackward') {
      pressKey('Backspace', 'Backspace', 0);
    }
    Array.from(typing.value).forEach((character) => pressKey('', character, 0));
    typing.value = '';
  });
}
