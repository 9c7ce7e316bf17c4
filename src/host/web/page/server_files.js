// SPDX-License-Identifier: GPL-3.0-or-later
// @ts-check
// The teacher's view of the class server's folder: each student's latest
// file with the earlier ones beside it, the report, the zip of all files and
// the class's texts, asked of the server with the teacher's key, and made
// afresh when the server's events say that the files changed. The
// addresses are relative to the page's own, so that a server behind a
// proxy's folder is asked where the page came from.
import { made } from './elements.js';

/**
 * What the page says of the server: `refused` when the key is not the
 * server's, `away` whether the server does not answer, `trouble` the latest
 * lines of the server's trouble (a disk full, a limit reached: "time:
 * text"), `pages` the students' pages open now.
 * @typedef {{refused: () => void, away: (away: boolean) => void, trouble: (lines: string[]) => void,
 *   pages: (count: string) => void}} ServerSaid
 * @typedef {{file: string, date: string, time: string, login: string, section: string}} ServerRow
 * @typedef {{files: ServerRow[], skipped: {file: string, reason: string}[]}} ServerScan
 */

// How long the page waits before it asks an away server again.
const kAgainMs = 2000;
// How many of the server's lines of trouble the page shows, the latest.
const kTroubleShown = 5;

export class ServerFiles {
  /**
   * @param {string} key the teacher's key
   * @param {ServerSaid} said
   */
  constructor(key, said) {
    this.key = key;
    this.said = said;
    this.moreHeading = 'Earlier files';
    this.downloadAllLabel = 'Download all (zip)';
    this.downloadCsv = null;
    this.removeTexts = null;
    this.parts = { afterFiles: [], afterTexts: [] };
    this.rosterNone = 'No roster: put roster.txt in the class\'s folder (one student a line, the login as the ' +
      'student types it and the section; quorvane check-roster checks it), and this page shows who is done, ' +
      'who has a page open now and who has not done the lesson yet.';
    /** @type {Node[]} */
    this.rosterParts = [made('p', {}, 'A page is open now for a student when the browser that sent the ' +
      'student\'s latest file has a page of this server open; a student who has sent no file yet is ' +
      'counted among the pages open only.')];
  }

  // The server's answer to a teacher's request. A refused key and a server
  // away are said, and reject; so does an answer of the server's trouble
  // (5xx), after which the page shows the server's trouble afresh.
  /**
   * @param {string} path under teacher/
   * @param {RequestInit} [options]
   */
  ask(path, options) {
    const request = Object.assign({ cache: 'no-store' }, options || {},
      { headers: { Authorization: 'Bearer ' + this.key } });
    return fetch('teacher/' + path, request).then((answer) => {
      this.said.away(false);
      if (answer.status === 401) {
        this.said.refused();
        throw new Error('refused');
      }
      if (answer.status >= 500) {
        this.showTrouble();
        throw new Error('HTTP ' + answer.status);
      }
      return answer;
    }, (error) => {
      this.said.away(true);
      throw error;
    });
  }

  // The latest lines of the server's trouble (teacher/trouble:
  // {"trouble": [{"time", "text"}, ...]}, the latest last); a server
  // without it has none to tell.
  showTrouble() {
    this.ask('trouble').then((answer) => answer.ok ? answer.json() : { trouble: [] })
      .then((/** @type {{trouble: {time: string, text: string}[]}} */ said) => {
        this.said.trouble(said.trouble.slice(-kTroubleShown).map((each) => each.time + ': ' + each.text));
      }).catch(() => {});
  }

  /** @returns {Promise<import('./teacher_view.js').Listing>} */
  listing() {
    return this.ask('files').then((answer) => answer.json()).then((/** @type {{latest: ServerScan,
      earlier: ServerScan}} */ scan) => {
      /** @type {Record<string, string[]>} */
      const earlier = {};
      scan.earlier.files.forEach((file) => {
        const student = file.login + '\u0000' + file.section;
        (earlier[student] = earlier[student] || []).push(file.file);
      });
      const skipped = scan.latest.skipped.concat(scan.earlier.skipped);
      return {
        files: scan.latest.files.map((file) => ({
          name: file.file,
          fields: [file.file, file.date, file.time, file.login, file.section],
          unreadable: '',
          more: (earlier[file.login + '\u0000' + file.section] || []).flatMap((name) => [this.download(name), ' ']),
          actions: [this.download(file.file)],
        })),
        unlisted: skipped.length === 0 ? '' : 'Not score files: ' +
          skipped.map((file) => file.file + ' (' + file.reason + ')').join('; '),
      };
    });
  }

