// SPDX-License-Identifier: GPL-3.0-or-later
// Closing the tab in the middle of an exercise keeps the score in the
// browser; the teacher's view then lists the file, its report shows it, and
// a file deleted after confirmation is gone. A texts file with errors is
// refused there, a good one kept and listed as check-texts lists it. A
// roster picked there shows who is done and who is not yet, stays kept,
// and goes into the report and the progress CSV. With
// the browser's storage full the score file is still downloaded, and the page
// says that it was not kept.
//   node close_and_teacher.js PAGE.html E2E_DIR
'use strict';
const path = require('path');
const { runWithBrowser, openPage, waitForScreen, fillStorage, logIn, check } = require('./browser');

async function main() {
  const pageFile = process.argv[2];
  await runWithBrowser(async (browser) => {
    const context = await browser.newContext({ acceptDownloads: true });
    const lesson = await openPage(browser, pageFile, context);
    await logIn(lesson, 'BARDOX'.split(''), 'OPA');
    await lesson.keyboard.press('1');
    await waitForScreen(lesson, 'MISTAKES TO CORRECT :  10   TRIES : 0', 10000);
    await lesson.close();

    const teacher = await context.newPage();
    await teacher.goto('file://' + path.resolve(pageFile) + '#teacher');
    const kept = await teacher.evaluate(() => localStorage.getItem('quorvane:ABARDOX.QV7'));
    check(kept !== null, 'closing the tab kept no score file');
    const lines = JSON.parse(kept).bytes.split('\r\n');
    check(lines[0].startsWith('ABARDOX.QV7') && lines[0].includes('BARDOXOPA'),
      'the kept file begins ' + JSON.stringify(lines[0]));
    check(lines[1] === 'SCORE=         0 ', 'the kept file says ' + JSON.stringify(lines[1]));

    await teacher.waitForFunction(() => document.querySelectorAll('#kept tr').length > 0);
    const row = await teacher.$$eval('#kept tr:first-child td', (cells) => cells.map((cell) => cell.textContent));
    check(row[0] === 'ABARDOX.QV7' && row[3] === 'BARDOX' && row[4] === 'OPA', 'the view lists ' + row.join(' | '));
    const report = teacher.frameLocator('#report');
    const reportRow = await report.locator('tr', { hasText: 'BARDOX' }).first().textContent();
    check(/OPA/.test(reportRow), 'the report shows ' + reportRow);

    // A roster the teacher picks: the school's CSV export, kept in the
    // browser; the view, the report and the progress CSV take it.
    const fs = require('fs');
    const rosters = fs.mkdtempSync(path.join(require('os').tmpdir(), 'rosters-'));
    fs.writeFileSync(path.join(rosters, 'class 7b.csv'), 'Login;Section\nBARDOX;OPA\nKIM;OPA\n');
    fs.writeFileSync(path.join(rosters, 'broken.csv'), 'Login;Section\nBARDOX\n');
    await teacher.setInputFiles('#roster-file', path.join(rosters, 'class 7b.csv'));
    const rosterRows = () => teacher.$$eval('#roster-students tr', (rows) => rows.map((each) =>
      Array.from(each.cells).map((cell) => cell.textContent).join(' ')).join('; '));
    await teacher.waitForFunction(() => document.querySelectorAll('#roster-students tr').length === 2);
    check(await rosterRows() === 'BARDOX OPA done; KIM OPA not yet done', 'the roster shows ' + await rosterRows());
    await teacher.reload();
    await teacher.waitForFunction(() => document.querySelectorAll('#roster-students tr').length === 2);
    check((await teacher.textContent('#roster-summary')).includes('of class 7b.csv'), 'the roster was not kept');
    await report.locator('text=not yet done').first().waitFor();
    const [progress] = await Promise.all([teacher.waitForEvent('download'), teacher.click('#progress-csv')]);
    const csv = fs.readFileSync(await progress.path());
    check(progress.suggestedFilename() === 'class-progress.csv' &&
      csv.subarray(0, 3).equals(Buffer.from([0xef, 0xbb, 0xbf])) && /\nOPA,KIM,/.test(csv.toString()),
    'the progress CSV ' + progress.suggestedFilename() + ' holds\n' + csv);
    await teacher.setInputFiles('#roster-file', path.join(rosters, 'broken.csv'));
    await teacher.waitForSelector('#roster-errors li');
    const errors = await teacher.textContent('#roster-errors');
    check(errors.startsWith('broken.csv:2:'), 'the roster\'s errors are ' + errors);
    await teacher.click('#roster-remove');
    await teacher.waitForFunction(() => document.getElementById('roster').textContent.startsWith('No roster'));
    fs.rmSync(rosters, { recursive: true });

    teacher.once('dialog', (dialog) => dialog.accept());
    await teacher.click('#kept button');
    await teacher.waitForFunction(() => document.querySelectorAll('#kept tr').length === 0);
    const left = await teacher.evaluate(() => localStorage.getItem('quorvane:ABARDOX.QV7'));
    check(left === null, 'the deleted file is still kept');

    const e2e = process.argv[3];
    await teacher.setInputFiles('#texts-file', path.join(e2e, 'bad_texts.texts'));
    await teacher.waitForFunction(() => document.getElementById('texts').textContent.startsWith('Not taken'));
    const refused = await teacher.textContent('#texts');
    check(refused.includes('text before the first "Title:" line'), 'a bad texts file shows ' + refused);
    check(await teacher.evaluate(() => localStorage.getItem('quorvane-texts') === null), 'a bad texts file is kept');
    await teacher.setInputFiles('#texts-file', path.join(e2e, 'class_texts.texts'));
    await teacher.waitForFunction(() => document.getElementById('texts').textContent.startsWith('Text 8'));
    const listing = await teacher.textContent('#texts');
    const expected = require('fs').readFileSync(path.join(e2e, 'check_texts.out'), 'utf8');
    check(listing === expected, 'the texts are listed as\n' + listing);

    const full = await openPage(browser, pageFile, await browser.newContext({ acceptDownloads: true }));
    await fillStorage(full);
    await waitForScreen(full, 'PRESS S TO START THE LESSON', 10000);
    await full.keyboard.press('F10');
    await waitForScreen(full, 'PRESS <ENTER> PLEASE.', 10000);
    const [download] = await Promise.all([full.waitForEvent('download'), full.keyboard.press('Enter')]);
    check(download.suggestedFilename() === 'NONAME.QV7', 'with the storage full it downloads ' +
      download.suggestedFilename());
    const said = await full.textContent('#note');
    check(said.includes('Not kept in this browser'), 'with the storage full the page says ' + said);
    console.log('the score of a closed tab is kept, listed, reported and deleted; the texts file is checked; ' +
      'a full storage still downloads');
  });
}

main();
