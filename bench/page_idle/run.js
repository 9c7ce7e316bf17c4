// How busy the page keeps the browser's main thread while the lesson waits
// for a key (target: at most 2 %), and how soon the title is on the canvas
// (target: within 100 ms of opening the file).
//   node bench/page_idle/run.js [build/web/quorvane.html]
// Chrome's own metrics: TaskDuration over 5 s, on the title screen and in the
// exercise. Everything is measured on the page as a student opens it: the
// test hooks (which read the screen's text back at every wait) are off, and
// the bench goes from screen to screen by waiting a little after each key.
// The title counts as on the canvas when the browser begins the frame that
// paints its first picture (the moment the page put it there is shown too).
'use strict';
const path = require('path');
const { openBrowser } = require('../../tests/web/browser');

const kMeasureMs = 5000;
// Long enough for any screen of the way to the exercise to be drawn.
const kScreenMs = 700;
const kTitleRuns = 7;

// In the page: keeps every picture put on the canvas, when it was put and
// when the browser began the next frame.
function watchPictures() {
  const pictures = [];
  window.benchPictures = pictures;
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, ...place) {
    put.call(this, image, ...place);
    const picture = { pixels: new Uint8ClampedArray(image.data), putMs: performance.now() };
    pictures.push(picture);
    requestAnimationFrame(() => { picture.frameMs = performance.now(); });
  };
}

// In the page, once the title stands: the first picture that showed it.
function firstTitlePicture() {
  const canvas = document.getElementById('screen');
  const title = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  const same = (pixels) => pixels.length === title.length && pixels.every((value, i) => value === title[i]);
  const picture = window.benchPictures.find((shown) => same(shown.pixels));
  return { putMs: picture.putMs, frameMs: picture.frameMs };
}

async function titleTimes(browser, pageFile) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.addInitScript(watchPictures);
  await page.goto('file://' + path.resolve(pageFile));
  await page.waitForTimeout(kScreenMs);
  const times = await page.evaluate(firstTitlePicture);
  await context.close();
  return times;
}

function median(values) {
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function milliseconds(values) {
  return median(values).toFixed(0) + ' ms (' + Math.min(...values).toFixed(0) + ' to ' +
    Math.max(...values).toFixed(0) + ')';
}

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
    const titles = [];
    for (let run = 0; run < kTitleRuns; run++) {
      titles.push(await titleTimes(browser, pageFile));
    }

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
    console.log('title on the canvas after ' + milliseconds(titles.map((title) => title.frameMs)) +
      ' (target: 100 ms; median of ' + kTitleRuns + ' openings, fastest to slowest)');
    console.log('  its picture put there after ' + milliseconds(titles.map((title) => title.putMs)));
    console.log('main thread busy on the title screen: ' + percent(onTitle) + ' (target: 2 %)');
    console.log('main thread busy in the exercise:     ' + percent(inExercise) + ' (target: 2 %)');
  } finally {
    await browser.close();
  }
}

main();
