// SPDX-License-Identifier: GPL-3.0-or-later
// @ts-check
// The teacher's view, one for both homes of a class's files: the score files
// kept in this browser (the page opened at #teacher, browser_files.js) and
// the class server's folder (its page /teacher, server_files.js). The view
// lists the files with their downloads, downloads them all, shows the class
// report and the class's texts and takes a new texts file; what each home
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
 * A home of the class's files.
 * @typedef {Object} ClassFiles
 * @property {string} moreHeading the heading of the home's own column
 * @property {string} downloadAllLabel
 * @property {() => Promise<Listing>} listing
 * @property {() => void} downloadAll
 * @property {() => Promise<string>} reportPage the report as a page of its own
 * @property {(() => void) | null} downloadCsv
 * @property {() => Promise<string>} texts what the view shows of the class's texts
 * @property {(file: File) => Promise<string>} takeTexts what the view then shows
 * @property {(() => string) | null} removeTexts
 * @property {{afterFiles: Node[], afterTexts: Node[]}} parts the home's own sections
 * @property {(changed: () => void) => void} watch calls `changed` whenever the files change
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
  const print = made('p', {}, ...(home.downloadCsv ? [button('report-csv', 'Download the table (CSV)',
    home.downloadCsv), ' '] : []));
  const content = made('div', { id: 'teacher-content', hidden: '' },
    made('table', {}, made('thead', {}, made('tr', {}, ...kFields.concat([home.moreHeading, 'Actions'])
      .map((heading) => made('th', {}, heading)))), list),
    unlisted,
    made('p', {}, button('download-all', home.downloadAllLabel, () => home.downloadAll())),
    ...home.parts.afterFiles,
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
    const refresh = () => showFiles(home, list, unlisted, report);
    home.watch(refresh);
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

// The report page in a frame as tall as the page, so that its charts show
// without a scrollbar of their own and it prints whole. The frame runs no
// script; being of this page's origin, it can be measured and printed.
function reportFrame() {
  const frame = made('iframe', { id: 'report', title: 'Class report', sandbox: 'allow-same-origin allow-modals' });
  frame.onload = () => {
    frame.style.height = /** @type {Document} */ (frame.contentDocument).documentElement.scrollHeight + 'px';
  };
  return frame;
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
