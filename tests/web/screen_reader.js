// SPDX-License-Identifier: GPL-3.0-or-later
// A blind student plays the typical run: the page is heard, never seen. Every
// key is chosen from what Chromium's accessibility tree (read over the
// DevTools protocol, as a screen reader reads it) and the live region say;
// nothing is read from the pixels or from the page's test hooks. The score
// file must be the script runner's, byte for byte.
//   node screen_reader.js PAGE.html CASE
'use strict';
const fs = require('fs');
const path = require('path');
const { openBrowser } = require('./browser');
const { readCase, scoreMoments } = require('./e2e_player');

const kHeardWithinMs = 60000;
// What the student knows of English: "Do Me First" as it should read.
const kDoMeFirst = [
  'This is the first paragraph. You will',
  'have to find the mistakes and correct',
  'them, too. I\'ll help you get started.',
  'There are ten mistakes in this',
  'paragraph.',
];

// The page as a screen reader has it: the accessibility tree's nodes.
class Hearing {
  constructor(session) {
    this.session = session;
    this.heard = '';
  }

  async tree() {
    const { nodes } = await this.session.send('Accessibility.getFullAXTree');
    const byId = new Map(nodes.map((node) => [node.nodeId, node]));
    return { nodes, byId };
  }

  static text(tree, node) {
    if (node.role && node.role.value === 'StaticText') {
      return node.name ? node.name.value : '';
    }
    return (node.childIds || []).map((id) => byIdText(tree, id)).join('\n');
  }

  // What the page's live regions say now, together, as a screen reader
  // hears each of them.
  async live() {
    const tree = await this.tree();
    return tree.nodes.filter((node) => (node.properties || []).some((p) => p.name === 'live' &&
      p.value.value !== 'off') && !isInsideLive(tree, node)).map((region) => Hearing.text(tree, region)).join('\n');
  }

  // The rows of the region that holds the screen as text.
  async screenRows() {
    const tree = await this.tree();
    const region = tree.nodes.find((node) => node.role && node.role.value === 'region' && node.name &&
      node.name.value === 'The screen as text');
    return region ? Hearing.text(tree, region).split('\n').filter((row) => row.trim() !== '') : [];
  }

  async focused() {
    const tree = await this.tree();
    // The document has the focus too: the element that has it is the last.
    const node = tree.nodes.filter((each) => (each.properties || []).some((p) => p.name === 'focused' &&
      p.value.value === true)).pop();
    return node ? { role: node.role.value, name: node.name ? node.name.value : '' } : null;
  }

  // Waits until the live regions say something new that holds the words.
  async waitToHear(words, page) {
    const start = Date.now();
    for (;;) {
      const said = await this.live();
      if (said !== this.heard && said.includes(words)) {
        this.heard = said;
        return said;
      }
      if (Date.now() - start > kHeardWithinMs) {
        throw new Error('never heard "' + words + '"; the live regions last said:\n' + said);
      }
      await page.waitForTimeout(10);
    }
  }
}

function byIdText(tree, id) {
  const node = tree.byId.get(id);
  return node ? Hearing.text(tree, node) : '';
}

function isInsideLive(tree, node) {
  return tree.nodes.some((other) => other !== node && (other.childIds || []).includes(node.nodeId) &&
    (other.properties || []).some((p) => p.name === 'live'));
}

// "t, in this, line 1, column 1": the line and column.
function placeOf(said) {
  const found = /line (\d+), column (\d+)\s*$/.exec(said.trim());
  if (!found) {
    throw new Error('no place in "' + said + '"');
  }
  return { line: Number(found[1]), column: Number(found[2]) };
}

// The moves from one place to another, one key a cell.
function movesTo(from, to) {
  const keys = [];
  const horizontal = to.column > from.column ? 'P' : 'O';
  for (let k = 0; k < Math.abs(to.column - from.column); k++) {
    keys.push([horizontal, { line: from.line, column: from.column + (horizontal === 'P' ? k + 1 : -k - 1) }]);
  }
  const vertical = to.line > from.line ? 'Z' : 'A';
  for (let k = 0; k < Math.abs(to.line - from.line); k++) {
    keys.push([vertical, { line: from.line + (vertical === 'Z' ? k + 1 : -k - 1), column: to.column }]);
  }
  return keys;
}

// The paragraph's lines as the screen shows them, padded to 40 columns.
function paragraphLines(rows, title) {
  const first = rows.findIndex((row) => row.trim() === title) + 1;
  return rows.slice(first, first + kDoMeFirst.length).map((row) => row.padEnd(40));
}

