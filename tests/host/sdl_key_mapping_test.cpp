// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/sdl/key_mapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "support/shown_keys.h"

namespace {

// Feeds hand-made SDL events to a KeyMapper and compares the keys that come out with the numbers
// of a PC keyboard. Events go through in batches: each is taken in order and a flush ends the
// batch, which settles a key the mapper is still holding back. The first test gives every case a
// new mapper, the second keeps one mapper over several batches to check what it remembers, and the
// third checks the rule behind that memory, nextTextRule, without a mapper.
SDL_Event keyDown(SDL_Scancode scancode, Uint16 mod = KMOD_NONE)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    event.key.keysym.mod = mod;
    return event;
}

// Starts from a key press and overwrites both the type and the state, since the two fields of an
// SDL event have to agree.
SDL_Event keyUp(SDL_Scancode scancode)
{
    SDL_Event event = keyDown(scancode);
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    return event;
}

SDL_Event text(const char* utf8)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // The event was zeroed and the last byte is left out of the copy, so the text stays terminated
    // even if the source fills the buffer.
    std::strncpy(event.text.text, utf8, sizeof(event.text.text) - 1);
    return event;
}

Key ch(unsigned char code)
{
    return characterKey(code);
}

Key sc(unsigned char scanCode)
{
    return scanKey(scanCode);
}

// Both toggles default to false, so a row that leaves them out also checks that the window does
// nothing. A single true after the keys expects the fullscreen toggle; false, true expects the
// contrast toggle.
struct Case {
    const char* what;
    std::vector<SDL_Event> events;  // one batch, as the window takes them
    std::vector<Key> keys;
    bool toggleFullscreen = false;
    bool toggleContrast = false;
};

// Joins the keys in the order they came and keeps a toggle once any event has set it. The mapper
// is passed by reference because its state must live on into the caller's next batch.
KeyInput mapBatch(KeyMapper& mapper, const std::vector<SDL_Event>& events)
{
    KeyInput all;
    const auto add = [&all](const KeyInput& input) {
        all.keys.insert(all.keys.end(), input.keys.begin(), input.keys.end());
        all.toggleFullscreen = all.toggleFullscreen || input.toggleFullscreen;
        all.toggleContrast = all.toggleContrast || input.toggleContrast;
    };
    for (const SDL_Event& event : events) {
        add(mapper.take(event));
    }
    // Without the flush, right Alt+X with no text event would give nothing: the key is held back
    // in case a character follows, and only the end of the batch turns it into scan code 45.
    add(mapper.flush());
    return all;
}

