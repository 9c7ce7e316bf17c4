// SPDX-License-Identifier: GPL-3.0-or-later
// @ts-check
// The note under the picture, in parts: what the storage can keep, what
// became of the last score file, how the program ended, and whether the
// score reached the teacher. It shows while a part says something.
import { byId } from './elements.js';

const kNoteParts = ['note-storage', 'note-files', 'note-text', 'note-sending'];


/**
 * @param {string} id
 * @param {string} text
 * @param {Node} [extra] shown after the text
 */
export function showNotePart(id, text, extra) {
  const shown = byId(id);
  shown.textContent = text;
  if (extra) {
    shown.appendChild(extra);
  }
  byId('note').hidden = kNoteParts.every((each) => byId(each).textContent === '');
}

// A button that starts the page again.
export function startAgain() {
  const again = document.createElement('button');
  again.type = 'button';
  again.textContent = 'Start again';
  again.onclick = () => location.reload();
  return again;
}
