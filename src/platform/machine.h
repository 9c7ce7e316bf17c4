// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/host_interfaces.h"
#include "platform/keyboard.h"
#include "platform/machine_view.h"
#include "platform/number.h"
#include "platform/screen.h"
#include "platform/tone_queue.h"

struct MachineHost {
    Pacer& pacer;
    HostClock& clock;
    ToneSink& tones;
    FileSystem& files;
};

// The emulated PC of one process: screen, keyboard, F10 trap, tones, program
// clock and output files, offered to the lesson as its services. Its host
// sees it through MachineView.
class Machine final : public MachineView {
public:
    explicit Machine(MachineHost host);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Screen and keyboard.
    void setGraphicsMode();
    void setColors(int background, int palette);
    void clearScreen();
    void moveCursor(int row, int column);
    void printText(std::string_view text);
    void printNumber(Number n);
    void newLine();
    void tabTo(int n);
    void beep();
    void drawPath(std::string_view commands);
    Key pollKey();
    std::string readLine(std::string_view prompt);
    void hideKeyLabels();
    // F10 is the only key with a trap; `key` names it as the lesson's calls do.
    void trapFunctionKey(FunctionKey key, int routine);
    void checkTraps();
    void suspendTrap(FunctionKey key);
    void pause(int n);

    // Numbers, date and time.
    std::string numberText(Number n);
    std::string displayText(Number n);
    CalendarTime clockTime();
    std::string dateText();
    std::string timeText();

    // Output files.
    // What the current folder holds under a name on disk (see FileSystem).
    std::optional<std::string> fileContents(const std::string& diskName);
    // The record length has no effect on a file opened for output; the score
    // file passes it as its steps say. `nameTaken` as OutputFiles takes it.
    void openOutput(std::string_view name, int fileNumber, int recordLength,
                    Existing existing = Existing::replace, NameTaken nameTaken = {});
    void writeItem(int fileNumber, std::string_view text);
    void writeItem(int fileNumber, Number n);
    void nextZone(int fileNumber);
    void endRecord(int fileNumber);
    void closeFile(int fileNumber);

    // The end of the program.
    [[noreturn]] void endProgram();
    [[noreturn]] void restartProgram();
    [[noreturn]] void runtimeError(int code);
    // Names the step of the lesson that a run-time error report points at.
    void setProgramCounter(int position) { programCounter_ = position; }

    // Host side.
    void pressKey(const Key& key) override { keyboard_.press(key); }
    void requestClose() override { closeRequested_ = true; }
    const Screen& screen() const override { return screen_; }
    const Keyboard& keyboard() const { return keyboard_; }
    std::int64_t nowUs() const override { return nowUs_; }
    int beepCount() const override { return beepCount_; }
    Rest rest() override;
    std::int64_t skipRest(std::int64_t untilUs) override;

private:
    // The machine as a key poll that found nothing left it, to tell whether
    // the passes up to a later poll change anything.
    struct PassRecord {
        std::uint64_t polls = 0;
        std::uint64_t keysTaken = 0;
        std::uint64_t effects = 0;
        std::int64_t atUs = 0;
        std::int64_t passUs = 0;  // since the record before, when those passes repeated
        Framebuffer pixels;
        ScreenState state;
    };

    // Sounds the bells a write met, at the moment the write began, then
    // charges its characters.
    void charge(const Written& written);
    void bell();
    void spend(std::int64_t us);
    bool passRepeated();
    void reachBoundary(Boundary boundary);
    void checkTrapsAt(Boundary boundary);
    void waitUntil(std::int64_t us);
    Key waitForKey();
    void takeBackCharacter(std::string& line);
    void waitForTones();
    void fail(int code);
    void fileFailed(int fileNumber, int code);
    void keepLostFiles();
    [[nodiscard]] int closeAllFiles();

    MachineHost host_;
    Screen screen_;
    Keyboard keyboard_;
    ToneQueue toneQueue_;
    OutputFiles files_;
    // The step where each file failed, by file number.
    std::map<int, int> failedAt_;
    std::int64_t nowUs_ = 0;
    int beepCount_ = 0;
    int programCounter_ = 0;
    bool closeRequested_ = false;
    bool closeTaken_ = false;
    // The screen's generation when the last key poll found no key: the next
    // check of the traps is at rest if the screen has not changed since.
    std::optional<std::uint64_t> emptyPollGeneration_;

    // What the rest at a boundary is decided from.
    Boundary boundary_ = Boundary::step;
    std::int64_t waitEndUs_ = 0;      // of the pause or tone wait under way
    int pauseLeft_ = 0;               // iterations after the one just done
    std::uint64_t polls_ = 0;         // key polls so far
    std::uint64_t keysTaken_ = 0;     // by those polls
    std::uint64_t effects_ = 0;       // tones queued, file operations and clock readings so far
    std::optional<PassRecord> pass_;  // made when a host first asks at an empty poll
};
