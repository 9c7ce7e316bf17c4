// SPDX-License-Identifier: GPL-3.0-or-later
// @ts-check
// The class server (quorvane serve): a lesson's page it serves takes the
// class's texts from it, sends it every score file and keeps a connection
// to it open, which the teacher's page counts. The server marks the page
// it serves with a cookie; opened from disk or from any other web server,
// the page asks for none of this. The addresses are relative to the
// page's own, so that a server behind a proxy's folder is asked where the
// page came from.
import { binaryText, bytesOf } from './bytes.js';
import { ClassCode } from './class_code.js';
import { browserId, ClassPages } from './class_pages.js';
import { showNotePart } from './note.js';
import { Outbox } from './outbox.js';

// A server that takes the request but never answers is given up after a
// while, so that the outbox goes on.
const kAnswerMs = 30000;

/** @typedef {import('./outbox.js').Answer} Answer */

// Whether the class server served this page. (A page opened from disk has
// no cookies, and reading them would cost it some milliseconds before its
// first frame.)
export function servedByClassServer() {
  if (location.protocol === 'file:') {
    return false;
  }
  try {
    return /(^|;\s*)quorvane-class-server=/.test(document.cookie);
  } catch (error) {
    return false;  // a page whose site data is blocked
  }
}

// The first line of a server's plain answer, as the page shows it: short.
const kSaidLength = 200;
/** @param {string} text */
function firstLine(text) {
  const line = text.trim().split('\n')[0].trim().replace(/\.$/, '');
  return line.length > kSaidLength ? line.slice(0, kSaidLength) + '\u2026' : line;
}

export class ClassServer {
  /** @param {import('./storage.js').PageStorage} storage */
  constructor(storage) {
    this.storage = storage;
    this.code = new ClassCode(storage, () => this.outbox.send());
    this.outbox = new Outbox(storage, (file, keepalive) => this.post(file, keepalive),
      (answer) => this.answered(answer));
    this.sentHere = false;
    this.refusalHere = '';
    // What the server answered to the last file that must wait ('' when it
    // did not answer).
    this.serverSaid = '';
    this.leaving = false;
    this.pages = new ClassPages(storage, () => this.outbox.send());
  }

  // {bytes} of the class's texts, or null when the server has none: its
  // answer is plain text (any other server's answer, such as a page, is not
  // taken).
  /** @returns {Promise<{bytes: Uint8Array} | null>} */
  fetchTexts() {
    return fetch('texts', { cache: 'no-store' }).then((answer) => {
      if (answer.status === 200 && /^text\/plain/.test(answer.headers.get('Content-Type') || '')) {
        return answer.arrayBuffer().then((buffer) => ({ bytes: new Uint8Array(buffer) }));
      }
      return null;
    }, () => null);
  }

  // A file sent by POST scores: 200 or 201 is sent (201 kept, 200 had it
  // already); 400 (not a score file it takes, such as one without a
  // student) and 413 (too large) would be answered at every try, so the
  // file is refused with the server's reason; anything else is for later,
  // and the page says what the server answered. A server that wants the
  // class code (403) has the file again once the code is given.
  /** @type {import('./outbox.js').Post} */
  post(file, keepalive) {
    /** @type {RequestInit} */
    const request = { method: 'POST', body: bytesOf(file), keepalive: keepalive, cache: 'no-store' };
    if (!keepalive && window.AbortSignal && AbortSignal.timeout) {
      request.signal = AbortSignal.timeout(kAnswerMs);
    }
    const query = this.code.query();
    const target = 'scores' + (query === '' ? '?' : query + '&') + 'browser=' + browserId(this.storage);
    return fetch(target, request).then((answer) => {
      if (answer.status === 200 || answer.status === 201) {
        return /** @type {Answer} */ ({ outcome: 'sent' });
      }
      if (answer.status === 403 && !keepalive) {
        this.code.ask();
      }
      const refused = answer.status === 400 || answer.status === 413;
      const plain = /^text\/plain/.test(answer.headers.get('Content-Type') || '');
      return answer.text().then((said) => /** @type {Answer} */ (refused ? { outcome: 'refused', reason: said.trim() }
        : { outcome: 'later', said: (plain && firstLine(said)) || 'HTTP ' + answer.status }));
    }).catch(() => /** @type {Answer} */ ({ outcome: 'later', said: '' }));
  }

  // The page opened: the connection the teacher's page counts, and whatever
  // an earlier opening could not send.
  join() {
    this.pages.join();
    addEventListener('online', () => this.outbox.send());
    this.showSending();
    this.outbox.send();
  }

  // The page is being left: the outbox only keeps files from now on, the
  // close path's too, and `leave` sends them all once the score is kept.
  stopSending() {
    this.leaving = true;
    this.outbox.stopped = true;
  }

  // The page left: every file still unsent goes with a request that
  // outlives the page.
  leave() {
    this.stopSending();
    this.pages.leave();
    this.outbox.leave();
  }

  // A new lesson: its line starts empty.
  lessonStarted() {
    this.sentHere = false;
    this.refusalHere = '';
    this.showSending();
  }

  /** @param {Uint8Array} bytes a score file, sent now or later */
  send(bytes) {
    this.outbox.add(binaryText(bytes));
    this.showSending();
    if (!this.leaving) {
      this.outbox.send();
    }
  }

  /** @param {Answer} answer */
  answered(answer) {
    if (answer.outcome === 'sent') {
      this.sentHere = true;
    } else if (answer.outcome === 'refused') {
      this.refusalHere = answer.reason;
    }
    this.serverSaid = answer.outcome === 'later' ? answer.said : '';
    this.showSending();
  }

  notSentYet() {
    return this.serverSaid === '' ? 'Not sent yet \u2014 kept here, it will be sent when the class server answers'
      : 'Not sent yet \u2014 kept here; the class server answered: ' + this.serverSaid +
        '. It is sent again in a moment.';
  }

  // The line under the picture: whether this lesson's score reached the
  // teacher; nothing before a file was written.
  showSending() {
    showNotePart('note-sending', this.outbox.files().length > 0 ? this.notSentYet()
      : this.refusalHere !== '' ? 'Not sent: the class server refuses this score file: ' + this.refusalHere
        : this.sentHere ? 'Sent to the teacher' : '');
  }
}
