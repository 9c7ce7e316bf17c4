// The character writer on any bytes from any cursor position, against a model
// of the text grid: after every operation the same cursor, the same owed
// scroll, the same count of characters handled and of tones, and in the end
// the same text read back from the pixels.
//
// Input: operations, each an operation byte and its arguments: printText and
// writeRaw take a length byte and that many bytes, tabTo a byte for n,
// moveCursor a row byte and a column byte (out of range too); newLine and
// clearScreen take nothing.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/screen.h"
#include "platform/screen_reader.h"

namespace {

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

struct CountedBells final : WriterEvents {
    int bells = 0;
    void bell() override { ++bells; }
};

class GridModel {
public:
    GridModel() { clear(); }

    int bells = 0;
    int row = 1;
    int column = 1;
    bool wrapPending = false;
    std::array<std::string, kTextRows> grid;

    void clear()
    {
        grid.fill(std::string(kTextColumns, ' '));
        row = 1;
        column = 1;
        wrapPending = false;
    }

    bool moveCursor(int r, int c)
    {
        if (r < 1 || r > kTextRows || c < 1 || c > kTextColumns) {
            return false;
        }
        row = r;
        column = c;
        wrapPending = false;
        return true;
    }

    int writeRaw(std::string_view text)
    {
        for (std::size_t i = 0; i < text.size(); ++i) {
            put(static_cast<std::uint8_t>(text[i]), i + 1 == text.size());
        }
        return static_cast<int>(text.size());
    }

    // A text that fits on a row is never split.
    int printText(std::string_view text)
    {
        const int length = static_cast<int>(text.size());
        if (length == 0) {
            return 0;
        }
        int handled = 0;
        if (column + length - 1 > kTextColumns && length <= kTextColumns) {
            handled = newLine();
        }
        return handled + writeRaw(text);
    }

    int newLine()
    {
        put(13, true);
        return 1;
    }

    int tabTo(int n)
    {
        const int target = n >= 1 && n <= 256 ? (n - 1) % kTextColumns + 1 : 1;
        int handled = 0;
        if (target < column) {
            handled = newLine();
        }
        const int blanks = target - column;
        for (int i = 0; i < blanks; ++i) {
            put(' ', i + 1 == blanks);
        }
        return handled + std::max(blanks, 0);
    }

private:
    void scroll()
    {
        for (int r = 1; r < kScrollRows; ++r) {
            grid[r - 1] = grid[r];
        }
        grid[kScrollRows - 1] = std::string(kTextColumns, ' ');
    }

    void lineEnd()
    {
        column = 1;
        if (++row >= kTextRows) {
            row = kScrollRows;
            scroll();
        }
    }

    void put(std::uint8_t code, bool last)
    {
        if (wrapPending) {
            wrapPending = false;
            scroll();
        }
        switch (code) {
            case 7:
                ++bells;
                return;
            case 9: {
                const int blanks = 8 - (column - 1) % 8;
                for (int i = 0; i < blanks; ++i) {
                    put(' ', last && i + 1 == blanks);
                }
                return;
            }
            case 10:
            case 13:
                lineEnd();
                return;
            case 11:
                row = 1;
                column = 1;
                return;
            case 12:
                clear();
                return;
            case 28:
                if (column < kTextColumns) {
                    ++column;
                } else if (row < kScrollRows) {
                    ++row;
                    column = 1;
                }
                return;
            case 29:
                if (column > 1) {
                    --column;
                } else if (row > 1) {
                    --row;
                    column = kTextColumns;
                }
                return;
            case 30:
                row = std::max(row - 1, 1);
                return;
            case 31:
                if (row < kScrollRows) {
                    ++row;
                }
                return;
            default:
                break;
        }
        // The blank glyphs 0 and 255 read back as 32.
        grid[row - 1][column - 1] = static_cast<char>(code == 0 || code == 255 ? ' ' : code);
        if (++column <= kTextColumns) {
            return;
        }
        column = 1;
        if (++row < kTextRows) {
            return;
        }
        row = kScrollRows;
        if (last) {
            wrapPending = true;
        } else {
            scroll();
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CountedBells events;
    Screen screen(events);
    screen.setGraphicsMode();
    screen.clearScreen();
    GridModel model;

    std::size_t at = 0;
    auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
    while (at < size) {
        const int operation = next() % 6;
        int handled = 0;
        int expected = 0;
        if (operation <= 1) {
            const std::size_t length = std::min<std::size_t>(next(), size - at);
            const std::string_view text(reinterpret_cast<const char*>(data + at), length);
            at += length;
            handled = operation == 0 ? screen.printText(text) : screen.writeRaw(text);
            expected = operation == 0 ? model.printText(text) : model.writeRaw(text);
        } else if (operation == 2) {
            handled = screen.newLine();
            expected = model.newLine();
        } else if (operation == 3) {
            const int n = static_cast<std::int8_t>(next()) * 3;
            handled = screen.tabTo(n);
            expected = model.tabTo(n);
        } else if (operation == 4) {
            const int row = next() % (kTextRows + 2);
            const int column = next() % (kTextColumns + 2);
            handled = screen.moveCursor(row, column);
            expected = model.moveCursor(row, column);
        } else {
            screen.clearScreen();
            model.clear();
        }
        check(handled == expected);
        check(screen.cursor() == (Cell{model.row, model.column}));
        check(screen.state().wrapPending == model.wrapPending);
        check(events.bells == model.bells);
    }
    for (int r = 1; r <= kTextRows; ++r) {
        check(rowText(screen.framebuffer(), r) == model.grid[r - 1]);
    }
    for (const std::uint8_t pixel : screen.framebuffer().pixels) {
        check(pixel == 0 || pixel == 3);
    }
    return 0;
}
