// SPDX-License-Identifier: GPL-3.0-or-later
// @ts-check
// The teacher's view, one for both homes of a class's files: the score files
// kept in this browser (the page opened at #teacher, browser_files.js) and
// the class server's folder (its page /teacher, server_files.js). The view
// lists the files with their downloads, downloads them all, shows the
// roster's view (who is done and who is not yet), the class report and the
// class's texts, offers the progress CSV and takes a new texts file; what each home
// adds (the browser's imports and code, the server's open pages and
// trouble) it puts in the view itself. The view is made afresh whenever the
// home says that its files changed.
import { made } from './elements.js';

/**
 * A file of the list: its fields as the report prints them (file, date,
 * time, login, section), or why it is not a score file; what the home's
 * own column says of it; and its actions.
 * @typedef {{name: string, fields: string[] | null, unreadable: string, more: (string | Node)[],
 *   actions: (string | Node)[]}} ListedFile
 * @typedef {{files: ListedFile[], unlisted: string}} Listing
 */

/**
 * The roster's view (rosterPageJson): each roster student done or not yet
 * done, and open (a page open now) where the home knows it; the students of
 * files on no roster line; or the roster file's errors.
 * @typedef {{section: string, login: string, state: string, open?: boolean}} RosterStudent
 * @typedef {{section: string, login: string, near: string, open?: boolean}} Stranger
 * @typedef {{view: {roster: string, students: RosterStudent[], notOnRoster: Stranger[]} | null,
 *   errors: string[]}} RosterShown
 */

/**
 * A home of the class's files.
 * @typedef {Object} ClassFiles
 * @property {string} moreHeading the heading of the home's own column
 * @property {string} downloadAllLabel
 * @property {() => Promise<Listing>} listing
 * @property {() => void} downloadAll
 * @property {() => Promise<string>} reportPage the report as a page of its own
 * @property {(() => void) | null} downloadCsv
 * @property {() => void} downloadProgressCsv
 * @property {() => Promise<RosterShown>} roster
 * @property {string} rosterNone what the view says when there is no roster
 * @property {Node[]} rosterParts the home's own controls of the roster
 * @property {() => Promise<string>} texts what the view shows of the class's texts
 * @property {(file: File) => Promise<string>} takeTexts what the view then shows
 * @property {(() => string) | null} removeTexts
 * @property {{afterFiles: Node[], afterTexts: Node[]}} parts the home's own sections
 * @property {(changed: (what: 'files' | 'pages') => void) => void} watch calls `changed`
 *   whenever the files change, or the pages open now
 */

const kFields = ['File', 'Date', 'Time', 'Student', 'Section'];

/**
 * The view's content, made in `root` at once and hidden; `open` fills it
 * and shows it once it is made, in one piece (a browser with a code set
 * opens it only once the code is given).
 * @param {HTMLElement} root
 * @param {ClassFiles} home
 */
export function teachersView(root, home) {
  const list = made('tbody', { id: 'kept' });
  const unlisted = made('p', { id: 'foreign', hidden: '' });
  const texts = made('pre', { id: 'texts' });
  const roster = made('div', { id: 'roster' });
  const print = made('p', {}, ...(home.downloadCsv ? [button('report-csv', 'Download the table (CSV)',
    home.downloadCsv), ' '] : []), button('progress-csv', 'Download the progress (CSV)',
    () => home.downloadProgressCsv()), ' ');
  const content = made('div', { id: 'teacher-content', hidden: '' },
    made('table', {}, made('thead', {}, made('tr', {}, ...kFields.concat([home.moreHeading, 'Actions'])
      .map((heading) => made('th', {}, heading)))), list),
    unlisted,
    made('p', {}, button('download-all', home.downloadAllLabel, () => home.downloadAll())),
    ...home.parts.afterFiles,
    made('h2', {}, 'Who has done it'),
    ...home.rosterParts,
    roster,
    made('h2', {}, 'The class\'s own texts (slots 8 to 10)'),
    textsChooser(home, texts),
    texts,
    ...home.parts.afterTexts,
    made('h2', {}, 'Class report'),
    print);
  root.appendChild(content);
  const open = () => {
    const report = reportFrame();
    print.appendChild(button('report-print', 'Print the report', () => {
      /** @type {Window} */ (report.contentWindow).print();
    }));
    content.appendChild(report);
    const refreshRoster = () => home.roster().then((shown) => showRoster(shown, roster, home.rosterNone));
    const refresh = () => Promise.all([showFiles(home, list, unlisted, report), refreshRoster()]);
    home.watch((what) => (what === 'pages' ? refreshRoster() : refresh()).catch(() => {}));
    Promise.all([refresh(), home.texts().then((shown) => { texts.textContent = shown; })])
      .then(() => { content.hidden = false; });
  };
  return { open: open };
}

/**
 * @param {string} id
 * @param {string} label
 * @param {() => void} click
 */
function button(id, label, click) {
  const clickable = made('button', { id: id, type: 'button' }, label);
  clickable.onclick = click;
  return clickable;
}

