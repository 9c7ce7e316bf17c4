// SPDX-License-Identifier: GPL-3.0-or-later
// @ts-check
// The lesson's score files: each kept in the browser at once (a closed tab
// keeps it), handed to the class server's outbox, and downloaded; the note
// says what became of it beside the download's link. A browser whose
// storage is full (or refused) still gets the download, and the note says
// that the file was not kept.
import { downloadLink } from './downloads.js';
import { keepEntry } from './kept_files.js';
import { showNotePart } from './note.js';

/**
 * @typedef {import('./storage.js').PageStorage} PageStorage
 * @typedef {import('./bytes.js').Bytes} Bytes
 * @typedef {import('./class_server.js').ClassServer} ClassServer
 */

export class ScoreFiles {
  /**
   * @param {PageStorage} storage
   * @param {ClassServer | null} classServer null when no class server served the page
   * @param {() => boolean} leaving whether the page is being left
   */
  constructor(storage, classServer, leaving) {
    this.storage = storage;
    this.classServer = classServer;
    this.leaving = leaving;
    this.scoreAtRisk = false;
    // Asked before the tab closes while this lesson's score could not be kept.
    addEventListener('beforeunload', (event) => {
      if (this.scoreAtRisk) {
        event.preventDefault();
        event.returnValue = '';
      }
    });
  }

  // Each run of the lesson begins without the previous student's note, and
  // with the storage tried: when it could not keep this lesson's score
  // file, the page says so from the start, and asks before the tab is closed
  // until the file is downloaded at the lesson's end.
  /** @param {number} largest the size of the largest score file, in bytes */
  lessonStarted(largest) {
    showNotePart('note-files', '');
    showNotePart('note-text', '');
    if (this.classServer) {
      this.classServer.lessonStarted();
    }
    this.scoreAtRisk = !this.storage.keepsAFile(largest);
    showNotePart('note-storage', this.scoreAtRisk ? 'The score file of this lesson cannot be kept: ' +
      this.storage.refusal() + '. It is downloaded when the lesson ends; do not close this tab before. ' : '');
  }

  /**
   * @param {string} name
   * @param {Bytes} bytes
   * @param {(kept: boolean) => string} said what the note says of it
   */
  keep(name, bytes, said) {
    const kept = keepEntry(this.storage, name, bytes);
    if (this.classServer) {
      this.classServer.send(bytes);
    }
    if (this.leaving()) {
      return;
    }
    const link = downloadLink(name, bytes);
    link.click();
    this.scoreAtRisk = false;
    showNotePart('note-storage', '');
    showNotePart('note-files', said(kept), link);
  }

  /**
   * The lesson's file under the name the lesson chose.
   * @param {string} name
   * @param {Bytes} bytes
   */
  keepFile(name, bytes) {
    this.keep(name, bytes, (kept) => kept ? 'Kept in this browser: '
      : 'Not kept in this browser (' + this.storage.refusal() + '): ');
  }

  /**
   * A score whose name and numbered names all hold other files: kept under
   * its name with the date and time (and a number when that is taken too),
   * and the note says why.
   * @param {string} wanted
   * @param {string} reason
   * @param {string} name
   * @param {Bytes} bytes
   */
  keepLostFile(wanted, reason, name, bytes) {
    this.keep(name, bytes, (stored) => 'Could not keep ' + wanted + ': ' + reason + '; the score was kept as ' +
      name + (stored ? ' in this browser: ' : ' nowhere in this browser (' + this.storage.refusal() + '): '));
  }
}