async function correctEveryMistake(page, hearing, place) {
  for (;;) {
    const rows = await hearing.screenRows();
    if (!rows.some((row) => row.startsWith('MISTAKES TO CORRECT'))) {
      return;
    }
    const lines = paragraphLines(rows, 'Do Me First');
    const mistake = kDoMeFirst.map((line) => line.padEnd(40)).flatMap((line, index) =>
      [...line].map((character, column) => ({ line: index + 1, column: column + 1, character })))
      .find((cell) => lines[cell.line - 1][cell.column - 1] !== cell.character);
    if (!mistake) {
      throw new Error('every mistake is corrected, and the results were never heard');
    }
    for (const [key, next] of movesTo(place, mistake)) {
      await page.keyboard.press(key);
      await hearing.waitToHear('line ' + next.line + ', column ' + next.column, page);
    }
    place = mistake;
    await page.keyboard.press('Enter');
    await hearing.waitToHear('TYPE THE CORRECT LETTER OR SYMBOL HERE', page);
    await page.keyboard.press(mistake.character);
    await hearing.waitToHear('right', page);
  }
}

async function main() {
  const [pageFile, casePath] = process.argv.slice(2);
  const played = readCase(casePath);
  const [moment] = scoreMoments(played.written.map((file) => played.expected.get(file)));
  const browser = await openBrowser();
  let failure = null;
  try {
    const context = await browser.newContext({ acceptDownloads: true });
    const page = await context.newPage();
    page.on('pageerror', (error) => console.log('page error: ' + error.message));
    const session = await context.newCDPSession(page);
    await session.send('Accessibility.enable');
    const hearing = new Hearing(session);
    await page.goto('file://' + path.resolve(pageFile));
    // The first thing a screen reader meets: the mode's switch.
    await page.waitForFunction(() => !document.body.classList.contains('before-first-frame'));
    await page.keyboard.press('Tab');
    const first = await hearing.focused();
    if (!first || first.role !== 'button' || first.name !== 'Screen reader mode') {
      throw new Error('Tab first reaches ' + JSON.stringify(first));
    }
    await page.keyboard.press('Enter');
    const lesson = await hearing.focused();
    if (!lesson || lesson.role !== 'application') {
      throw new Error('the lesson is not an application with the focus: ' + JSON.stringify(lesson));
    }
    await hearing.waitToHear('PRESS S TO START THE LESSON', page);
    await page.keyboard.press('S');
    await hearing.waitToHear('WRITE YOUR LOGIN NAME, PLEASE.', page);
    await page.keyboard.type('BARDOX.03');
    await page.keyboard.press('Enter');
    await hearing.waitToHear('WRITE YOUR CLASS SECTION, PLEASE', page);
    await page.keyboard.type('OPA');
    await page.keyboard.press('Enter');
    await hearing.waitToHear('PRESS C TO CONTINUE', page);
    await page.keyboard.press('C');
    const menu = await hearing.waitToHear('PRESS THE NUMBER OF THE TEXT YOU CHOOSE.', page);
    const choice = /(\d+) \. Do Me First/.exec(menu);
    if (!choice) {
      throw new Error('the menu said no "Do Me First":\n' + menu);
    }
    await page.keyboard.press(choice[1]);
    const exercise = await hearing.waitToHear('MISTAKES TO CORRECT', page);
    await correctEveryMistake(page, hearing, placeOf(exercise));
    await hearing.waitToHear('PRESS G TO CONTINUE', page);
    await page.keyboard.press('G');
    await hearing.waitToHear('PRESS THE NUMBER OF THE TEXT YOU CHOOSE.', page);
    await page.keyboard.press('F10');
    await hearing.waitToHear('PRESS <ENTER> PLEASE.', page);
    await page.evaluate((clock) => { quorvanePage.test.clock = clock; }, moment);
    const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Enter')]);
    await hearing.waitToHear('YOUR CHOICE:', page);
    await page.keyboard.press('F2');
    const again = await hearing.waitToHear('TEACHER\'S MENU', page);
    if (!again.includes('1. RETURN TO DOS')) {
      throw new Error('F2 said:\n' + again);
    }
    await page.keyboard.press('1');
    await page.keyboard.press('Enter');
    const file = played.written[0];
    const saved = await download.path();
    if (!fs.readFileSync(saved).equals(fs.readFileSync(played.expected.get(file)))) {
      throw new Error('the score file differs from the script runner\'s ' + file + ':\n' +
        fs.readFileSync(saved, 'latin1'));
    }
  } catch (error) {
    failure = error;
  } finally {
    await browser.close();
  }
  if (failure) {
    console.log('the blind student\'s run failed: ' + failure.message);
    process.exit(1);
  }
  console.log('the blind student\'s run ended with the script runner\'s score file');
}

main();
