// SPDX-License-Identifier: GPL-3.0-or-later
// @ts-check
// One tab of the browser leads, for what the browser should do once and not
// once a tab: the tab that holds the Web Lock of the name, for as long as it
// lives (the next tab waiting for the lock leads when it goes). A page
// served over plain HTTP has no Web Locks (they need a secure context): a
// lease in the browser's storage stands in, which the leader renews and
// gives back when it is left, and which another tab takes once it has run
// out (a tab that died without being left). Two tabs that took the lease at
// once find it out at the next renewal, where the one whose lease it is not
// stops leading.

export const kRenewMs = 20000;
export const kLeaseMs = 90000;

/**
 * @typedef {import('./storage.js').PageStorage} PageStorage
 * @typedef {() => (() => void)} Lead begins leading; returns what ends it
 * @typedef {{now: () => number, every: (run: () => void, ms: number) => void}} Clock
 */

/**
 * @param {string} name
 * @param {Lead} lead
 * @param {PageStorage} storage
 * @returns {() => void} what gives the lead back when the page is left
 */
export function leadOnce(name, lead, storage) {
  const locks = navigator.locks;
  if (locks) {
    locks.request(name, () => {
      lead();
      return new Promise(() => {});  // held while the tab lives
    }).catch(() => {});
    return () => {};  // the browser gives the lock back with the page
  }
  const lease = new Lease(name, lead, storage, randomId(), {
    now: () => Date.now(),
    every: (run, ms) => { setInterval(run, ms); },
  });
  addEventListener('storage', (event) => {
    if (event.key === lease.key && event.newValue === null) {
      lease.renew();  // the leader went: take over at once
    }
  });
  lease.start();
  return () => lease.giveBack();
}

// A random name for this tab (or this browser).
export function randomId() {
  const bytes = new Uint8Array(16);
  crypto.getRandomValues(bytes);
  return Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

// The lease of a name, {id, until} under "quorvane-lead:" and the name.
export class Lease {
  /**
   * @param {string} name
   * @param {Lead} lead
   * @param {PageStorage} storage
   * @param {string} id this tab's
   * @param {Clock} clock
   */
  constructor(name, lead, storage, id, clock) {
    this.key = 'quorvane-lead:' + name;
    this.lead = lead;
    this.storage = storage;
    this.id = id;
    this.clock = clock;
    /** @type {(() => void) | null} what ends this tab's leading, while it leads */
    this.stop = null;
  }

  start() {
    this.renew();
    this.clock.every(() => this.renew(), kRenewMs);
  }

  /** @returns {{id: string, until: number} | null} */
  holder() {
    try {
      const held = JSON.parse(/** @type {string} */ (this.storage.stored(this.key)));
      return held && typeof held.id === 'string' && typeof held.until === 'number' ? held : null;
    } catch (error) {
      return null;
    }
  }

  // Takes or keeps the lease when it is free, run out or this tab's; leads
  // while it is this tab's.
  renew() {
    const now = this.clock.now();
    const held = this.holder();
    if (!held || held.until < now || held.id === this.id) {
      this.storage.store(this.key, JSON.stringify({ id: this.id, until: now + kLeaseMs }));
    }
    // A storage that keeps no lease leaves each tab to lead alone.
    const after = this.holder();
    const mine = after === null || after.id === this.id;
    if (mine && !this.stop) {
      this.stop = this.lead();
    } else if (!mine && this.stop) {
      this.stop();
      this.stop = null;
    }
  }

  // The page is left: a lease of this tab's is free for the next at once.
  giveBack() {
    const held = this.holder();
    if (held && held.id === this.id) {
      this.storage.unstore(this.key);
    }
    if (this.stop) {
      this.stop();
      this.stop = null;
    }
  }
}
