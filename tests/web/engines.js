// SPDX-License-Identifier: GPL-3.0-or-later
// The page in each of the three engines, behind one small interface that the
// engine tests use: Chromium (playwright-core), Firefox ESR over WebDriver
// BiDi (puppeteer-core, headless) and WebKitGTK through WebKitWebDriver
// (WebDriver over HTTP, spoken here), its MiniBrowser on an Xvfb display of
// its own. A tab has goto, reload, evaluate, waitForFunction, waitForTimeout,
// keyboard.press and .type (playwright's key names, "Shift+Tab" too), click,
// textContent, and the files it downloaded, read from the folder where the
// browser saves them; the page's questions (confirm) are answered yes.
// Exits with 77 (skipped), saying why, when an engine or its driver is
// missing. All three run as root: Chromium with --no-sandbox (browser.js).
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const { kSkipped, openBrowser } = require('./browser');

const kFirefox = '/usr/bin/firefox-esr';
const kWebKitDriver = '/usr/bin/WebKitWebDriver';
const kMiniBrowser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const kXvfb = '/usr/bin/Xvfb';
const kNodeModules = path.join(__dirname, '..', '..', 'node_modules');

function skip(why) {
  console.log('skipped: ' + why);
  process.exit(kSkipped);
}

function needFile(file, what) {
  if (!fs.existsSync(file)) {
    skip(what + ' is not installed (scripts/install-deps test installs it)');
  }
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls `test` until it gives a value (not undefined, false or null) or the
// time is up.
async function poll(test, timeoutMs, pollingMs, what) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await test();
    if (value !== undefined && value !== false && value !== null) {
      return value;
    }
    if (Date.now() > end) {
      throw new Error('Timeout ' + timeoutMs + 'ms exceeded waiting for ' + what);
    }
    await sleep(pollingMs);
  }
}

// The files the browser finished saving in the folder, name to bytes, once
// there are at least `count` and none is still being written: Firefox writes
// NAME.part, WebKit NAME.wkdownload, each beside an empty NAME that it
// makes first (no file the page downloads is empty).
async function savedFiles(folder, count, timeoutMs) {
  return poll(() => {
    const names = fs.readdirSync(folder).filter((name) => !name.startsWith('.'));
    if (names.length < count || names.some((name) => /\.(part|wkdownload)$/.test(name) ||
      fs.statSync(path.join(folder, name)).size === 0)) {
      return undefined;
    }
    return new Map(names.sort().map((name) => [name, fs.readFileSync(path.join(folder, name))]));
  }, timeoutMs, 50, count + ' downloads in ' + folder);
}

// "Shift+Tab" as its modifiers and its key.
function splitCombination(combination) {
  const parts = combination === '+' ? ['+'] : combination.split('+');
  return { modifiers: parts.slice(0, -1), key: parts[parts.length - 1] };
}

// --- Chromium, through playwright-core ---

async function chromium(downloads, contextOptions) {
  const browser = await openBrowser();
  const context = await browser.newContext(Object.assign({ acceptDownloads: true }, contextOptions));
  const page = await context.newPage();
  page.on('dialog', (dialog) => dialog.accept());
  const saving = [];
  page.on('download', (download) => saving.push(download.saveAs(path.join(downloads, download.suggestedFilename()))));
  return {
    name: 'chromium',
    version: browser.version(),
    tab: {
      goto: (address) => page.goto(address),
      reload: () => page.reload(),
      evaluate: (fn, arg) => page.evaluate(fn, arg),
      waitForFunction: (fn, arg, options) => page.waitForFunction(fn, arg, options),
      waitForTimeout: (ms) => page.waitForTimeout(ms),
      keyboard: { press: (key) => page.keyboard.press(key), type: (text) => page.keyboard.type(text) },
      click: (selector) => page.click(selector),
      textContent: (selector) => page.textContent(selector),
      downloaded: async (count, timeoutMs) => {
        await poll(() => saving.length >= count, timeoutMs, 50, count + ' downloads');
        await Promise.all(saving);
        return savedFiles(downloads, count, timeoutMs);
      },
      raw: page,
    },
    close: () => browser.close(),
  };
}