// The list and the class report, made afresh from the files as they stand.
/**
 * @param {ClassFiles} home
 * @param {HTMLTableSectionElement} list
 * @param {HTMLElement} unlisted
 * @param {HTMLIFrameElement} report
 */
function showFiles(home, list, unlisted, report) {
  return Promise.all([home.listing(), home.reportPage()]).then(([listing, page]) => {
    list.replaceChildren();
    listing.files.forEach((file) => listFile(list.insertRow(), file));
    unlisted.hidden = listing.unlisted === '';
    unlisted.textContent = listing.unlisted;
    report.srcdoc = page;
  });
}

/**
 * @param {HTMLTableRowElement} row
 * @param {ListedFile} file
 */
function listFile(row, file) {
  if (file.fields) {
    file.fields.forEach((field) => { row.insertCell().textContent = field; });
  } else {
    row.insertCell().textContent = file.name;
    const why = row.insertCell();
    why.colSpan = 4;
    why.textContent = 'Not a score file: ' + file.unreadable;
  }
  row.insertCell().append(...file.more);
  row.insertCell().append(...file.actions);
}

// The report page in a frame as wide as the view and as tall as the report,
// so that its charts show without a scrollbar of their own and it prints
// whole; measured again when the page's width changes. The frame runs no
// script; being of this page's origin, it can be measured and printed.
function reportFrame() {
  const frame = made('iframe', { id: 'report', title: 'Class report', sandbox: 'allow-same-origin allow-modals' });
  const fit = () => {
    const shown = frame.contentDocument;
    const inside = frame.contentWindow;
    if (shown && inside && shown.documentElement) {
      const root = shown.documentElement;
      // the report's own height, and a scrollbar for a table wider than the page
      const bar = inside.innerHeight - root.clientHeight;
      const edges = frame.offsetHeight - frame.clientHeight;
      frame.style.height = Math.ceil(root.getBoundingClientRect().height) + bar + edges + 'px';
    }
  };
  frame.onload = fit;
  addEventListener('resize', fit);
  return frame;
}

/**
 * The roster's view as the home tells it: who is done, who has a page open
 * now, who is not yet done, and the files of students on no roster line.
 * @param {RosterShown} shown
 * @param {HTMLElement} place
 * @param {string} none
 */
function showRoster(shown, place, none) {
  const view = shown.view;
  if (shown.errors.length > 0) {
    place.replaceChildren(made('p', { class: 'refused' }, 'The roster is left out: it has errors.'),
      made('ul', { id: 'roster-errors' }, ...shown.errors.map((error) => made('li', {}, error))));
    return;
  }
  if (view === null) {
    place.replaceChildren(made('p', {}, none));
    return;
  }
  const knowsOpen = view.students.some((student) => student.open !== undefined);
  const done = view.students.filter((student) => student.state === 'done').length;
  const open = view.students.filter((student) => student.open).length;
  const summary = done + ' of the ' + view.students.length + ' students of ' + view.roster + ' done' +
    (knowsOpen ? ', ' + open + ' with a page open now' : '') + ', ' + (view.students.length - done) +
    ' not yet done.';
  const rows = view.students.map((student) => made('tr', { 'data-state': student.state +
    (student.open ? ', page open now' : '') }, made('td', {}, student.login), made('td', {}, student.section),
  made('td', {}, student.state), ...(knowsOpen ? [made('td', {}, student.open ? 'page open now' : '')] : [])));
  const strangers = view.notOnRoster.map((file) => file.login + ' in ' + file.section +
    (file.near ? ' (perhaps ' + file.near + ')' : '') + (file.open ? ', page open now' : ''));
  place.replaceChildren(made('p', { id: 'roster-summary' }, summary),
    made('table', {}, made('thead', {}, made('tr', {}, ...['Student', 'Section', 'Lesson']
      .concat(knowsOpen ? ['Now'] : []).map((heading) => made('th', {}, heading)))),
    made('tbody', { id: 'roster-students' }, ...rows)),
    ...(strangers.length > 0 ? [made('p', { id: 'not-on-roster' }, 'Not on the roster (a typo, a guest?): ' +
      strangers.join('; '))] : []));
}

/**
 * A new texts file, and the removal of the texts where the home has it.
 * @param {ClassFiles} home
 * @param {HTMLElement} texts where the view shows them
 */
function textsChooser(home, texts) {
  const chooser = made('input', { id: 'texts-file', type: 'file', accept: '.txt,text/plain' });
  chooser.onchange = () => {
    if (chooser.files && chooser.files.length > 0) {
      home.takeTexts(chooser.files[0]).then((shown) => { texts.textContent = shown; });
      chooser.value = '';
    }
  };
  const removeTexts = home.removeTexts;
  const remove = removeTexts ? [' ', button('texts-remove', 'Remove the texts', () => {
    if (confirm('Remove the class\'s own texts?')) {
      texts.textContent = removeTexts();
    }
  })] : [];
  return made('p', {}, made('label', { for: 'texts-file' }, 'A texts file'), ' ', chooser, ...remove);
}
