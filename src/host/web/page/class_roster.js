// SPDX-License-Identifier: GPL-3.0-or-later
// @ts-check
// The roster that the teacher chose for the files kept in this browser:
// kept in the browser's storage as the texts file is, and put where the
// program reads it, /class/roster/NAME under the name of the teacher's file
// (which the report and the roster's errors show). The program checks it as
// check-roster does; the teacher's view shows what it says.
import { binaryText, bytesOf } from './bytes.js';
import { made } from './elements.js';

const kRosterKey = 'quorvane-roster';
const kClassFolder = '/class';
const kRosterFolder = '/class/roster';

/** @typedef {import('./storage.js').PageStorage} PageStorage */

// A file's name as one entry of the folder.
/** @param {string} name */
function entryName(name) {
  const entry = name.replace(/[/\u0000]/g, '_');
  return entry === '' || entry === '.' || entry === '..' ? 'roster.txt' : entry;
}

// The kept roster, in the program's folder alone; the folder empty without one.
/** @param {PageStorage} storage */
export function putKeptRoster(storage) {
  [kClassFolder, kRosterFolder].forEach((folder) => {
    if (!Module.FS.analyzePath(folder).exists) {
      Module.FS.mkdir(folder);
    }
  });
  Module.FS.readdir(kRosterFolder).forEach((/** @type {string} */ name) => {
    if (name !== '.' && name !== '..') {
      Module.FS.unlink(kRosterFolder + '/' + name);
    }
  });
  const value = storage.stored(kRosterKey);
  if (value === null) {
    return;
  }
  try {
    const roster = JSON.parse(value);
    if (typeof roster.name === 'string' && typeof roster.bytes === 'string') {
      Module.FS.writeFile(kRosterFolder + '/' + entryName(roster.name), bytesOf(roster.bytes));
    }
  } catch (error) {
    // not a roster this page kept
  }
}

/**
 * The roster's chooser and its removal; `changed` once either changed it.
 * @param {PageStorage} storage
 * @param {() => void} changed
 */
export function rosterPart(storage, changed) {
  const said = made('p', { id: 'roster-said', hidden: '' });
  const say = (/** @type {string} */ text) => {
    said.textContent = text;
    said.hidden = text === '';
  };
  const chooser = made('input', { id: 'roster-file', type: 'file', accept: '.txt,.csv,text/plain,text/csv' });
  chooser.onchange = () => {
    const file = chooser.files && chooser.files[0];
    chooser.value = '';
    if (!file) {
      return;
    }
    // one byte past the largest roster read, which the check then refuses
    file.slice(0, Module._qv_largest_roster_bytes() + 1).arrayBuffer().then((buffer) => {
      const kept = storage.store(kRosterKey, JSON.stringify({ name: file.name,
        bytes: binaryText(new Uint8Array(buffer)) }));
      say(kept ? '' : 'Not kept: ' + storage.refusal() + '.');
      changed();
    });
  };
  const remove = made('button', { id: 'roster-remove', type: 'button' }, 'Remove the roster');
  remove.onclick = () => {
    storage.unstore(kRosterKey);
    say('');
    changed();
  };
  return [made('p', {}, made('label', { for: 'roster-file' }, 'A roster (one student a line, the login and the ' +
    'section, or the school\'s CSV export)'), ' ', chooser, ' ', remove), said];
}
