// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

// What the page's JavaScript (page_library.js) offers the program. None of
// these calls back into the program.
extern "C" {
// Milliseconds on the page's monotonic clock.
double qv_wall_ms();
// Gives control back to the browser for up to ms milliseconds (with ms < 0,
// with no time limit); a key or the page being left ends the wait early.
void qv_sleep(int ms);
// The oldest key press not yet taken: writes its code and key (each ended by
// 0) into text and returns its modifiers (1 Shift, 2 Ctrl, 4 Alt, 8 AltGr),
// or returns -1 when there is none.
int qv_take_key(char* text, int size);
// 1 once the page is being left (closed, reloaded, another address).
int qv_leaving();
// 1 while the page's high-contrast button is on.
int qv_high_contrast();
// Shows 320 x 200 pixels, row by row, each as red, green, blue and alpha bytes.
void qv_show(const std::uint8_t* pixels);
void qv_tone(double delayMs, int frequencyHz, double durationMs);
void qv_silence();
// Year, month, day, hour, minute, second, hundredths of the local time (or
// of the moment a test set).
void qv_local_time(int* fields);
// Keeps a written file in the browser and offers it as a download.
void qv_keep_file(const char* name, const char* data, std::size_t size);
// The size of the file the browser keeps under that name, -1 when it keeps
// none; and its bytes, copied into `data` (of that size).
int qv_kept_file_size(const char* name);
void qv_kept_file_bytes(const char* name, char* data, int size);
// Keeps a score that could not have its own name under another (the name
// with the date and time), offers it as a download and says why, as
// standard error would: "could not write NAME: REASON".
void qv_keep_lost_file(const char* wantedName, const char* reason, const char* keptName, const char* data,
                       std::size_t size);
// A run of the lesson begins: when the page opens and after each restart. The
// page tries whether its storage would keep a file of the largest size.
void qv_lesson_started(std::size_t largestScoreFileBytes);
// The program ended with this exit status.
void qv_ended(int status);
// 1 when the page opened the teacher's view instead of the lesson.
int qv_teachers_view();
// 1 when a test drives the page: it is told the text on the screen and the
// number of tones whenever the program waits.
int qv_test_hooks();
void qv_screen_text(const char* utf8, int beeps);
// 1 while the page serves a screen reader: it is told the screen in words
// (speechJson) whenever the program rests with something new on it.
int qv_screen_reader();
void qv_screen_speech(const char* json);
}
