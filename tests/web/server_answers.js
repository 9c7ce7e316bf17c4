// SPDX-License-Identifier: GPL-3.0-or-later
// The page's side of what a class server answers, against a stand-in server
// on the loopback that serves the page as the class server does (with its
// cookie) and answers as the test says:
// - trouble: a server that cannot keep a file (507, its reason) is quoted
//   by the page's line, and the file goes once the server takes it;
// - tabs: the tabs of one browser share one `pages` stream, with Web Locks
//   and without them (a page over plain HTTP has none), seven tabs load
//   where a stream each would leave no connection free, and when the tab
//   holding the stream goes another takes it;
// - code: a server that takes files only with the class code (403 without
//   it) has the page ask for it once, and every file then carries it; a code
//   in the address is never asked for.
//   node server_answers.js PAGE.html trouble|tabs|code
// Skipped without the browser driver.
'use strict';
const fs = require('fs');
const http = require('http');
const { kScreenWaitMs, runWithBrowser, openAddress, logIn, endLesson, waitForScreen, check } = require('./browser');

const kSent = 'Sent to the teacher';

// The stand-in: `answerScore(body)` gives {status, text} of each upload;
// `wantedCode` ('' for none) is the class code every upload must carry. It
// counts the open streams by the browser that opened them.
function standIn(pageFile, answerScore, wantedCode) {
  const server = { streams: new Set(), browsers: [], asked: [], uploads: [], address: '' };
  const codeOf = (url) => url.searchParams.get('code') || '';
  server.http = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    server.asked.push(request.method + ' ' + url.pathname + ' ' + codeOf(url));
    if (url.pathname === '/') {
      response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8',
        'Set-Cookie': 'quorvane-class-server=1; SameSite=Lax' });
      response.end(fs.readFileSync(pageFile));
      return;
    }
    if (url.pathname === '/pages') {
      response.writeHead(200, { 'Content-Type': 'text/event-stream', 'Cache-Control': 'no-store' });
      response.write(': open\n\n');
      const stream = { browser: url.searchParams.get('browser') };
      server.streams.add(stream);
      server.browsers.push(stream.browser);
      request.on('close', () => server.streams.delete(stream));
      return;
    }
    if (url.pathname === '/texts') {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('the class has no texts of its own');
      return;
    }
    const chunks = [];
    request.on('data', (chunk) => chunks.push(chunk));
    request.on('end', () => {
      const answer = wantedCode !== '' && codeOf(url) !== wantedCode
        ? { status: 403, text: 'the class\'s code is missing or wrong: open the address the teacher gave' }
        : answerScore(Buffer.concat(chunks));
      server.uploads.push(answer.status);
      response.writeHead(answer.status, { 'Content-Type': 'text/plain; charset=utf-8' });
      response.end(answer.text);
    });
  });
  return new Promise((resolve) => server.http.listen(0, '127.0.0.1', () => {
    server.address = 'http://127.0.0.1:' + server.http.address().port;
    resolve(server);
  }));
}

function closeStandIn(server) {
  server.http.closeAllConnections();
  return new Promise((resolve) => server.http.close(resolve));
}

function waitForSending(page, wanted) {
  return page.waitForFunction((text) => document.getElementById('note-sending').textContent === text, wanted,
    { timeout: kScreenWaitMs, polling: 50 }).catch(async (error) => {
    throw new Error(error.message + '\nwaiting for the line "' + wanted + '", it says "' +
      (await page.textContent('#note-sending')) + '"');
  });
}

