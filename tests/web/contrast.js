// SPDX-License-Identifier: GPL-3.0-or-later
// The page's High contrast button: the canvas shows the faithful colours,
// then after the button white text on black and the frame and box in bright
// blue, the box whole idle and while the lesson waits for a correction. The
// contrast ratios are measured on the canvas's own pixels; the browser
// remembers the choice for the next lesson. In either view the title the
// page draws before its program runs is the program's own first picture.
//   node contrast.js PAGE.html
'use strict';
const { openPage, waitForScreen, logIn, check, runWithBrowser } = require('./browser');

// The colour of a canvas pixel as RRGGBB.
function pixel(page, xPx, yPx) {
  return page.evaluate(([x, y]) => {
    const data = document.getElementById('screen').getContext('2d').getImageData(x, y, 1, 1).data;
    return Array.from(data.slice(0, 3)).map((v) => v.toString(16).padStart(2, '0').toUpperCase()).join('');
  }, [xPx, yPx]);
}

// Waits up to 10 s for a canvas pixel to show a colour.
async function waitForPixel(page, xPx, yPx, colour) {
  for (let tries = 0; tries < 500; tries++) {
    if (await pixel(page, xPx, yPx) === colour) {
      return;
    }
    await page.waitForTimeout(20);
  }
  throw new Error('pixel ' + xPx + ',' + yPx + ' never showed ' + colour + ' (it shows ' +
    await pixel(page, xPx, yPx) + ')');
}

// The WCAG contrast ratio of two RRGGBB colours.
function ratio(a, b) {
  const luminance = (hex) => [0, 2, 4].map((at) => parseInt(hex.substr(at, 2), 16) / 255)
    .map((s) => (s <= 0.04045 ? s / 12.92 : Math.pow((s + 0.055) / 1.055, 2.4)))
    .reduce((sum, linear, k) => sum + [0.2126, 0.7152, 0.0722][k] * linear, 0);
  const [high, low] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (high + 0.05) / (low + 0.05);
}

function atLeast(what, value, least) {
  console.log(what + ': ' + value.toFixed(2) + ' : 1');
  check(value >= least, what + ' is ' + value.toFixed(2) + ' : 1, under ' + least + ' : 1');
}

// The exercise of text 1 with the box on row 2, column 1: its right side
// (7, 11) and bottom (3, 15) over the text; the "i" of row 2, column 3
// lights (19, 10), not (17, 10).
async function measureExercise(page, when) {
  const text = await pixel(page, 19, 10);
  const background = await pixel(page, 17, 10);
  check(text === 'FFFFFF' && background === '000000', when + ': the text is ' + text + ' on ' + background);
  atLeast(when + ', text against the background', ratio(text, background), 7);
  for (const [x, y] of [[7, 11], [3, 15]]) {
    const box = await pixel(page, x, y);
    check(box === '0090E0', when + ': the box shows ' + box + ' at ' + x + ',' + y + ', not whole');
    atLeast(when + ', box against the text', ratio(box, text), 3);
    atLeast(when + ', box against the background', ratio(box, background), 3);
  }
}

// In the page: every picture put on the canvas, and whether the page put it
// before its own script (and so the program) had started.
function recordPictures(view) {
  if (view === 'high') {
    localStorage.setItem('quorvane-contrast', 'high');
  }
  window.pictures = [];
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, ...place) {
    put.call(this, image, ...place);
    window.pictures.push({ pixels: Array.from(image.data).join(), early: typeof quorvanePage === 'undefined' });
  };
}

// The title drawn at once is the program's first picture and the title at
// rest, pixel for pixel.
async function titleDrawnFirst(browser, pageFile) {
  for (const view of ['faithful', 'high']) {
    const context = await browser.newContext();
    await context.addInitScript(recordPictures, view);
    const page = await openPage(browser, pageFile, context);
    // The screen's text is told once the program's first picture is shown.
    await waitForScreen(page, 'PRESS S TO START THE LESSON', 60000);
    const [drawn, programs, atRest] = await page.evaluate(() => [window.pictures[0], window.pictures[1],
      Array.from(document.getElementById('screen').getContext('2d').getImageData(0, 0, 320, 200).data).join()]);
    check(drawn.early && programs, view + ': the first picture is the program\'s, none was drawn before it');
    check(drawn.pixels === programs.pixels, view + ': the title drawn first is not the program\'s first picture');
    check(drawn.pixels === atRest, view + ': the title drawn first is not the title at rest');
    await context.close();
  }
}

runWithBrowser(async (browser) => {
  const pageFile = process.argv[2];
  await titleDrawnFirst(browser, pageFile);
  const context = await browser.newContext();
  const page = await openPage(browser, pageFile, context);
  await waitForScreen(page, 'PRESS S TO START THE LESSON', 10000);
  // The title: "V" of "Version 2.0" lights (0, 1), not (3, 1); the frame
  // runs through (160, 25).
  await waitForPixel(page, 160, 25, '00AAAA');
  check(await pixel(page, 0, 1) === 'AAAAAA' && await pixel(page, 3, 1) === '555555',
    'the faithful title is ' + await pixel(page, 0, 1) + ' on ' + await pixel(page, 3, 1));

  await page.click('#contrast');
  await waitForPixel(page, 160, 25, '0090E0');
  check(await page.getAttribute('#contrast', 'aria-pressed') === 'true', 'the button does not show it is on');
  const text = await pixel(page, 0, 1);
  const background = await pixel(page, 3, 1);
  const frame = await pixel(page, 160, 25);
  atLeast('title, text against the background', ratio(text, background), 7);
  atLeast('title, frame against the text', ratio(frame, text), 3);
  atLeast('title, frame against the background', ratio(frame, background), 3);

  await logIn(page, 'BARDOX'.split(''), 'OPA');
  await page.keyboard.press('1');
  await waitForScreen(page, 'MISTAKES TO CORRECT :  10   TRIES : 0', 10000);
  await waitForPixel(page, 3, 15, '0090E0');
  await measureExercise(page, 'exercise');
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'TYPE THE CORRECT LETTER OR SYMBOL HERE', 10000);
  await page.waitForTimeout(500);
  await measureExercise(page, 'waiting for the correction');
  await page.close();

  const again = await openPage(browser, pageFile, context);
  await waitForScreen(again, 'PRESS S TO START THE LESSON', 10000);
  await waitForPixel(again, 160, 25, '0090E0');
  check(await again.getAttribute('#contrast', 'aria-pressed') === 'true', 'the choice was not remembered');
  await again.click('#contrast');
  await waitForPixel(again, 160, 25, '00AAAA');
  console.log('the title is the program\'s from the first picture; the button switches the view, the ratios ' +
    'hold, the choice is remembered');
});
