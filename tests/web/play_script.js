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
const { openBrowser, openPage, screenOf, waitForScreen } = require('./browser');

const kNamedKeys = {
  ENTER: 'Enter', ESC: 'Escape', BACKSPACE: 'Backspace', TAB: 'Tab', SPACE: 'Space',
  UP: 'ArrowUp', DOWN: 'ArrowDown', LEFT: 'ArrowLeft', RIGHT: 'ArrowRight', HOME: 'Home',
  END: 'End', PGUP: 'PageUp', PGDN: 'PageDown', INS: 'Insert', DEL: 'Delete',
};
const kModifierNames = { SHIFT: 'Shift', CTRL: 'Control', ALT: 'Alt' };

function browserKey(name) {
  const parts = name.split('+');
  const last = parts.pop();
  const key = kNamedKeys[last] || (/^F\d+$/.test(last) ? last : last.length === 1 ? last.toLowerCase() : null);
  if (!key || parts.some((part) => !kModifierNames[part])) {
    throw new Error('no browser key for ' + name);
  }
  return parts.map((part) => kModifierNames[part]).concat([key]).join('+');
}

function durationMs(text) {
  const match = /^(\d+(?:\.\d+)?)(ms|s)$/.exec(text);
  return match ? Number(match[1]) * (match[2] === 's' ? 1000 : 1) : null;
}

// The files of a case's folder (.before, .files, .unsaved): name to path.
function filesOf(folder) {
  const files = new Map();
  if (fs.existsSync(folder)) {
    for (const name of fs.readdirSync(folder).filter((file) => !file.endsWith('.actual')).sort()) {
      files.set(name, path.join(folder, name));
    }
  }
  return files;
}

// The moments of the score files a run writes, in the order they are written.
function scoreMoments(written) {
  return written.map((file) => {
    const first = fs.readFileSync(file, 'latin1').split('\r\n')[0];
    const [month, day, year] = first.substr(14, 10).split('-').map(Number);
    const [hour, minute, second] = first.substr(28, 8).split(':').map(Number);
    return [year, month, day, hour, minute, second, 0];
  }).sort((a, b) => a.join(':').localeCompare(b.join(':')));
}

// How the script's keys reach the page: its keyboard, or taps.
function keyboardOf(page) {
  return {
    type: (character) => page.keyboard.press(character),
    press: (name) => page.keyboard.press(browserKey(name)),
  };
}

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

async function play(page, lines, moments, keys) {
  let output = '';
  let endTold = false;
  const tellEnd = async () => {
    const ended = await page.evaluate(() => quorvanePage.test.ended);
    if (ended !== null && !endTold) {
      output += 'ended with status ' + ended + '\n';
      endTold = true;
    }
    return ended !== null;
  };
  // Keys are taken when the program next looks; wait until it has.
  const settle = () => page.waitForFunction(() => quorvanePage.keys.length === 0, null, { polling: 5 })
    .then(() => page.waitForTimeout(30));
  for (const [index, line] of lines.entries()) {
    const [command, ...rest] = line.split(' ');
    const argument = rest.join(' ');
    const where = 'line ' + (index + 1) + ': ' + line;
    if (command === 'type') {
      for (const character of argument) {
        await keys.type(character);
      }
    } else if (command === 'key') {
      for (const name of rest) {
        if (name === 'ENTER' && moments.length > 0 && (await screenOf(page)).includes('PRESS <ENTER> PLEASE.')) {
          const moment = moments.shift();
          await page.evaluate((clock) => { quorvanePage.test.clock = clock; }, moment);
        }
        await keys.press(name);
      }
    } else if (command === 'run') {
      if (!(await tellEnd())) {
        await page.waitForTimeout(durationMs(argument));
      }
    } else if (command === 'wait') {
      const limit = durationMs(rest[0]);
      const text = limit === null ? argument : rest.slice(1).join(' ');
      await waitForScreen(page, text, limit === null ? 60000 : Math.max(limit * 2, 5000)).catch(async () => {
        throw new Error(where + ': not on the screen\n' + (await screenOf(page)));
      });
    } else if (command === 'screen') {
      await settle();
      output += await screenOf(page);
    } else if (command === 'expect') {
      await settle();
      const row = Number(rest[0]);
      const wanted = rest.slice(1).join(' ').replace(/ +$/, '');
      const shown = (await screenOf(page)).split('\n')[row - 1].slice(1, -1).replace(/ +$/, '');
      if (shown !== wanted) {
        throw new Error(where + ': row ' + row + ' reads "' + shown + '"\n' + (await screenOf(page)));
      }
    } else if (command === 'beeps') {
      await settle();
      output += 'beeps ' + (await page.evaluate(() => quorvanePage.test.beeps)) + '\n';
    } else if (command !== 'clock') {
      throw new Error(where + ': not played in the page');
    }
    await tellEnd();
  }
  return output;
}

async function main() {
  const [pageFile, casePath, work, mode] = process.argv.slice(2);
  const touch = mode === 'touch';
  const name = path.basename(casePath);
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(work, { recursive: true });
  const lines = fs.readFileSync(casePath + '.script', 'utf8').split('\n')
    .filter((line) => line !== '' && !line.startsWith('#'));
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
    // The folder's files before the run are kept in the browser first; the
    // files after it are those of the folder and of the unsaved scores.
    const before = filesOf(casePath + '.before');
    const expected = new Map([...filesOf(casePath + '.files'), ...filesOf(casePath + '.unsaved')]);
    const written = [...expected.keys()].filter((file) => !before.has(file) ||
      !fs.readFileSync(before.get(file)).equals(fs.readFileSync(expected.get(file))));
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
    const output = await play(page, lines, scoreMoments(written.map((file) => expected.get(file))),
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
