// SPDX-License-Identifier: GPL-3.0-or-later
// The page in a classroom, as students and a teacher use it:
// - the picture at devicePixelRatio 1.25, 1.5 and 2 has every screen pixel
//   the same whole number of device pixels (about 4:3, never narrower than
//   square pixels), no control or note covers it, every control is within
//   the page, down to a phone's width, and the picture stays where the first
//   frame put it (the controls come after that frame);
// - on a desktop-sized page with a fine pointer, the key strip comes with a
//   tap on the picture while no key was typed, and never with a click or
//   after a key, and it leaves the picture uncovered;
// - keys the browser acts on never reach the lesson (a login typed around
//   them is kept as typed), and the sound button says what it does;
// - left over http and restored from the back-forward cache, the page starts
//   again at the title, the score kept when it was left;
// - the teacher's view follows other tabs, imports files from another
//   browser profile (a same-name file under a numbered name), downloads the
//   report's CSV and shows the report whole; with a code set it opens only
//   with the code, and the lesson never asks for it.
//   node classroom.js PAGE.html WORK_DIR picture@RATIO|key-strip|keys|restore|teacher
// Each part runs in a browser of its own, as a CTest test of its own.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const { openBrowser, openPage, waitForScreen, logIn, endLesson, check, kScreenWaitMs, runWithBrowser } = require('./browser');

function overlaps(a, b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// In the page: where the canvas stands in the frame that first paints a
// picture on it.
function watchFirstFrame() {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    put.apply(this, args);
    if (!window.firstFramePicture) {
      window.firstFramePicture = 'pending';
      requestAnimationFrame(() => { window.firstFramePicture = this.canvas.getBoundingClientRect().toJSON(); });
    }
  };
}

async function crispPicture(browser, pageFile, ratio) {
  const viewports = [{ width: 1280, height: 720 }, { width: 1024, height: 768 }, { width: 500, height: 420 },
    { width: 360, height: 640 }];
  for (const viewport of viewports) {
    const context = await browser.newContext({ viewport, deviceScaleFactor: ratio, acceptDownloads: true });
    await context.addInitScript(watchFirstFrame);
    const page = await openPage(browser, pageFile, context);
    await waitForScreen(page, 'PRESS S TO START THE LESSON', kScreenWaitMs);
    const where = 'at ' + ratio + ' and ' + viewport.width + ' x ' + viewport.height + ': ';
    const first = await page.evaluate(() => window.firstFramePicture);
    const now = await page.locator('#screen').boundingBox();
    check(['x', 'y', 'width', 'height'].every((side) => first[side] === now[side]),
      where + 'the picture moved from ' + JSON.stringify(first) + ' to ' + JSON.stringify(now));
    await page.keyboard.press('F10');
    await waitForScreen(page, 'PRESS <ENTER> PLEASE.', kScreenWaitMs);
    await Promise.all([page.waitForEvent('download'), page.keyboard.press('Enter')]);
    await page.waitForSelector('#note:not([hidden])');
    // As the next frame shows it: the note's row is laid out and the
    // picture refitted to the room left.
    await page.evaluate(() => new Promise((shown) => requestAnimationFrame(() => requestAnimationFrame(shown))));
    const picture = await page.locator('#screen').boundingBox();
    // Layout measures in 1/64 of a CSS pixel: the box is whole within that.
    const across = Math.round(picture.width * ratio / 320);
    const down = Math.round(picture.height * ratio / 200);
    check(Math.abs(picture.width * ratio - 320 * across) < 0.1 && Math.abs(picture.height * ratio - 200 * down) < 0.1 &&
      across >= 1, where + 'the picture is ' + picture.width * ratio + ' x ' + picture.height * ratio +
      ' device pixels');
    check(down >= across && down <= 1.2 * across + 0.5, where + 'the picture is ' +
      picture.width + ' x ' + picture.height);
    for (const control of ['#contrast', '#fullscreen', '#mute', '#to-teacher', '#note']) {
      const box = await page.locator(control).boundingBox();
      check(!overlaps(box, picture), where + control + ' covers the picture');
      check(box.x >= 0 && box.x + box.width <= viewport.width, where + control + ' is cut off at ' + box.x);
    }
    await context.close();
  }
}

