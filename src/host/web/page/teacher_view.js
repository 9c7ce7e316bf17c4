// SPDX-License-Identifier: GPL-3.0-or-later
// @ts-check
// The teacher's view: the kept files, their downloads and the class report
// of them, made by the program from copies in its memory. With a code set,
// the view opens only once it is given.
import { binaryText } from './bytes.js';
import { checkedTexts, kTextsKey, putTextsFile, storedTexts } from './class_texts.js';
import { downloadLink } from './downloads.js';
import { isScoreFileName, keepEntry, keptFiles, kStorePrefix } from './kept_files.js';
import { askForCode, setUpCode, storedLock } from './teacher_code.js';

const kKeptFolder = '/kept';
const kImportFolder = '/import';

/** @typedef {import('./storage.js').PageStorage} PageStorage */

/** @param {string} id */
function element(id) {
  return /** @type {HTMLElement} */ (document.getElementById(id));
}

// Laid out at once, before the program runs, so that nothing moves later.
export function layOutTeachersView() {
  document.body.classList.remove('lesson-view');
  ['lesson', 'bar', 'note', 'keys'].forEach((id) => { element(id).hidden = true; });
  element('teacher').hidden = false;
}

/** @param {PageStorage} storage */
export function showTeachersView(storage) {
  if (!storage.storage) {
    element('storage-state').textContent = 'This browser keeps nothing: its storage is ' +
      'turned off for this page (site data blocked), so every score file is only downloaded.';
  }
  Module.FS.mkdir(kKeptFolder);
  Module.FS.mkdir(kImportFolder);
  const lock = storedLock(storage);
  if (lock) {
    askForCode(lock, () => openTeachersView(storage));
  } else {
    openTeachersView(storage);
  }
}

// The view's content shows once it is made, in one piece.
/** @param {PageStorage} storage */
function openTeachersView(storage) {
  showKeptFiles(storage);
  element('download-all').onclick = () => {
    keptFiles(storage).files.forEach((file) => downloadLink(file.name, file.bytes).click());
  };
  element('report-csv').onclick = () => {
    // UTF8ToString drops the byte-order mark the CSV begins with; it goes back.
    const text = Module.UTF8ToString(Module._qv_class_report_csv()).replace(/^\uFEFF?/, '\uFEFF');
    const csv = new TextEncoder().encode(text);
    downloadLink('class-report.csv', csv).click();
  };
  element('report-print').onclick = () => {
    /** @type {Window} */ (/** @type {HTMLIFrameElement} */ (element('report')).contentWindow).print();
  };
  setUpImport(storage);
  setUpTexts(storage);
  setUpCode(storage);
  element('teacher-content').hidden = false;
  // A lesson finished or a file deleted in another tab shows at once.
  addEventListener('storage', (event) => {
    if (event.key === null || event.key.startsWith(kStorePrefix)) {
      showKeptFiles(storage);
    }
  });
}

// The list and the class report, made afresh from the storage as it stands.
/** @param {PageStorage} storage */
function showKeptFiles(storage) {
  const kept = copyKeptFiles(storage);
  const listing = JSON.parse(Module.UTF8ToString(Module._qv_kept_files()));
  /** @type {Record<string, any>} */
  const listed = {};
  listing.files.forEach((/** @type {any} */ row) => { listed[row.file] = row; });
  /** @type {Record<string, string>} */
  const skipped = {};
  listing.skipped.forEach((/** @type {any} */ row) => { skipped[row.file] = row.reason; });
  const body = /** @type {HTMLTableSectionElement} */ (element('kept'));
  body.replaceChildren();
  kept.files.forEach((file) => listKeptFile(storage, body.insertRow(), file, listed[file.name], skipped[file.name]));
  const foreign = element('foreign');
  foreign.hidden = kept.foreign.length === 0;
  foreign.textContent = 'Not listed, as this page did not write them (another copy or version of the page ' +
    'opened from disk shares this browser\'s storage): ' + kept.foreign.join(', ');
  showReport();
}

// The program's copy of the kept files, as the storage holds them now.
/** @param {PageStorage} storage */
function copyKeptFiles(storage) {
  const kept = keptFiles(storage);
  emptyFolder(kKeptFolder);
  kept.files.forEach((file) => Module.FS.writeFile(kKeptFolder + '/' + file.name, file.bytes));
  return kept;
}

/** @param {string} folder */
function emptyFolder(folder) {
  Module.FS.readdir(folder).forEach((/** @type {string} */ name) => {
    if (name !== '.' && name !== '..') {
      Module.FS.unlink(folder + '/' + name);
    }
  });
}

/**
 * @param {PageStorage} storage
 * @param {HTMLTableRowElement} row
 * @param {import('./kept_files.js').KeptFile} file
 * @param {any} listed the program's row of it, when it is a score file
 * @param {string | undefined} skipped why it is not
 */
function listKeptFile(storage, row, file, listed, skipped) {
  if (listed) {
    [listed.file, listed.date, listed.time, listed.login, listed.section].forEach((field) => {
      row.insertCell().textContent = field;
    });
  } else {
    row.insertCell().textContent = file.name;
    const why = row.insertCell();
    why.colSpan = 4;
    why.textContent = 'Not a score file: ' + (skipped || 'unreadable');
  }
  row.insertCell().textContent = file.from || 'a lesson in this browser';
  const actions = row.insertCell();
  actions.appendChild(downloadLink(file.name, file.bytes));
  const remove = document.createElement('button');
  remove.type = 'button';
  remove.textContent = 'Delete';
  remove.setAttribute('aria-label', 'Delete ' + file.name);
  remove.onclick = () => {
    if (confirm('Delete the score file ' + file.name + ' from this browser?')) {
      storage.unstore(kStorePrefix + file.name);
      showKeptFiles(storage);
    }
  };
  actions.append(' ', remove);
}

