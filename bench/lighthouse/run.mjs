// SPDX-License-Identifier: GPL-3.0-or-later
// Lighthouse (the pinned version of package.json) on the page served over
// http, in Debian's Chromium: performance, accessibility and best practices
// of the lesson and of the teacher's view, on the desktop and the mobile
// preset. Prints each score, the first paint, and what fell short; exits 1
// unless every score is 1.00. Not a test: it takes about a minute and the
// scores depend on the machine's speed.
//   node bench/lighthouse/run.mjs [build/web/quorvane.html]
import fs from 'fs';
import http from 'http';
import path from 'path';
import zlib from 'zlib';
import lighthouse from 'lighthouse';
import desktopConfig from 'lighthouse/core/config/desktop-config.js';
import * as chromeLauncher from 'chrome-launcher';

const kChromium = '/usr/lib/chromium/chromium';
const kCategories = ['performance', 'accessibility', 'best-practices'];

// The page as a web server sends it: compressed.
function serve(pageFile) {
  const page = zlib.gzipSync(fs.readFileSync(pageFile), { level: 9 });
  const server = http.createServer((request, response) => {
    if (request.url === '/' || request.url.startsWith('/quorvane.html')) {
      response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Content-Encoding': 'gzip',
        'Cache-Control': 'max-age=3600' });
      response.end(page);
    } else {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not here');
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// What fell short in a category: each audit that counts and scored below 1.
function shortfalls(result, category) {
  return result.categories[category].auditRefs
    .filter((ref) => ref.weight > 0)
    .map((ref) => result.audits[ref.id])
    .filter((audit) => audit.score !== null && audit.score < 1)
    .map((audit) => '    ' + audit.id + ' ' + audit.score + (audit.displayValue ? ' (' + audit.displayValue + ')' : ''));
}

async function main() {
  const pageFile = process.argv[2] || 'build/web/quorvane.html';
  const server = await serve(pageFile);
  const origin = 'http://127.0.0.1:' + server.address().port;
  const chrome = await chromeLauncher.launch({ chromePath: kChromium, chromeFlags: ['--headless=new', '--no-sandbox'] });
  let allFull = true;
  try {
    for (const [preset, config] of [['desktop', desktopConfig], ['mobile', undefined]]) {
      for (const view of ['/quorvane.html', '/quorvane.html#teacher']) {
        const run = await lighthouse(origin + view, { port: chrome.port, onlyCategories: kCategories, logLevel: 'error' },
          config);
        const result = run.lhr;
        const scores = kCategories.map((category) => category + ' ' + result.categories[category].score.toFixed(2));
        console.log(preset + ' ' + path.basename(view) + ': ' + scores.join(', ') + '; first paint ' +
          (result.audits['first-contentful-paint'].numericValue / 1000).toFixed(2) + ' s');
        for (const category of kCategories) {
          if (result.categories[category].score < 1) {
            allFull = false;
            console.log(shortfalls(result, category).join('\n'));
          }
        }
      }
    }
  } finally {
    await chrome.kill();
    server.close();
  }
  process.exit(allFull ? 0 : 1);
}

main();
