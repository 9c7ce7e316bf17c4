// SPDX-License-Identifier: GPL-3.0-or-later
// Type-checks the page's modules with TypeScript's checker at the version
// package-lock.json pins (their JSDoc types, // @ts-check):
//   node tests/web/check_types.js TSCONFIG
// Skipped (77) when npm could not install the checker.
'use strict';
const { spawnSync } = require('child_process');
const path = require('path');

const checker = path.join(__dirname, '..', '..', 'node_modules', 'typescript', 'bin', 'tsc');
try {
  require.resolve(checker);
} catch (error) {
  console.log('skipped: TypeScript is not installed (npm ci)');
  process.exit(77);
}
const checked = spawnSync(process.execPath, [checker, '--project', process.argv[2], '--pretty', 'false'],
  { stdio: 'inherit' });
process.exit(checked.status === 0 ? 0 : 1);
