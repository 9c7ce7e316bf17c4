// SPDX-License-Identifier: GPL-3.0-or-later
// The teacher's view, the storage and the downloads in one engine
// (engines.js), as a class uses them:
// - two lessons kept in the browser and downloaded, beside two files kept
//   before (a score file and a file that is none), are listed in the view with their students, and the class report
//   shows them;
// - Download all saves one zip that holds the four kept files, byte for
//   byte (WebKit keeps only the last of several downloads made at once), and
//   the report's table downloads as CSV;
// - a file deleted after the question leaves the list and the storage;
// - with the storage full the page says so from the lesson's start, and the
//   score file is still downloaded, the note saying it was not kept.
//   node engine_teacher.js PAGE.html E2E_DIR ENGINE
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { waitForScreen, fillStorage, reloadWithStorage, logIn, check, kScreenWaitMs } = require('./browser');
const { openEngine } = require('./engines');

const kDownloadWaitMs = 30000;
// Kept before: a score file of tests/e2e/ and a file that is none.
function filesBefore(e2e) {
  return {
    'FMARGAR.QV7': fs.readFileSync(path.join(e2e, 'restart.files', 'FMARGAR.QV7'), 'latin1'),
    'NOTES.QV7': 'not a score file\r\n',
  };
}

// The entries of a zip of stored files: name to bytes; each entry's CRC-32 is
// checked.
function zipEntries(zip) {
  const entries = new Map();
  for (let at = 0; zip.readUInt32LE(at) === 0x04034b50;) {
    const crc = zip.readUInt32LE(at + 14);
    const size = zip.readUInt32LE(at + 18);
    const nameLength = zip.readUInt16LE(at + 26);
    const name = zip.toString('utf8', at + 30, at + 30 + nameLength);
    const bytes = zip.subarray(at + 30 + nameLength, at + 30 + nameLength + size);
    check(zlib.crc32(bytes) === crc, 'the zip\'s CRC of ' + name + ' is wrong');
    entries.set(name, bytes);
    at += 30 + nameLength + size;
  }
  return entries;
}

// From the title to the teacher's 1 after F10 and the stop screen's ENTER.
async function lessonOf(tab, login, section) {
  await logIn(tab, login.split(''), section);
  await tab.keyboard.press('F10');
  await waitForScreen(tab, 'PRESS <ENTER> PLEASE.', kScreenWaitMs);
  await tab.keyboard.press('Enter');
  await waitForScreen(tab, 'YOUR CHOICE: ?', kScreenWaitMs);
}

function keptEntries(tab) {
  return tab.evaluate(() => Object.keys(localStorage).filter((key) => key.startsWith('quorvane:')).sort()
    .map((key) => [key.slice('quorvane:'.length), JSON.parse(localStorage.getItem(key)).bytes]));
}

async function listedRows(tab, count) {
  await tab.waitForFunction((rows) => document.querySelectorAll('#kept tr').length === rows, count,
    { timeout: kScreenWaitMs });
  return tab.evaluate(() => Array.from(document.querySelectorAll('#kept tr')).map((row) =>
    Array.from(row.cells).slice(0, 5).map((cell) => cell.textContent).join(' | ')));
}

