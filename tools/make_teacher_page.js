// SPDX-License-Identifier: GPL-3.0-or-later
// Puts the class server's teacher's page together, the C++ source that
// carries it: the page (teacher_page.html) with its script bundled from the
// page's modules where it says {{{ BUNDLE FILE }}} (page_bundle.js), put
// into the source's template where it says @TEACHER_PAGE@, as a raw string.
//   node tools/make_teacher_page.js MODULES_FOLDER PAGE_HTML TEMPLATE_CPP OUTPUT_CPP
'use strict';
const fs = require('fs');
const { withBundles } = require('./page_bundle.js');

const kRawStringEnd = ')page"';

function main() {
  const [modules, pageFile, templateFile, outputFile] = process.argv.slice(2);
  const page = withBundles(fs.readFileSync(pageFile, 'utf8'), modules);
  if (page.includes(kRawStringEnd)) {
    throw new Error(pageFile + ' holds ' + kRawStringEnd + ', which would end the raw string');
  }
  const template = fs.readFileSync(templateFile, 'utf8');
  if (template.split('@TEACHER_PAGE@').length !== 2) {
    throw new Error(templateFile + ' must hold @TEACHER_PAGE@ once');
  }
  fs.writeFileSync(outputFile, template.replace('@TEACHER_PAGE@', () => page));
}

main();
