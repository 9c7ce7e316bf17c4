// SPDX-License-Identifier: GPL-3.0-or-later
// The page's ES modules as one classic script, for a page that must open
// from disk (a browser loads no module from file://). Each module runs once,
// after the modules it imports, as a function whose result is its exports,
// kept in one object of the page (`quorvaneModules`) under its file's name,
// so that a later script of the page takes what an earlier one ran.
//
// The forms taken are the ones the page's modules are written in:
//   import { a, b as c } from './file.js';
//   export function f() / export async function f() / export class C
//   export const x = ...
// Anything else of import or export (a default, `export let`, which
// would be a live binding, a list, a star, an import that is not relative)
// is refused, as is a cycle.
'use strict';
const fs = require('fs');
const path = require('path');

const kImport = /^import\s*\{([^}]*)\}\s*from\s*'(\.\/[\w.-]+\.js)';[ \t]*$/gm;
const kExport = /^export\s+(?:async\s+)?(?:function\*?|class|const)\s+([A-Za-z_$][\w$]*)/gm;
const kAnyImportOrExport = /^\s*(import|export)\b/m;

// {imports: [{names, file}], exports: [name], body} of one module's source.
function parsed(file, source) {
  const imports = [];
  let body = source.replace(kImport, (whole, names, from) => {
    imports.push({ names: names.split(',').map((name) => name.trim()).filter((name) => name !== ''), file: from });
    return '';
  });
  const exports = [];
  body = body.replace(kExport, (whole, name) => {
    exports.push(name);
    return whole.replace(/^export\s+/, '');
  });
  const left = kAnyImportOrExport.exec(body);
  if (left) {
    throw new Error(file + ': an ' + left[1] + ' of a form the page bundle does not take: ' +
      body.slice(left.index).split('\n')[0]);
  }
  return { imports, exports, body };
}

// The code without its comments, which are for the reader of the module
// and would only make the page longer: whole lines of // comments and every
// /** ... */ (the types the checker reads). The modules hold neither form
// inside a string.
function withoutComments(body) {
  return body.replace(/\/\*\*[\s\S]*?\*\/[ \t]*/g, '').replace(/^[ \t]*\/\/.*\n/gm, '')
    .replace(/^[ \t]*\n/gm, '');
}

// The line that takes a module's imports from the modules run before it.
function importLine(names, file) {
  const taken = names.map((name) => {
    const [imported, local] = name.split(/\s+as\s+/);
    return local ? imported + ': ' + local : imported;
  });
  return 'const { ' + taken.join(', ') + ' } = modules[' + JSON.stringify(path.posix.normalize(file)) + '];\n';
}

// The script of an entry module and every module it needs that `already`
// (a Set of file names, which this adds to) does not hold: the modules in
// the order they must run, each once.
function bundled(folder, entry, already) {
  const ordered = [];
  const visiting = new Set();
  const visit = (named) => {
    const file = path.posix.normalize(named);  // './a.js' and 'a.js' are one module
    if (already.has(file)) {
      return;
    }
    if (visiting.has(file)) {
      throw new Error(file + ' imports itself through ' + [...visiting].join(', '));
    }
    visiting.add(file);
    const module = parsed(file, fs.readFileSync(path.join(folder, file), 'utf8'));
    module.imports.forEach((each) => visit(each.file));
    visiting.delete(file);
    already.add(file);
    ordered.push({ file, module });
  };
  visit(entry);
  const parts = ordered.map(({ file, module }) => {
    const imports = module.imports.map((each) => importLine(each.names, each.file)).join('');
    const exports = module.exports.map((name) => name + ': ' + name).join(', ');
    return '// ' + file + '\nmodules[' + JSON.stringify(file) + '] = (function () {\n\'use strict\';\n' + imports +
      withoutComments(module.body).trim() + '\nreturn { ' + exports + ' };\n})();\n';
  });
  return '(function (modules) {\n' + parts.join('') + '})(self.quorvaneModules || (self.quorvaneModules = {}));';
}

// A page with each {{{ BUNDLE FILE }}} replaced by the script of the module
// FILE of `folder`, in the order they stand (a module runs in the first
// script that needs it), as `finished` makes it (the page's build minifies
// it).
function withBundles(page, folder, finished = (script) => script) {
  const already = new Set();
  return page.replace(/\{\{\{ BUNDLE ([\w.-]+) \}\}\}/g, (whole, file) => {
    const script = finished(bundled(folder, file, already));
    if (/<\/script/i.test(script)) {
      throw new Error(file + ': the page\'s script would end where its code says </script');
    }
    return script;
  });
}

module.exports = { withBundles };
