// SPDX-License-Identifier: GPL-3.0-or-later
// How busy the page keeps the browser's main thread while the lesson waits
// for a key, how many timers and animation frames it fires meanwhile, how
// soon the title is on the canvas, and how long the 10-second pause of "THAT
// ONE IS EMPTY" takes in a hidden tab; each beside a minimal page that puts
// one picture on a canvas and waits (and, for the busy share, one that puts a
// picture on every frame).
//   node bench/page_idle/run.js [build/web/quorvane.html]
// Targets: busy at most 0.05 % and at most 2 timers a second at rest on the
// title and in the exercise; the title within 10 ms of the minimal page's
// picture (the median of the pairs' differences: the two pages open in
// turn, which first alternating); the pause 10 s, hidden or not.
// Busy is Chrome's own metric TaskDuration over 5 s, once the screen has come
// to rest, and on the title and the minimal page over the next 5 s too (the
// first window still holds some of the browser's work after a start).
// Everything is measured on the page as a student opens it: the
// test hooks (which read the screen's text back at every wait) are off but for
// the hidden tab, where the screen's text tells when the pause ends. A hidden
// tab is played by holding every timer of the page to the next whole second,
// as a browser does for a tab in the background.
// The title counts as on the canvas when the browser begins the frame that
// paints its first picture (the moment the page put it there is shown too,
// and when the program's own picture of it came: the page draws the title
// before its program runs).
'use strict';
const path = require('path');
const { openBrowser } = require('../../tests/web/browser');

const fs = require('fs');
const os = require('os');

const kMeasureMs = 5000;
// Long enough for any screen of the way to the exercise to be drawn.
const kScreenMs = 700;
// Long enough for a screen to come to rest once it is drawn.
const kRestMs = 1500;
const kTitlePairs = 21;

// The reference pages: one picture put on the canvas once, or on every frame.
function minimalPage(everyFrame) {
  const file = path.join(os.tmpdir(), everyFrame ? 'quorvane_bench_frames.html' : 'quorvane_bench_still.html');
  fs.writeFileSync(file, `<!doctype html><meta charset="utf-8"><canvas id="screen" width="320" height="200"></canvas>
<script>
  const context = document.getElementById('screen').getContext('2d');
  const image = context.createImageData(320, 200);
  for (let i = 0; i < image.data.length; i += 4) {
    image.data[i + 1] = image.data[i + 2] = (i >> 2) % 320 < 160 ? 170 : 85;
    image.data[i + 3] = 255;
  }
  const put = () => { context.putImageData(image, 0, 0); ${everyFrame ? 'requestAnimationFrame(put);' : ''} };
  put();
</script>`);
  return file;
}

// In the page: counts the timers and animation frames that fire.
function countTimers() {
  const fired = { count: 0 };
  window.benchFired = fired;
  for (const name of ['setTimeout', 'setInterval', 'requestAnimationFrame']) {
    const original = window[name];
    window[name] = function (callback, ...rest) {
      return original.call(this, function (...args) {
        fired.count++;
        return callback.apply(this, args);
      }, ...rest);
    };
  }
}

// In the page: every timer held to the next whole second, as in a hidden tab.
function holdTimersAsHidden() {
  const original = window.setTimeout;
  window.setTimeout = function (callback, ms, ...rest) {
    const now = performance.now();
    const due = Math.ceil((now + Math.max(0, ms || 0)) / 1000) * 1000;
    return original.call(this, callback, due - now, ...rest);
  };
}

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

// In the page, once the title stands: the first picture that showed it, and
// the last (the program's own, where the page drew it first).
function firstTitlePicture() {
  const canvas = document.getElementById('screen');
  const title = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  const same = (pixels) => pixels.length === title.length && pixels.every((value, i) => value === title[i]);
  const titles = window.benchPictures.filter((shown) => same(shown.pixels));
  return { putMs: titles[0].putMs, frameMs: titles[0].frameMs, programsMs: titles[titles.length - 1].frameMs };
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
  return median(values).toFixed(1) + ' ms (' + Math.min(...values).toFixed(1) + ' to ' +
    Math.max(...values).toFixed(1) + ')';
}

// The main thread's busy share and the timers fired a second over kMeasureMs.
async function atRest(page, session) {
  const taskSeconds = async () => (await session.send('Performance.getMetrics')).metrics
    .find((metric) => metric.name === 'TaskDuration').value;
  const fired = () => page.evaluate(() => window.benchFired.count);
  const before = await taskSeconds();
  const firedBefore = await fired();
  await page.waitForTimeout(kMeasureMs);
  const busy = ((await taskSeconds()) - before) / (kMeasureMs / 1000);
  return { busy, timers: ((await fired()) - firedBefore) / (kMeasureMs / 1000) };
}

