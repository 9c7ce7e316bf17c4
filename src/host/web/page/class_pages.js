// SPDX-License-Identifier: GPL-3.0-or-later
// @ts-check
// The connection to the class server that the teacher's page counts
// (`pages`, an event stream): one for the whole browser, whatever the
// number of its tabs, for a browser opens at most six connections to one
// server and each tab's own would soon leave none for a page to load. The
// tab that leads (browser_leader.js) holds it, named by the browser's id
// (`pages?browser=ID`), and tells the other tabs through a
// BroadcastChannel when it opens, which is when the server answers again:
// every tab then sends its outbox. Sending never waits on the stream.
import { leadOnce, randomId } from './browser_leader.js';
import { kRetryMs } from './outbox.js';

const kBrowserKey = 'quorvane-browser';
const kChannel = 'quorvane-pages';

/** @typedef {import('./storage.js').PageStorage} PageStorage */

// The browser's id, kept in its storage (a tab's own when it keeps nothing).
// The score files it sends name it too, so that the teacher's page tells
// whose browser has a page open now.
/** @param {PageStorage} storage */
export function browserId(storage) {
  const kept = storage.stored(kBrowserKey);
  if (kept !== null && /^[0-9a-f]{32}$/.test(kept)) {
    return kept;
  }
  const id = randomId();
  storage.store(kBrowserKey, id);
  return id;
}

export class ClassPages {
  /**
   * @param {PageStorage} storage
   * @param {() => void} answering told whenever the server's stream opens, in any tab
   */
  constructor(storage, answering) {
    this.storage = storage;
    this.answering = answering;
    this.channel = window.BroadcastChannel ? new BroadcastChannel(kChannel) : null;
    /** @type {EventSource | null} */
    this.stream = null;
    this.leaving = false;
    this.giveBack = () => {};
  }

  join() {
    if (this.channel) {
      this.channel.onmessage = (event) => {
        if (event.data === 'open') {
          this.answering();
        }
      };
    }
    this.giveBack = leadOnce('pages', () => {
      this.open();
      return () => this.close();
    }, this.storage);
  }

  // The browser opens the stream again after the server was away, unless an
  // answer ended it (a proxy's while the server is down): then the page
  // does, 10 s later.
  open() {
    const stream = new EventSource('pages?browser=' + browserId(this.storage));
    this.stream = stream;
    stream.onopen = () => {
      this.answering();
      if (this.channel) {
        this.channel.postMessage('open');
      }
    };
    stream.onerror = () => {
      if (stream.readyState === EventSource.CLOSED && this.stream === stream && !this.leaving) {
        setTimeout(() => {
          if (this.stream === stream) {
            this.open();
          }
        }, kRetryMs);
      }
    };
  }

  close() {
    if (this.stream) {
      this.stream.close();
      this.stream = null;
    }
  }

  leave() {
    this.leaving = true;
    this.close();
    this.giveBack();
    if (this.channel) {
      this.channel.close();
    }
  }
}