// --- Firefox ESR, over WebDriver BiDi ---

function puppeteer() {
  try {
    return require(path.join(kNodeModules, 'puppeteer-core'));
  } catch (error) {
    return skip('puppeteer-core is not installed (npm ci, which scripts/install-deps test runs)');
  }
}

async function firefox(downloads) {
  needFile(kFirefox, 'firefox-esr');
  const browser = await puppeteer().launch({
    browser: 'firefox', executablePath: kFirefox, headless: true, protocol: 'webDriverBiDi',
    extraPrefsFirefox: {
      'browser.download.dir': downloads, 'browser.download.folderList': 2, 'browser.download.useDownloadDir': true,
      'browser.download.always_ask_before_handling_new_types': false,
      'browser.helperApps.neverAsk.saveToDisk': 'application/octet-stream',
    },
  });
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  page.on('dialog', (dialog) => dialog.accept());
  const keyboard = page.keyboard;
  return {
    name: 'firefox',
    version: await browser.version(),
    tab: {
      goto: (address) => page.goto(address),
      reload: () => page.reload(),
      evaluate: (fn, arg) => page.evaluate(fn, arg),
      waitForFunction: (fn, arg, options) => page.waitForFunction(fn, options || {}, arg),
      waitForTimeout: sleep,
      keyboard: {
        press: async (combination) => {
          const { modifiers, key } = splitCombination(combination);
          const named = key === 'Space' ? ' ' : key;
          for (const modifier of modifiers) {
            await keyboard.down(modifier);
          }
          await keyboard.press(named);
          for (const modifier of modifiers.reverse()) {
            await keyboard.up(modifier);
          }
        },
        type: (text) => keyboard.type(text),
      },
      click: (selector) => page.click(selector),
      textContent: (selector) => page.$eval(selector, (element) => element.textContent),
      downloaded: (count, timeoutMs) => savedFiles(downloads, count, timeoutMs),
    },
    close: () => browser.close(),
  };
}

// --- WebKitGTK, through WebKitWebDriver ---

