// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The codes of a PC keyboard as pollKey reports them: a character code, or
// character 0 followed by one of the scan codes below (kScan...).

// Character codes.
constexpr unsigned char kBackspace = 8;
constexpr unsigned char kTab = 9;
constexpr unsigned char kCtrlEnter = 10;
constexpr unsigned char kEnter = 13;
constexpr unsigned char kEscape = 27;  // also Ctrl with [
constexpr unsigned char kCtrlBackslash = 28;
// Written to the screen, character 29 moves the text cursor one cell left, so
// the exercise takes it as "left". Only Ctrl with ] gives it; no cursor key does.
constexpr unsigned char kCtrlRightBracket = 29;
constexpr unsigned char kCtrlCaret = 30;
constexpr unsigned char kCtrlMinus = 31;
constexpr unsigned char kSpace = 32;
constexpr unsigned char kCtrlBackspace = 127;
constexpr unsigned char kCtrlA = 1;  // Ctrl with a letter: 1 to 26

// Scan codes of keys that type no character, and of Alt combinations.
constexpr unsigned char kScanAltEscape = 1;
constexpr unsigned char kScanCtrlAt = 3;  // Ctrl with 2
constexpr unsigned char kScanAltBackspace = 14;
constexpr unsigned char kScanShiftTab = 15;
constexpr unsigned char kScanCtrlTab = 148;
constexpr unsigned char kScanAlt1 = 120;  // the row of digits: Alt with 1 to 9, then 0
constexpr unsigned char kScanAltMinus = 130;
constexpr unsigned char kScanAltEquals = 131;

// F1 to F10 are consecutive in each of their four forms; F11 and F12 came
// later and have codes of their own.
constexpr unsigned char kScanF1 = 59;
constexpr unsigned char kScanF10 = 68;
constexpr unsigned char kScanShiftF1 = 84;
constexpr unsigned char kScanShiftF10 = 93;
constexpr unsigned char kScanCtrlF1 = 94;
constexpr unsigned char kScanCtrlF10 = 103;
constexpr unsigned char kScanAltF1 = 104;
constexpr unsigned char kScanAltF10 = 113;
constexpr unsigned char kScanF11 = 133;
constexpr unsigned char kScanF12 = 134;
constexpr unsigned char kScanShiftF11 = 135;
constexpr unsigned char kScanShiftF12 = 136;
constexpr unsigned char kScanCtrlF11 = 137;
constexpr unsigned char kScanCtrlF12 = 138;
constexpr unsigned char kScanAltF11 = 139;
constexpr unsigned char kScanAltF12 = 140;

enum class KeyForm { plain, shift, ctrl, alt };

// The scan code of F1 to F12 in one of its forms.
constexpr unsigned char functionKeyScan(int number, KeyForm form)
{
    constexpr unsigned char firstOfForm[] = {kScanF1, kScanShiftF1, kScanCtrlF1, kScanAltF1};
    constexpr unsigned char elevenOfForm[] = {kScanF11, kScanShiftF11, kScanCtrlF11, kScanAltF11};
    const auto f = static_cast<int>(form);
    return static_cast<unsigned char>(number <= 10 ? firstOfForm[f] + number - 1
                                                   : elevenOfForm[f] + number - 11);
}

// The cursor keys and their neighbours, plain (Shift gives the same code).
constexpr unsigned char kScanHome = 71;
constexpr unsigned char kScanUp = 72;
constexpr unsigned char kScanPageUp = 73;
constexpr unsigned char kScanLeft = 75;
constexpr unsigned char kScanRight = 77;
constexpr unsigned char kScanEnd = 79;
constexpr unsigned char kScanDown = 80;
constexpr unsigned char kScanPageDown = 81;
constexpr unsigned char kScanInsert = 82;
constexpr unsigned char kScanDelete = 83;
// With Ctrl.
constexpr unsigned char kScanCtrlLeft = 115;
constexpr unsigned char kScanCtrlRight = 116;
constexpr unsigned char kScanCtrlEnd = 117;
constexpr unsigned char kScanCtrlPageDown = 118;
constexpr unsigned char kScanCtrlHome = 119;
constexpr unsigned char kScanCtrlPageUp = 132;
constexpr unsigned char kScanCtrlUp = 141;
constexpr unsigned char kScanCtrlDown = 145;
constexpr unsigned char kScanCtrlInsert = 146;
constexpr unsigned char kScanCtrlDelete = 147;
// With Alt: the plain code plus 80.
constexpr unsigned char kScanAltHome = 151;
constexpr unsigned char kScanAltUp = 152;
constexpr unsigned char kScanAltPageUp = 153;
constexpr unsigned char kScanAltLeft = 155;
constexpr unsigned char kScanAltRight = 157;
constexpr unsigned char kScanAltEnd = 159;
constexpr unsigned char kScanAltDown = 160;
constexpr unsigned char kScanAltPageDown = 161;
constexpr unsigned char kScanAltInsert = 162;
constexpr unsigned char kScanAltDelete = 163;
