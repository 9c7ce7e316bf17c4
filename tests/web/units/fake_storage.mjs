// SPDX-License-Identifier: GPL-3.0-or-later
// A browser's localStorage as the page meets it: working, full (every write
// throws, as a quota does), or refused (site data blocked: every use throws).
export class FakeStorage {
  constructor({ full = false, refused = false } = {}) {
    this.entries = new Map();
    this.full = full;
    this.refused = refused;
  }

  check() {
    if (this.refused) {
      throw new DOMException('The operation is insecure.', 'SecurityError');
    }
  }

  get length() {
    this.check();
    return this.entries.size;
  }

  key(index) {
    this.check();
    return [...this.entries.keys()][index] ?? null;
  }

  getItem(key) {
    this.check();
    return this.entries.has(key) ? this.entries.get(key) : null;
  }

  setItem(key, value) {
    this.check();
    if (this.full) {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    }
    this.entries.set(key, String(value));
  }

  removeItem(key) {
    this.check();
    this.entries.delete(key);
  }
}
