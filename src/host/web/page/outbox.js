// SPDX-License-Identifier: GPL-3.0-or-later
// @ts-check
// The outbox: every score file the class server has not answered for yet,
// as binary text, oldest first, kept in the browser's storage so that a
// closed tab or a reload keeps it (and in the page's memory when the storage
// will not keep it). Tabs of one browser share it; a file sent twice is
// answered 200 and kept once. Files go one at a time, oldest first, until
// the outbox is empty; after a failure again in 10 s, or at once when asked
// (the browser back online, the server's connection open again).

export const kOutboxKey = 'quorvane-outbox';
export const kRetryMs = 10000;

/**
 * What became of a file sent: 'sent' when the server has it, 'refused' with
 * the server's reason when it would refuse it at every try, else 'later',
 * with what the server said when it answered (its trouble: a full disk, a
 * limit reached), or '' when nothing answered.
 * @typedef {{outcome: 'sent'} | {outcome: 'refused', reason: string} | {outcome: 'later', said: string}} Answer
 * @typedef {(file: string, keepalive: boolean) => Promise<Answer>} Post
 * @typedef {{set: (run: () => void, ms: number) => any, clear: (timer: any) => void}} Timers
 */

export class Outbox {
  /**
   * @param {import('./storage.js').PageStorage} storage
   * @param {Post} post
   * @param {(answer: Answer) => void} answered told of every answer, after the file left the outbox or not
   * @param {Timers} [timers]
   */
  constructor(storage, post, answered, timers) {
    this.storage = storage;
    this.post = post;
    this.answered = answered;
    this.timers = timers || { set: (run, ms) => setTimeout(run, ms), clear: (timer) => clearTimeout(timer) };
    /** @type {string[]} */
    this.inMemory = [];
    this.inStorage = true;
    this.sending = false;
    this.sendAgain = false;
    this.stopped = false;
    this.retryTimer = null;
  }

  /** @returns {string[]} the files waiting, oldest first */
  files() {
    if (this.inStorage) {
      try {
        const files = JSON.parse(/** @type {string} */ (this.storage.stored(kOutboxKey)));
        if (Array.isArray(files)) {
          return files.filter((file) => typeof file === 'string');
        }
      } catch (error) {
        // a broken entry holds nothing
      }
    }
    return this.inMemory;
  }

  /** @param {string[]} files */
  setFiles(files) {
    this.inMemory = files;
    this.inStorage = this.storage.store(kOutboxKey, JSON.stringify(files));
  }

  /** @param {string} file binary text */
  add(file) {
    this.setFiles(this.files().concat([file]));
  }

  // A file the server has, or refuses for what it is, leaves the outbox;
  // false when the file must wait.
  /**
   * @param {string} file
   * @param {Answer} answer
   */
  take(file, answer) {
    const leaves = answer.outcome !== 'later';
    if (leaves) {
      this.setFiles(this.files().filter((each) => each !== file));
    }
    this.answered(answer);
    return leaves;
  }

  send() {
    if (this.stopped) {
      return;
    }
    if (this.sending) {
      this.sendAgain = true;
      return;
    }
    this.timers.clear(this.retryTimer);
    const file = this.files()[0];
    if (file === undefined) {
      return;
    }
    this.sending = true;
    this.sendAgain = false;
    this.post(file, false).then((answer) => {
      this.sending = false;
      if (this.take(file, answer) || this.sendAgain) {
        this.send();
      } else {
        this.retryTimer = this.timers.set(() => this.send(), kRetryMs);
      }
    });
  }

  // The page is left: every file still unsent goes at once, each with a
  // request that outlives the page, and stays until an answer says it
  // arrived; nothing is tried later from this page.
  leave() {
    this.stopped = true;
    this.timers.clear(this.retryTimer);
    this.files().forEach((file) => {
      this.post(file, true).then((answer) => this.take(file, answer));
    });
  }
}
