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

async function openBrowser() {
  if (!fs.existsSync(kChromium)) {
    console.log('skipped: chromium is not installed (scripts/install-deps installs it)');
    process.exit(kSkipped);
  }
  return driver().chromium.launch({ executablePath: kChromium, args: ['--no-sandbox'] });
}

// A new tab on the page, in test mode; downloads are accepted.
async function openPage(browser, pageFile, context) {
  const tabs = context || (await browser.newContext({ acceptDownloads: true }));
  const page = await tabs.newPage();
  page.on('pageerror', (error) => console.log('page error: ' + error.message));
  await page.goto('file://' + path.resolve(pageFile) + '?test');
  return page;
}

// The screen as the page last told it, as the script runner prints it.
function screenOf(page) {
  return page.evaluate(() => quorvanePage.test.screen);
}

function waitForScreen(page, text, timeoutMs) {
  return page.waitForFunction(
    (wanted) => quorvanePage.test.screen.split('\n').some((row) => row.includes(wanted)),
    text, { timeout: timeoutMs, polling: 10 });
}

module.exports = { kSkipped, openBrowser, openPage, screenOf, waitForScreen };