// The keys of WebDriver's actions by playwright's names; a character is
// itself.
const kWebDriverKeys = {
  Enter: '\uE007', Escape: '\uE00C', Backspace: '\uE003', Tab: '\uE004', Space: ' ', ArrowLeft: '\uE012',
  ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015', Home: '\uE011', End: '\uE010', PageUp: '\uE00E',
  PageDown: '\uE00F', Insert: '\uE016', Delete: '\uE017', Shift: '\uE008', Control: '\uE009', Alt: '\uE00A',
};
function webDriverKey(name) {
  const functionKey = /^F(\d+)$/.exec(name);
  if (functionKey) {
    return String.fromCharCode(0xE031 + Number(functionKey[1]) - 1);
  }
  const key = kWebDriverKeys[name] || (Array.from(name).length === 1 ? name : null);
  if (key === null) {
    throw new Error('no WebDriver key for ' + name);
  }
  return key;
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// An X display of its own: Xvfb tells the number it took.
function startXvfb() {
  needFile(kXvfb, 'xvfb');
  return new Promise((resolve, reject) => {
    const xvfb = spawn(kXvfb, ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
      { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    let said = '';
    xvfb.stdio[3].on('data', (data) => {
      said += data;
      if (said.includes('\n')) {
        resolve({ display: ':' + said.trim(), process: xvfb });
      }
    });
    xvfb.on('exit', (code) => reject(new Error('Xvfb ended with ' + code)));
  });
}

async function webkit(downloads) {
  needFile(kWebKitDriver, 'webkit2gtk-driver (WebKitWebDriver)');
  needFile(kMiniBrowser, 'libwebkit2gtk-4.1-0\'s MiniBrowser');
  const xvfb = await startXvfb();
  const port = await freePort();
  // MiniBrowser saves downloads in its home folder. Xvfb has no graphics
  // device: WebKit draws into shared memory rather than into a device's
  // buffers (its web process crashed once in the exercise of a run on this
  // machine under load).
  const driver = spawn(kWebKitDriver, ['--port=' + port], {
    stdio: ['ignore', 'ignore', 'inherit'],
    env: Object.assign({}, process.env, { DISPLAY: xvfb.display, HOME: downloads, WEBKIT_DISABLE_DMABUF_RENDERER: '1' }),
  });
  const base = 'http://127.0.0.1:' + port;
  const call = async (method, where, body) => {
    const answer = await fetch(base + where, {
      method, headers: { 'Content-Type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body),
    });
    const said = await answer.json();
    if (answer.status !== 200) {
      throw new Error(method + ' ' + where + ': ' + JSON.stringify(said.value));
    }
    return said.value;
  };
  const stop = () => {
    driver.kill();
    xvfb.process.kill();
  };
  // Neither outlives the test, however it ends.
  process.on('exit', stop);
  let session;
  try {
    await poll(() => fetch(base + '/status').then(() => true, () => false), 10000, 50, 'WebKitWebDriver');
    session = await call('POST', '/session', { capabilities: { alwaysMatch: {
      browserName: 'MiniBrowser', 'webkitgtk:browserOptions': { binary: kMiniBrowser, args: ['--automation'] },
      // A question the page asks (confirm) is answered yes.
      unhandledPromptBehavior: 'accept',
    } } });
  } catch (error) {
    stop();
    throw error;
  }
  const at = '/session/' + session.sessionId;
  // The function runs in the page with its argument; what it gives (or its
  // promise's value) comes back as JSON.
  const evaluate = async (fn, arg) => {
    const result = await call('POST', at + '/execute/async', {
      script: 'var done = arguments[arguments.length - 1];' +
        'Promise.resolve().then(function () { return (' + fn.toString() + ')(arguments[0]); }.bind(null, arguments[0]))' +
        '.then(function (value) { done({ value: value === undefined ? null : value }); },' +
        ' function (error) { done({ error: String(error && error.stack || error) }); });',
      args: [arg === undefined ? null : arg],
    });
    if (result.error) {
      throw new Error(result.error);
    }
    return result.value;
  };
  const keys = (names) => call('POST', at + '/actions', { actions: [{ type: 'key', id: 'keyboard', actions:
    names.map((name) => ({ type: 'keyDown', value: webDriverKey(name) }))
      .concat(names.slice().reverse().map((name) => ({ type: 'keyUp', value: webDriverKey(name) }))) }] });
  return {
    name: 'webkit',
    version: session.capabilities.browserVersion,
    tab: {
      goto: (address) => call('POST', at + '/url', { url: address }),
      reload: () => call('POST', at + '/refresh', {}),
      evaluate,
      waitForFunction: (fn, arg, options) => {
        const { timeout = 30000, polling = 100 } = options || {};
        return poll(async () => (await evaluate(fn, arg)) || undefined, timeout, typeof polling === 'number' ? polling : 100, fn.toString().slice(0, 200));
      },
      waitForTimeout: sleep,
      keyboard: {
        press: (combination) => {
          const { modifiers, key } = splitCombination(combination);
          return keys(modifiers.concat([key]));
        },
        type: async (text) => {
          for (const character of text) {
            await keys([character]);
          }
        },
      },
      click: async (selector) => {
        const element = await call('POST', at + '/element', { using: 'css selector', value: selector });
        await call('POST', at + '/element/' + Object.values(element)[0] + '/click', {});
      },
      textContent: (selector) => evaluate((where) => document.querySelector(where).textContent, selector),
      downloaded: (count, timeoutMs) => savedFiles(downloads, count, timeoutMs),
    },
    close: async () => {
      await call('DELETE', at).catch(() => {});
      stop();
    },
  };
}

const kEngines = { chromium, firefox, webkit };

// The engine of that name with one tab; its downloads land in a new folder.
// Chromium's tab is made with playwright's context options, if any (a
// tablet's), and its page is `tab.raw`.
async function openEngine(name, contextOptions) {
  if (!kEngines[name]) {
    throw new Error('no engine ' + name + ' (chromium, firefox, webkit)');
  }
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvane-' + name + '-'));
  const engine = await kEngines[name](downloads, contextOptions);
  const close = engine.close;
  engine.close = async () => {
    await close();
    fs.rmSync(downloads, { recursive: true, force: true });
  };
  return engine;
}

module.exports = { openEngine };
