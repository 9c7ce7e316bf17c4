// How busy the page keeps the browser's main thread while the lesson waits
// for a key (target: at most 2 %), and how soon the title is on the canvas
// (target: within 100 ms of opening the file).
//   node bench/page_idle/run.js [build/web/quorvane.html]
// Chrome's own metrics: TaskDuration over 5 s, on the title screen and in the
// exercise. The busy share is measured on the page as a student opens it: the
// test hooks (which read the screen's text back at every wait) are off, and
// the bench goes from screen to screen by waiting a little after each key.
'use strict';
const path = require('path');
const { openBrowser, openPage, waitForScreen } = require('../../tests/web/browser');

const kMeasureMs = 5000;
// Long enough for any screen of the way to the exercise to be drawn.
const kScreenMs = 700;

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
    const tested = await openPage(browser, pageFile);
    await waitForScreen(tested, 'PRESS S TO START THE LESSON', 10000);
    const titleMs = await tested.evaluate(() => quorvanePage.test.screenAtMs);
    await tested.close();

    const page = await (await browser.newContext()).newPage();
    await page.goto('file://' + path.resolve(pageFile));
    await page.waitForTimeout(kScreenMs);
    const session = await page.context().newCDPSession(page);
    await session.send('Performance.enable');
    const onTitle = await busyShare(page, session);
    for (const keys of ['S', 'BENCH', 'Enter', 'OPA', 'Enter', 'C', '1']) {
      if (keys === 'Enter') {
        await page.keyboard.press(keys);
      } else {
        await page.keyboard.type(keys);
      }
      await page.waitForTimeout(kScreenMs);
    }
    const inExercise = await busyShare(page, session);
    console.log('title on the canvas after ' + titleMs.toFixed(0) + ' ms (target: 100 ms)');
    console.log('main thread busy on the title screen: ' + percent(onTitle) + ' (target: 2 %)');
    console.log('main thread busy in the exercise:     ' + percent(inExercise) + ' (target: 2 %)');
  } finally {
    await browser.close();
  }
}

main();
