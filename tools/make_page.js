// SPDX-License-Identifier: GPL-3.0-or-later
// Puts the web edition together as one file: the page (shell.html), the
// icon (a PNG) in base64 where it says {{{ ICON }}}, the program's
// WebAssembly gzipped in base64 where it says {{{ PROGRAM }}}, and the
// program's JavaScript where it says {{{ SCRIPT }}}.
//   node tools/make_page.js SHELL PROGRAM_JS PROGRAM_WASM ICON_PNG OUTPUT_HTML
'use strict';
const fs = require('fs');
const zlib = require('zlib');

function main() {
  const [shellFile, scriptFile, wasmFile, iconFile, outputFile] = process.argv.slice(2);
  const shell = fs.readFileSync(shellFile, 'utf8');
  const script = fs.readFileSync(scriptFile, 'utf8');
  if (/<\/script/i.test(script)) {
    throw new Error(scriptFile + ' would end its script element early');
  }
  const program = zlib.gzipSync(fs.readFileSync(wasmFile), { level: 9 }).toString('base64');
  const icon = fs.readFileSync(iconFile).toString('base64');
  const parts = shell.split(/\{\{\{ (ICON|PROGRAM|SCRIPT) \}\}\}/);
  if (parts.length !== 7 || parts[1] !== 'ICON' || parts[3] !== 'PROGRAM' || parts[5] !== 'SCRIPT') {
    throw new Error(shellFile + ' must hold {{{ ICON }}}, {{{ PROGRAM }}} and then {{{ SCRIPT }}}, once each');
  }
  fs.writeFileSync(outputFile, parts[0] + icon + parts[2] + program + parts[4] + '<script>\n' + script + '</script>' +
    parts[6]);
}

main();
