// Closing the tab in the middle of an exercise keeps the score in the
// browser; the teacher's view then lists the file, its report shows it, and
// a file deleted after confirmation is gone.
//   node close_and_teacher.js PAGE.html
'use strict';
const path = require('path');
const { openBrowser, openPage, waitForScreen } = require('./browser');

function check(condition, message) {
  if (!condition) {
    throw new Error(message);
  }
}

async function main() {
  const pageFile = process.argv[2];
  const browser = await openBrowser();
  let failed = false;
  try {
    const context = await browser.newContext({ acceptDownloads: true });
    const lesson = await openPage(browser, pageFile, context);
    await waitForScreen(lesson, 'PRESS S TO START THE LESSON', 10000);
    await lesson.keyboard.press('S');
    await waitForScreen(lesson, 'WRITE YOUR LOGIN NAME, PLEASE.', 10000);
    await lesson.keyboard.type('BARDOX');
    await lesson.keyboard.press('Enter');
    await waitForScreen(lesson, 'WRITE YOUR CLASS SECTION, PLEASE', 10000);
    await lesson.keyboard.type('OPA');
    await lesson.keyboard.press('Enter');
    await waitForScreen(lesson, 'PRESS C TO CONTINUE', 10000);
    await lesson.keyboard.press('C');
    await waitForScreen(lesson, 'PRESS THE NUMBER OF THE TEXT YOU CHOOSE.', 10000);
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

    teacher.once('dialog', (dialog) => dialog.accept());
    await Promise.all([teacher.waitForNavigation(), teacher.click('#kept button')]);
    const left = await teacher.evaluate(() => localStorage.getItem('quorvane:ABARDOX.QV7'));
    check(left === null, 'the deleted file is still kept');
    console.log('the score of a closed tab is kept, listed, reported and deleted');
  } catch (error) {
    console.log(error.message);
    failed = true;
  } finally {
    await browser.close();
  }
  process.exit(failed ? 1 : 0);
}

main();
