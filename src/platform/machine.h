#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/host_interfaces.h"
#include "platform/keyboard.h"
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
// clock and output files, offered to the lesson as its services.
class Machine final : private WriterEvents {
public:
    explicit Machine(MachineHost host);
    ~Machine() override;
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
    // file passes it as its steps say.
    void openOutput(std::string_view name, int fileNumber, int recordLength,
                    Existing existing = Existing::replace);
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
    void pressKey(const Key& key) { keyboard_.press(key); }
    void requestClose() { closeRequested_ = true; }
    const Screen& screen() const { return screen_; }
    const Keyboard& keyboard() const { return keyboard_; }
    std::int64_t nowUs() const { return nowUs_; }
    int beepCount() const { return beepCount_; }
    bool fileOpen(int fileNumber) const { return files_.find(fileNumber) != nullptr; }

private:
    void bell() override;
    void spend(std::int64_t us);
    void reachBoundary(Boundary boundary);
    void checkTrapsAt(Boundary boundary);
    void waitUntil(std::int64_t us);
    Key waitForKey();
    void takeBackCharacter(std::string& line);
    void waitForTones();
    void fail(int code);
    void fileFailed(int fileNumber, int code);
    void keepLostFiles();
    int closeAllFiles();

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
};
