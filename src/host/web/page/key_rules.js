// SPDX-License-Identifier: GPL-3.0-or-later
// @ts-check
// Which keys are the lesson's: those are queued for the program, which maps
// them, and the browser does nothing with them. The browser keeps every key
// it acts on: F1, F3, F5, F6, F7, F11 and F12 with any modifier, and every
// key with Ctrl, Alt or Meta; but F10 is the lesson's with any modifier, and
// so are Ctrl with [, \ and ] (the control codes 27 to 29) and the
// characters AltGr types. Tab is the page's: it moves the focus between the
// lesson and the page's controls (the lesson has no use for it).

/** The modifiers as the program takes them (page.h). */
export const kModifiers = { shift: 1, ctrl: 2, alt: 4, altGraph: 8 };

const kBrowsersFunctionKeys = /^F(1|3|5|6|7|11|12)$/;
const kLessonsCtrlKeys = ['BracketLeft', 'Backslash', 'BracketRight'];

/**
 * What of a key event the rules read.
 * @typedef {{code: string, key: string, shiftKey?: boolean, ctrlKey?: boolean, altKey?: boolean,
 *   metaKey?: boolean, getModifierState?: (name: string) => boolean}} KeyPress
 */

/** @param {KeyPress} event */
function altGraphOf(event) {
  return Boolean(event.getModifierState && event.getModifierState('AltGraph'));
}

/** @param {KeyPress} event */
export function isLessonsKey(event) {
  if (event.code === 'F10') {
    return true;
  }
  if (kBrowsersFunctionKeys.test(event.code) || event.code === 'Tab' || event.metaKey ||
    event.key === 'Unidentified') {
    return false;
  }
  if (altGraphOf(event)) {
    return true;
  }
  if (event.altKey) {
    return false;
  }
  return !event.ctrlKey || kLessonsCtrlKeys.indexOf(event.code) >= 0;
}

/** @param {KeyPress} event */
export function modifiersOf(event) {
  return (event.shiftKey ? kModifiers.shift : 0) | (event.ctrlKey ? kModifiers.ctrl : 0) |
    (event.altKey ? kModifiers.alt : 0) | (altGraphOf(event) ? kModifiers.altGraph : 0);
}
