// SPDX-License-Identifier: GPL-3.0-or-later
// The page's side of the seam in page.h. `quorvanePage` is the page's own
// object (shell.html); nothing here calls into the program.
mergeInto(LibraryManager.library, {
  qv_wall_ms: function () {
    return performance.now();
  },
  qv_sleep__deps: ['$Asyncify'],
  qv_sleep: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      quorvanePage.sleep(ms, wakeUp);
    });
  },
  qv_take_key: function (text, size) {
    var press = quorvanePage.keys.shift();
    if (!press) {
      return -1;
    }
    var written = stringToUTF8(press.code, text, size);
    stringToUTF8(press.key, text + written + 1, size - written - 1);
    return press.modifiers;
  },
  qv_leaving: function () {
    return quorvanePage.leaving ? 1 : 0;
  },
  qv_high_contrast: function () {
    return quorvanePage.highContrast ? 1 : 0;
  },
  qv_show: function (pixels) {
    quorvanePage.show(HEAPU8.subarray(pixels, pixels + 4 * 320 * 200));
  },
  qv_screen_text: function (text, beeps) {
    quorvanePage.screenText(UTF8ToString(text), beeps);
  },
  qv_screen_reader: function () {
    return quorvanePage.screenReader ? 1 : 0;
  },
  qv_screen_speech: function (json) {
    quorvanePage.speak(JSON.parse(UTF8ToString(json)));
  },
  qv_tone: function (delayMs, frequencyHz, durationMs) {
    quorvanePage.tone(delayMs, frequencyHz, durationMs);
  },
  qv_silence: function () {
    quorvanePage.silence();
  },
  qv_local_time: function (fields) {
    var time = quorvanePage.localTime();
    for (var i = 0; i < 7; i++) {
      HEAP32[(fields >> 2) + i] = time[i];
    }
  },
  qv_keep_file: function (name, data, size) {
    quorvanePage.keepFile(UTF8ToString(name), HEAPU8.slice(data, data + size));
  },
  qv_kept_file_size: function (name) {
    var bytes = quorvanePage.keptFileBytes(UTF8ToString(name));
    return bytes === null ? -1 : bytes.length;
  },
  qv_kept_file_bytes: function (name, data, size) {
    HEAPU8.set(quorvanePage.keptFileBytes(UTF8ToString(name)).subarray(0, size), data);
  },
  qv_keep_lost_file: function (wantedName, reason, keptName, data, size) {
    quorvanePage.keepLostFile(UTF8ToString(wantedName), UTF8ToString(reason), UTF8ToString(keptName),
      HEAPU8.slice(data, data + size));
  },
  qv_lesson_started: function (largestScoreFileBytes) {
    quorvanePage.lessonStarted(largestScoreFileBytes);
  },
  qv_ended: function (status) {
    quorvanePage.ended(status);
  },
  qv_teachers_view: function () {
    return quorvanePage.teachersView ? 1 : 0;
  },
  qv_test_hooks: function () {
    return quorvanePage.testHooks ? 1 : 0;
  },
});
