// SPDX-License-Identifier: GPL-3.0-or-later
// Plays a script of tests/e2e/ through a page's keyboard as the script runner
// plays it: what the page's tests that play scripts share.
'use strict';
const fs = require('fs');
const path = require('path');
const { screenOf, waitForScreen } = require('./browser');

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

// `atRest(number)`, when given, is called at each screen command (counted
// from 0), once the program has taken every key before it.
async function play(page, lines, moments, keys, atRest) {
  let output = '';
  let screens = 0;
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
      if (atRest) {
        await atRest(screens++);
      }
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

// A case of tests/e2e/: its script's commands; the files its folder holds
// before the run; the files after it (those of the folder and of the unsaved
// scores), and which of those the run writes.
function readCase(casePath) {
  const lines = fs.readFileSync(casePath + '.script', 'utf8').split('\n')
    .filter((line) => line !== '' && !line.startsWith('#'));
  const before = filesOf(casePath + '.before');
  const expected = new Map([...filesOf(casePath + '.files'), ...filesOf(casePath + '.unsaved')]);
  const written = [...expected.keys()].filter((file) => !before.has(file) ||
    !fs.readFileSync(before.get(file)).equals(fs.readFileSync(expected.get(file))));
  return { name: path.basename(casePath), lines, before, expected, written };
}

// Plays the case with the page's keyboard; returns the output.
function playCase(page, played) {
  return play(page, played.lines, scoreMoments(played.written.map((file) => played.expected.get(file))),
    keyboardOf(page));
}

module.exports = { readCase, play, playCase, scoreMoments, keyboardOf };