// A touch on the middle of the element, from a touch screen that the page
// was not told of: the pointer stays fine, as on a laptop with a touch screen.
async function touch(page, selector) {
  const box = await page.locator(selector).boundingBox();
  const session = await page.context().newCDPSession(page);
  await session.send('Input.dispatchTouchEvent',
    { type: 'touchStart', touchPoints: [{ x: box.x + box.width / 2, y: box.y + box.height / 2 }] });
  await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

// A desktop-sized page with a fine pointer: each case a first input and
// whether the key strip shows after it.
async function keyStripOnATap(browser, pageFile) {
  const cases = [
    ['a tap on the picture, no key typed', (page) => touch(page, '#screen'), true],
    ['a click on the picture', (page) => page.click('#screen'), false],
    ['a tap after a key', async (page) => { await page.keyboard.press('Shift'); await touch(page, '#screen'); }, false],
  ];
  for (const [what, input, shows] of cases) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await openPage(browser, pageFile, context);
    check(await page.evaluate(() => matchMedia('(pointer: fine)').matches), 'the page has no fine pointer');
    await waitForScreen(page, 'PRESS S TO START THE LESSON', kScreenWaitMs);
    check(await page.isHidden('#keys'), 'the key strip shows before any input');
    await input(page);
    check((await page.isVisible('#keys')) === shows, what + (shows ? ' brings no key strip' : ' brings the key strip'));
    if (shows) {
      await page.waitForFunction(() => document.getElementById('screen').getBoundingClientRect().bottom <=
        document.getElementById('keys').getBoundingClientRect().top, null, { timeout: kScreenWaitMs });
    }
    await context.close();
  }
}

async function keysAndSound(browser, pageFile) {
  const context = await browser.newContext({ acceptDownloads: true });
  const page = await openPage(browser, pageFile, context);
  const cases = [
    [{ code: 'F5', key: 'F5' }, false], [{ code: 'KeyR', key: 'r', ctrlKey: true }, false],
    [{ code: 'F11', key: 'F11' }, false], [{ code: 'KeyL', key: 'l', ctrlKey: true }, false],
    [{ code: 'KeyF', key: 'f', altKey: true }, false], [{ code: 'F12', key: 'F12', shiftKey: true }, false],
    [{ code: 'KeyC', key: 'c', metaKey: true }, false], [{ code: 'F1', key: 'F1' }, false],
    [{ code: 'F10', key: 'F10', altKey: true }, true], [{ code: 'F10', key: 'F10', ctrlKey: true }, true],
    [{ code: 'BracketRight', key: ']', ctrlKey: true }, true], [{ code: 'F2', key: 'F2' }, true],
    [{ code: 'KeyS', key: 'S', shiftKey: true }, true], [{ code: 'ArrowUp', key: 'ArrowUp' }, true],
    [{ code: 'Tab', key: 'Tab' }, false], [{ code: 'Escape', key: 'Escape' }, true],
    [{ code: 'KeyQ', key: '@', ctrlKey: true, altKey: true, altGraph: true }, true],
  ];
  for (const [event, lessons] of cases) {
    const taken = await page.evaluate((shown) => quorvanePage.isLessonsKey(Object.assign(
      { getModifierState: (name) => name === 'AltGraph' && shown.altGraph === true }, shown)), event);
    check(taken === lessons, JSON.stringify(event) + (lessons ? ' is not the lesson\'s' : ' reaches the lesson'));
  }
  await waitForScreen(page, 'PRESS S TO START THE LESSON', kScreenWaitMs);
  await page.keyboard.press('S');
  await waitForScreen(page, 'WRITE YOUR LOGIN NAME, PLEASE.', kScreenWaitMs);
  for (const key of ['B', 'Control+L', 'A', 'Alt+F', 'R', 'F11', 'D', 'Control+R', 'O', 'X']) {
    await page.keyboard.press(key);
  }
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'WRITE YOUR CLASS SECTION, PLEASE', kScreenWaitMs);
  await page.keyboard.type('OPA');
  await page.keyboard.press('Enter');
  const download = await endLesson(page);
  const first = fs.readFileSync(await download.path(), 'latin1').split('\r\n')[0];
  check(download.suggestedFilename() === 'ABARDOX.QV7' && / BARDOXOPA /.test(first),
    'the login typed around the browser\'s keys gives ' + download.suggestedFilename() + ': ' + first);

  await page.click('#mute');
  check((await page.textContent('#mute')) === 'Unmute' && (await page.textContent('#sound-state')) === 'Sound off',
    'muted, the bar says ' + (await page.textContent('#bar')));
  await page.click('#mute');
  check((await page.textContent('#mute')) === 'Mute' && (await page.textContent('#sound-state')) === 'Sound on',
    'with sound, the bar says ' + (await page.textContent('#bar')));
  await context.close();
}

