// SPDX-License-Identifier: GPL-3.0-or-later
// @ts-check
// The teacher's view of the files kept in this browser: the list and the
// class report made by the program from copies in its memory, imports,
// deletes, the class's texts and the teacher's code. With a code set, the
// view opens only once it is given.
import { binaryText } from './bytes.js';
import { putKeptRoster, rosterPart } from './class_roster.js';
import { checkedTexts, kTextsKey, putTextsFile, storedTexts } from './class_texts.js';
import { downloadLink } from './downloads.js';
import { byId, made } from './elements.js';
import { isScoreFileName, keepEntry, keptFiles, kStorePrefix } from './kept_files.js';
import { askForCode, codePart, storedLock } from './teacher_code.js';
import { teachersView } from './teacher_view.js';

const kKeptFolder = '/kept';
const kImportFolder = '/import';

/**
 * @typedef {import('./storage.js').PageStorage} PageStorage
 * @typedef {import('./teacher_view.js').ListedFile} ListedFile
 */

// Laid out at once, before the program runs, so that nothing moves later;
// `show` opens it once the program runs.
/** @param {PageStorage} storage */
export function layOutTeachersView(storage) {
  document.body.classList.remove('lesson-view');
  ['lesson', 'bar', 'note', 'keys'].forEach((id) => { byId(id).hidden = true; });
  byId('teacher').hidden = false;
  const view = teachersView(byId('teacher'), browsersFiles(storage));
  return {
    show: () => {
      if (!storage.storage) {
        byId('storage-state').textContent = 'This browser keeps nothing: its storage is ' +
          'turned off for this page (site data blocked), so every score file is only downloaded.';
      }
      Module.FS.mkdir(kKeptFolder);
      Module.FS.mkdir(kImportFolder);
      const lock = storedLock(storage);
      if (lock) {
        askForCode(lock, view.open);
      } else {
        view.open();
      }
    },
  };
}

/**
 * @param {PageStorage} storage
 * @returns {import('./teacher_view.js').ClassFiles}
 */
function browsersFiles(storage) {
  /** @type {() => void} */
  let changed = () => {};
  return {
    moreHeading: 'From',
    downloadAllLabel: 'Download all',
    listing: () => Promise.resolve(listing(storage, () => changed())),
    // One zip of them all: a browser may keep only the last of several
    // downloads at once.
    downloadAll: () => {
      copyKeptFiles(storage);
      if (Module._qv_zip_kept_files() > 0) {
        downloadLink('class.zip', Module.FS.readFile('/kept.zip')).click();
      }
    },
    reportPage: () => {
      putKeptRoster(storage);
      return Promise.resolve(Module.UTF8ToString(Module._qv_class_report_page()));
    },
    downloadCsv: () => downloadCsv(storage, 'class-report.csv', () => Module._qv_class_report_csv()),
    downloadProgressCsv: () => downloadCsv(storage, 'class-progress.csv', () => Module._qv_progress_csv()),
    roster: () => {
      putKeptRoster(storage);
      return Promise.resolve(JSON.parse(Module.UTF8ToString(Module._qv_roster_view())));
    },
    rosterNone: 'No roster: choose the class\'s roster, and this view shows who is done and who has not done ' +
      'the lesson yet.',
    rosterParts: rosterPart(storage, () => changed()),
    texts: () => Promise.resolve(textsShown(storage)),
    takeTexts: (file) => takeTexts(storage, file),
    removeTexts: () => {
      storage.unstore(kTextsKey);
      return textsShown(storage);
    },
    parts: { afterFiles: importPart(storage, () => changed()), afterTexts: codePart(storage) },
    // A lesson finished or a file deleted in another tab shows at once.
    watch: (onChange) => {
      changed = () => onChange('files');
      addEventListener('storage', (event) => {
        if (event.key === null || event.key.startsWith(kStorePrefix)) {
          onChange('files');
        }
      });
    },
  };
}

/**
 * A CSV the program made from the kept files, with the kept roster.
 * @param {PageStorage} storage
 * @param {string} name
 * @param {() => number} make the program's call that makes it
 */
function downloadCsv(storage, name, make) {
  putKeptRoster(storage);
  // UTF8ToString drops the byte-order mark the CSV begins with; it goes back.
  const text = Module.UTF8ToString(make()).replace(/^\uFEFF?/, '\uFEFF');
  downloadLink(name, new TextEncoder().encode(text)).click();
}

