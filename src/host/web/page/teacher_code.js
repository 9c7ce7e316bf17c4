// SPDX-License-Identifier: GPL-3.0-or-later
// @ts-check
// The teacher's code of a browser's view, kept as a salted hash (PBKDF2 with
// SHA-256): with a code set, the view's list, downloads, deletes, imports
// and texts open only once it is given. The lesson never asks for it.
import { binaryText, bytesOf } from './bytes.js';
import { byId, made } from './elements.js';

const kLockKey = 'quorvane-lock';
const kHashRounds = 100000;

/**
 * @typedef {import('./storage.js').PageStorage} PageStorage
 * @typedef {{salt: string, hash: string}} Lock
 */

/**
 * @param {PageStorage} storage
 * @returns {Lock | null}
 */
export function storedLock(storage) {
  try {
    const lock = JSON.parse(/** @type {string} */ (storage.stored(kLockKey)));
    return lock && typeof lock.salt === 'string' && typeof lock.hash === 'string' ? lock : null;
  } catch (error) {
    return null;
  }
}

/** @param {ArrayBuffer | Uint8Array} bytes */
function base64(bytes) {
  return btoa(binaryText(new Uint8Array(bytes)));
}

/**
 * @param {string} code
 * @param {string} salt in base64
 * @returns {Promise<string>}
 */
export function hashOf(code, salt) {
  if (!window.crypto || !crypto.subtle) {
    return Promise.reject(new Error('no Web Crypto'));
  }
  return crypto.subtle.importKey('raw', new TextEncoder().encode(code), 'PBKDF2', false, ['deriveBits'])
    .then((key) => crypto.subtle.deriveBits({ name: 'PBKDF2', hash: 'SHA-256', salt: bytesOf(atob(salt)),
      iterations: kHashRounds }, key, 256)).then(base64);
}

/**
 * The form that opens a locked view: `open` runs once the code is right.
 * @param {Lock} lock
 * @param {() => void} open
 */
export function askForCode(lock, open) {
  const form = byId('unlock');
  form.hidden = false;
  form.onsubmit = (event) => {
    event.preventDefault();
    const code = /** @type {HTMLInputElement} */ (byId('unlock-code'));
    hashOf(code.value, lock.salt).then((hash) => {
      if (hash !== lock.hash) {
        byId('unlock-said').textContent = 'Wrong code.';
        code.select();
        return;
      }
      form.hidden = true;
      open();
    }, () => {
      byId('unlock-said').textContent = 'This browser cannot check the code here.';
    });
  };
}

// The view's part that sets and removes the code.
/** @param {PageStorage} storage */
export function codePart(storage) {
  const state = made('p', { id: 'code-state' });
  const code = made('input', { id: 'code-new', type: 'password', autocomplete: 'new-password' });
  const set = made('button', { id: 'code-set', type: 'button' }, 'Set the code');
  const remove = made('button', { id: 'code-remove', type: 'button' }, 'Remove the code');
  const showState = () => {
    const locked = storedLock(storage) !== null;
    state.textContent = locked ? 'A code is set: this view opens only with it.'
      : 'No code is set: anyone at this computer can open this view.';
    remove.hidden = !locked;
  };
  set.onclick = () => {
    if (code.value === '') {
      state.textContent = 'Type the new code first.';
      return;
    }
    const salt = base64(crypto.getRandomValues(new Uint8Array(16)));
    hashOf(code.value, salt).then((hash) => {
      code.value = '';
      if (!storage.store(kLockKey, JSON.stringify({ salt: salt, hash: hash }))) {
        state.textContent = 'Not set: ' + storage.refusal() + '.';
        return;
      }
      showState();
    }, () => {
      state.textContent = 'Not set: a code needs the page opened from disk or over https.';
    });
  };
  remove.onclick = () => {
    if (confirm('Remove the teacher\'s code?')) {
      storage.unstore(kLockKey);
      showState();
    }
  };
  showState();
  return [made('h2', {}, 'The teacher\'s code'), state,
    made('p', {}, made('label', { for: 'code-new' }, 'New code'), ' ', code, ' ', set, ' ', remove)];
}
