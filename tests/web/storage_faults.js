// SPDX-License-Identifier: GPL-3.0-or-later
// What the page keeps when the browser's storage is odd, full or refused:
// - a login typed with a key that has no character (code 0) and the next
//   student's file (whose lesson began without the previous note) are both
//   listed whole, and entries under the page's prefix
//   that it did not write are named apart while the rest are listed;
// - two students whose logins give one file name keep two files, each
//   student's next file replacing only that student's own;
// - a texts file is checked from its bytes under its own name (not UTF-8, too
//   large), and a full storage that cannot keep good texts says so;
// - with the storage full, and with it refused altogether (localStorage
//   throws), the page says so from the lesson's start, asks before the tab
//   closes during the lesson, and downloads the score file at its end.
//   node storage_faults.js PAGE.html E2E_DIR WORK_DIR
'use strict';
const fs = require('fs');
const path = require('path');
const {
  runWithBrowser, openPage, waitForScreen, fillStorage, reloadWithStorage, logIn, endLesson, check, kScreenWaitMs,
} = require('./browser');

async function listedRows(teacher) {
  await teacher.waitForFunction(() => document.querySelectorAll('#kept tr').length > 0);
  return teacher.$$eval('#kept tr', (rows) => rows.map((row) =>
    Array.from(row.cells).slice(0, 5).map((cell) => cell.textContent).join(' | ')));
}

async function oddNamesAndForeignEntries(browser, pageFile) {
  const context = await browser.newContext({ acceptDownloads: true });
  const lesson = await openPage(browser, pageFile, context);
  await logIn(lesson, ['B', 'A', 'R', 'ArrowUp', 'D', 'O', 'X'], 'OPA');
  await endLesson(lesson);
  check((await lesson.textContent('#note')).includes('Download ABAR_DO.QV7'), 'no note after the lesson');
  await lesson.keyboard.type('3');
  await lesson.keyboard.press('Enter');
  await waitForScreen(lesson, 'PRESS S TO START THE LESSON', kScreenWaitMs);
  check(await lesson.isHidden('#note'), 'the previous student\'s note stays at the next lesson');
  await logIn(lesson, ['K', 'I', 'M'], 'OPB');
  await endLesson(lesson);
  await lesson.evaluate(() => {
    localStorage.setItem('quorvane:OLD.QV7', 'not what the page writes');
    localStorage.setItem('quorvane:WIDE.QV7', JSON.stringify({ bytes: '\u0100' }));
    localStorage.setItem('quorvane:settings', '{}');
  });
  const teacher = await context.newPage();
  await teacher.goto('file://' + path.resolve(pageFile) + '#teacher');
  const rows = await listedRows(teacher);
  check(rows.length === 2 && /^ABAR_DO\.QV7 \| \d\d-\d\d-\d{4} \| [\d:]{8} \| BAR DOX \| OPA$/.test(rows[0]) &&
    /^BKIM\.QV7 \| .* \| KIM \| OPB$/.test(rows[1]), 'the view lists\n' + rows.join('\n'));
  const foreign = await teacher.textContent('#foreign');
  check(['quorvane:OLD.QV7', 'quorvane:WIDE.QV7', 'quorvane:settings'].every((key) => foreign.includes(key)),
    'the entries the page did not write are named as ' + foreign);
  const report = await teacher.frameLocator('#report').locator('body').textContent();
  check(/BAR DOX/.test(report) && /KIM/.test(report), 'the report shows ' + report);
  await context.close();
}

// Two students whose logins give one file name, in one browser: the second
// file takes the next numbered name, and the first student's next file
// replaces only that student's own.
async function twoStudentsOneName(browser, pageFile) {
  const context = await browser.newContext({ acceptDownloads: true });
  const lesson = await openPage(browser, pageFile, context);
  const names = [];
  for (const login of ['BARDOX.1', 'BARDOX.2', 'BARDOX.1']) {
    await logIn(lesson, login.split(''), 'OPA');
    const download = await endLesson(lesson);
    const first = fs.readFileSync(await download.path(), 'latin1').split('\r\n')[0];
    check(first.startsWith(download.suggestedFilename() + ' ') && first.includes(' ' + login + 'OPA '),
      login + '\'s file ' + download.suggestedFilename() + ' begins ' + first);
    names.push(download.suggestedFilename());
    await lesson.keyboard.type('3');
    await lesson.keyboard.press('Enter');
  }
  const kept = await lesson.evaluate(() => Object.keys(localStorage).filter((key) => key.startsWith('quorvane:')).sort());
  check(names.join() === 'ABARDOX.QV7,ABARDOX1.QV7,ABARDOX.QV7' &&
    kept.join() === 'quorvane:ABARDOX.QV7,quorvane:ABARDOX1.QV7', 'the files are ' + names.join() + '; kept ' + kept);
  await context.close();
}