// Resolves once `count()` is `wanted`, as the server sees it.
async function serverSees(what, count, wanted) {
  for (let waited = 0; count() !== wanted; waited += 20) {
    check(waited < kScreenWaitMs, what + ': ' + count() + ' instead of ' + wanted);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

async function trouble(browser, pageFile) {
  let full = true;
  const server = await standIn(pageFile, () => full ? { status: 507, text: 'the class\'s folder is full (1000 files)' }
    : { status: 201, text: '{"name":"BKIM.QV7"}' }, '');
  try {
    const page = await openAddress(browser, server.address + '/');
    await logIn(page, 'KIM'.split(''), 'OPB');
    await endLesson(page);
    await waitForSending(page, 'Not sent yet \u2014 kept here; the class server answered: the class\'s folder is ' +
      'full (1000 files). It is sent again in a moment.');
    full = false;
    await page.evaluate(() => dispatchEvent(new Event('online')));
    await waitForSending(page, kSent);
    check(server.uploads.join() === '507,201', 'the server was sent ' + server.uploads.join());
  } finally {
    await closeStandIn(server);
  }
}

async function tabsOfOneBrowser(browser, pageFile, withLocks) {
  const server = await standIn(pageFile, () => ({ status: 201, text: '{}' }), '');
  try {
    const context = await browser.newContext();
    if (!withLocks) {
      await context.addInitScript(() => Object.defineProperty(Navigator.prototype, 'locks', { value: undefined }));
    }
    const tabs = [];
    for (let k = 0; k < 7; k++) {
      tabs.push(await openAddress(browser, server.address + '/', context));
      await waitForScreen(tabs[k], 'PRESS S TO START THE LESSON', kScreenWaitMs);
    }
    const what = withLocks ? 'with Web Locks' : 'without Web Locks';
    await serverSees(what + ', the streams open', () => server.streams.size, 1);
    const [first] = [...server.streams];
    check(/^[0-9a-f]{32}$/.test(first.browser), 'the stream names the browser as ' + first.browser);
    check(server.browsers.length === 1, what + ', the tabs asked for ' + server.browsers.length + ' streams');
    // The tabs go, the first (which leads) first: another takes the stream,
    // for the same browser, until none is left.
    for (const [k, tab] of tabs.entries()) {
      await tab.close();
      await serverSees(what + ', after ' + (k + 1) + ' tabs went, the streams open', () => server.streams.size,
        k + 1 < tabs.length ? 1 : 0);
    }
    check(server.browsers.length > 1, what + ', no tab took the stream when the first went');
    check(new Set(server.browsers).size === 1, what + ', the streams named ' + [...new Set(server.browsers)].join());
    await context.close();
  } finally {
    await closeStandIn(server);
  }
}

async function classCode(browser, pageFile) {
  const server = await standIn(pageFile, () => ({ status: 201, text: '{}' }), 'ROOM7');
  try {
    const context = await browser.newContext({ acceptDownloads: true });
    const page = await openAddress(browser, server.address + '/', context);
    await logIn(page, 'KIM'.split(''), 'OPB');
    await endLesson(page);
    await page.waitForSelector('#class-code:not([hidden])', { timeout: kScreenWaitMs });
    await waitForSending(page, 'Not sent yet \u2014 kept here; the class server answered: the class\'s code is ' +
      'missing or wrong: open the address the teacher gave. It is sent again in a moment.');
    await page.fill('#class-code-field', 'ROOM7');
    await page.click('#class-code button');
    await waitForSending(page, kSent);
    await page.reload();
    await logIn(page, 'LIN'.split(''), 'OPB');
    await endLesson(page);
    await waitForSending(page, kSent);
    check(await page.isHidden('#class-code'), 'the code is asked for again');
    const away = await browser.newContext({ acceptDownloads: true });
    const fromAddress = await away.newPage();
    await fromAddress.goto(server.address + '/?code=ROOM7&test');
    await logIn(fromAddress, 'ANN'.split(''), 'OPC');
    await endLesson(fromAddress);
    await waitForSending(fromAddress, kSent);
    check(await fromAddress.isHidden('#class-code'), 'the code of the address is asked for');
    const uploads = server.asked.filter((each) => each.startsWith('POST'));
    check(uploads.join() === 'POST /scores ,POST /scores ROOM7,POST /scores ROOM7,POST /scores ROOM7',
      'the files were sent as ' + uploads.join(', '));
    await away.close();
    await context.close();
  } finally {
    await closeStandIn(server);
  }
}

async function main() {
  const [pageFile, part] = process.argv.slice(2);
  await runWithBrowser(async (browser) => {
    if (part === 'trouble') {
      await trouble(browser, pageFile);
      console.log('the page says what the server answered when it could not keep the file');
    } else if (part === 'tabs') {
      await tabsOfOneBrowser(browser, pageFile, true);
      await tabsOfOneBrowser(browser, pageFile, false);
      console.log('the tabs of one browser share one stream, with Web Locks and without');
    } else {
      await classCode(browser, pageFile);
      console.log('the class code is asked for once, and every file carries it');
    }
  });
}

main();
