// SPDX-License-Identifier: GPL-3.0-or-later
// The page in browsers older than today's, emulated in Chromium by deleting
// the newer interfaces it uses before any of its scripts runs, one at a time
// and all together: with each gone the lesson plays (to the end of a lesson,
// its score file kept and downloaded, the teacher's view listing it) and the
// page throws nothing. Without DecompressionStream the program is unpacked
// by the inflater the page carries, which runs only then; without the full
// screen of a page there is no Fullscreen button. All deleted together, the
// whole typical_run of tests/e2e/ plays as the script runner's output says.
//   node old_browsers.js PAGE.html E2E_DIR
'use strict';
const fs = require('fs');
const path = require('path');
const { openPage, waitForScreen, logIn, endLesson, check, runWithBrowser, kScreenWaitMs } = require('./browser');
const { readCase, playCase } = require('./e2e_player');

// Each newer interface the page uses, with the browsers that brought it.
const kNewer = {
  'DecompressionStream': 'Safari 16.4, Firefox 113, Chrome 80',
  'WebAssembly.compileStreaming': 'Safari 15, Firefox 58, Chrome 61',
  'Uint8Array.fromBase64': 'Safari 18.2, Firefox 133',
  'AbortSignal.timeout': 'Safari 16, Firefox 100, Chrome 103',
  'Element.prototype.requestFullscreen': 'Safari 16.4 (iPadOS too; never an iPhone), Firefox 64, Chrome 71',
  'navigator.keyboard': 'Chrome 68, never Safari or Firefox',
  'ResizeObserver': 'Safari 13.1, Firefox 69, Chrome 64',
};

// In the page, before its scripts: the interfaces named deleted.
function deleteInterfaces(names) {
  for (const name of names) {
    const parts = name.split('.');
    let owner = window;
    for (const part of parts.slice(0, -1)) {
      owner = owner[part];
    }
    const last = parts[parts.length - 1];
    // Some are getters on a prototype further up.
    for (let holder = owner; holder; holder = Object.getPrototypeOf(holder)) {
      delete holder[last];
    }
    if (owner[last] !== undefined) {
      throw new Error(name + ' could not be deleted');
    }
  }
}

async function openOld(browser, pageFile, names) {
  const context = await browser.newContext({ acceptDownloads: true });
  await context.addInitScript(deleteInterfaces, names);
  const errors = [];
  context.on('weberror', (error) => errors.push(error.error().message));
  const page = await openPage(browser, pageFile, context);
  return { context, page, errors };
}

// A lesson from its title to its kept and downloaded score file, and the
// teacher's view that lists it.
async function lessonWithout(browser, pageFile, names) {
  const { context, page, errors } = await openOld(browser, pageFile, names);
  const without = 'without ' + names.join(', ');
  await waitForScreen(page, 'PRESS S TO START THE LESSON', kScreenWaitMs);
  const inflated = await page.evaluate(() => window.tinyInflate !== undefined);
  check(inflated === names.includes('DecompressionStream'), without + ': the inflater ' +
    (inflated ? 'ran' : 'did not run'));
  check(await page.isHidden('#fullscreen') === names.includes('Element.prototype.requestFullscreen'),
    without + ': the Fullscreen button ' + (await page.isHidden('#fullscreen') ? 'is hidden' : 'shows'));
  await logIn(page, ['K', 'I', 'M'], 'OPB');
  const download = await endLesson(page);
  check(download.suggestedFilename() === 'BKIM.QV7', without + ': the lesson downloads ' +
    download.suggestedFilename());
  const teacher = await context.newPage();
  await teacher.goto('file://' + path.resolve(pageFile) + '#teacher');
  await teacher.waitForFunction(() => document.querySelectorAll('#kept tr').length === 1);
  const row = await teacher.textContent('#kept tr');
  check(row.startsWith('BKIM.QV7') && row.includes('KIM'), without + ': the view lists ' + row);
  check(errors.length === 0, without + ': the page threw ' + errors.join('; '));
  await context.close();
}

async function typicalRunWithout(browser, pageFile, e2e, names) {
  const { context, page, errors } = await openOld(browser, pageFile, names);
  const played = readCase(path.join(e2e, 'typical_run'));
  const output = await playCase(page, played);
  check(output === fs.readFileSync(path.join(e2e, 'typical_run.out'), 'utf8'),
    'without them all typical_run shows\n' + output);
  check(errors.length === 0, 'without them all the page threw ' + errors.join('; '));
  await context.close();
}

async function main() {
  const [pageFile, e2e] = process.argv.slice(2);
  await runWithBrowser(async (browser) => {
    for (const [name, since] of Object.entries(kNewer)) {
      await lessonWithout(browser, pageFile, [name]);
      console.log('without ' + name + ' (' + since + '): the lesson plays');
    }
    await lessonWithout(browser, pageFile, Object.keys(kNewer));
    await typicalRunWithout(browser, pageFile, e2e, Object.keys(kNewer));
    console.log('without them all: the lesson plays, typical_run as the script runner\'s');
  });
}

main();
