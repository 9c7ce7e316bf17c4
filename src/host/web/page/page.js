// SPDX-License-Identifier: GPL-3.0-or-later
// @ts-check
// The page around the program: the canvas, keys, tones, kept score files and
// the teacher's view, as `quorvanePage`, which the program calls through
// page_library.js. The page never calls the program while it waits (only
// the teacher's view, where no lesson runs, asks it for the report).
import { layOutTeachersView } from './browser_files.js';
import { servedByClassServer, ClassServer } from './class_server.js';
import { kTextsKey, putTextsFile, storedTexts } from './class_texts.js';
import { setUpContrastButton, setUpFullscreenButton, setUpMuteButton } from './controls.js';
import { byId } from './elements.js';
import { isLessonsKey } from './key_rules.js';
import { keyQueue, listenForKeys, onKeyPressed } from './keys.js';
import { setUpKeyStrip } from './key_strip.js';
import { keptFileBytes } from './kept_files.js';
import { showNotePart, startAgain } from './note.js';
import { ScoreFiles } from './score_files.js';
import { setUpScreenReader, speak } from './screen_reader.js';
import { openStorage } from './storage.js';
import { title } from './title.js';
import { silence, startSound, tone } from './tones.js';
import { runScript, unpacked } from './unpack.js';
import { sleep, wake } from './waiting.js';

const page = {
  keys: keyQueue,
  leaving: false,
  teachersView: title.teachersView,
  highContrast: title.highContrast,
  screenReader: false,
  testHooks: new URLSearchParams(location.search).has('test'),
  /** @type {{screen: string, beeps: number, ended: number | null, clock: number[] | null, frames: number}} */
  test: { screen: '', beeps: 0, ended: null, clock: null, frames: 0 },
  isLessonsKey: isLessonsKey,
  sleep: sleep,
  tone: tone,
  silence: silence,
};
/** @type {Promise<WebAssembly.Module> | null} the compiled WebAssembly, once the program starts */
let program = null;
setUpContrastButton(page, title.contrastKey, wake);

const storage = openStorage(() => window.localStorage, kTextsKey);
const served = !page.teachersView && servedByClassServer();
const classServer = served ? new ClassServer(storage) : null;
const scoreFiles = new ScoreFiles(storage, classServer, () => page.leaving);
// The class server's texts, asked for before the program starts.
/** @type {{bytes: Uint8Array} | null} */
let classTexts = null;
const classTextsFetched = classServer ? classServer.fetchTexts().then((texts) => { classTexts = texts; })
  : Promise.resolve();

/** @param {Uint8Array} pixels */
function show(pixels) {
  title.image.data.set(pixels);
  title.context.putImageData(title.image, 0, 0);
  page.test.frames++;
}

/**
 * @param {string} text
 * @param {number} beeps
 */
function screenText(text, beeps) {
  page.test.screen = text;
  page.test.beeps = beeps;
}

function localTime() {
  if (page.test.clock) {
    return page.test.clock;
  }
  const now = new Date();
  return [now.getFullYear(), now.getMonth() + 1, now.getDate(), now.getHours(), now.getMinutes(),
    now.getSeconds(), Math.floor(now.getMilliseconds() / 10)];
}

/** @param {number} status */
function ended(status) {
  page.test.ended = status;
  if (page.leaving) {
    return;
  }
  showNotePart('note-text', status === 0 ? 'The lesson has ended. '
    : 'The lesson stopped with a run-time error (Error ' + status + ', shown on the screen). ', startAgain());
}

/** @param {unknown} what */
function aborted(what) {
  showNotePart('note-text', 'The program stopped: ' + what + '. ', startAgain());
}

// Leaving the page (closing the tab, reloading) keeps the score: the
// program is woken and runs its close to the end before the page is gone.
addEventListener('pagehide', () => {
  page.leaving = true;
  if (classServer) {
    classServer.stopSending();
  }
  wake();
  if (classServer) {
    classServer.leave();
  }
});
// Another view is a new start of the page, so a lesson in progress keeps
// its score as when the page is closed.
addEventListener('hashchange', () => location.reload());
// A page restored from the back-forward cache ended its lesson when it was
// left, its score kept then: it starts again at the title.
addEventListener('pageshow', (event) => {
  if (event.persisted) {
    location.reload();
  }
});
setUpFullscreenButton();
setUpMuteButton();

const teachers = page.teachersView ? layOutTeachersView(storage) : null;
if (teachers) {
  ['reader', 'name'].forEach((id) => { byId(id).hidden = true; });
} else {
  const typing = /** @type {HTMLInputElement} */ (byId('typing'));
  onKeyPressed(() => {
    startSound();
    wake();
  });
  setUpScreenReader(page, wake);
  listenForKeys(typing, byId('screen'));
  setUpKeyStrip(byId('lesson'), byId('keys'), typing);
}
if (classServer) {
  classServer.join();
}

// The class server's texts, else the ones this browser keeps.
function preRun() {
  const texts = classTexts || storedTexts(storage);
  if (!page.teachersView && texts !== null) {
    putTextsFile(texts.bytes);
  }
}

// The program starts once the class server has said whether it has texts.
/**
 * @param {WebAssembly.Imports} imports
 * @param {(instance: WebAssembly.Instance) => void} receive
 */
function instantiateWasm(imports, receive) {
  Promise.all([program, classTextsFetched])
    .then((ready) => WebAssembly.instantiate(/** @type {WebAssembly.Module} */ (ready[0]), imports))
    .then(receive, (error) => aborted(String(error)));
  return {};
}

function onRuntimeInitialized() {
  if (teachers) {
    setTimeout(teachers.show);  // a task apart from the program's start
  }
}

// Once the page is read, the controls come and the program starts after
// the browser's first frame, so that the title is on the screen first: its
// WebAssembly compiles while its JavaScript, kept gzipped until then, is
// unpacked and runs (each in tasks of their own, so that the page never
// stops answering for long). A hidden page has no frames: all at once.
function start() {
  const startProgram = () => {
    const wasm = unpacked('program', 'application/wasm');
    program = WebAssembly.compileStreaming ? WebAssembly.compileStreaming(wasm)
      : wasm.then((answer) => answer.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes));
    unpacked('runtime', 'text/javascript').then((script) => script.text())
      .then(runScript, (error) => aborted(String(error)));
  };
  const afterFirstFrame = () => {
    document.body.classList.remove('before-first-frame');
    startProgram();
  };
  if (document.visibilityState === 'hidden') {
    afterFirstFrame();
  } else {
    requestAnimationFrame(() => setTimeout(afterFirstFrame));
  }
}

self.quorvanePage = Object.assign(page, {
  show: show,
  screenText: screenText,
  speak: speak,
  localTime: localTime,
  keepFile: (/** @type {string} */ name, /** @type {import('./bytes.js').Bytes} */ bytes) =>
    scoreFiles.keepFile(name, bytes),
  keptFileBytes: (/** @type {string} */ name) => keptFileBytes(storage, name),
  keepLostFile: (/** @type {string} */ wanted, /** @type {string} */ reason, /** @type {string} */ name,
    /** @type {import('./bytes.js').Bytes} */ bytes) => scoreFiles.keepLostFile(wanted, reason, name, bytes),
  lessonStarted: (/** @type {number} */ largest) => scoreFiles.lessonStarted(largest),
  ended: ended,
  aborted: aborted,
  start: start,
});
self.Module = {
  instantiateWasm: instantiateWasm,
  preRun: [preRun],
  onRuntimeInitialized: onRuntimeInitialized,
  onAbort: aborted,
};
