// SPDX-License-Identifier: GPL-3.0-or-later
// The outbox's order and retries, with the server's answers given by hand
// and its timer run by hand (program time, not the clock's).
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { Outbox, kOutboxKey, kRetryMs } from '../../../src/host/web/page/outbox.js';
import { openStorage } from '../../../src/host/web/page/storage.js';
import { FakeStorage } from './fake_storage.mjs';

const kSent = { outcome: 'sent' };
const kLater = { outcome: 'later', said: '' };

// An outbox whose requests wait until the test answers them, in order.
function outboxOf(browser = new FakeStorage()) {
  const requests = [];
  const answers = [];
  const timers = [];
  const storage = openStorage(() => browser, kOutboxKey);
  const post = (file, keepalive) => new Promise((resolve) => requests.push({ file, keepalive, resolve }));
  const outbox = new Outbox(storage, post, (answer) => answers.push(answer), {
    set: (run, ms) => timers.push({ run, ms, cleared: false }) - 1,
    clear: (timer) => { if (timers[timer]) timers[timer].cleared = true; },
  });
  // The oldest request not answered yet, answered; resolves once the
  // outbox has taken the answer.
  const answer = async (reply) => {
    const request = requests.shift();
    assert.ok(request, 'no request waits for an answer');
    request.resolve(reply);
    await new Promise((resolve) => setImmediate(resolve));
    return request;
  };
  const runTimer = () => {
    const timer = timers.filter((each) => !each.cleared).pop();
    assert.ok(timer, 'no retry is waiting');
    assert.equal(timer.ms, kRetryMs);
    timer.cleared = true;
    timer.run();
  };
  return { outbox, requests, answers, timers, answer, runTimer, browser };
}

test('files go one at a time, oldest first, each once the one before is answered', async () => {
  const { outbox, requests, answer } = outboxOf();
  ['A', 'B', 'C'].forEach((file) => outbox.add(file));
  outbox.send();
  outbox.send();
  assert.deepEqual(requests.map((request) => request.file), ['A']);
  assert.equal((await answer(kSent)).file, 'A');
  assert.deepEqual(requests.map((request) => request.file), ['B']);
  await answer({ outcome: 'refused', reason: 'the file has no student' });
  await answer({ outcome: 'sent' });
  assert.deepEqual(outbox.files(), []);
  assert.equal(requests.length, 0, 'an empty outbox sends nothing');
});

test('a file the server has not taken waits 10 s, stays first, and goes again', async () => {
  const { outbox, requests, answers, answer, runTimer } = outboxOf();
  outbox.add('A');
  outbox.add('B');
  outbox.send();
  await answer(kLater);
  assert.equal(requests.length, 0, 'tried again before the retry');
  assert.deepEqual(outbox.files(), ['A', 'B']);
  runTimer();
  assert.equal((await answer(kLater)).file, 'A');
  runTimer();
  assert.equal((await answer(kSent)).file, 'A');
  assert.equal((await answer(kSent)).file, 'B');
  assert.deepEqual(answers, [kLater, kLater, kSent, kSent], 'every answer is told, in order');
});

test('asked to send while a file is on its way, the outbox goes on at once after its answer', async () => {
  const { outbox, requests, timers, answer } = outboxOf();
  outbox.add('A');
  outbox.send();
  outbox.add('B');
  outbox.send();  // say the server's connection opened again
  await answer(kLater);
  assert.deepEqual(requests.map((request) => request.file), ['A'], 'the file that failed is tried again first');
  assert.equal(timers.filter((timer) => !timer.cleared).length, 0);
  await answer(kSent);
  assert.equal((await answer(kSent)).file, 'B');
});

test('a new file while a retry waits goes in order, the retry given up', async () => {
  const { outbox, requests, timers, answer } = outboxOf();
  outbox.add('A');
  outbox.send();
  await answer(kLater);
  outbox.add('B');
  outbox.send();
  assert.ok(timers.every((timer) => timer.cleared), 'the retry still waits');
  assert.deepEqual(requests.map((request) => request.file), ['A']);
});

test('what the storage keeps survives the page; a full storage keeps the files in memory', async () => {
  const browser = new FakeStorage();
  outboxOf(browser).outbox.add('A');
  const reopened = outboxOf(browser);
  assert.deepEqual(reopened.outbox.files(), ['A']);
  browser.full = true;
  reopened.outbox.add('B');
  assert.deepEqual(reopened.outbox.files(), ['A', 'B']);
  reopened.outbox.send();
  await reopened.answer(kSent);
  assert.deepEqual(reopened.outbox.files(), ['B']);
  browser.setItem = () => {};
  browser.full = false;
  browser.entries.set(kOutboxKey, 'not a list');
  assert.deepEqual(outboxOf(browser).outbox.files(), [], 'a broken entry is not read as files');
});

test('leaving, every file goes at once to outlive the page, and nothing is tried later', async () => {
  const { outbox, requests, answer, timers } = outboxOf();
  ['A', 'B'].forEach((file) => outbox.add(file));
  outbox.send();
  await answer(kLater);
  outbox.leave();
  assert.deepEqual(requests.map((request) => [request.file, request.keepalive]), [['A', true], ['B', true]]);
  assert.ok(timers.every((timer) => timer.cleared), 'a retry outlives the page');
  await answer(kSent);
  await answer(kLater);
  assert.deepEqual(outbox.files(), ['B'], 'the next opening sends what did not arrive');
  outbox.add('C');
  outbox.send();
  assert.equal(requests.length, 0);
});
