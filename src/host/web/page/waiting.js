// SPDX-License-Identifier: GPL-3.0-or-later
// @ts-check
// The program's waits (qv_sleep): it is suspended until the timer runs out,
// a key comes or the page is left; at rest there is no timer.

/** @type {{wakeUp: (() => void) | null, timer: number}} */
const waiting = { wakeUp: null, timer: 0 };

/**
 * @param {number} ms negative: no timer
 * @param {() => void} resume
 */
export function sleep(ms, resume) {
  waiting.wakeUp = resume;
  if (ms >= 0) {
    waiting.timer = setTimeout(wake, ms);
  }
}

export function wake() {
  if (waiting.wakeUp) {
    const resume = waiting.wakeUp;
    waiting.wakeUp = null;
    clearTimeout(waiting.timer);
    resume();
  }
}
