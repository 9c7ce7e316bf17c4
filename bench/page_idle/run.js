// How busy the page keeps the browser's main thread while the lesson waits
// for a key (target: at most 2 %), and how soon the title is on the canvas
// (target: within 100 ms of opening the file).
//   node bench/page_idle/run.js [build/web/quorvane.html]
// Chrome's own metrics: TaskDuration over 5 s, on the title screen and in the
// exercise.
'use strict';
const path = require('path');
const { openBrowser, openPage, waitForScreen } = require('../../tests/web/browser');

const kMeasureMs = 5000;

async function busyShare(page, session) {
  const taskSeconds = async () => (await session.send('Performance.getMetrics')).metrics
    .find((metric) => metric.name === 'TaskDuration').value;
  const before = await taskSeconds();
  await page.waitForTimeout(kMeasureMs);
  return ((await taskSeconds()) - before) / (kMeasureMs / 1000);
}

function percent(share) {
  return (share * 100).toFixed(2) + ' %';
}

async function main() {
  const pageFile = process.argv[2] || path.join(__dirname, '..', '..', 'build', 'web', 'quorvane.html');
  const browser = await openBrowser();
  try {
    const page = await openPage(browser, pageFile);
    await waitForScreen(page, 'PRESS S TO START THE LESSON', 10000);
    const titleMs = await page.evaluate(() => quorvanePage.test.screenAtMs);
    const session = await page.context().newCDPSession(page);
    await session.send('Performance.enable');
    const onTitle = await busyShare(page, session);
    await page.keyboard.press('S');
    await waitForScreen(page, 'WRITE YOUR LOGIN NAME, PLEASE.', 10000);
    await page.keyboard.type('BENCH');
    await page.keyboard.press('Enter');
    await waitForScreen(page, 'WRITE YOUR CLASS SECTION, PLEASE', 10000);
    await page.keyboard.type('OPA');
    await page.keyboard.press('Enter');
    await waitForScreen(page, 'PRESS C TO CONTINUE', 10000);
    await page.keyboard.press('C');
    await waitForScreen(page, 'PRESS THE NUMBER OF THE TEXT YOU CHOOSE.', 10000);
    await page.keyboard.press('1');
    await waitForScreen(page, 'MISTAKES TO CORRECT', 10000);
    const inExercise = await busyShare(page, session);
    console.log('title on the canvas after ' + titleMs.toFixed(0) + ' ms (target: 100 ms)');
    console.log('main thread busy on the title screen: ' + percent(onTitle) + ' (target: 2 %)');
    console.log('main thread busy in the exercise:     ' + percent(inExercise) + ' (target: 2 %)');
  } finally {
    await browser.close();
  }
}

main();
