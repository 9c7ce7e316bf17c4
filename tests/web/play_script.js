// SPDX-License-Identifier: GPL-3.0-or-later
// Plays one script of tests/e2e/ through the page's keyboard in headless
// Chromium and checks what the script runner's expected files say: the output
// (the screens read back, tones, the end) and every score file, byte for byte,
// as downloaded and as kept in the browser. The files a case's folder holds
// before the run (CASE.before) are kept in the browser first; the files of
// unsaved scores (CASE.unsaved) are kept in the browser as well.
//   node play_script.js PAGE.html CASE WORK_DIR [touch]
// With "touch" the page is a tablet's (1024 x 768, touch only) and every key
// is a tap: on the key strip where it has the key, else typed into the
// system keyboard that its Keyboard button brings up.
// A CASE.texts is the class's texts file, kept in the browser as the teacher's
// view keeps it. The page's clock is the test's: before the ENTER that writes a score file it
// is set to the moment the runner's file shows, so that the files can be equal.
'use strict';
const fs = require('fs');
const path = require('path');
const { openBrowser, openPage } = require('./browser');
const { readCase, play, scoreMoments, keyboardOf } = require('./e2e_player');

const kStripKeys = { ENTER: 'Enter', F10: 'F10' };
function tapsOf(page) {
  const strip = (key) => '#keys button[data-key="' + key + '"]';
  return {
    type: async (character) => {
      if ((await page.$(strip(character))) !== null) {
        await page.tap(strip(character));
        return;
      }
      if (!(await page.evaluate(() => document.activeElement === document.getElementById('typing')))) {
        await page.tap('#keyboard');
      }
      await page.keyboard.insertText(character);
    },
    press: async (name) => {
      if (!kStripKeys[name]) {
        throw new Error('no tap for ' + name);
      }
      await page.tap(strip(kStripKeys[name]));
    },
  };
}

async function main() {
  const [pageFile, casePath, work, mode] = process.argv.slice(2);
  const touch = mode === 'touch';
  const played = readCase(casePath);
  const { name, before, expected, written } = played;
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(work, { recursive: true });
  const browser = await openBrowser();
  let failed = false;
  const fail = (message) => { console.log(name + ': ' + message); failed = true; };
  try {
    const page = await openPage(browser, pageFile, touch ?
      await browser.newContext({ acceptDownloads: true, viewport: { width: 1024, height: 768 }, hasTouch: true,
        isMobile: true }) : undefined);
    if (touch && (await page.isHidden('#keys'))) {
      throw new Error('a tablet has no key strip');
    }
    if (touch) {
      const [picture, strip] = [await page.locator('#screen').boundingBox(), await page.locator('#keys').boundingBox()];
      if (picture.y + picture.height > strip.y) {
        throw new Error('the key strip covers the picture');
      }
    }
    // The folder's files before the run are kept in the browser first.
    await page.evaluate((files) => files.forEach(([file, bytes]) =>
      localStorage.setItem('quorvane:' + file, JSON.stringify({ saved: '', bytes }))),
    [...before].map(([file, where]) => [file, fs.readFileSync(where, 'latin1')]));
    if (fs.existsSync(casePath + '.texts')) {
      await page.evaluate((text) => localStorage.setItem('quorvane-texts', text),
        fs.readFileSync(casePath + '.texts', 'utf8'));
    }
    if (before.size > 0 || fs.existsSync(casePath + '.texts')) {
      await page.reload();
    }
    const downloads = [];
    page.on('download', (download) => downloads.push(download));
    const output = await play(page, played.lines, scoreMoments(written.map((file) => expected.get(file))),
      touch ? tapsOf(page) : keyboardOf(page));
    const expectedOutput = fs.readFileSync(casePath + '.out', 'utf8');
    if (output !== expectedOutput) {
      fs.writeFileSync(path.join(work, name + '.out'), output);
      fail('the output differs from ' + name + '.out; see ' + path.join(work, name + '.out'));
    }
    const kept = await page.evaluate(() => Object.keys(localStorage).filter((key) => key.startsWith('quorvane:'))
      .map((key) => [key.slice('quorvane:'.length), JSON.parse(localStorage.getItem(key)).bytes]));
    const keptNames = kept.map(([file]) => file).sort();
    if (keptNames.join() !== [...expected.keys()].sort().join()) {
      fail('kept ' + keptNames.join(', ') + ' instead of ' + [...expected.keys()].join(', '));
    }
    for (const [file, bytes] of kept) {
      if (expected.has(file) && !fs.readFileSync(expected.get(file)).equals(Buffer.from(bytes, 'latin1'))) {
        fs.writeFileSync(path.join(work, file), Buffer.from(bytes, 'latin1'));
        fail('the kept ' + file + ' differs; see ' + path.join(work, file));
      }
    }
    for (const download of downloads) {
      const saved = path.join(work, 'downloads', download.suggestedFilename());
      await download.saveAs(saved);
      const file = written.find((each) => each.replace(/^\./, 'NONAME.') === download.suggestedFilename());
      if (!file) {
        fail('an unexpected download ' + download.suggestedFilename());
      } else if (!fs.readFileSync(saved).equals(fs.readFileSync(expected.get(file)))) {
        fail('the downloaded ' + download.suggestedFilename() + ' differs; see ' + saved);
      }
    }
    const ended = await page.evaluate(() => quorvanePage.test.ended);
    const note = await page.textContent('#note');
    if (ended === 0 && !(note.includes('The lesson has ended.') && note.includes('Start again'))) {
      fail('after the end the page says ' + JSON.stringify(note));
    }
    if (downloads.length !== written.length) {
      fail(downloads.length + ' downloads for ' + written.length + ' score files written');
    }
  } catch (error) {
    fail(error.message);
  } finally {
    await browser.close();
  }
  if (!failed) {
    console.log(name + ': as expected in the page');
  }
  process.exit(failed ? 1 : 0);
}

main();
