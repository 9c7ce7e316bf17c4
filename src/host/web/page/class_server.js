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
import { showNotePart } from './note.js';
import { Outbox, kRetryMs } from './outbox.js';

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

// {bytes} of the class's texts, or null when the server has none: its answer
// is plain text (any other server's answer, such as a page, is not taken).
/** @returns {Promise<{bytes: Uint8Array} | null>} */
export function fetchClassTexts() {
  return fetch('texts', { cache: 'no-store' }).then((answer) => {
    if (answer.status === 200 && /^text\/plain/.test(answer.headers.get('Content-Type') || '')) {
      return answer.arrayBuffer().then((buffer) => ({ bytes: new Uint8Array(buffer) }));
    }
    return null;
  }).catch(() => null);
}

// A file sent by POST scores: 200 or 201 is sent (201 kept, 200 had it
// already); 400 (not a score file it takes, such as one without a student)
// and 413 (too large) would be answered at every try, so the file is
// refused with the server's reason; anything else is for later.
/** @type {import('./outbox.js').Post} */
function post(file, keepalive) {
  /** @type {RequestInit} */
  const request = { method: 'POST', body: bytesOf(file), keepalive: keepalive, cache: 'no-store' };
  if (!keepalive && window.AbortSignal && AbortSignal.timeout) {
    request.signal = AbortSignal.timeout(kAnswerMs);
  }
  return fetch('scores', request).then((answer) => {
    if (answer.status === 200 || answer.status === 201) {
      return /** @type {Answer} */ ({ outcome: 'sent' });
    }
    if (answer.status !== 400 && answer.status !== 413) {
      return /** @type {Answer} */ ({ outcome: 'later' });
    }
    return answer.text().then((reason) => /** @type {Answer} */ ({ outcome: 'refused', reason: reason.trim() }));
  }).catch(() => /** @type {Answer} */ ({ outcome: 'later' }));
}

export class ClassServer {
  /** @param {import('./storage.js').PageStorage} storage */
  constructor(storage) {
    this.outbox = new Outbox(storage, post, (answer) => this.answered(answer));
    this.sentHere = false;
    this.refusalHere = '';
    this.leaving = false;
    /** @type {EventSource | null} */
    this.pages = null;
  }

  // The page opened: the connection the teacher's page counts, and whatever
  // an earlier opening could not send.
  join() {
    this.openPages();
    addEventListener('online', () => this.outbox.send());
    this.showSending();
    this.outbox.send();
  }

  // The browser opens the connection again after the server was away,
  // unless an answer ended it (a proxy's while the server is down): then the
  // page does, 10 s later.
  openPages() {
    const pages = new EventSource('pages');
    this.pages = pages;
    pages.onopen = () => this.outbox.send();
    pages.onerror = () => {
      if (pages.readyState === EventSource.CLOSED && !this.leaving) {
        setTimeout(() => this.openPages(), kRetryMs);
      }
    };
  }

  // The page is being left: the close path's score file goes with the rest
  // when it is gone (leave).
  stopSending() {
    this.leaving = true;
    this.outbox.stopped = true;
  }

  // The page left: every file still unsent goes with a request that
  // outlives the page.
  leave() {
    this.stopSending();
    if (this.pages) {
      this.pages.close();
    }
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
    this.showSending();
  }

  // The line under the picture: whether this lesson's score reached the
  // teacher; nothing before a file was written.
  showSending() {
    showNotePart('note-sending', this.outbox.files().length > 0
      ? 'Not sent yet \u2014 kept here, it will be sent when the class server answers'
      : this.refusalHere !== '' ? 'Not sent: the class server refuses this score file: ' + this.refusalHere
        : this.sentHere ? 'Sent to the teacher' : '');
  }
}
