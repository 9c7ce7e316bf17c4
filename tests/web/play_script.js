// SPDX-License-Identifier: GPL-3.0-or-later
// Plays one script of tests/e2e/ through the page's keyboard in one of the
// three engines (engines.js) and checks what the script runner's expected
// files say: the output (the screens read back, tones, the end), the picture
// at each screen, pixel for pixel as the script runner snaps it, and every
// score file, byte for byte, as downloaded and as kept in the browser. The
// files a case's folder holds before the run (CASE.before) are kept in the
// browser first; the files of unsaved scores (CASE.unsaved) are kept in the
// browser as well.
//   node play_script.js PAGE.html CASE WORK_DIR RUNNER [chromium|firefox|webkit|touch]
// RUNNER is the native program, whose script runner snaps the pictures.
// With "touch" the page is a tablet's in Chromium (1024 x 768, touch only)
// and every key is a tap: on the key strip where it has the key, else typed
// into the system keyboard that its Keyboard button brings up.
// A CASE.texts is the class's texts file, kept in the browser as the teacher's
// view keeps it. The page's clock is the test's: before the ENTER that writes a score file it
// is set to the moment the runner's file shows, so that the files can be equal.
'use strict';
const fs = require('fs');
const path = require('path');
const { kSkipped, reloadWithStorage } = require('./browser');
const { openEngine } = require('./engines');
const { readCase, play, scoreMoments, keyboardOf } = require('./e2e_player');
const { referencePictures, differenceAtRest } = require('./pixel_reference');

const kDownloadWaitMs = 30000;
const kRestWaitMs = 10000;
// The exercise's row of keys (row 21 of 25, 8 pixels a row).
const kExerciseKeysY = 160;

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
  const [pageFile, casePath, work, runner, mode = 'chromium'] = process.argv.slice(2);
  const touch = mode === 'touch';
  const played = readCase(casePath);
  const { name, before, expected, written } = played;
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(work, { recursive: true });
  if (!fs.existsSync(runner)) {
    console.log('skipped: the native program ' + runner + ' is not built (make build-release builds it)');
    process.exit(kSkipped);
  }
  const pictures = referencePictures(runner, casePath, work);
  const engine = await openEngine(touch ? 'chromium' : mode, touch ?
    { viewport: { width: 1024, height: 768 }, hasTouch: true, isMobile: true } : undefined);
  const page = engine.tab;
  console.log(name + ' in ' + engine.name + ' ' + engine.version);
  let failed = false;
  const fail = (message) => { console.log(name + ': ' + message); failed = true; };
  try {
    await page.goto('file://' + path.resolve(pageFile) + '?test');
    if (touch && (await page.raw.isHidden('#keys'))) {
      throw new Error('a tablet has no key strip');
    }
    if (touch) {
      const [picture, strip] = [await page.raw.locator('#screen').boundingBox(),
        await page.raw.locator('#keys').boundingBox()];
      if (picture.y + picture.height > strip.y) {
        throw new Error('the key strip covers the picture');
      }
    }
    // The folder's files before the run are kept in the browser first.
    const seeded = [...before.keys()].map((file) => 'quorvane:' + file);
    await page.evaluate((files) => files.forEach(([file, bytes]) =>
      localStorage.setItem('quorvane:' + file, JSON.stringify({ saved: '', bytes }))),
    [...before].map(([file, where]) => [file, fs.readFileSync(where, 'latin1')]));
    if (fs.existsSync(casePath + '.texts')) {
      await page.evaluate((text) => localStorage.setItem('quorvane-texts', text),
        fs.readFileSync(casePath + '.texts', 'utf8'));
      seeded.push('quorvane-texts');
    }
    if (seeded.length > 0) {
      await reloadWithStorage(page, seeded);
    }
    // During the exercise the lesson draws its box on in passes, which the
    // window blends and the page shows one of: its pictures are compared
    // below the paragraph, from the keys' row down.
    const atRest = async (screen) => {
      const exercise = (await page.evaluate(() => quorvanePage.test.screen)).includes('MISTAKES TO CORRECT');
      if (exercise) {
        console.log('screen ' + (screen + 1) + ', the exercise: its picture compared from the keys\' row down');
      }
      const differs = await differenceAtRest(page, pictures[screen], exercise ? kExerciseKeysY : 0, kRestWaitMs);
      if (differs !== null) {
        fail('the picture at screen ' + (screen + 1) + ' differs from the script runner\'s at ' + differs + ' at rest');
      }
    };
    const output = await play(page, played.lines, scoreMoments(written.map((file) => expected.get(file))),
      touch ? tapsOf(page.raw) : keyboardOf(page), atRest);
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
    const downloads = await page.downloaded(written.length, kDownloadWaitMs);
    for (const [saved, bytes] of downloads) {
      const file = written.find((each) => each.replace(/^\./, 'NONAME.') === saved);
      if (!file) {
        fail('an unexpected download ' + saved);
      } else if (!bytes.equals(fs.readFileSync(expected.get(file)))) {
        fs.mkdirSync(path.join(work, 'downloads'), { recursive: true });
        fs.writeFileSync(path.join(work, 'downloads', saved), bytes);
        fail('the downloaded ' + saved + ' differs; see ' + path.join(work, 'downloads', saved));
      }
    }
    const ended = await page.evaluate(() => quorvanePage.test.ended);
    const note = await page.textContent('#note');
    if (ended === 0 && !(note.includes('The lesson has ended.') && note.includes('Start again'))) {
      fail('after the end the page says ' + JSON.stringify(note));
    }
    if (downloads.size !== written.length) {
      fail(downloads.size + ' downloads for ' + written.length + ' score files written');
    }
  } catch (error) {
    fail(error.message);
  } finally {
    await engine.close();
  }
  if (!failed) {
    console.log(name + ': as expected in the page, its pictures the script runner\'s');
  }
  process.exit(failed ? 1 : 0);
}

main();
