// SPDX-License-Identifier: GPL-3.0-or-later
// The guards of the page's storage: a browser whose storage is full or
// refused, or that throws at the very access, never stops the page; and
// the kept files are only the entries the page wrote.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { keepEntry, keptFileBytes, keptFiles } from '../../../src/host/web/page/kept_files.js';
import { openStorage } from '../../../src/host/web/page/storage.js';
import { FakeStorage } from './fake_storage.mjs';

const kBytes = new Uint8Array([65, 0, 200, 13, 10, 255]);

test('every use is guarded, whatever the browser does', async (t) => {
  const cases = [
    { what: 'a working storage', open: () => new FakeStorage(), keeps: true, refusal: /full/ },
    { what: 'a full storage', open: () => new FakeStorage({ full: true }), keeps: false, refusal: /full/ },
    { what: 'a refused storage', open: () => new FakeStorage({ refused: true }), keeps: false,
      refusal: /keeps nothing/ },
    { what: 'a storage that throws at its access', open: () => { throw new Error('blocked'); }, keeps: false,
      refusal: /keeps nothing/ },
  ];
  for (const { what, open, keeps, refusal } of cases) {
    await t.test(what, () => {
      const storage = openStorage(open, 'quorvane-texts');
      assert.equal(storage.keepsAFile(4096), keeps);
      assert.equal(storage.store('quorvane:A.QV7', 'x'), keeps);
      assert.equal(storage.stored('quorvane:A.QV7'), keeps ? 'x' : null);
      storage.unstore('quorvane:A.QV7');
      assert.deepEqual(storage.keys(), []);
      assert.equal(storage.stored('quorvane-probe'), null, 'the probe is left behind');
      assert.match(storage.refusal(), refusal);
    });
  }
});

test('the probe needs room for a whole score file', () => {
  const small = new FakeStorage();
  const setItem = small.setItem.bind(small);
  small.setItem = (key, value) => {
    if (value.length > 1000) {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    }
    setItem(key, value);
  };
  const storage = openStorage(() => small, 'quorvane-texts');
  assert.equal(storage.store('quorvane-contrast', 'high'), true);
  assert.equal(storage.keepsAFile(4096), false);
});

test('a kept file comes back byte for byte; entries the page did not write are named apart', () => {
  const browser = new FakeStorage();
  const storage = openStorage(() => browser, 'quorvane-texts');
  assert.equal(keepEntry(storage, 'AKIM.QV7', kBytes), true);
  assert.equal(keepEntry(storage, 'BKIM1.QV7', kBytes, 'imported from BKIM.QV7'), true);
  browser.setItem('quorvane:OLD.QV7', 'the text of another version');
  browser.setItem('quorvane:WIDE.QV7', JSON.stringify({ bytes: '\u0100' }));
  browser.setItem('quorvane:NOTES.TXT', JSON.stringify({ bytes: 'A' }));
  browser.setItem('quorvane-outbox', '[]');
  const kept = keptFiles(storage);
  assert.deepEqual(kept.files.map((file) => [file.name, [...file.bytes], file.from]), [
    ['AKIM.QV7', [...kBytes], ''],
    ['BKIM1.QV7', [...kBytes], 'imported from BKIM.QV7'],
  ]);
  assert.deepEqual(kept.foreign, ['quorvane:NOTES.TXT', 'quorvane:OLD.QV7', 'quorvane:WIDE.QV7']);
  assert.deepEqual([...keptFileBytes(storage, 'AKIM.QV7')], [...kBytes]);
  assert.equal(keptFileBytes(storage, 'OLD.QV7').length, 0, 'another entry holds the name');
  assert.equal(keptFileBytes(storage, 'NONE.QV7'), null);
});
