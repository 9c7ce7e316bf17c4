// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/sdl/key_mapping.h"
#include "lesson/class_texts.h"
#include "support/lesson_keys.h"

namespace {

// Carries one keystroke all the way from SDL events to a lesson's answer. A class text is parsed
// and handed to a LessonDriver, a KeyMapper turns a made-up key press and its text event into a
// key, and that key is then pressed in the lesson, where it must lower the count of mistakes from
// 2 to 1.
SDL_Event event(SDL_EventType type)
{
    SDL_Event e{};
    e.type = type;
    return e;
}

// A capital of the PC's character set beyond A to Z, typed as a German
// keyboard types it (Shift and the key right of P), corrects its mistake.
TEST(ClassTextKeys, ACapitalUmlautTypedThroughTheWindowsKeyMapCorrectsItsMistake)
{
    LessonDriver run;
    // The literal is split because a hex escape swallows every hex digit after it: the b and e of
    // "ber" would otherwise join \x9C.
    run.classTexts = parseClassTexts("our-texts.txt",
                                     "Title: \xC3\x9C"
                                     "ber\n[\xC3\x9C]ber alles[.]\n")
                         .texts;
    ASSERT_EQ(run.classTexts.size(), 1U);

    SDL_Event keyDown = event(SDL_KEYDOWN);
    keyDown.key.keysym.scancode = SDL_SCANCODE_LEFTBRACKET;
    keyDown.key.keysym.mod = KMOD_LSHIFT;
    SDL_Event text = event(SDL_TEXTINPUT);
    std::strcpy(text.text.text, "\xC3\x9C");
    KeyMapper mapper;
    KeyInput typed = mapper.take(keyDown);
    const KeyInput textKeys = mapper.take(text);
    typed.keys.insert(typed.keys.end(), textKeys.keys.begin(), textKeys.keys.end());
    const KeyInput flushed = mapper.flush();
    typed.keys.insert(typed.keys.end(), flushed.keys.begin(), flushed.keys.end());
    // The results of both events and of the flush are gathered first, so a count of one shows that
    // press and text did not each give a key.
    ASSERT_EQ(typed.keys.size(), 1U);

    loginAs(run, "KIM", "OPA");
    run.type("8")
        .waitFor("MISTAKES TO CORRECT :  2")
        .then([&] {
            EXPECT_EQ(run.m.trimmedRow(2),
                      "\x81"
                      "ber alles");
        })
        .type("\r")
        .waitFor("TYPE THE CORRECT LETTER OR SYMBOL HERE")
        .press(typed.keys[0])
        .waitFor("MISTAKES TO CORRECT :  1")
        .then([&] {
            EXPECT_EQ(run.m.trimmedRow(2),
                      "\x9A"
                      "ber alles");
            // The blank at the end is the full stop still missing, which the trimmed screen row
            // can't show.
            EXPECT_EQ(run.state().slot(8).workingText,
                      "\x9A"
                      "ber alles ");
        });
    EXPECT_EQ(run.run(), LessonDriver::kStopped);
    EXPECT_EQ(run.actionsLeft(), 0u);
}

}  // namespace