// The codes are the PC's own numbers, not the names of pc_keys.h, so that a
// wrong name there is caught too.
TEST(KeyMapping, GivesTheCodesOfAPcKeyboard)
{
    // Where several modifiers are down, Alt wins over Ctrl and Ctrl over Shift: F10 gives 113 with
    // Ctrl+Alt and 103 with Ctrl+Shift. The function keys run in steps of one within each state,
    // so F1 to F10 are 59 to 68 plain and 84 to 93 with Shift. Character codes above 127 belong to
    // the PC's code page, where o umlaut is 0x94; the euro sign has no place there. Its row
    // expects no key at all, because the text event settles the held AltGr key even though its
    // character is dropped.
    const Case cases[] = {
        // F10 in every Shift, Ctrl and Alt state, Num Lock and Caps Lock aside.
        {"F10", {keyDown(SDL_SCANCODE_F10)}, {sc(68)}},
        {"Shift+F10", {keyDown(SDL_SCANCODE_F10, KMOD_LSHIFT)}, {sc(93)}},
        {"Ctrl+F10", {keyDown(SDL_SCANCODE_F10, KMOD_RCTRL)}, {sc(103)}},
        {"Alt+F10", {keyDown(SDL_SCANCODE_F10, KMOD_LALT)}, {sc(113)}},
        {"right Alt+F10", {keyDown(SDL_SCANCODE_F10, KMOD_RALT)}, {sc(113)}},
        {"Ctrl+Shift+F10", {keyDown(SDL_SCANCODE_F10, KMOD_LCTRL | KMOD_LSHIFT)}, {sc(103)}},
        {"Ctrl+Alt+F10", {keyDown(SDL_SCANCODE_F10, KMOD_LCTRL | KMOD_LALT)}, {sc(113)}},
        {"F10 with Num Lock and Caps Lock", {keyDown(SDL_SCANCODE_F10, KMOD_NUM | KMOD_CAPS)}, {sc(68)}},
        {"F1, Shift+F1, Ctrl+F1, Alt+F1",
         {keyDown(SDL_SCANCODE_F1), keyDown(SDL_SCANCODE_F1, KMOD_RSHIFT),
          keyDown(SDL_SCANCODE_F1, KMOD_LCTRL), keyDown(SDL_SCANCODE_F1, KMOD_LALT)},
         {sc(59), sc(84), sc(94), sc(104)}},
        // Keys without a character, main block and keypad with Num Lock off.
        {"cursor keys",
         {keyDown(SDL_SCANCODE_UP), keyDown(SDL_SCANCODE_LEFT), keyDown(SDL_SCANCODE_RIGHT),
          keyDown(SDL_SCANCODE_DOWN)},
         {sc(72), sc(75), sc(77), sc(80)}},
        {"Home End PgUp PgDn Ins Del",
         {keyDown(SDL_SCANCODE_HOME), keyDown(SDL_SCANCODE_END), keyDown(SDL_SCANCODE_PAGEUP),
          keyDown(SDL_SCANCODE_PAGEDOWN), keyDown(SDL_SCANCODE_INSERT), keyDown(SDL_SCANCODE_DELETE)},
         {sc(71), sc(79), sc(73), sc(81), sc(82), sc(83)}},
        {"keypad 4 and . without Num Lock",
         {keyDown(SDL_SCANCODE_KP_4), keyDown(SDL_SCANCODE_KP_PERIOD)},
         {sc(75), sc(83)}},
        {"keypad 4 with Num Lock types 4", {keyDown(SDL_SCANCODE_KP_4, KMOD_NUM), text("4")}, {ch('4')}},
        // Control characters.
        {"Enter, keypad Enter, Backspace, Tab, Esc",
         {keyDown(SDL_SCANCODE_RETURN), keyDown(SDL_SCANCODE_KP_ENTER), keyDown(SDL_SCANCODE_BACKSPACE),
          keyDown(SDL_SCANCODE_TAB), keyDown(SDL_SCANCODE_ESCAPE)},
         {ch(13), ch(13), ch(8), ch(9), ch(27)}},
        {"Ctrl+A, Ctrl+Z",
         {keyDown(SDL_SCANCODE_A, KMOD_LCTRL), keyDown(SDL_SCANCODE_Z, KMOD_RCTRL)},
         {ch(1), ch(26)}},
        {"Ctrl+] (and the text event it may bring)",
         {keyDown(SDL_SCANCODE_RIGHTBRACKET, KMOD_LCTRL), text("]")},
         {ch(29)}},
        {"Ctrl+[ Ctrl+\\ Ctrl+6 Ctrl+-",
         {keyDown(SDL_SCANCODE_LEFTBRACKET, KMOD_LCTRL), keyDown(SDL_SCANCODE_BACKSLASH, KMOD_LCTRL),
          keyDown(SDL_SCANCODE_6, KMOD_LCTRL), keyDown(SDL_SCANCODE_MINUS, KMOD_LCTRL)},
         {ch(27), ch(28), ch(30), ch(31)}},
        // Alt: the letter key's scan code, 120 to 129 for the digits.
        {"Alt+X gives only the key event", {keyDown(SDL_SCANCODE_X, KMOD_LALT), text("x")}, {sc(45)}},
        {"Alt+Q, Alt+M",
         {keyDown(SDL_SCANCODE_Q, KMOD_LALT), keyDown(SDL_SCANCODE_M, KMOD_LALT)},
         {sc(16), sc(50)}},
        {"Alt+1, Alt+0",
         {keyDown(SDL_SCANCODE_1, KMOD_LALT), keyDown(SDL_SCANCODE_0, KMOD_LALT)},
         {sc(120), sc(129)}},
        {"right Alt+X where it types nothing", {keyDown(SDL_SCANCODE_X, KMOD_RALT)}, {sc(45)}},
        // Characters as the layout types them, each once.
        {"a letter: key event and text event give one key",
         {keyDown(SDL_SCANCODE_A), text("a"), keyUp(SDL_SCANCODE_A)},
         {ch('a')}},
        {"Shift+S", {keyDown(SDL_SCANCODE_S, KMOD_LSHIFT), text("S")}, {ch('S')}},
        {"German layout: o umlaut on the US ; key",
         {keyDown(SDL_SCANCODE_SEMICOLON), text("\xC3\xB6")},
         {ch(0x94)}},
        {"German layout: AltGr+Q types @", {keyDown(SDL_SCANCODE_Q, KMOD_RALT), text("@")}, {ch('@')}},
        {"French layout: dead ^ then e",
         {keyDown(SDL_SCANCODE_LEFTBRACKET), keyDown(SDL_SCANCODE_E), text("\xC3\xAA")},
         {ch(0x88)}},
        {"a character outside the code page is dropped",
         {keyDown(SDL_SCANCODE_E, KMOD_RALT), text("\xE2\x82\xAC")},
         {}},
        {"dead ^ then x: a text of two characters",
         {keyDown(SDL_SCANCODE_LEFTBRACKET), keyDown(SDL_SCANCODE_X), text("^x")},
         {ch('^'), ch('x')}},
        // The window's own keys never reach the program.
        {"F11", {keyDown(SDL_SCANCODE_F11)}, {}, true},
        {"Alt+Enter", {keyDown(SDL_SCANCODE_RETURN, KMOD_LALT)}, {}, true},
        {"Alt+keypad Enter", {keyDown(SDL_SCANCODE_KP_ENTER, KMOD_RALT)}, {}, true},
        {"F12", {keyDown(SDL_SCANCODE_F12)}, {}, false, true},
        {"Shift+F12", {keyDown(SDL_SCANCODE_F12, KMOD_LSHIFT)}, {}, false, true},
        {"modifier keys alone",
         {keyDown(SDL_SCANCODE_LSHIFT, KMOD_LSHIFT), keyDown(SDL_SCANCODE_LALT, KMOD_LALT)},
         {}},
    };
    for (const Case& c : cases) {
        // A new mapper for each row keeps a text rule left by one case, such as dropping the next
        // text after Alt+X, from changing the next.
        KeyMapper mapper;
        const KeyInput input = mapBatch(mapper, c.events);
        EXPECT_EQ(shown(input.keys), shown(c.keys)) << c.what;
        EXPECT_EQ(input.toggleFullscreen, c.toggleFullscreen) << c.what;
        EXPECT_EQ(input.toggleContrast, c.toggleContrast) << c.what;
    }
}

