// SPDX-License-Identifier: GPL-3.0-or-later
// Opens the page in Debian's headless Chromium through playwright-core.
// Exits with 77 (skipped) when the driver or the browser is missing.
'use strict';
const fs = require('fs');
const path = require('path');

const kSkipped = 77;
const kChromium = '/usr/lib/chromium/chromium';

function driver() {
  try {
    return require(path.join(__dirname, '..', '..', 'node_modules', 'playwright-core'));
  } catch (error) {
    console.log('skipped: playwright-core is not installed (scripts/install-deps installs it)');
    process.exit(kSkipped);
  }
}

async function openBrowser(options) {
  if (!fs.existsSync(kChromium)) {
    console.log('skipped: chromium is not installed (scripts/install-deps installs it)');
    process.exit(kSkipped);
  }
  return driver().chromium.launch(Object.assign({ executablePath: kChromium, args: ['--no-sandbox'] }, options));
}

// A new tab on the page at the address, in test mode; downloads are accepted.
async function openAddress(browser, address, context) {
  const tabs = context || (await browser.newContext({ acceptDownloads: true }));
  const page = await tabs.newPage();
  page.on('pageerror', (error) => console.log('page error: ' + error.message));
  await page.goto(address + '?test');
  return page;
}

// The page opened from disk.
function openPage(browser, pageFile, context) {
  return openAddress(browser, 'file://' + path.resolve(pageFile), context);
}

// The screen as the page last told it, as the script runner prints it.
function screenOf(page) {
  return page.evaluate(() => quorvanePage.test.screen);
}

// Fails with the screen as it stands and the keys the program has not taken.
function waitForScreen(page, text, timeoutMs) {
  return page.waitForFunction(
    (wanted) => quorvanePage.test.screen.split('\n').some((row) => row.includes(wanted)),
    text, { timeout: timeoutMs, polling: 10 }).catch(async (error) => {
    const [screen, keys] = await page.evaluate(() => [quorvanePage.test.screen, quorvanePage.keys.length])
      .catch(() => ['(gone)', '?']);
    throw new Error(error.message + '\nwaiting for "' + text + '", ' + keys + ' keys not taken, the screen:\n' +
      screen);
  });
}

// The page runs in real time: on a busy machine a screen may take long to
// come, so the helpers wait generously for it.
const kScreenWaitMs = 60000;

// Fills the browser's storage of the page's origin to the last byte.
function fillStorage(page) {
  return page.evaluate(() => {
    const block = 'x'.repeat(1 << 20);
    const keys = [];
    for (let i = 0; ; i++) {
      try {
        localStorage.setItem('filler' + i, block);
        keys.push('filler' + i);
      } catch (error) {
        break;
      }
    }
    for (let size = 1 << 19; size > 0; size >>= 1) {
      try {
        localStorage.setItem('small' + size, 'x'.repeat(size));
        keys.push('small' + size);
      } catch (error) {
      }
    }
    return keys;
  });
}

// Reloads a page once the browser holds the storage's keys it wrote: the
// reloaded page reads the storage over a channel of its own, which the
// browser may serve before the writes that came over the old one (seen under
// load: a reloaded page that read none of them). So it reloads, waits until
// the page sees every key, and reloads again.
async function reloadWithStorage(tab, keys) {
  await tab.reload();
  await tab.waitForFunction((wanted) => wanted.every((key) => localStorage.getItem(key) !== null), keys);
  await tab.reload();
}

// From the title screen to the menu of texts as this student; the login's
// keys are typed one by one (playwright's names, such as 'ArrowUp').
async function logIn(page, loginKeys, section) {
  await waitForScreen(page, 'PRESS S TO START THE LESSON', kScreenWaitMs);
  await page.keyboard.press('S');
  await waitForScreen(page, 'WRITE YOUR LOGIN NAME, PLEASE.', kScreenWaitMs);
  for (const key of loginKeys) {
    await page.keyboard.press(key);
  }
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'WRITE YOUR CLASS SECTION, PLEASE', kScreenWaitMs);
  await page.keyboard.type(section);
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'PRESS C TO CONTINUE', kScreenWaitMs);
  await page.keyboard.press('C');
  await waitForScreen(page, 'PRESS THE NUMBER OF THE TEXT YOU CHOOSE.', kScreenWaitMs);
}

// F10 and the ENTER of the stop screen, which writes the score file: returns
// its download once the teacher's menu asks.
async function endLesson(page) {
  await page.keyboard.press('F10');
  await waitForScreen(page, 'PRESS <ENTER> PLEASE.', kScreenWaitMs);
  const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Enter')]);
  await waitForScreen(page, 'YOUR CHOICE: ?', kScreenWaitMs);
  return download;
}

function check(condition, message) {
  if (!condition) {
    throw new Error(message);
  }
}

// Runs a test's body with a browser of its own, says what failed, closes the
// browser and ends with the status: 0 passed, 1 failed.
async function runWithBrowser(body) {
  const browser = await openBrowser();
  let failed = false;
  try {
    await body(browser);
  } catch (error) {
    console.log(error.stack);
    failed = true;
  } finally {
    await browser.close();
  }
  process.exit(failed ? 1 : 0);
}

module.exports = {
  kSkipped, kScreenWaitMs, openBrowser, openAddress, openPage, screenOf, waitForScreen, fillStorage, reloadWithStorage,
  logIn, endLesson, check, runWithBrowser,
};
