// SPDX-License-Identifier: GPL-3.0-or-later
// @ts-check
// The screen reader's mode, for a student who hears the lesson: the lesson's
// picture becomes an application, so that its keys reach the lesson and not
// the screen reader's own navigation; what the program shows when it comes
// to rest is said in a live region (how a correction went, the rows that
// changed, what stands under the box), and the screen stands as text beside
// the picture for the screen reader's reading commands. F2 says the whole
// screen again. Asked for by the first control of the page, or by `?reader`
// in the address; kept in this browser for the next lessons. Nothing changes
// for a student who does not ask for it.

import { byId } from './elements.js';

const kReaderKey = 'quorvane-reader';
const kReadAgain = 'F2';
const kPictureLabel = 'The lesson\'s screen';
const kLessonLabel = 'The lesson. Its keys go to the lesson; F2 says the screen again; Tab leaves it.';

/**
 * What the program says when it rests (speechJson).
 * @typedef {{rows: string[], place: string | null, say: string}} Speech
 */

const reader = {
  /** @type {Speech} */
  last: { rows: [], place: null, say: '' },
};

function askedFor() {
  if (new URLSearchParams(location.search).has('reader')) {
    return true;
  }
  try {
    return localStorage.getItem(kReaderKey) === 'on';
  } catch (error) {
    return false;
  }
}

/** @param {boolean} on */
function keepChoice(on) {
  try {
    localStorage.setItem(kReaderKey, on ? 'on' : 'off');
  } catch (error) {
    // A full or refused storage keeps the choice for this page only.
  }
}

/** @param {string} text */
function say(text) {
  const speech = byId('speech');
  // The same words again are a change too: a region read only on change.
  speech.textContent = speech.textContent === text ? text + '\u00a0' : text;
}

/** @param {string[]} rows */
function showRows(rows) {
  const box = byId('screen-rows');
  box.replaceChildren(...rows.filter((row) => row.trim() !== '').map((row) => {
    const line = document.createElement('p');
    line.textContent = row;
    return line;
  }));
}

/**
 * The whole screen as it stands, in reading order, and where the box is.
 * @param {Speech} speech
 */
function wholeScreen(speech) {
  const rows = speech.rows.filter((row) => row.trim() !== '');
  return ['The screen:'].concat(rows, speech.place ? [speech.place] : []).join('\n');
}

/**
 * @param {{screenReader: boolean}} view
 * @param {boolean} on
 * @param {() => void} changed wakes the program, which tells the page at its next rest
 */
function switchTo(view, on, changed) {
  view.screenReader = on;
  const canvas = byId('screen');
  byId('reader').setAttribute('aria-pressed', String(on));
  byId('screen-rows').hidden = !on;
  if (on) {
    canvas.setAttribute('role', 'application');
    canvas.setAttribute('aria-label', kLessonLabel);
    canvas.focus();
  } else {
    canvas.setAttribute('role', 'img');
    canvas.setAttribute('aria-label', kPictureLabel);
    reader.last = { rows: [], place: null, say: '' };
  }
  changed();
}

/**
 * @param {{screenReader: boolean}} view
 * @param {() => void} changed
 */
export function setUpScreenReader(view, changed) {
  const button = byId('reader');
  button.onclick = () => {
    const on = !view.screenReader;
    keepChoice(on);
    switchTo(view, on, changed);
    if (!on) {
      button.focus();
    }
  };
  // Before the lesson's own keys: F2 is the page's in this mode.
  addEventListener('keydown', (event) => {
    if (view.screenReader && event.code === kReadAgain && !event.ctrlKey && !event.altKey && !event.metaKey) {
      event.preventDefault();
      event.stopImmediatePropagation();
      say(wholeScreen(reader.last));
    }
  }, true);
  if (askedFor()) {
    switchTo(view, true, changed);
  }
}

/** @param {Speech} speech */
export function speak(speech) {
  reader.last = speech;
  showRows(speech.rows);
  if (speech.say !== '') {
    say(speech.say);
  }
}
