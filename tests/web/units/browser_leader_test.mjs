// SPDX-License-Identifier: GPL-3.0-or-later
// The lease that elects one tab of a browser where Web Locks are missing:
// tabs sharing one storage, on a clock the test moves.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { Lease, kLeaseMs, kRenewMs } from '../../../src/host/web/page/browser_leader.js';
import { openStorage } from '../../../src/host/web/page/storage.js';
import { FakeStorage } from './fake_storage.mjs';

// Tabs of one browser: each a lease of its own on the shared storage, and
// a log of who leads.
function browserOf(browser = new FakeStorage()) {
  const clock = { ms: 0, now: () => clock.ms, every: () => {} };
  const storage = openStorage(() => browser, 'x');
  const leading = new Set();
  const tab = (id) => new Lease('pages', () => {
    leading.add(id);
    return () => leading.delete(id);
  }, storage, id, clock);
  return { clock, leading, tab, browser };
}

test('one tab leads; the others follow until it gives the lease back', () => {
  const { leading, tab } = browserOf();
  const [a, b, c] = ['a', 'b', 'c'].map(tab);
  [a, b, c].forEach((each) => each.start());
  assert.deepEqual([...leading], ['a']);
  b.renew();
  assert.deepEqual([...leading], ['a']);
  a.giveBack();
  assert.deepEqual([...leading], []);
  c.renew();  // told by the storage event
  b.renew();
  assert.deepEqual([...leading], ['c']);
});

test('the leader renews its lease; a tab that died without leaving is followed once it runs out', () => {
  const { clock, leading, tab } = browserOf();
  const [a, b] = ['a', 'b'].map(tab);
  a.start();
  b.start();
  for (let ms = kRenewMs; ms < 3 * kLeaseMs; ms += kRenewMs) {
    clock.ms = ms;
    a.renew();
    b.renew();
  }
  assert.deepEqual([...leading], ['a'], 'a renewed lease is taken');
  clock.ms += kLeaseMs + 1;  // a is gone, never left
  b.renew();
  assert.ok(leading.has('b'));
});

test('two tabs that took the lease at once: the one whose lease it is not stops at its next renewal', () => {
  const { leading, tab, browser } = browserOf();
  const [a, b] = ['a', 'b'].map(tab);
  a.start();
  browser.removeItem('quorvane-lead:pages');  // b read it free before a wrote it
  b.start();
  assert.deepEqual([...leading].sort(), ['a', 'b']);
  a.renew();
  b.renew();
  assert.deepEqual([...leading], ['b']);
});

test('a storage that keeps no lease leaves every tab to lead alone', () => {
  for (const browser of [new FakeStorage({ refused: true }), new FakeStorage({ full: true })]) {
    const { leading, tab } = browserOf(browser);
    ['a', 'b'].map(tab).forEach((each) => each.start());
    assert.deepEqual([...leading], ['a', 'b']);
  }
});
