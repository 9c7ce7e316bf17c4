// SPDX-License-Identifier: GPL-3.0-or-later
// @ts-check
// The class code, for a class server that takes score files only with one
// (on a network the teacher does not trust): it comes in the students'
// address (`?code=`), or the page asks for it once when the server refused
// a file for the lack of it (403); either way this browser keeps it for the
// next lessons, and every file sent carries it (`scores?code=`).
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
    this.asking = false;
  }

  // The address's query that carries the code, '' without one.
  query() {
    return this.code === '' ? '' : '?code=' + encodeURIComponent(this.code);
  }

  // The server refused the code (or its lack): the page asks for it, once
  // however many files were refused, and tells `given` when it is given.
  ask() {
    if (this.asking) {
      return;
    }
    this.asking = true;
    const form = /** @type {HTMLFormElement} */ (byId('class-code'));
    const field = /** @type {HTMLInputElement} */ (byId('class-code-field'));
    form.hidden = false;
    form.onsubmit = (event) => {
      event.preventDefault();
      this.code = field.value.trim();
      this.storage.store(kCodeKey, this.code);
      form.hidden = true;
      field.blur();
      this.asking = false;
      this.given();
    };
  }
}