// The report page in a frame as tall as the page, so that its charts show
// without a scrollbar of their own and it prints whole. The frame runs no
// script; being of this page's origin, it can be measured and printed.
function showReport() {
  let report = /** @type {HTMLIFrameElement | null} */ (document.getElementById('report'));
  if (!report) {
    const frame = document.createElement('iframe');
    frame.id = 'report';
    frame.title = 'Class report';
    frame.setAttribute('sandbox', 'allow-same-origin allow-modals');
    frame.onload = () => {
      frame.style.height = /** @type {Document} */ (frame.contentDocument).documentElement.scrollHeight + 'px';
    };
    element('teacher-content').appendChild(frame);
    report = frame;
  }
  report.srcdoc = Module.UTF8ToString(Module._qv_class_report_page());
}

// Import: each chosen or dropped file read as the report reads a folder
// (at most one byte past the largest score file), and kept beside the
// files made here. A name already taken by another file is kept under the
// next free numbered name; a file kept already is not kept twice.
/** @param {PageStorage} storage */
function setUpImport(storage) {
  const chooser = /** @type {HTMLInputElement} */ (element('import-files'));
  chooser.onchange = () => {
    importFiles(storage, Array.from(chooser.files || []));
    chooser.value = '';
  };
  const teacher = element('teacher');
  teacher.addEventListener('dragover', (event) => event.preventDefault());
  teacher.addEventListener('drop', (event) => {
    event.preventDefault();
    importFiles(storage, Array.from(event.dataTransfer ? event.dataTransfer.files : []));
  });
}

/**
 * @param {PageStorage} storage
 * @param {File[]} files
 */
function importFiles(storage, files) {
  const said = element('imported');
  said.replaceChildren();
  files.reduce((before, file) => before
    .then(() => file.slice(0, Module._qv_largest_score_file_bytes() + 1).arrayBuffer())
    .then((buffer) => {
      said.appendChild(document.createElement('li')).textContent = importFile(storage, file, new Uint8Array(buffer));
    }), Promise.resolve()).then(() => showKeptFiles(storage));
}

/**
 * What became of one imported file.
 * @param {PageStorage} storage
 * @param {File} file
 * @param {Uint8Array} bytes
 */
function importFile(storage, file, bytes) {
  const from = file.webkitRelativePath || file.name;
  if (!isScoreFileName(file.name)) {
    return from + ': not taken, not a .QV7 file';
  }
  emptyFolder(kImportFolder);
  Module.FS.writeFile(kImportFolder + '/' + file.name, bytes);
  const read = JSON.parse(Module.UTF8ToString(Module._qv_imported_files()));
  if (read.files.length !== 1) {
    return from + ': not taken, ' + (read.skipped.length > 0 ? read.skipped[0].reason : 'unreadable');
  }
  const kept = copyKeptFiles(storage).files;
  const same = kept.find((each) => binaryText(each.bytes) === binaryText(bytes));
  if (same) {
    return from + ': kept already, as ' + same.name;
  }
  const wanted = file.name.replace(/[a-z]/g, (letter) => letter.toUpperCase());
  const name = Module.ccall('qv_import_name', 'string', ['string'], [wanted]);
  if (name === '') {
    return from + ': not taken, ' + wanted + ' and its numbered names hold other files';
  }
  if (!keepEntry(storage, name, bytes, 'imported from ' + from + ', ' + new Date().toLocaleDateString())) {
    return from + ': not taken, ' + storage.refusal();
  }
  return from + ': kept as ' + name;
}

// The class's texts file: its bytes, at most one past the largest taken,
// checked by the program as check-texts checks a file, under the name of
// the file the teacher chose; kept only when it is good, and given to every
// lesson of this browser.
/**
 * @param {PageStorage} storage
 * @param {string} [said] what the view says first
 */
function showTexts(storage, said) {
  const shown = element('texts');
  const texts = storedTexts(storage);
  if (texts === null) {
    shown.textContent = (said || '') + 'None: the lesson has the seven texts of its own.';
    return;
  }
  putTextsFile(texts.bytes);
  shown.textContent = (said || '') + checkedTexts(texts.name);
}

/**
 * @param {PageStorage} storage
 * @param {File} file
 */
function chooseTexts(storage, file) {
  file.slice(0, Module._qv_largest_texts_bytes() + 1).arrayBuffer().then((buffer) => {
    const bytes = new Uint8Array(buffer);
    putTextsFile(bytes);
    const said = checkedTexts(file.name);
    if (said.startsWith('errors\n')) {
      element('texts').textContent = 'Not taken, the file has errors:\n' + said.slice(7);
      return;
    }
    if (!storage.store(kTextsKey, JSON.stringify({ name: file.name, bytes: binaryText(bytes) }))) {
      showTexts(storage, 'Not taken: ' + storage.refusal() + '. The texts of ' + file.name + ' are good, but the ' +
        'lessons can have them only once this browser keeps them.\n\n');
      return;
    }
    showTexts(storage);
  });
}

/** @param {PageStorage} storage */
function setUpTexts(storage) {
  const chooser = /** @type {HTMLInputElement} */ (element('texts-file'));
  chooser.onchange = () => {
    if (chooser.files && chooser.files.length > 0) {
      chooseTexts(storage, chooser.files[0]);
    }
  };
  element('texts-remove').onclick = () => {
    if (confirm('Remove the class\'s own texts from this browser?')) {
      storage.unstore(kTextsKey);
      showTexts(storage);
    }
  };
  showTexts(storage);
}
