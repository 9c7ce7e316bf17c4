// SPDX-License-Identifier: GPL-3.0-or-later
// Which keys the page takes for the lesson, and the modifiers it hands the
// program, as one table.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { isLessonsKey, kModifiers, modifiersOf } from '../../../src/host/web/page/key_rules.js';

// A key event: code and key, then the modifiers held.
function press(code, key, held = []) {
  return {
    code, key,
    shiftKey: held.includes('Shift'), ctrlKey: held.includes('Control'), altKey: held.includes('Alt'),
    metaKey: held.includes('Meta'), getModifierState: (name) => held.includes(name),
  };
}

test('the lesson\'s keys and the browser\'s', async (t) => {
  const table = [
    // code, key, held, the lesson's
    ['KeyS', 's', [], true],
    ['KeyS', 'S', ['Shift'], true],
    ['Enter', 'Enter', [], true],
    ['Escape', 'Escape', [], true],
    ['F2', 'F2', [], true],
    ['Tab', 'Tab', [], false],
    ['Tab', 'Tab', ['Shift'], false],
    ['F10', 'F10', [], true],
    ['F10', 'F10', ['Control', 'Alt'], true],
    ['F10', 'F10', ['Meta'], true],
    ['F1', 'F1', [], false],
    ['F5', 'F5', [], false],
    ['F5', 'F5', ['Shift'], false],
    ['F11', 'F11', [], false],
    ['F12', 'F12', [], false],
    ['KeyR', 'r', ['Control'], false],
    ['KeyW', 'w', ['Control'], false],
    ['BracketLeft', '[', ['Control'], true],
    ['Backslash', '\\', ['Control'], true],
    ['BracketRight', ']', ['Control'], true],
    ['KeyD', 'd', ['Alt'], false],
    ['KeyQ', '@', ['Control', 'Alt', 'AltGraph'], true],
    ['KeyC', 'c', ['Meta'], false],
    ['KeyA', 'Unidentified', [], false],
    ['', 'é', [], true],
  ];
  for (const [code, key, held, lessons] of table) {
    await t.test(code + ' ' + JSON.stringify(key) + (held.length ? ' with ' + held.join('+') : ''), () => {
      assert.equal(isLessonsKey(press(code, key, held)), lessons);
    });
  }
});

test('the modifiers as the program reads them', () => {
  assert.equal(modifiersOf(press('KeyA', 'a')), 0);
  assert.equal(modifiersOf(press('KeyA', 'A', ['Shift'])), kModifiers.shift);
  assert.equal(modifiersOf(press('BracketLeft', '[', ['Control'])), kModifiers.ctrl);
  assert.equal(modifiersOf(press('KeyQ', '@', ['Control', 'Alt', 'AltGraph'])),
    kModifiers.ctrl | kModifiers.alt | kModifiers.altGraph);
  assert.deepEqual(kModifiers, { shift: 1, ctrl: 2, alt: 4, altGraph: 8 }, 'the values of page.h');
  assert.equal(modifiersOf({ code: 'KeyA', key: 'a' }), 0, 'an event without getModifierState');
});
