// SPDX-License-Identifier: GPL-3.0-or-later
// What the typing field hands the lesson, event by event, as the system
// keyboards of tablets send them: a word composed before it is committed
// reaches the lesson once, as committed.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { keysOfTyping } from '../../../src/host/web/page/key_strip.js';

// Plays input events on a field as the page does: what a committed event
// sends, the field is emptied of.
function typed(events) {
  let field = '';
  const keys = [];
  for (const [inputType, composing, text] of events) {
    field = inputType === 'deleteContentBackward' ? field.slice(0, -1) : field + (text || '');
    const sent = keysOfTyping(inputType, composing, field);
    if (!composing) {
      field = '';
    }
    keys.push(...sent.map((key) => key.key));
  }
  return keys.join(' ');
}

test('sequences of a system keyboard', async (t) => {
  const table = [
    ['a hardware-like keyboard, one character at a time',
      [['insertText', false, 'B'], ['insertText', false, 'A']], 'B A'],
    ['Android: BARD composed, then committed at compositionend',
      [['insertCompositionText', true, 'B'], ['insertCompositionText', true, 'A'],
        ['insertCompositionText', true, 'R'], ['insertCompositionText', true, 'D'], ['insertText', false, '']],
      'B A R D'],
    ['Android: the word committed by the Enter that ends the entry',
      [['insertCompositionText', true, 'OPA'], ['insertText', false, ''], ['insertLineBreak', false, '']],
      'O P A Enter'],
    ['a deletion', [['insertText', false, 'X'], ['deleteContentBackward', false, '']], 'X Backspace'],
    ['a deletion inside a composed word takes nothing from the lesson',
      [['insertCompositionText', true, 'BAX'], ['deleteContentBackward', true, ''], ['insertText', false, '']],
      'B A'],
  ];
  for (const [what, events, keys] of table) {
    await t.test(what, () => assert.equal(typed(events), keys));
  }
});