// Serves the page and a second page over http on a free port.
function servePage(pageFile) {
  const server = http.createServer((request, response) => {
    if (request.url.startsWith('/quorvane.html')) {
      response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      response.end(fs.readFileSync(pageFile));
    } else {
      response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      response.end('<!doctype html><title>Elsewhere</title><p>Elsewhere</p>');
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function cacheRestore(pageFile) {
  const server = await servePage(pageFile);
  const origin = 'http://127.0.0.1:' + server.address().port;
  const browser = await openBrowser({ ignoreDefaultArgs: ['--disable-back-forward-cache'] });
  try {
    const context = await browser.newContext({ acceptDownloads: true });
    const page = await context.newPage();
    await page.goto(origin + '/quorvane.html?test');
    await logIn(page, ['K', 'I', 'M'], 'OPB');
    await page.evaluate(() => addEventListener('pageshow', (event) => {
      if (event.persisted) {
        sessionStorage.setItem('restored', 'yes');
      }
    }));
    await page.goto(origin + '/elsewhere.html');
    await page.goBack();
    await waitForScreen(page, 'PRESS S TO START THE LESSON', kScreenWaitMs);
    check((await page.evaluate(() => sessionStorage.getItem('restored'))) === 'yes',
      'the page was not restored from the back-forward cache');
    const kept = await page.evaluate(() => localStorage.getItem('quorvane:BKIM.QV7'));
    check(kept !== null, 'leaving the page kept no score');
    await page.keyboard.press('S');
    await waitForScreen(page, 'WRITE YOUR LOGIN NAME, PLEASE.', kScreenWaitMs);
  } finally {
    await browser.close();
    server.close();
  }
}

function teachersView(context, pageFile) {
  return context.newPage().then(async (teacher) => {
    await teacher.goto('file://' + path.resolve(pageFile) + '#teacher');
    return teacher;
  });
}

async function rowsOf(teacher) {
  return teacher.$$eval('#kept tr', (rows) => rows.map((row) =>
    Array.from(row.cells).slice(0, 6).map((cell) => cell.textContent)));
}

async function teacherGathersTheClass(browser, pageFile, work) {
  // Another device: a lesson in another browser profile, its file downloaded.
  const other = await browser.newContext({ acceptDownloads: true });
  const away = await openPage(browser, pageFile, other);
  await logIn(away, ['K', 'I', 'M'], 'OPB');
  const fromAway = path.join(work, 'away', 'BKIM.QV7');
  await (await endLesson(away)).saveAs(fromAway);
  fs.writeFileSync(path.join(work, 'away', 'NOTES.QV7'), 'not a score file\r\n');
  await other.close();

  const context = await browser.newContext({ acceptDownloads: true });
  const teacher = await teachersView(context, pageFile);
  await teacher.waitForSelector('#teacher-content:not([hidden])');
  const lesson = await openPage(browser, pageFile, context);
  await logIn(lesson, ['K', 'I', 'M'], 'OPB');
  await endLesson(lesson);
  await teacher.waitForFunction(() => document.querySelectorAll('#kept tr').length === 1);

  await teacher.setInputFiles('#import-files', [fromAway, path.join(work, 'away', 'NOTES.QV7')]);
  await teacher.waitForFunction(() => document.querySelectorAll('#imported li').length === 2 &&
    document.querySelectorAll('#kept tr').length === 2);
  const said = await teacher.$$eval('#imported li', (items) => items.map((item) => item.textContent));
  check(said[0] === 'BKIM.QV7: kept as BKIM1.QV7' && /^NOTES\.QV7: not taken, /.test(said[1]),
    'the import says ' + said.join(' / '));
  const rows = await rowsOf(teacher);
  check(rows[0][0] === 'BKIM.QV7' && rows[0][5] === 'a lesson in this browser' && rows[1][0] === 'BKIM1.QV7' &&
    rows[1][3] === 'KIM' && rows[1][5].startsWith('imported from BKIM.QV7'), 'the view lists ' + JSON.stringify(rows));
  const imported = await teacher.evaluate(() => JSON.parse(localStorage.getItem('quorvane:BKIM1.QV7')).bytes);
  check(Buffer.from(imported, 'latin1').equals(fs.readFileSync(fromAway)), 'the imported file is not the same');
  await teacher.setInputFiles('#import-files', [fromAway]);
  await teacher.waitForFunction(() => /kept already/.test(document.getElementById('imported').textContent));

  const [csv] = await Promise.all([teacher.waitForEvent('download'), teacher.click('#report-csv')]);
  const bytes = fs.readFileSync(await csv.path());
  check(bytes.subarray(0, 3).equals(Buffer.from([0xef, 0xbb, 0xbf])), 'the CSV has no byte-order mark');
  const table = bytes.subarray(3).toString('utf8').split('\r\n');
  check(table[0].startsWith('section,login,date,time,score,') && table.length === 4 &&
    table.slice(1, 3).map((line) => line.split(',').pop()).sort().join() === 'BKIM.QV7,BKIM1.QV7',
  'the CSV is\n' + table.join('\n'));
  const frame = await teacher.$eval('#report', (report) =>
    [report.clientHeight, report.contentDocument.documentElement.scrollHeight]);
  check(frame[0] >= frame[1], 'the report scrolls inside its frame: ' + frame.join(' < '));
  check(await teacher.$eval('#report', (report) => typeof report.contentWindow.print === 'function'),
    'the report cannot be printed');

  // A file deleted in another tab leaves the list at once, and Download all
  // downloads what is left, in one zip.
  const elsewhere = await teachersView(context, pageFile);
  await elsewhere.waitForSelector('#kept tr');
  elsewhere.once('dialog', (dialog) => dialog.accept());
  await elsewhere.click('#kept tr:first-child button');
  await teacher.waitForFunction(() => document.querySelectorAll('#kept tr').length === 1);
  const [all] = await Promise.all([teacher.waitForEvent('download'), teacher.click('#download-all')]);
  const zip = fs.readFileSync(await all.path());
  check(all.suggestedFilename() === 'class.zip' && zip.toString('latin1', 30, 30 + zip.readUInt16LE(26)) === 'BKIM1.QV7' &&
    zip.readUInt16LE(zip.length - 12) === 1, 'Download all gives ' + all.suggestedFilename() + ', of ' +
    zip.readUInt16LE(zip.length - 12) + ' files');
  await elsewhere.close();
  await lesson.close();
  return { context, teacher };
}

async function codeLock(browser, pageFile, { context, teacher }) {
  await teacher.fill('#code-new', '4711');
  await teacher.click('#code-set');
  await teacher.waitForFunction(() => /A code is set/.test(document.getElementById('code-state').textContent));
  const lock = await teacher.evaluate(() => localStorage.getItem('quorvane-lock'));
  check(!lock.includes('4711') && JSON.parse(lock).salt.length >= 16, 'the code is kept as ' + lock);

  const locked = await teachersView(context, pageFile);
  await locked.waitForSelector('#unlock:not([hidden])');
  check(await locked.isHidden('#teacher-content') && (await locked.$$('#kept tr')).length === 0 &&
    (await locked.$$('#report')).length === 0, 'with a code set the view shows the files');
  await locked.fill('#unlock-code', '1234');
  await locked.click('#unlock button');
  await locked.waitForFunction(() => document.getElementById('unlock-said').textContent === 'Wrong code.');
  check(await locked.isHidden('#teacher-content'), 'a wrong code opens the view');

  const lesson = await openPage(browser, pageFile, context);
  await logIn(lesson, ['A', 'N', 'N'], 'OPC');
  await endLesson(lesson);
  check((await lesson.textContent('#note')).includes('Kept in this browser'), 'the lesson with a code set');

  await locked.fill('#unlock-code', '4711');
  await locked.click('#unlock button');
  await locked.waitForSelector('#teacher-content:not([hidden])');
  const rows = await rowsOf(locked);
  check(rows.map((row) => row[0]).join() === 'BKIM1.QV7,CANN.QV7', 'the opened view lists ' + JSON.stringify(rows));
  await context.close();
}

const kParts = {
  'key-strip': keyStripOnATap,
  keys: keysAndSound,
  restore: (browser, pageFile) => cacheRestore(pageFile),
  teacher: async (browser, pageFile, work) =>
    codeLock(browser, pageFile, await teacherGathersTheClass(browser, pageFile, work)),
};

async function main() {
  const [pageFile, work, part] = process.argv.slice(2);
  const ratio = /^picture@([0-9.]+)$/.exec(part);
  const run = ratio ? (browser) => crispPicture(browser, pageFile, Number(ratio[1])) : kParts[part];
  if (!run) {
    console.error('no part ' + part + ': picture@RATIO, ' + Object.keys(kParts).join(', '));
    process.exit(2);
  }
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(path.join(work, 'away'), { recursive: true });
  await runWithBrowser(async (browser) => {
    await run(browser, pageFile, work);
    console.log(part + ': passed');
  });
}

main();
