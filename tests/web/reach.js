// SPDX-License-Identifier: GPL-3.0-or-later
// The page within every student's reach: zoomed in to 200 and 400 % the
// picture keeps a size that reads and every key and button can still be
// scrolled to and pressed; forced colours and a wish for more contrast start
// in the high-contrast view unless the student chose, and the pressed button
// shows it in forced colours too; on a tablet a double tap zooms nothing, the
// typing field is large enough that iPadOS does not zoom into it, and the
// picture stays in view above the system keyboard; and axe-core finds
// nothing to fix in the lesson, the screen reader's mode, the teacher's view
// and the class report.
//   node reach.js PAGE.html CASES
'use strict';
const fs = require('fs');
const path = require('path');
const { openPage, waitForScreen, logIn, endLesson, check, kScreenWaitMs, runWithBrowser } = require('./browser');

const kAxe = path.join(__dirname, '..', '..', 'node_modules', 'axe-core', 'axe.min.js');
const kAxeRules = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'];

// A browser zoomed in on a 1280 x 720 window is a smaller window of more
// device pixels per CSS pixel.
function zoomed(percent, touch) {
  const scale = percent / 100;
  return { viewport: { width: Math.round(1280 / scale), height: Math.round(720 / scale) }, deviceScaleFactor: scale,
    hasTouch: touch, isMobile: touch, acceptDownloads: true };
}

// Scrolls each to the middle of the view: it must then be the element under
// its own centre, within the window.
async function checkReachable(page, selector, what) {
  const unreachable = await page.evaluate((wanted) => [...document.querySelectorAll(wanted)]
    .filter((each) => each.offsetParent !== null).filter((each) => {
      each.scrollIntoView({ block: 'center', inline: 'center' });
      const box = each.getBoundingClientRect();
      const x = box.left + box.width / 2;
      const y = box.top + box.height / 2;
      const hit = document.elementFromPoint(x, y);
      return !(x >= 0 && y >= 0 && x < innerWidth && y < innerHeight && hit && each.contains(hit));
    }).map((each) => each.id || each.textContent), selector);
  check(unreachable.length === 0, what + ': out of reach: ' + unreachable.join(', '));
}

async function pictureSize(page) {
  return page.evaluate(() => {
    const box = document.getElementById('screen').getBoundingClientRect();
    return { width: box.width, height: box.height, window: [innerWidth, innerHeight] };
  });
}

async function zoom(browser, pageFile) {
  for (const percent of [200, 400]) {
    for (const touch of [false, true]) {
      const what = percent + ' %' + (touch ? ' on a tablet' : '');
      const context = await browser.newContext(zoomed(percent, touch));
      const page = await openPage(browser, pageFile, context);
      await waitForScreen(page, 'PRESS S TO START THE LESSON', kScreenWaitMs);
      const readable = async (when) => {
        const size = await pictureSize(page);
        const least = Math.min(size.window[1], 240) * 0.75;
        check(size.height >= least && size.width >= least, what + ', ' + when + ': the picture is ' + size.width +
          ' x ' + size.height + ' CSS px in a window of ' + size.window.join(' x '));
      };
      await readable('the title');
      await checkReachable(page, '#bar button, #bar a, #keys:not([hidden]) button', what);
      await logIn(page, ['X'], 'OPA');
      await endLesson(page);
      await page.keyboard.press('1');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => quorvanePage.test.ended !== null);
      await readable('the end');
      await checkReachable(page, '#note button, #note a, #keys:not([hidden]) button', what + ', the end');
      await context.close();
    }
  }
}

async function contrastWishes(browser, pageFile) {
  const cases = [
    ['forced colours', { forcedColors: 'active' }, null, true],
    ['more contrast', { contrast: 'more' }, null, true],
    ['forced colours, the faithful view chosen', { forcedColors: 'active' }, 'faithful', false],
    ['no wish', {}, null, false],
  ];
  for (const [what, media, chosen, high] of cases) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.emulateMedia(media);
    if (chosen) {
      await page.addInitScript((view) => localStorage.setItem('quorvane-contrast', view), chosen);
    }
    await page.goto('file://' + path.resolve(pageFile) + '?test');
    await waitForScreen(page, 'PRESS S TO START THE LESSON', kScreenWaitMs);
    const [started, pressed] = await page.evaluate(() => [quorvanePage.highContrast,
      document.getElementById('contrast').getAttribute('aria-pressed')]);
    check(started === high && pressed === String(high), what + ': starts ' + (started ? 'high' : 'faithful') +
      ', the button pressed ' + pressed);
    if (media.forcedColors && high) {
      const [on, off] = await page.evaluate(() => ['contrast', 'fullscreen'].map((id) =>
        getComputedStyle(document.getElementById(id)).backgroundColor));
      check(on !== off, what + ': the pressed button looks as the others (' + on + ')');
    }
    await context.close();
  }
}

