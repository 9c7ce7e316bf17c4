// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/character_writer.h"
#include "platform/path_language.h"

inline constexpr int kScreenWidthPx = 320;
inline constexpr int kScreenHeightPx = 200;
inline constexpr int kCellPx = 8;
// Text is written in colour 3 only: nothing in the lesson chooses another.
inline constexpr std::uint8_t kTextColour = 3;

// Colour numbers 0-3, one byte a pixel, row by row from the top-left corner.
struct Framebuffer {
    std::array<std::uint8_t, kScreenWidthPx * kScreenHeightPx> pixels{};

    std::uint8_t at(int xPx, int yPx) const { return pixels[yPx * kScreenWidthPx + xPx]; }
    std::uint8_t& at(int xPx, int yPx) { return pixels[yPx * kScreenWidthPx + xPx]; }
    bool operator==(const Framebuffer&) const = default;
};

struct ScreenState {
    bool graphicsOn = false;
    int backgroundColour = 0;
    int palette = 0;
    int cursorRow = 1;
    int cursorColumn = 1;
    bool wrapPending = false;
    std::int16_t penX = 0;
    std::int16_t penY = 0;
    int penColour = 0;
    bool operator==(const ScreenState&) const = default;
};

// What a write did: the characters it handled and the bells among them. The
// screen makes no sound: its caller sounds the bells once the write is done.
struct Written {
    int characters = 0;
    int bells = 0;
};

// The screen: its state and its pixels, drawn as the character writer's rules
// and the path language say. It knows nothing of time; callers charge what
// they report.
class Screen {
public:
    const ScreenState& state() const { return state_; }
    const Framebuffer& framebuffer() const { return framebuffer_; }
    // Grows whenever a pixel may have changed; hosts compare it to skip work.
    std::uint64_t generation() const { return generation_; }
    Cell cursor() const { return {state_.cursorRow, state_.cursorColumn}; }

    void setGraphicsMode();
    void leaveGraphicsMode();
    void setColors(int background, int palette);
    void clearScreen();
    // False when the cell is out of range (the caller reports error 5).
    bool moveCursor(int row, int column);
    void resetPenColour() { state_.penColour = 0; }

    Written printText(std::string_view text);  // with the fitting rule
    Written writeRaw(std::string_view text);   // without it (line entry prompt, echo)
    // Each returns the number of characters the writer handled.
    int newLine();
    int tabTo(int n);

    // Returns the number of commands carried out, or -1 for a character that
    // is no command or drawing outside the graphics mode (error 5).
    int drawPath(std::string_view commands);

    // Line entry shows the cell at the cursor inverted (colour c as 3 - c),
    // and takes a character back by blanking the cell before the cursor.
    void invertCell(Cell cell);
    void blankPreviousCell();

private:
    TextCursor textCursor() const { return {cursor(), state_.wrapPending}; }
    void setTextCursor(const TextCursor& cursor);
    void writeCharacter(std::uint8_t code, bool lastOfOperation);
    void scroll();
    void drawGlyph(std::uint8_t code, Cell cell);
    void fillCell(Cell cell, std::uint8_t colour);
    void drawLine(const PathLine& line);
    void touch() { ++generation_; }

    ScreenState state_;
    Framebuffer framebuffer_;
    std::uint64_t generation_ = 0;
    int bellsMet_ = 0;  // by the write under way
    // The last path traced, kept for the storage of its lines.
    PathTrace trace_;
};
