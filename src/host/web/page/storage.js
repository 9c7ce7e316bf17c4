// SPDX-License-Identifier: GPL-3.0-or-later
// @ts-check
// The browser's storage (localStorage), one per browser profile, with every
// use guarded: a browser that refuses it (site data blocked) throws at every
// use, a full one at every write. The page then keeps nothing, downloads
// every score file and says so.

// An entry as large as the largest score file (the program says how large),
// which the storage must keep for a lesson's file to be kept.
const kProbeKey = 'quorvane-probe';

export class PageStorage {
  /** @param {Storage | null} storage null when the browser refuses it */
  constructor(storage) {
    this.storage = storage;
  }

  /** @param {string} key */
  stored(key) {
    try {
      return this.storage ? this.storage.getItem(key) : null;
    } catch (error) {
      return null;
    }
  }

  // False when the browser did not keep it: its storage is full or refused.
  /**
   * @param {string} key
   * @param {string} value
   */
  store(key, value) {
    try {
      /** @type {Storage} */ (this.storage).setItem(key, value);
      return true;
    } catch (error) {
      return false;
    }
  }

  /** @param {string} key */
  unstore(key) {
    try {
      /** @type {Storage} */ (this.storage).removeItem(key);
    } catch (error) {
      // nothing was kept
    }
  }

  /** @returns {string[]} */
  keys() {
    const keys = [];
    try {
      const storage = /** @type {Storage} */ (this.storage);
      for (let i = 0; i < storage.length; i++) {
        keys.push(/** @type {string} */ (storage.key(i)));
      }
    } catch (error) {
      // what could be read
    }
    return keys;
  }

  // Whether the storage would keep a score file now: an entry as large as
  // the largest is kept and removed again.
  /** @param {number} largest */
  keepsAFile(largest) {
    const kept = this.store(kProbeKey, 'x'.repeat(largest));
    this.unstore(kProbeKey);
    return kept;
  }

  refusal() {
    return this.storage ? 'this browser\'s storage is full'
      : 'this browser keeps nothing (its storage is turned off for this page)';
  }
}

// The page's storage, or null when the browser refuses it: reading it may
// throw, and so may its first use.
/**
 * @param {() => Storage} open
 * @param {string} key an entry to read
 */
export function openStorage(open, key) {
  try {
    const opened = open();
    opened.getItem(key);
    return new PageStorage(opened);
  } catch (error) {
    return new PageStorage(null);
  }
}