/**
 * The files as the storage holds them now, read by the program.
 * @param {PageStorage} storage
 * @param {() => void} changed
 * @returns {import('./teacher_view.js').Listing}
 */
function listing(storage, changed) {
  const kept = copyKeptFiles(storage);
  const read = JSON.parse(Module.UTF8ToString(Module._qv_kept_files()));
  /** @type {Record<string, any>} */
  const listed = {};
  read.files.forEach((/** @type {any} */ row) => { listed[row.file] = row; });
  /** @type {Record<string, string>} */
  const skipped = {};
  read.skipped.forEach((/** @type {any} */ row) => { skipped[row.file] = row.reason; });
  return {
    files: kept.files.map((file) => {
      const row = listed[file.name];
      return {
        name: file.name,
        fields: row ? [row.file, row.date, row.time, row.login, row.section] : null,
        unreadable: skipped[file.name] || 'unreadable',
        more: [file.from || 'a lesson in this browser'],
        actions: [downloadLink(file.name, file.bytes), ' ', deleteButton(storage, file.name, changed)],
      };
    }),
    unlisted: kept.foreign.length === 0 ? '' : 'Not listed, as this page did not write them (another copy or ' +
      'version of the page opened from disk shares this browser\'s storage): ' + kept.foreign.join(', '),
  };
}

/**
 * @param {PageStorage} storage
 * @param {string} name
 * @param {() => void} changed
 */
function deleteButton(storage, name, changed) {
  const remove = made('button', { type: 'button', 'aria-label': 'Delete ' + name }, 'Delete');
  remove.onclick = () => {
    if (confirm('Delete the score file ' + name + ' from this browser?')) {
      storage.unstore(kStorePrefix + name);
      changed();
    }
  };
  return remove;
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

// Import: each chosen or dropped file read as the report reads a folder
// (at most one byte past the largest score file), and kept beside the
// files made here. A name already taken by another file is kept under the
// next free numbered name; a file kept already is not kept twice.
/**
 * @param {PageStorage} storage
 * @param {() => void} changed
 */
function importPart(storage, changed) {
  const said = made('ul', { id: 'imported' });
  const chooser = made('input', { id: 'import-files', type: 'file', multiple: '', accept: '.qv7,.QV7' });
  const take = (/** @type {File[]} */ files) => {
    said.replaceChildren();
    files.reduce((before, file) => before
      .then(() => file.slice(0, Module._qv_largest_score_file_bytes() + 1).arrayBuffer())
      .then((buffer) => {
        said.appendChild(made('li', {}, importFile(storage, file, new Uint8Array(buffer))));
      }), Promise.resolve()).then(changed);
  };
  chooser.onchange = () => {
    take(Array.from(chooser.files || []));
    chooser.value = '';
  };
  const teacher = byId('teacher');
  teacher.addEventListener('dragover', (event) => event.preventDefault());
  teacher.addEventListener('drop', (event) => {
    event.preventDefault();
    take(Array.from(event.dataTransfer ? event.dataTransfer.files : []));
  });
  return [made('h2', {}, 'Score files from elsewhere'),
    made('p', { id: 'drop' }, made('label', { for: 'import-files' }, 'Import score files (.QV7) from a USB ' +
      'stick, a shared drive or downloads; or drop them on this page:'), ' ', chooser), said];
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
  const same = copyKeptFiles(storage).files.find((each) => binaryText(each.bytes) === binaryText(bytes));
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
/** @param {PageStorage} storage */
function textsShown(storage) {
  const texts = storedTexts(storage);
  if (texts === null) {
    return 'None: the lesson has the seven texts of its own.';
  }
  putTextsFile(texts.bytes);
  return checkedTexts(texts.name);
}

/**
 * @param {PageStorage} storage
 * @param {File} file
 */
function takeTexts(storage, file) {
  return file.slice(0, Module._qv_largest_texts_bytes() + 1).arrayBuffer().then((buffer) => {
    const bytes = new Uint8Array(buffer);
    putTextsFile(bytes);
    const said = checkedTexts(file.name);
    if (said.startsWith('errors\n')) {
      return 'Not taken, the file has errors:\n' + said.slice(7);
    }
    if (!storage.store(kTextsKey, JSON.stringify({ name: file.name, bytes: binaryText(bytes) }))) {
      return 'Not taken: ' + storage.refusal() + '. The texts of ' + file.name + ' are good, but the ' +
        'lessons can have them only once this browser keeps them.\n\n' + textsShown(storage);
    }
    return textsShown(storage);
  });
}