  // A button that downloads one file of the folder (earlier ones under
  // earlier/), with the key.
  /** @param {string} name */
  download(name) {
    const shown = name.replace(/^earlier\//, '');
    const button = made('button', { type: 'button', 'aria-label': 'Download ' + name }, shown);
    button.onclick = () => {
      this.save('files/' + encodeURIComponent(name).replace(/%2F/g, '/'), shown);
    };
    return button;
  }

  /**
   * @param {string} path
   * @param {string} name what the download is called
   */
  save(path, name) {
    this.ask(path).then((answer) => answer.blob()).then((blob) => {
      const link = made('a', { href: URL.createObjectURL(blob), download: name });
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    }, () => {});
  }

  downloadAll() {
    this.save('files.zip', 'class.zip');
  }

  downloadProgressCsv() {
    this.save('progress.csv', 'class-progress.csv');
  }

  // The roster's view, FOLDER/roster.txt as the server reads it now.
  /** @returns {Promise<import('./teacher_view.js').RosterShown>} */
  roster() {
    return this.ask('roster').then((answer) => answer.json());
  }

  reportPage() {
    return this.ask('report').then((answer) => answer.text());
  }

  texts() {
    return this.ask('texts').then((answer) => answer.text());
  }

  /** @param {File} file */
  takeTexts(file) {
    return this.ask('texts?name=' + encodeURIComponent(file.name), { method: 'POST', body: file })
      .then((answer) => answer.text().then((said) => answer.ok
        ? this.texts().then((texts) => 'Taken: every page opened from now on has these texts.\n\n' + texts)
        : 'Not taken, the file has errors:\n' + said))
      .catch(() => 'Not taken: the class server did not answer.');
  }

  // The server's events, read from a fetch so that they carry the key:
  // `pages` (the count of open pages), `changed` (a file came), `trouble`
  // (the server heard of trouble). An ended or broken stream is opened
  // again, and the view made afresh.
  /** @param {(what: 'files' | 'pages') => void} changed */
  watch(changed) {
    let opened = false;
    const listen = () => {
      this.ask('events').then((answer) => {
        if (opened) {
          changed('files');  // what came while the server was away
        }
        opened = true;
        this.showTrouble();
        return readEvents(/** @type {ReadableStream<Uint8Array>} */ (answer.body), (name, data) => {
          if (name === 'pages') {
            this.said.pages(data);
            changed('pages');
          } else if (name === 'changed') {
            changed('files');
          } else if (name === 'trouble') {
            this.showTrouble();
          }
        });
      }).then(() => { throw new Error('ended'); }).catch((error) => {
        if (error.message !== 'refused') {
          this.said.away(true);
          setTimeout(listen, kAgainMs);
        }
      });
    };
    listen();
  }
}

// Server-sent events: each `event:` and `data:` of a block that ends with an
// empty line, until the stream ends.
/**
 * @param {ReadableStream<Uint8Array>} body
 * @param {(name: string, data: string) => void} told
 */
function readEvents(body, told) {
  const reader = body.getReader();
  const decoder = new TextDecoder();
  let pending = '';
  /** @returns {Promise<void>} */
  const next = () => reader.read().then((part) => {
    if (part.done) {
      return;
    }
    pending += decoder.decode(part.value, { stream: true });
    let end;
    while ((end = pending.indexOf('\n\n')) >= 0) {
      let name = '';
      let data = '';
      pending.slice(0, end).split('\n').forEach((line) => {
        if (line.startsWith('event: ')) {
          name = line.slice(7);
        } else if (line.startsWith('data: ')) {
          data = line.slice(6);
        }
      });
      pending = pending.slice(end + 2);
      told(name, data);
    }
    return next();
  });
  return next();
}