// A key's text event counts only for the press that it belongs to: after Alt+X
// the next plain key types again, and a held-back AltGr key is settled by the
// batch's end, not by a text event that comes later.
TEST(KeyMapping, TakesEachPressOnceAcrossBatches)
{
    // The batches below share this mapper and depend on their order, as each starts with the text
    // rule that the one before left behind.
    KeyMapper mapper;
    // Alt+X is answered at the key press, so the rule becomes Drop and the "x" that follows is
    // ignored.
    EXPECT_EQ(shown(mapBatch(mapper, {keyDown(SDL_SCANCODE_X, KMOD_LALT), text("x")}).keys), shown({sc(45)}));
    // A plain key press sets the rule back to Take; otherwise this "x" would be lost as well.
    EXPECT_EQ(shown(mapBatch(mapper, {keyDown(SDL_SCANCODE_X), text("x")}).keys), shown({ch('x')}));
    // No text arrives, so the flush releases the held key as Alt+Y, scan code 21, and leaves the
    // rule at Drop.
    EXPECT_EQ(shown(mapBatch(mapper, {keyDown(SDL_SCANCODE_Y, KMOD_RALT)}).keys), shown({sc(21)}));
    // The batch has no key press to change the rule, so Drop still holds and the press that
    // already gave 21 does not give a "y" too.
    EXPECT_EQ(shown(mapBatch(mapper, {text("y")}).keys), shown({})) << "a late text of the same press";
    // Ctrl+] brings no text event here, and the pending Drop must not eat the "b" of the next key.
    EXPECT_EQ(shown(mapBatch(mapper, {keyDown(SDL_SCANCODE_RIGHTBRACKET, KMOD_LCTRL), keyDown(SDL_SCANCODE_B),
                                      text("b")})
                        .keys),
              shown({ch(29), ch('b')}));
}

