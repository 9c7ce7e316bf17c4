// SPDX-License-Identifier: GPL-3.0-or-later
// The page served by the class server (the real `quorvane serve` on a free
// loopback port), as a class uses it:
// - class: three students' pages at once play whole lessons (scripts of
//   tests/e2e/); the teacher's page counts the three open pages, and the
//   server's folder then holds the script runner's files, byte for byte,
//   but for the file of a lesson ended on its title, which the server
//   refuses and the page says so;
// - texts: the server's texts reach slots 8 to 10 of the page's lesson;
// - outage: the server stopped during a lesson, the page says the file is
//   not sent yet; started again on the same port and folder, the file
//   arrives once and the page says it was sent. A file that could not be
//   sent before the tab was closed goes at the next opening; a tab closed in
//   the middle of an exercise sends its score on the way out.
// - elsewhere: the page on another web server asks it for nothing more;
// - room: thirty logins alike of one section (ROOM7B01 to ROOM7B30), each on
//   a page of its own at once: every page says it was sent, the folder holds
//   thirty files and the report thirty students;
// - teacher: the server's teacher's page (the teacher's view of the web
//   edition's modules) lists the files as they come, downloads them, takes
//   texts, keeps its key out of the address and for the tab's session only,
//   and says so when the server is away and when it is back; with a roster
//   it shows who is done, who has a page open now and who is missing, live,
//   downloads the progress CSV, and shows the report as tall as it is.
//   node served_page.js PAGE.html SERVER E2E_DIR WORK_DIR class|texts|outage|elsewhere|room|teacher
// Skipped without the browser driver or the server program.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const { spawn } = require('child_process');
const { kSkipped, kScreenWaitMs, runWithBrowser, openAddress, logIn, endLesson, waitForScreen, check } =
  require('./browser');
const { readCase, playCase } = require('./e2e_player');

const kNotSent = 'Not sent yet \u2014 kept here, it will be sent when the class server answers';
const kSent = 'Sent to the teacher';

// `quorvane serve FOLDER` on the loopback (port 0: a free one), once it has
// printed the teacher's address: {child, port, key, address}.
function startServer(binary, folder, port, options) {
  const child = spawn(binary, ['serve', folder, '--port', String(port), '--listen', '127.0.0.1'].concat(options),
    { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let printed = '';
    const ended = (status) => reject(new Error('the server ended (' + status + ') after printing\n' + printed));
    child.on('exit', ended);
    child.stdout.on('data', (chunk) => {
      printed += chunk;
      // The key is printed to a terminal only: it is read from the folder.
      const teacher = /^teacher: (http:\/\/127\.0\.0\.1:(\d+))\/teacher /m.exec(printed);
      if (teacher) {
        child.off('exit', ended);
        const key = fs.readFileSync(path.join(folder, '.teacher-key'), 'utf8').trim();
        resolve({ child, address: teacher[1], port: Number(teacher[2]), key });
      }
    });
  });
}

// SIGTERM: the server answers what is in flight and ends.
function stopServer(server) {
  return new Promise((resolve) => {
    if (server.child.exitCode !== null || server.child.signalCode !== null) {
      resolve();
      return;
    }
    server.child.once('exit', resolve);
    server.child.kill('SIGTERM');
  });
}