async function tablet(browser, pageFile) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  // iPadOS's system keyboard covers the lower part of the page: only the
  // visual viewport shrinks.
  await page.addInitScript(() => {
    const shown = new EventTarget();
    Object.assign(shown, { height: innerHeight, width: innerWidth, scale: 1, offsetTop: 0, pageTop: 0 });
    Object.defineProperty(window, 'visualViewport', { value: shown });
    window.coverWithKeyboard = (height) => {
      shown.height = innerHeight - height;
      shown.dispatchEvent(new Event('resize'));
    };
  });
  await page.goto('file://' + path.resolve(pageFile) + '?test');
  await waitForScreen(page, 'PRESS S TO START THE LESSON', kScreenWaitMs);
  const [touchAction, typingFont] = await page.evaluate(() => [getComputedStyle(document.getElementById('keys'))
    .touchAction, parseFloat(getComputedStyle(document.getElementById('typing')).fontSize)]);
  check(touchAction === 'manipulation', 'the key strip takes a double tap as a zoom: ' + touchAction);
  check(typingFont >= 16, 'the typing field\'s text is ' + typingFont + ' px: iPadOS zooms into it');
  await page.tap('#keyboard');
  await page.evaluate(() => window.coverWithKeyboard(400));
  const picture = await page.evaluate(() => document.getElementById('screen').getBoundingClientRect().toJSON());
  check(picture.top >= 0 && picture.bottom <= 768 - 400 + 1 && picture.height > 0,
    'above the keyboard the picture stands at ' + JSON.stringify(picture));
  await context.close();
}

async function axeFinds(page, where) {
  await page.addScriptTag({ content: fs.readFileSync(kAxe, 'utf8') });
  const found = await page.evaluate((rules) => axe.run(document, { runOnly: rules }), kAxeRules);
  const said = found.violations.map((rule) => rule.id + ' (' + rule.nodes.map((node) => node.target.join(' '))
    .join(', ') + ')');
  check(said.length === 0, where + ': axe-core finds ' + said.join('; '));
}

async function accessibility(browser, pageFile, casesFolder) {
  const touch = await browser.newContext({ viewport: { width: 1024, height: 768 }, hasTouch: true, isMobile: true });
  const lesson = await openPage(browser, pageFile, touch);
  await waitForScreen(lesson, 'PRESS S TO START THE LESSON', kScreenWaitMs);
  await axeFinds(lesson, 'the title with the key strip');
  await lesson.tap('#keys button[data-key="S"]');
  await waitForScreen(lesson, 'WRITE YOUR LOGIN NAME, PLEASE.', kScreenWaitMs);
  await lesson.focus('#reader');
  await lesson.keyboard.press('Enter');
  await axeFinds(lesson, 'the screen reader\'s mode');
  await touch.close();

  const context = await browser.newContext({ acceptDownloads: true });
  const page = await context.newPage();
  await page.addInitScript((bytes) => {
    if (!localStorage.getItem('quorvane:ABARDOX.QV7')) {
      localStorage.setItem('quorvane:ABARDOX.QV7', JSON.stringify({ saved: '', bytes }));
    }
  }, fs.readFileSync(path.join(casesFolder, 'typical_run.files', 'ABARDOX.QV7'), 'latin1'));
  await page.goto('file://' + path.resolve(pageFile) + '#teacher');
  await page.waitForSelector('#report');
  await axeFinds(page, 'the teacher\'s view');
  // The report as the teacher's view shows it, on a page of its own.
  const report = await context.newPage();
  await report.setContent(await page.evaluate(() => document.getElementById('report').srcdoc));
  await axeFinds(report, 'the class report');
  await context.close();
}

runWithBrowser(async (browser) => {
  const [pageFile, casesFolder] = process.argv.slice(2);
  await zoom(browser, pageFile);
  await contrastWishes(browser, pageFile);
  await tablet(browser, pageFile);
  await accessibility(browser, pageFile, casesFolder);
});