async function openAtRest(browser, pageFile) {
  const page = await (await browser.newContext()).newPage();
  await page.addInitScript(countTimers);
  await page.goto('file://' + path.resolve(pageFile));
  await page.waitForTimeout(kRestMs);
  const session = await page.context().newCDPSession(page);
  await session.send('Performance.enable');
  return { page, session };
}

function restText(measured) {
  return (measured.busy * 100).toFixed(3) + ' % busy, ' + measured.timers.toFixed(1) + ' timers/s';
}

async function typeKeys(page, keys) {
  for (const key of keys) {
    if (key === 'Enter') {
      await page.keyboard.press(key);
    } else {
      await page.keyboard.type(key);
    }
    await page.waitForTimeout(kScreenMs);
  }
}

// The seconds from choosing the empty text 9 to the menu drawn again, with
// the page's timers held as in a hidden tab or not.
async function emptyTextPause(browser, pageFile, hidden) {
  const page = await (await browser.newContext()).newPage();
  if (hidden) {
    await page.addInitScript(holdTimersAsHidden);
  }
  await page.goto('file://' + path.resolve(pageFile) + '?test');
  await page.waitForTimeout(kScreenMs);
  await typeKeys(page, ['S', 'BENCH', 'Enter', 'OPA', 'Enter']);
  await page.waitForTimeout(1500);
  await typeKeys(page, ['C']);
  await page.waitForTimeout(kRestMs);
  const shows = (text) => page.evaluate((wanted) => quorvanePage.test.screen.includes(wanted), text);
  const startMs = Date.now();
  await page.keyboard.type('9');
  while (!(await shows('THAT ONE IS EMPTY'))) {
    await page.waitForTimeout(5);
  }
  while (await shows('THAT ONE IS EMPTY')) {
    await page.waitForTimeout(5);
  }
  await page.context().close();
  return (Date.now() - startMs) / 1000;
}

async function main() {
  const pageFile = process.argv[2] || path.join(__dirname, '..', '..', 'build', 'web', 'quorvane.html');
  const browser = await openBrowser();
  try {
    const titles = [];
    const stills = [];
    const openings = [[titles, pageFile], [stills, minimalPage(false)]];
    for (let pair = 0; pair < kTitlePairs; pair++) {
      for (const [times, file] of pair % 2 === 0 ? openings : openings.slice().reverse()) {
        times.push(await titleTimes(browser, file));
      }
    }
    const differences = titles.map((title, pair) => title.frameMs - stills[pair].frameMs);

    const still = await openAtRest(browser, minimalPage(false));
    const stillAtRest = await atRest(still.page, still.session);
    const stillLater = await atRest(still.page, still.session);
    const frames = await openAtRest(browser, minimalPage(true));
    const everyFrame = await atRest(frames.page, frames.session);

    const { page, session } = await openAtRest(browser, pageFile);
    const onTitle = await atRest(page, session);
    const onTitleLater = await atRest(page, session);
    await typeKeys(page, ['S', 'BENCH', 'Enter', 'OPA', 'Enter']);
    await page.waitForTimeout(1500);
    await typeKeys(page, ['C', '1']);
    await page.waitForTimeout(kRestMs);
    const inExercise = await atRest(page, session);

    const shown = await emptyTextPause(browser, pageFile, false);
    const hidden = await emptyTextPause(browser, pageFile, true);

    console.log('title on the canvas after ' + milliseconds(titles.map((title) => title.frameMs)) +
      ' (median of ' + kTitlePairs + ' openings, fastest to slowest)');
    console.log('  later than the minimal page by ' + milliseconds(differences) +
      ' (median of the pairs\' differences; target: within 10 ms)');
    console.log('  its picture put there after ' + milliseconds(titles.map((title) => title.putMs)));
    console.log('  the program\'s own picture of it after ' + milliseconds(titles.map((title) => title.programsMs)));
    console.log('  the minimal page\'s picture after ' + milliseconds(stills.map((title) => title.frameMs)));
    console.log('at rest on the title screen: ' + restText(onTitle) + ' (target: 0.05 %, 2 timers/s)');
    console.log('  the next ' + kMeasureMs / 1000 + ' s:               ' + restText(onTitleLater));
    console.log('at rest in the exercise:     ' + restText(inExercise) + ' (target: 0.05 %, 2 timers/s)');
    console.log('  the minimal page:          ' + restText(stillAtRest));
    console.log('  its next ' + kMeasureMs / 1000 + ' s:                ' + restText(stillLater));
    console.log('  a picture on every frame:  ' + restText(everyFrame));
    console.log('the pause of "THAT ONE IS EMPTY" (10 s): ' + shown.toFixed(1) + ' s shown, ' + hidden.toFixed(1) +
      ' s in a hidden tab');
  } finally {
    await browser.close();
  }
}

main();
