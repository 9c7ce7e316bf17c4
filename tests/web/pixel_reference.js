// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures a case of tests/e2e/ shows at rest, as the native script
// runner snaps them (the window's own picture): the case's script run with
// snaps after each of its screen commands, in a folder holding the case's files from before and with its
// texts, as the e2e tests run it. The page's canvas at the same screens comes
// to rest as these pixels in every engine.
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { readRgbPng } = require('../../tools/make_page');

// The case's pictures: for each screen command, the pictures it shows over
// kPhases snaps kPhaseMs apart (what fades, and a prompt that flashes, show
// more than one), each as a 320 x 200 RGB buffer.
const kPhases = 30;
const kPhaseMs = 100;
function referencePictures(runner, casePath, work) {
  const reference = path.join(work, 'reference');
  const run = path.join(reference, 'run');
  fs.rmSync(reference, { recursive: true, force: true });
  fs.mkdirSync(run, { recursive: true });
  if (fs.existsSync(casePath + '.before')) {
    fs.cpSync(casePath + '.before', run, { recursive: true });
  }
  const snapped = (screen, phase) => path.join(reference, 'screen-' + screen + '-' + phase + '.png');
  let screens = 0;
  const lines = fs.readFileSync(casePath + '.script', 'utf8').split('\n').flatMap((line) => {
    if (!/^screen\s*$/i.test(line)) {
      return [line];
    }
    const screen = screens++;
    return [line].concat(Array.from({ length: kPhases }, (unused, phase) =>
      (phase === 0 ? [] : ['run ' + kPhaseMs + 'ms']).concat(['snap ' + snapped(screen, phase)])).flat());
  });
  const script = path.join(reference, 'snapping.script');
  fs.writeFileSync(script, lines.join('\n'));
  const texts = fs.existsSync(casePath + '.texts') ? ['--texts', path.resolve(casePath + '.texts')] : [];
  try {
    execFileSync(path.resolve(runner), ['script', path.resolve(script), ...texts], {
      cwd: run, stdio: 'ignore', env: Object.assign({}, process.env, { XDG_DATA_HOME: reference }),
    });
  } catch (error) {
    // A case whose run ends with an error status still snapped its screens.
  }
  return Array.from({ length: screens }, (unused, screen) => {
    const phases = new Map();
    // After the program's end the run ends at the first step.
    for (let phase = 0; phase < kPhases && fs.existsSync(snapped(screen, phase)); phase++) {
      const rgb = readRgbPng(snapped(screen, phase)).rgb;
      phases.set(rgb.toString('base64'), rgb);
    }
    return [...phases.values()];
  });
}

// The canvas's pixels as RGB, read in the page.
async function canvasPicture(tab) {
  return Buffer.from(await tab.evaluate(() => {
    const rgba = document.getElementById('screen').getContext('2d').getImageData(0, 0, 320, 200).data;
    let rgb = '';
    for (let at = 0; at < rgba.length; at += 4) {
      rgb += String.fromCharCode(rgba[at], rgba[at + 1], rgba[at + 2]);
    }
    return btoa(rgb);
  }), 'base64');
}

// Where two pictures first differ from row fromY down, as "x,y", or null.
function firstDifference(a, b, fromY) {
  for (let at = fromY * 320 * 3; at < a.length; at += 3) {
    if (a[at] !== b[at] || a[at + 1] !== b[at + 1] || a[at + 2] !== b[at + 2]) {
      return (at / 3) % 320 + ',' + Math.floor(at / 3 / 320);
    }
  }
  return null;
}

// Waits for the canvas to come to rest as one of the pictures from row fromY
// down; null once it has, else where it still differs from the first after
// timeoutMs.
async function differenceAtRest(tab, pictures, fromY, timeoutMs) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const canvas = await canvasPicture(tab);
    if (pictures.some((picture) => firstDifference(canvas, picture, fromY) === null)) {
      return null;
    }
    if (Date.now() > end) {
      return firstDifference(canvas, pictures[0], fromY);
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

module.exports = { referencePictures, canvasPicture, differenceAtRest };
