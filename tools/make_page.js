// SPDX-License-Identifier: GPL-3.0-or-later
// Puts the web edition together as one file: the page (shell.html), the
// page's code where it says {{{ BUNDLE FILE }}}: the module FILE of the
// shell's folder page/ and what it imports as one script (page_bundle.js),
// each module in the first script that needs it, minified; the
// icon (a PNG) in base64 where it says {{{ ICON }}}, the title's first
// picture in its two views (PNGs of the script runner's snap) as colour runs
// where it says {{{ TITLE }}}, the program's WebAssembly gzipped in base64
// where it says {{{ PROGRAM }}}, the program's JavaScript minified and
// gzipped in base64 where it says {{{ SCRIPT }}}, and the inflater that
// unpacks them in a browser without DecompressionStream (a module's script,
// kept as text until then), its licence before it in a comment, where it
// says {{{ INFLATER }}}.
//   node tools/make_page.js SHELL PROGRAM_JS PROGRAM_WASM ICON_PNG TITLE_PNG TITLE_HIGH_PNG INFLATER_JS
//                           INFLATER_LICENCE OUTPUT_HTML
// Its PNG reader serves the page's tests too.
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { withBundles } = require('./page_bundle.js');

// Terser, at the version package-lock.json pins (npm ci; scripts/install-deps
// web runs it).
const { minify_sync: minifySync } = require(path.join(__dirname, '..', 'node_modules', 'terser'));

const kPngSignature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

// The rows of an 8-bit RGB PNG, not interlaced (what snap writes), as
// {width, height, rgb}; anything else is refused.
function readRgbPng(file) {
  const bytes = fs.readFileSync(file);
  if (!bytes.subarray(0, 8).equals(kPngSignature)) {
    throw new Error(file + ' is not a PNG');
  }
  let header = null;
  const data = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8], colour: body[9],
        interlace: body[12] };
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  if (!header || header.depth !== 8 || header.colour !== 2 || header.interlace !== 0) {
    throw new Error(file + ' is not an 8-bit RGB PNG without interlacing');
  }
  return { width: header.width, height: header.height, rgb: unfiltered(zlib.inflateSync(Buffer.concat(data)), header) };
}

// The filters of each row undone (PNG's five: none, sub, up, average, Paeth).
function unfiltered(filtered, { width, height }) {
  const stride = 3 * width;
  const rgb = Buffer.alloc(stride * height);
  const paeth = (left, up, upLeft) => {
    const guess = left + up - upLeft;
    const [toLeft, toUp, toUpLeft] = [Math.abs(guess - left), Math.abs(guess - up), Math.abs(guess - upLeft)];
    return toLeft <= toUp && toLeft <= toUpLeft ? left : toUp <= toUpLeft ? up : upLeft;
  };
  for (let y = 0; y < height; y++) {
    const filter = filtered[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const raw = filtered[y * (stride + 1) + 1 + x];
      const left = x >= 3 ? rgb[y * stride + x - 3] : 0;
      const up = y > 0 ? rgb[(y - 1) * stride + x] : 0;
      const upLeft = x >= 3 && y > 0 ? rgb[(y - 1) * stride + x - 3] : 0;
      const predicted = [0, left, up, (left + up) >> 1, paeth(left, up, upLeft)][filter];
      if (predicted === undefined) {
        throw new Error('a PNG row has the unknown filter ' + filter);
      }
      rgb[y * stride + x] = (raw + predicted) & 0xff;
    }
  }
  return rgb;
}

// A 320 x 200 picture as its colours ([red, green, blue] each) and runs of
// them (a colour's number, then how many pixels in a row, left to right and
// top to bottom).
function colourRuns(file) {
  const picture = readRgbPng(file);
  if (picture.width !== 320 || picture.height !== 200) {
    throw new Error(file + ' is not 320 x 200');
  }
  const palette = [];
  const runs = [];
  for (let at = 0; at < picture.rgb.length; at += 3) {
    const colour = [picture.rgb[at], picture.rgb[at + 1], picture.rgb[at + 2]];
    let number = palette.findIndex((known) => known.every((value, i) => value === colour[i]));
    if (number < 0) {
      number = palette.push(colour) - 1;
    }
    if (runs.length > 0 && runs[runs.length - 2] === number) {
      runs[runs.length - 1]++;
    } else {
      runs.push(number, 1);
    }
  }
  return { palette, runs };
}

// The shell with each {{{ NAME }}} replaced by its text; each must stand
// there once.
function filledIn(shell, shellFile, texts) {
  return Object.entries(texts).reduce((page, [name, text]) => {
    const parts = page.split('{{{ ' + name + ' }}}');
    if (parts.length !== 2) {
      throw new Error(shellFile + ' must hold {{{ ' + name + ' }}} once');
    }
    return parts[0] + text + parts[1];
  }, shell);
}

// Gzipped by zopfli, a twentieth smaller than zlib's best.
function gzippedBase64(bytes) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'make_page-'));
  try {
    const file = path.join(folder, 'unpacked');
    fs.writeFileSync(file, bytes);
    return execFileSync('zopfli', ['--gzip', '-c', file], { maxBuffer: 64 << 20 }).toString('base64');
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// A script without what its reader needs only: comments, spaces, long local
// names; what it does is the same (terser's safe defaults). Its top-level
// names stay: the page's scripts share them.
function minified(script) {
  return minifySync(script, { ecma: 2017 }).code;
}

// A script, its licence before it in a comment, as the text of a <script>
// block, which it must not end.
function scriptText(file, licenceFile) {
  const licence = fs.readFileSync(licenceFile, 'utf8');
  const text = '/*\n' + licence + '*/\n' + fs.readFileSync(file, 'utf8');
  if (licence.includes('*/') || /<\/script|<!--/i.test(text)) {
    throw new Error(file + ' or its licence holds "</script", "<!--" or "*/"; it cannot stand in a <script> block');
  }
  return text;
}

function main() {
  const [shellFile, scriptFile, wasmFile, iconFile, titleFile, titleHighFile, inflaterFile, inflaterLicence,
    outputFile] = process.argv.slice(2);
  const shell = withBundles(fs.readFileSync(shellFile, 'utf8'), path.join(path.dirname(shellFile), 'page'), minified);
  fs.writeFileSync(outputFile, filledIn(shell, shellFile, {
    ICON: fs.readFileSync(iconFile).toString('base64'),
    TITLE: JSON.stringify({ faithful: colourRuns(titleFile), high: colourRuns(titleHighFile) }),
    PROGRAM: gzippedBase64(fs.readFileSync(wasmFile)),
    SCRIPT: gzippedBase64(minified(fs.readFileSync(scriptFile, 'utf8'))),
    INFLATER: scriptText(inflaterFile, inflaterLicence),
  }));
}

if (require.main === module) {
  main();
}
module.exports = { readRgbPng };
