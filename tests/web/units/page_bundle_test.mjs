// SPDX-License-Identifier: GPL-3.0-or-later
// The page's bundler: modules run once each, after what they import, their
// exports shared between the page's scripts; the forms it does not take are
// refused rather than bundled wrong.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import vm from 'node:vm';
import bundler from '../../../tools/page_bundle.js';

// A folder of modules: name to source.
function folderOf(modules) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'page-bundle-'));
  for (const [name, source] of Object.entries(modules)) {
    fs.writeFileSync(path.join(folder, name), source);
  }
  return folder;
}

// Runs a page's scripts (the text between <script> and </script>) in one
// global object, as a browser runs a page's classic scripts.
function runScripts(page) {
  const global = { ran: [] };
  global.self = global;
  vm.createContext(global);
  for (const [, script] of page.matchAll(/<script>([\s\S]*?)<\/script>/g)) {
    vm.runInContext(script, global);
  }
  return global;
}

test('each module runs once, after its imports, and a later script takes what an earlier one ran', () => {
  const folder = folderOf({
    'first.js': '// @ts-check\n// a comment\nimport { count as counted } from \'./shared.js\';\n' +
      '/** @type {number} */\nexport const first = counted() + 1;\nran.push(\'first\');\n',
    'second.js': 'import { count } from \'./shared.js\';\nimport { first } from \'./first.js\';\n' +
      'export function second() {\n  return first + count();\n}\nran.push(\'second\');\n',
    'shared.js': 'let calls = 0;\nexport function count() {\n  return ++calls;\n}\nran.push(\'shared\');\n',
  });
  const page = bundler.withBundles('<script>{{{ BUNDLE first.js }}}</script>\n<p>between</p>\n' +
    '<script>{{{ BUNDLE second.js }}}</script>', folder);
  assert.ok(!page.includes('a comment') && !page.includes('@type'), 'the comments are in the page');
  const global = runScripts(page);
  assert.deepEqual(global.ran, ['shared', 'first', 'second']);
  assert.equal(global.quorvaneModules['first.js'].first, 2);
  assert.equal(global.quorvaneModules['second.js'].second(), 4, 'the shared module ran twice');
});

test('what the bundler does not take is refused', async (t) => {
  const refused = [
    ['a default export', { 'a.js': 'export default 1;\n' }, /does not take: export default/],
    ['a live binding', { 'a.js': 'export let a = 1;\n' }, /does not take: export let/],
    ['an export list', { 'a.js': 'const a = 1;\nexport { a };\n' }, /does not take: export \{ a \}/],
    ['a star import', { 'a.js': 'import * as b from \'./b.js\';\n', 'b.js': '' }, /does not take: import \*/],
    ['a bare import', { 'a.js': 'import { b } from \'b\';\n' }, /does not take: import \{ b \}/],
    ['a cycle', { 'a.js': 'import { b } from \'./b.js\';\nexport const a = 1;\n',
      'b.js': 'import { a } from \'./a.js\';\nexport const b = 2;\n' }, /imports itself/],
    ['the end of a script', { 'a.js': 'export const a = \'</script>\';\n' }, /would end where/],
  ];
  for (const [what, modules, message] of refused) {
    await t.test(what, () => {
      assert.throws(() => bundler.withBundles('{{{ BUNDLE a.js }}}', folderOf(modules)), message);
    });
  }
});