function get(server, target, headers) {
  return new Promise((resolve, reject) => {
    http.get(server.address + target, { headers }, (answer) => {
      const chunks = [];
      answer.on('data', (chunk) => chunks.push(chunk));
      answer.on('end', () => resolve({ status: answer.statusCode, body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}

// Resolves once the teacher's events say that `count` students' pages are open.
function openPagesReach(server, count) {
  return new Promise((resolve, reject) => {
    let said = '';
    const request = http.get(server.address + '/teacher/events',
      { headers: { Authorization: 'Bearer ' + server.key } }, (answer) => {
        answer.setEncoding('utf8');
        answer.on('data', (chunk) => {
          said += chunk;
          if (said.includes('event: pages\ndata: ' + count + '\n')) {
            clearTimeout(timer);
            request.destroy();
            resolve();
          }
        });
      });
    request.on('error', () => {});
    const timer = setTimeout(() => {
      request.destroy();
      reject(new Error('the teacher\'s page never counted ' + count + ' open pages; it was told\n' + said));
    }, kScreenWaitMs);
  });
}

// The score files in the server's folder (not earlier/, the key, the texts).
function scoreFilesIn(folder) {
  const files = new Map();
  for (const name of fs.readdirSync(folder).sort()) {
    if (/\.QV7$/.test(name) && fs.statSync(path.join(folder, name)).isFile()) {
      files.set(name, fs.readFileSync(path.join(folder, name)));
    }
  }
  return files;
}

function sendingLine(page) {
  return page.evaluate(() => document.getElementById('note-sending').textContent);
}

function waitForSending(page, text) {
  return page.waitForFunction((wanted) => document.getElementById('note-sending').textContent === wanted, text,
    { timeout: kScreenWaitMs, polling: 50 }).catch(async (error) => {
    throw new Error(error.message + '\nwaiting for the line "' + text + '", it says "' + (await sendingLine(page)) +
      '"');
  });
}

// Waits for a file of that name to arrive in the folder; returns its bytes.
async function arrived(folder, name) {
  const file = path.join(folder, name);
  for (let waited = 0; !fs.existsSync(file); waited += 50) {
    check(waited < kScreenWaitMs, name + ' never arrived in the server\'s folder');
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return fs.readFileSync(file);
}

function sameFiles(folder, expected) {
  const held = scoreFilesIn(folder);
  check([...held.keys()].join() === [...expected.keys()].sort().join(),
    'the server\'s folder holds ' + [...held.keys()].join(', ') + ' instead of ' + [...expected.keys()].join(', '));
  for (const [name, bytes] of held) {
    check(bytes.equals(fs.readFileSync(expected.get(name))), name + ' in the server\'s folder differs from the ' +
      'script runner\'s');
  }
}

// Plays the cases at once, each in a browser profile of its own, and checks
// their output, their lines and the folder: the server refuses a file
// without a student, which the page says.
const kRefusal = 'Not sent: the class server refuses this score file: no student in it (the lesson ended on its ' +
  'title screen)';
async function playServed(browser, server, folder, e2e, names, beforePlay) {
  const cases = names.map((name) => readCase(path.join(e2e, name)));
  const pages = [];
  for (const each of cases) {
    pages.push(await openAddress(browser, server.address + '/', await browser.newContext({ acceptDownloads: true })));
  }
  await beforePlay();
  const outputs = await Promise.all(cases.map((each, k) => playCase(pages[k], each)));
  for (const [k, each] of cases.entries()) {
    const expected = fs.readFileSync(path.join(e2e, each.name + '.out'), 'utf8');
    check(outputs[k] === expected, each.name + ': the output differs from ' + each.name + '.out:\n' + outputs[k]);
    await waitForSending(pages[k], each.written.includes('.QV7') ? kRefusal : kSent);
    const [picture, note] = [await pages[k].locator('#screen').boundingBox(),
      await pages[k].locator('#note-sending').boundingBox()];
    check(picture.y + picture.height <= note.y, each.name + ': the line under the picture covers it');
  }
  sameFiles(folder, new Map(cases.flatMap((each) => [...each.expected].filter(([name]) => name !== '.QV7'))));
}

async function classAtOnce(browser, binary, page, e2e, work) {
  const folder = path.join(work, 'class');
  const server = await startServer(binary, folder, 0, []);
  try {
    const served = await get(server, '/');
    check(served.status === 200 && served.body.equals(fs.readFileSync(page)),
      'the server serves another page than ' + page + ' (' + served.status + ')');
    await playServed(browser, server, folder, e2e, ['typical_run', 'f10_title', 'restart'],
      () => openPagesReach(server, 3));
  } finally {
    await stopServer(server);
  }
}

async function classTexts(browser, binary, e2e, work) {
  const folder = path.join(work, 'texts');
  const server = await startServer(binary, folder, 0, ['--texts', path.join(e2e, 'class_texts.texts')]);
  try {
    await playServed(browser, server, folder, e2e, ['class_texts'], () => {});
  } finally {
    await stopServer(server);
  }
}

async function outage(browser, binary, work) {
  const folder = path.join(work, 'outage');
  let server = await startServer(binary, folder, 0, []);
  const port = server.port;
  try {
    // A tab closed in the middle of an exercise sends its score as it goes.
    const closing = await openAddress(browser, server.address + '/');
    await logIn(closing, 'KIM'.split(''), 'OPB');
    await closing.keyboard.press('1');
    await waitForScreen(closing, 'MISTAKES TO CORRECT :  10   TRIES : 0', kScreenWaitMs);
    await closing.close();
    const closed = (await arrived(folder, 'BKIM.QV7')).toString('latin1').split('\r\n');
    check(closed[1] === 'SCORE=         0 ', 'the closed tab sent a file that says ' + JSON.stringify(closed[1]));

    // The server stopped during a lesson, and started again.
    const context = await browser.newContext({ acceptDownloads: true });
    const lesson = await openAddress(browser, server.address + '/', context);
    await logIn(lesson, 'BARDOX'.split(''), 'OPA');
    await stopServer(server);
    await endLesson(lesson);
    await waitForSending(lesson, kNotSent);
    check(!fs.existsSync(path.join(folder, 'ABARDOX.QV7')), 'a file arrived while the server was stopped');
    server = await startServer(binary, folder, port, []);
    await lesson.evaluate(() => dispatchEvent(new Event('online')));
    await waitForSending(lesson, kSent);
    const kept = await lesson.evaluate(() => JSON.parse(localStorage.getItem('quorvane:ABARDOX.QV7')).bytes);
    const outbox = await lesson.evaluate(() => localStorage.getItem('quorvane-outbox'));
    check(outbox === '[]', 'the outbox still holds ' + outbox);

    // A file not sent when its tab was closed goes at the next opening.
    await lesson.keyboard.press('3');
    await lesson.keyboard.press('Enter');
    await logIn(lesson, 'LIN'.split(''), 'OPB');
    await stopServer(server);
    await endLesson(lesson);
    await waitForSending(lesson, kNotSent);
    await lesson.close();
    server = await startServer(binary, folder, port, []);
    const reopened = await openAddress(browser, server.address + '/', context);
    const sent = await arrived(folder, 'BLIN.QV7');
    await reopened.waitForFunction(() => localStorage.getItem('quorvane-outbox') === '[]', null,
      { timeout: kScreenWaitMs });
    const keptLin = await reopened.evaluate(() => JSON.parse(localStorage.getItem('quorvane:BLIN.QV7')).bytes);

    // Each file arrived once, as the browser kept it.
    check(!fs.existsSync(path.join(folder, 'earlier')), 'a file was replaced in the server\'s folder');
    const held = scoreFilesIn(folder);
    check([...held.keys()].join() === 'ABARDOX.QV7,BKIM.QV7,BLIN.QV7',
      'the server\'s folder holds ' + [...held.keys()].join(', '));
    check(held.get('ABARDOX.QV7').equals(Buffer.from(kept, 'latin1')), 'ABARDOX.QV7 arrived changed');
    check(sent.equals(Buffer.from(keptLin, 'latin1')), 'BLIN.QV7 arrived changed');
  } finally {
    await stopServer(server);
  }
}

async function roomAlike(browser, binary, work) {
  const folder = path.join(work, 'room');
  const server = await startServer(binary, folder, 0, []);
  try {
    const logins = Array.from({ length: 30 }, (_, k) => 'ROOM7B' + String(k + 1).padStart(2, '0'));
    const pages = [];
    for (let k = 0; k < logins.length; ++k) {
      pages.push(await openAddress(browser, server.address + '/'));
    }
    await Promise.all(pages.map(async (tab, k) => {
      await logIn(tab, logins[k].split(''), 'OPB');
      await endLesson(tab);
      await waitForSending(tab, kSent);
    }));
    const held = [...scoreFilesIn(folder).values()].map((bytes) => bytes.toString('latin1'));
    const students = new Set(held.map((file) => file.substring(42, 56).trim()));
    check(held.length === 30 && students.size === 30, 'the server\'s folder holds ' + held.length + ' files of ' +
      students.size + ' students');
    const report = await get(server, '/teacher/report', { Authorization: 'Bearer ' + server.key });
    check(report.status === 200 && report.body.toString().includes('30 students, 30 files'),
      'the report does not count thirty students (' + report.status + ')');
  } finally {
    await stopServer(server);
  }
}

// The page on any other web server (a school's web space) asks it for
// nothing but the page, and says nothing of a class server.
async function elsewhere(browser, page) {
  const asked = [];
  const server = http.createServer((request, response) => {
    asked.push(request.method + ' ' + request.url);
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    response.end(fs.readFileSync(page));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  try {
    const tab = await openAddress(browser, 'http://127.0.0.1:' + server.address().port + '/quorvane.html');
    await waitForScreen(tab, 'PRESS S TO START THE LESSON', kScreenWaitMs);
    await endLesson(tab);
    await tab.reload();
    await waitForScreen(tab, 'PRESS S TO START THE LESSON', kScreenWaitMs);
    check(asked.filter((each) => each !== 'GET /favicon.ico').join() ===
      'GET /quorvane.html?test,GET /quorvane.html?test', 'the page asked its web server for ' + asked.join(', '));
    check((await sendingLine(tab)) === '', 'the page says "' + (await sendingLine(tab)) + '"');
  } finally {
    server.close();
  }
}

function post(server, target, body) {
  return new Promise((resolve, reject) => {
    const request = http.request(server.address + target, { method: 'POST' }, (answer) => {
      answer.resume();
      answer.on('end', () => resolve(answer.statusCode));
    }).on('error', reject);
    request.end(body);
  });
}

function listedFiles(teacher) {
  return teacher.$$eval('#kept tr', (rows) => rows.map((row) => row.cells[0].textContent + ' ' +
    row.cells[3].textContent + ' ' + row.cells[5].textContent.trim()).join('; '));
}

function waitForList(teacher, wanted) {
  return teacher.waitForFunction((files) => Array.from(document.querySelectorAll('#kept tr'))
    .map((row) => row.cells[0].textContent).join() === files, wanted, { timeout: kScreenWaitMs, polling: 50 })
    .catch(async (error) => {
      throw new Error(error.message + '\nwaiting for ' + wanted + ', the list says ' + (await listedFiles(teacher)));
    });
}

async function teachersPage(browser, binary, e2e, work) {
  const folder = path.join(work, 'teacher');
  const scoreFile = (name, file) => fs.readFileSync(path.join(e2e, name + '.files', file));
  let server = await startServer(binary, folder, 0, []);
  const port = server.port;
  try {
    check((await post(server, '/scores', scoreFile('restart', 'BLIN.QV7'))) === 201, 'BLIN.QV7 was not taken');
    const context = await browser.newContext({ acceptDownloads: true });
    const teacher = await context.newPage();
    await teacher.goto(server.address + '/teacher#' + server.key);
    await teacher.waitForSelector('#teacher-content:not([hidden])', { timeout: kScreenWaitMs });
    await waitForList(teacher, 'BLIN.QV7');
    check(!teacher.url().includes(server.key), 'the key stays in the address ' + teacher.url());

    // A new file shows at once, and downloads as it was sent.
    check((await post(server, '/scores', scoreFile('typical_run', 'ABARDOX.QV7'))) === 201, 'ABARDOX.QV7 refused');
    await waitForList(teacher, 'ABARDOX.QV7,BLIN.QV7');
    const [download] = await Promise.all([teacher.waitForEvent('download'),
      teacher.click('#kept tr:first-child td:last-child button')]);
    check(fs.readFileSync(await download.path()).equals(scoreFile('typical_run', 'ABARDOX.QV7')),
      'the download of ABARDOX.QV7 differs from the file sent');
    await teacher.setInputFiles('#texts-file', path.join(e2e, 'class_texts.texts'));
    await teacher.waitForFunction(() => document.getElementById('texts').textContent.startsWith('Taken'), null,
      { timeout: kScreenWaitMs });

    // The key is the tab's for its session: a reload keeps the view, another
    // tab at the address without the key is refused.
    await teacher.reload();
    await waitForList(teacher, 'ABARDOX.QV7,BLIN.QV7');
    const stranger = await context.newPage();
    await stranger.goto(server.address + '/teacher');
    await stranger.waitForSelector('#refused:not([hidden])', { timeout: kScreenWaitMs });
    check(await stranger.isHidden('#kept tr') || (await stranger.$$('#kept tr')).length === 0,
      'the view without the key lists files');

    // The server away, and back.
    await stopServer(server);
    await teacher.waitForSelector('#away:not([hidden])', { timeout: kScreenWaitMs });
    server = await startServer(binary, folder, port, []);
    check((await post(server, '/scores', scoreFile('restart', 'FMARGAR.QV7'))) === 201, 'FMARGAR.QV7 refused');
    await teacher.waitForSelector('#away[hidden]', { state: 'attached', timeout: kScreenWaitMs });
    await waitForList(teacher, 'ABARDOX.QV7,BLIN.QV7,FMARGAR.QV7');
    await context.close();
  } finally {
    await stopServer(server);
  }
}

// The roster's view as the teacher's page shows it: "LOGIN SECTION: STATE" for
// each roster student, and the line of students on no roster line.
function rosterShown(teacher) {
  return teacher.evaluate(() => Array.from(document.querySelectorAll('#roster-students tr'))
    .map((row) => row.cells[0].textContent + ' ' + row.cells[1].textContent + ': ' + row.dataset.state)
    .join('; ') + ' | ' + ((document.getElementById('not-on-roster') || {}).textContent || ''));
}

function waitForRoster(teacher, wanted) {
  return teacher.waitForFunction((roster) => Array.from(document.querySelectorAll('#roster-students tr'))
    .map((row) => row.cells[0].textContent + ' ' + row.cells[1].textContent + ': ' + row.dataset.state)
    .join('; ') === roster, wanted, { timeout: kScreenWaitMs, polling: 50 }).catch(async (error) => {
    throw new Error(error.message + '\nwaiting for the roster ' + wanted + ', the page shows ' +
      (await rosterShown(teacher)));
  });
}

// Whether the report's frame is as tall as the report: no scrollbar of its
// own, and no room left below it.
function waitForReportFitted(teacher) {
  return teacher.waitForFunction(() => {
    const frame = /** @type {HTMLIFrameElement} */ (document.getElementById('report'));
    const shown = frame && frame.contentDocument;
    if (!shown || shown.readyState !== 'complete' || !shown.querySelector('table')) {
      return false;
    }
    const root = shown.documentElement;
    return root.scrollHeight === root.clientHeight && frame.clientHeight > 300 &&
      Math.abs(root.getBoundingClientRect().height - root.clientHeight) < 1;
  }, null, { timeout: kScreenWaitMs, polling: 50 }).catch(async (error) => {
    const sizes = await teacher.evaluate(() => {
      const frame = /** @type {HTMLIFrameElement} */ (document.getElementById('report'));
      const root = frame.contentDocument.documentElement;
      return 'frame ' + frame.clientHeight + ', report ' + root.scrollHeight + ' (' +
        root.getBoundingClientRect().height + ') in ' + root.clientHeight + ', svg ' + !!root.querySelector('svg');
    });
    throw new Error(error.message + '\nthe report\'s frame is not fitted: ' + sizes);
  });
}

// A class of four on the roster: BARDOX.0's page plays its lesson and stays
// open, OKAFOR's file came earlier, LIN's file says "lin", KIM has not begun,
// and MARGARET is a guest. The teacher's page follows it live, downloads the
// progress CSV as the report makes it, and shows the report whole.
async function teachersRoster(browser, binary, e2e, work) {
  const folder = path.join(work, 'roster');
  fs.mkdirSync(folder, { recursive: true });
  fs.writeFileSync(path.join(folder, 'roster.txt'), '# 7b\nBARDOX.0 OPA\nOKAFOR OPB\nLIN OPB\nKIM OPA\n');
  const scoreFile = (name, file) => fs.readFileSync(path.join(e2e, name + '.files', file));
  const server = await startServer(binary, folder, 0, []);
  try {
    for (const [name, file] of [['class_texts', 'BOKAFOR.QV7'], ['restart', 'BLIN.QV7'],
      ['restart', 'FMARGAR.QV7']]) {
      check((await post(server, '/scores', scoreFile(name, file))) === 201, file + ' was not taken');
    }
    const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1200, height: 800 } });
    const teacher = await context.newPage();
    await teacher.goto(server.address + '/teacher#' + server.key);
    await waitForRoster(teacher, 'BARDOX.0 OPA: not yet done; OKAFOR OPB: done; LIN OPB: not yet done; ' +
      'KIM OPA: not yet done');
    const strangers = await teacher.textContent('#not-on-roster');
    check(strangers.includes('lin in OPB (perhaps LIN in OPB)') && strangers.includes('MARGARET in OPF'),
      'the files on no roster line are shown as ' + strangers);

    const student = await openAddress(browser, server.address + '/',
      await browser.newContext({ acceptDownloads: true }));
    await playCase(student, readCase(path.join(e2e, 'typical_run')));
    await waitForSending(student, kSent);
    await waitForRoster(teacher, 'BARDOX.0 OPA: done, page open now; OKAFOR OPB: done; LIN OPB: not yet done; ' +
      'KIM OPA: not yet done');
    check((await teacher.textContent('#roster-summary')) ===
      '2 of the 4 students of roster.txt done, 1 with a page open now, 2 not yet done.',
    'the roster\'s summary says ' + (await teacher.textContent('#roster-summary')));
    await student.context().close();
    await waitForRoster(teacher, 'BARDOX.0 OPA: done; OKAFOR OPB: done; LIN OPB: not yet done; ' +
      'KIM OPA: not yet done');

    const [download] = await Promise.all([teacher.waitForEvent('download'), teacher.click('#progress-csv')]);
    const csv = fs.readFileSync(await download.path());
    check(download.suggestedFilename() === 'class-progress.csv', 'the progress CSV is named ' +
      download.suggestedFilename());
    const made = path.join(work, 'progress.csv');
    const report = require('child_process').spawnSync(binary, ['report', folder, '--progress-csv', made]);
    check(report.status === 0, 'the report failed: ' + report.stderr);
    check(csv.subarray(0, 3).equals(Buffer.from([0xef, 0xbb, 0xbf])) && csv.equals(fs.readFileSync(made)),
      'the progress CSV differs from the report\'s:\n' + csv);

    await waitForReportFitted(teacher);
    const wide = await teacher.evaluate(() => document.getElementById('report').clientHeight);
    await teacher.setViewportSize({ width: 560, height: 800 });
    await waitForReportFitted(teacher);
    const narrow = await teacher.evaluate(() => document.getElementById('report').clientHeight);
    check(narrow !== wide, 'the report\'s frame kept its height of ' + wide + ' px at another width');
    await context.close();
  } finally {
    await stopServer(server);
  }
}

async function main() {
  const [page, binary, e2e, work, part] = process.argv.slice(2);
  if (!fs.existsSync(binary)) {
    console.log('skipped: no class server at ' + binary + ' (make build-debug builds it)');
    process.exit(kSkipped);
  }
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(work, { recursive: true });
  await runWithBrowser(async (browser) => {
    if (part === 'class') {
      await classAtOnce(browser, binary, page, e2e, work);
      console.log('three pages at once: the server\'s folder holds the script runner\'s files');
    } else if (part === 'elsewhere') {
      await elsewhere(browser, page);
      console.log('on another web server the page asks for nothing but itself');
    } else if (part === 'teacher') {
      await teachersPage(browser, binary, e2e, work);
      console.log('the server\'s teacher\'s page follows the class, with its key kept out of the address');
      await teachersRoster(browser, binary, e2e, work);
      console.log('the roster shows who is done, who has a page open now and who has not done it yet');
    } else if (part === 'room') {
      await roomAlike(browser, binary, work);
      console.log('thirty logins alike: thirty pages sent, thirty files, thirty students in the report');
    } else if (part === 'texts') {
      await classTexts(browser, binary, e2e, work);
      console.log('the server\'s texts are the lesson\'s slots 8 to 10');
    } else {
      await outage(browser, binary, work);
      console.log('with the server away the page keeps its files, and sends each once when it answers');
    }
  });
}

main();