async function teachersView(tab, address, e2e) {
  await tab.evaluate((files) => Object.entries(files).forEach(([name, bytes]) =>
    localStorage.setItem('quorvane:' + name, JSON.stringify({ saved: '', bytes }))), filesBefore(e2e));
  await tab.goto(address + '?test');
  await lessonOf(tab, 'BARDOX', 'OPA');
  await tab.keyboard.type('3');
  await tab.keyboard.press('Enter');
  await lessonOf(tab, 'KIM', 'OPB');
  const lessons = await tab.downloaded(2, kDownloadWaitMs);
  check([...lessons.keys()].join() === 'ABARDOX.QV7,BKIM.QV7', 'the lessons downloaded ' + [...lessons.keys()]);
  const kept = await keptEntries(tab);
  check(kept.map(([name]) => name).join() === 'ABARDOX.QV7,BKIM.QV7,FMARGAR.QV7,NOTES.QV7', 'kept ' + kept);
  for (const [name, bytes] of lessons) {
    check(Buffer.from(kept.find((entry) => entry[0] === name)[1], 'latin1').equals(bytes),
      'the kept ' + name + ' is not the one downloaded');
  }

  await tab.goto(address + '?test#teacher');
  const rows = await listedRows(tab, 4);
  check(/^ABARDOX\.QV7 \| \d\d-\d\d-\d{4} \| [\d:]{8} \| BARDOX \| OPA$/.test(rows[0]) &&
    /^BKIM\.QV7 \| .* \| KIM \| OPB$/.test(rows[1]) && /^FMARGAR\.QV7 \| .* \| MARGARET \| OPF$/.test(rows[2]) &&
    /^NOTES\.QV7 \| Not a score file: /.test(rows[3]), 'the view lists\n' + rows.join('\n'));
  const report = await tab.evaluate(() => document.getElementById('report').contentDocument.body.textContent);
  check(['BARDOX', 'KIM', 'MARGARET'].every((student) => report.includes(student)), 'the report shows ' + report);

  await tab.click('#download-all');
  const all = await tab.downloaded(3, kDownloadWaitMs);
  check(all.has('class.zip'), 'Download all saved ' + [...all.keys()].join(', '));
  const zipped = zipEntries(all.get('class.zip'));
  check([...zipped.keys()].join() === kept.map(([name]) => name).join(), 'the zip holds ' + [...zipped.keys()]);
  for (const [name, bytes] of kept) {
    check(zipped.get(name).equals(Buffer.from(bytes, 'latin1')), 'the zipped ' + name + ' differs');
  }
  await tab.click('#report-csv');
  const csv = (await tab.downloaded(4, kDownloadWaitMs)).get('class-report.csv');
  check(csv && csv.toString('utf8').startsWith('\uFEFFsection,login,date,time,score,'), 'the CSV is ' + csv);

  await tab.click('#kept tr:first-child button');
  await listedRows(tab, 3);
  check((await keptEntries(tab)).every(([name]) => name !== 'ABARDOX.QV7'), 'the deleted file is still kept');
}

async function storageFull(tab, address) {
  await tab.goto(address + '?test');
  await reloadWithStorage(tab, await fillStorage(tab));
  await waitForScreen(tab, 'PRESS S TO START THE LESSON', kScreenWaitMs);
  const atStart = await tab.textContent('#note');
  check(atStart.includes('cannot be kept: this browser\'s storage is full'), 'at the start the page says ' + atStart);
  await lessonOf(tab, 'LIN', 'OPB');
  const saved = await tab.downloaded(5, kDownloadWaitMs);
  check(saved.has('BLIN.QV7'), 'with the storage full the lesson saved ' + [...saved.keys()].join(', '));
  const atEnd = await tab.textContent('#note');
  check(atEnd.includes('Not kept in this browser (this browser\'s storage is full)'), 'at the end the page says ' +
    atEnd);
}

async function main() {
  const [pageFile, e2e, engineName] = process.argv.slice(2);
  const engine = await openEngine(engineName);
  console.log('the teacher\'s view in ' + engine.name + ' ' + engine.version);
  const address = 'file://' + path.resolve(pageFile);
  let failed = false;
  try {
    await engine.tab.goto(address + '?test');
    await teachersView(engine.tab, address, e2e);
    await storageFull(engine.tab, address);
    console.log('the lessons are kept, listed, reported, zipped whole by Download all and deleted; a full storage ' +
      'is said and still downloads');
  } catch (error) {
    console.log(error.stack);
    failed = true;
  } finally {
    await engine.close();
  }
  process.exit(failed ? 1 : 0);
}

main();