// The text rule's whole table: every state and every event.
TEST(KeyMapping, TextRuleForEveryStateAndEvent)
{
    using R = TextRule;
    using E = KeyEvent;
    // The step lists the next rule, then whether the held key is released as an Alt key, then
    // whether the text is taken as characters.
    struct Row {
        R rule;
        E event;
        TextRuleStep step;
    };
    // A held key is released only from Hold, and a text is taken only from Take or Hold. AltGr+Q
    // shows the path: the press moves Take to Hold, then the text "@" moves Hold to Take with the
    // text taken and nothing released, so only "@" comes out.
    const Row rows[] = {
        {R::Take, E::Answered, {R::Drop, false, false}},
        {R::Take, E::Typing, {R::Take, false, false}},
        {R::Take, E::AltGr, {R::Hold, false, false}},
        {R::Take, E::Modifier, {R::Take, false, false}},
        {R::Take, E::Text, {R::Take, false, true}},  // several texts of one press all count
        {R::Take, E::BatchEnd, {R::Take, false, false}},
        {R::Drop, E::Answered, {R::Drop, false, false}},
        {R::Drop, E::Typing, {R::Take, false, false}},
        {R::Drop, E::AltGr, {R::Hold, false, false}},
        {R::Drop, E::Modifier, {R::Drop, false, false}},  // Alt+X, then Shift: X's text is still dropped
        {R::Drop, E::Text, {R::Drop, false, false}},
        {R::Drop, E::BatchEnd, {R::Drop, false, false}},
        // A key held back counts as Alt at the next key or the batch's end, and
        // then its late text is dropped; a text before that is the character.
        {R::Hold, E::Answered, {R::Drop, true, false}},
        {R::Hold, E::Typing, {R::Take, true, false}},
        {R::Hold, E::AltGr, {R::Hold, true, false}},
        {R::Hold, E::Modifier, {R::Drop, true, false}},
        {R::Hold, E::Text, {R::Take, false, true}},
        {R::Hold, E::BatchEnd, {R::Drop, true, false}},
    };
    // Both name lists are indexed by the enum's value, so their order must follow the enumerators.
    // They serve the failure messages only.
    const char* ruleNames[] = {"Take", "Drop", "Hold"};
    const char* eventNames[] = {"Answered", "Typing", "AltGr", "Modifier", "Text", "BatchEnd"};
    // The loops go through the 3 x 6 pairs instead of the rows, so that a pair without a row fails
    // the test.
    for (R rule : {R::Take, R::Drop, R::Hold}) {
        for (E event : {E::Answered, E::Typing, E::AltGr, E::Modifier, E::Text, E::BatchEnd}) {
            const std::string what =
                std::string(ruleNames[static_cast<int>(rule)]) + " + " + eventNames[static_cast<int>(event)];
            const auto row = std::find_if(std::begin(rows), std::end(rows),
                                          [&](const Row& r) { return r.rule == rule && r.event == event; });
            // This has to be an ASSERT: going on without a row would dereference the end of the
            // array.
            ASSERT_NE(row, std::end(rows)) << "no row for " << what;
            const TextRuleStep step = nextTextRule(rule, event);
            EXPECT_EQ(step.next, row->step.next) << what;
            EXPECT_EQ(step.releaseHeld, row->step.releaseHeld) << what;
            EXPECT_EQ(step.takeText, row->step.takeText) << what;
        }
    }
}

}  // namespace