async function textsFromBytes(browser, pageFile, e2e, work) {
  const context = await browser.newContext();
  const teacher = await context.newPage();
  await teacher.goto('file://' + path.resolve(pageFile) + '#teacher');
  await teacher.waitForFunction(() => document.getElementById('texts').textContent !== '');
  const cases = [
    ['Klasse 7b.txt', Buffer.from('Title: Caf\xe9\nThe [c]af\xe9 is open[.]\n', 'latin1'),
      'Klasse 7b.txt:1:11: the file is not UTF-8; save it as UTF-8 text'],
    ['big.txt', Buffer.alloc(64 * 1024 + 1, 'a'), 'big.txt:1:1: the file is larger than 64 KiB'],
  ];
  for (const [name, bytes, said] of cases) {
    const file = path.join(work, name);
    fs.writeFileSync(file, bytes);
    await teacher.setInputFiles('#texts-file', file);
    await teacher.waitForFunction((wanted) => document.getElementById('texts').textContent.includes(wanted), said)
      .catch(async () => {
        throw new Error(name + ' shows ' + (await teacher.textContent('#texts')));
      });
  }
  await fillStorage(teacher);
  await teacher.setInputFiles('#texts-file', path.join(e2e, 'class_texts.texts'));
  await teacher.waitForFunction(() => document.getElementById('texts').textContent.startsWith('Not taken: '));
  const said = await teacher.textContent('#texts');
  check(said.includes('storage is full') && said.includes('class_texts.texts'), 'full storage and texts: ' + said);
  await context.close();
}

// A lesson whose score cannot be kept: said from the start, asked before the
// tab closes, downloaded at the end, and no question once it is.
async function lessonNotKept(browser, pageFile, spoil, told) {
  const context = await browser.newContext({ acceptDownloads: true });
  const lesson = await openPage(browser, pageFile, context);
  await spoil(lesson);
  await waitForScreen(lesson, 'PRESS S TO START THE LESSON', kScreenWaitMs);
  const atStart = await lesson.textContent('#note');
  check(atStart.includes('cannot be kept: ' + told), 'at the start the page says ' + atStart);
  await logIn(lesson, ['K', 'I', 'M'], 'OPB');
  const asked = lesson.waitForEvent('dialog').then(async (dialog) => {
    const type = dialog.type();
    await dialog.dismiss();
    return type;
  });
  await lesson.close({ runBeforeUnload: true });
  check((await asked) === 'beforeunload', 'closing the tab asked ' + (await asked));
  const download = await endLesson(lesson);
  check(download.suggestedFilename() === 'BKIM.QV7', 'the lesson downloads ' + download.suggestedFilename());
  const atEnd = await lesson.textContent('#note');
  check(atEnd.includes('Not kept in this browser (' + told) && !atEnd.includes('cannot be kept'),
    'at the end the page says ' + atEnd);
  let askedAgain = false;
  lesson.on('dialog', (dialog) => { askedAgain = true; dialog.dismiss(); });
  const closed = lesson.waitForEvent('close', { timeout: 5000 }).then(() => true, () => false);
  await lesson.close({ runBeforeUnload: true });
  check((await closed) && !askedAgain, 'the tab asks again once the file is downloaded');
  await context.close();
}

async function refusedStorage(page) {
  await page.addInitScript(() => {
    Object.defineProperty(window, 'localStorage', {
      get() {
        throw new DOMException('The site data is blocked.', 'SecurityError');
      },
    });
  });
  await page.reload();
}

async function fullStorage(page) {
  await reloadWithStorage(page, await fillStorage(page));
}

async function teachersViewOfNothing(browser, pageFile) {
  const context = await browser.newContext();
  const teacher = await context.newPage();
  await refusedStorage(teacher);
  await teacher.goto('file://' + path.resolve(pageFile) + '#teacher');
  await teacher.waitForFunction(() => document.getElementById('texts').textContent !== '');
  const said = await teacher.textContent('#storage-state');
  check(said.includes('This browser keeps nothing'), 'the view of a refused storage says ' + said);
  await context.close();
}

async function main() {
  const [pageFile, e2e, work] = process.argv.slice(2);
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(work, { recursive: true });
  await runWithBrowser(async (browser) => {
    await oddNamesAndForeignEntries(browser, pageFile);
    await twoStudentsOneName(browser, pageFile);
    await textsFromBytes(browser, pageFile, e2e, work);
    await lessonNotKept(browser, pageFile, fullStorage, 'this browser\'s storage is full');
    await lessonNotKept(browser, pageFile, refusedStorage, 'this browser keeps nothing');
    await teachersViewOfNothing(browser, pageFile);
    console.log('odd names and foreign entries are listed apart; texts are checked from their bytes; ' +
      'a full or refused storage is said, asked and downloaded');
  });
}

main();
