// SPDX-License-Identifier: GPL-3.0-or-later
// @ts-check
// The class code, for a class server that asks for one (on a network the
// teacher does not trust): it comes in the students' address (`?code=`), or
// the page asks for it once when the server refused a request for the lack
// of it (401); either way this browser keeps it for the next lessons. Every
// request to the server carries it: in the header X-Class-Code, or for the
// event stream, which has no headers, as `code=` in its address.
import { byId } from './elements.js';

const kCodeKey = 'quorvane-class-code';

/** @typedef {import('./storage.js').PageStorage} PageStorage */

export class ClassCode {
  /**
   * @param {PageStorage} storage
   * @param {() => void} given told when the code asked for is given
   */
  constructor(storage, given) {
    this.storage = storage;
    this.given = given;
    const inAddress = new URLSearchParams(location.search).get('code');
    if (inAddress) {
      storage.store(kCodeKey, inAddress);
    }
    this.code = inAddress || storage.stored(kCodeKey) || '';
    /** @type {Promise<void> | null} the question while it is asked */
    this.asking = null;
  }

  /** @returns {Record<string, string>} */
  headers() {
    return this.code === '' ? {} : { 'X-Class-Code': this.code };
  }

  query() {
    return this.code === '' ? '' : '&code=' + encodeURIComponent(this.code);
  }

  // The server refused the code (or its lack): the page asks for it, once
  // however many requests were refused; resolves when it is given.
  ask() {
    if (!this.asking) {
      this.asking = new Promise((resolve) => {
        const form = /** @type {HTMLFormElement} */ (byId('class-code'));
        const field = /** @type {HTMLInputElement} */ (byId('class-code-field'));
        form.hidden = false;
        form.onsubmit = (event) => {
          event.preventDefault();
          this.code = field.value.trim();
          this.storage.store(kCodeKey, this.code);
          form.hidden = true;
          field.blur();
          this.asking = null;
          resolve();
          this.given();
        };
      });
    }
    return this.asking;
  }
}
