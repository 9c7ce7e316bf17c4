// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/machine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/format.h"
#include "platform/pc_keys.h"
#include "platform/program_exits.h"
#include "platform/run_time_errors.h"
#include "platform/speed_model.h"

namespace {

constexpr int kLongestLine = 255;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

// Leading blanks are skipped; a double quote takes the text up to the next one,
// anything else the text up to the first comma.
std::string lineResult(const std::string& line)
{
    std::size_t start = 0;
    while (start < line.size() && isBlank(line[start])) {
        ++start;
    }
    if (start < line.size() && line[start] == '"') {
        const std::size_t close = line.find('"', start + 1);
        return line.substr(start + 1, close == std::string::npos ? std::string::npos : close - start - 1);
    }
    const std::size_t comma = line.find(',', start);
    return line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
}

bool isTakeBack(const Key& key)
{
    return key == characterKey(kBackspace) || key == scanKey(kScanLeft);
}

}  // namespace

Machine::Machine(MachineHost host) : host_(host), files_(host.files) {}

// A run that ends without endProgram (a host that stopped it) still puts its
// files in place or keeps them elsewhere; there is no one left to tell.
Machine::~Machine()
{
    static_cast<void>(closeAllFiles());
}

void Machine::spend(std::int64_t us)
{
    nowUs_ += us;
}

void Machine::reachBoundary(Boundary boundary)
{
    boundary_ = boundary;
    host_.pacer.reached(*this, boundary);
    if (closeRequested_ && !closeTaken_) {
        // Taken once: the program is ending, and keeps its score on the way.
        closeTaken_ = true;
        throw CloseRequested{};
    }
}

void Machine::waitUntil(std::int64_t us)
{
    waitEndUs_ = us;
    while (nowUs_ < us) {
        spend(std::min(speed::kToneWaitSliceUs, us - nowUs_));
        boundary_ = Boundary::toneWait;
        host_.pacer.reached(*this, Boundary::toneWait);
    }
}

Rest Machine::rest()
{
    RestFacts facts;
    facts.boundary = boundary_;
    facts.nowUs = nowUs_;
    const FunctionKeyTrap& trap = keyboard_.trap();
    facts.inputWaiting = keyboard_.hasKey() || trap.pending || closeRequested_;
    facts.passRepeated = boundary_ == Boundary::emptyPoll && passRepeated();
    facts.passUs = pass_ ? pass_->passUs : 0;
    facts.tonesEndUs = toneQueue_.allFinishedAt(nowUs_);
    facts.waitEndUs = waitEndUs_;
    return restAt(facts);
}

// Asked at an empty poll: compares the machine with the record of an earlier
// empty poll, or makes one for a later poll to compare with.
bool Machine::passRepeated()
{
    if (pass_ && pass_->polls == polls_) {
        return pass_->passUs > 0;
    }
    if (pass_ && pass_->keysTaken == keysTaken_ && pass_->effects == effects_ &&
        pass_->state == screen_.state() && pass_->pixels == screen_.framebuffer()) {
        pass_->passUs = nowUs_ - pass_->atUs;
    } else {
        pass_ = PassRecord{polls_, keysTaken_, effects_, nowUs_, 0, screen_.framebuffer(), screen_.state()};
    }
    pass_->polls = polls_;
    pass_->atUs = nowUs_;
    return pass_->passUs > 0;
}

std::int64_t Machine::skipRest(std::int64_t untilUs)
{
    const Rest now = rest();
    if (now.kind == RestKind::none) {
        return 0;
    }
    const std::int64_t limitUs = now.kind == RestKind::untilTime ? std::min(untilUs, now.endsUs) : untilUs;
    const std::int64_t repeats = std::max<std::int64_t>(0, (limitUs - nowUs_) / now.repeatUs);
    const std::int64_t skippedUs = repeats * now.repeatUs;
    nowUs_ += skippedUs;
    if (boundary_ == Boundary::pause) {
        pauseLeft_ -= static_cast<int>(repeats);
    }
    if (pass_) {
        pass_->atUs += skippedUs;
    }
    return skippedUs;
}

void Machine::waitForTones()
{
    waitUntil(toneQueue_.allFinishedAt(nowUs_));
}

void Machine::fail(int code)
{
    if (code != 0) {
        runtimeError(code);
    }
}

// Screen and keyboard.

void Machine::setGraphicsMode()
{
    screen_.setGraphicsMode();
}

void Machine::setColors(int background, int palette)
{
    screen_.setColors(background, palette);
}

void Machine::clearScreen()
{
    screen_.clearScreen();
}

void Machine::moveCursor(int row, int column)
{
    if (!screen_.moveCursor(row, column)) {
        runtimeError(kIllegalArgument);
    }
}

void Machine::charge(const Written& written)
{
    for (int i = 0; i < written.bells; ++i) {
        bell();
    }
    spend(speed::kCharacterUs * written.characters);
}

void Machine::printText(std::string_view text)
{
    charge(screen_.printText(text));
}

void Machine::printNumber(Number n)
{
    printText(displayText(n));
}

void Machine::newLine()
{
    spend(speed::kCharacterUs * screen_.newLine());
}

void Machine::tabTo(int n)
{
    spend(speed::kCharacterUs * screen_.tabTo(n));
}

void Machine::beep()
{
    charge(screen_.writeRaw("\a"));
}

void Machine::bell()
{
    ++beepCount_;
    ++effects_;
    waitUntil(toneQueue_.roomAt(nowUs_));
    const std::int64_t startUs = toneQueue_.add(nowUs_);
    host_.tones.toneQueued(startUs, kToneFrequencyHz, kToneDurationUs);
}

void Machine::drawPath(std::string_view commands)
{
    const int carriedOut = screen_.drawPath(commands);
    if (carriedOut < 0) {
        runtimeError(kIllegalArgument);
    }
    spend(speed::kPathCommandUs * carriedOut);
}

Key Machine::pollKey()
{
    spend(speed::kPollKeyUs);
    ++polls_;
    std::optional<Key> key = keyboard_.take();
    keysTaken_ += key ? 1 : 0;
    emptyPollGeneration_ = key ? std::nullopt : std::optional(screen_.generation());
    return key ? *key : Key();
}

Key Machine::waitForKey()
{
    for (;;) {
        if (std::optional<Key> key = keyboard_.take()) {
            return *key;
        }
        spend(speed::kPollKeyUs);
        reachBoundary(Boundary::lineEntry);
    }
}

void Machine::takeBackCharacter(std::string& line)
{
    line.pop_back();
    screen_.blankPreviousCell();
    spend(speed::kCharacterUs);
}

std::string Machine::readLine(std::string_view prompt)
{
    charge(screen_.writeRaw(prompt));
    charge(screen_.writeRaw("? "));
    std::string line;
    for (;;) {
        screen_.invertCell(screen_.cursor());
        const Key key = waitForKey();
        screen_.invertCell(screen_.cursor());
        if (key == characterKey(kEnter)) {
            break;
        }
        if (isTakeBack(key)) {
            if (!line.empty()) {
                takeBackCharacter(line);
            }
        } else if (key == characterKey(kEscape)) {
            while (!line.empty()) {
                takeBackCharacter(line);
            }
        } else if (static_cast<int>(line.size()) < kLongestLine) {
            const char code = key.isScan() ? '\0' : static_cast<char>(key.code());
            line.push_back(code);
            charge(screen_.writeRaw(std::string_view(&code, 1)));
        }
    }
    newLine();
    return lineResult(line);
}

// The label line of the function keys is never shown on this machine, so row
// 25 is always the program's; the start-up still switches it off, as its steps say.
void Machine::hideKeyLabels() {}

void Machine::trapFunctionKey(FunctionKey, int routine)
{
    FunctionKeyTrap& trap = keyboard_.trap();
    if (trap.running) {
        return;
    }
    trap.routine = routine;
    trap.armed = true;
}

void Machine::checkTraps()
{
    const bool afterEmptyPoll = emptyPollGeneration_ == screen_.generation();
    checkTrapsAt(afterEmptyPoll ? Boundary::emptyPoll : Boundary::step);
}

void Machine::checkTrapsAt(Boundary boundary)
{
    emptyPollGeneration_.reset();
    reachBoundary(boundary);
    FunctionKeyTrap& trap = keyboard_.trap();
    if (trap.pending && trap.armed && trap.routine != 0) {
        trap.pending = false;
        trap.armed = false;
        trap.running = true;
        throw TrapEntered{trap.routine};
    }
}

void Machine::suspendTrap(FunctionKey)
{
    FunctionKeyTrap& trap = keyboard_.trap();
    trap.armed = false;
    trap.pending = false;
    trap.running = true;
}

// A host may skip iterations at a boundary (skipRest), which counts them off.
void Machine::pause(int n)
{
    pauseLeft_ = n;
    while (pauseLeft_ > 0) {
        --pauseLeft_;
        spend(speed::kPauseIterationUs);
        waitEndUs_ = nowUs_ + speed::kPauseIterationUs * pauseLeft_;
        checkTrapsAt(Boundary::pause);
    }
}

// Numbers, date and time.

std::string Machine::numberText(Number n)
{
    if (!std::isfinite(n)) {
        runtimeError(kOverflow);
    }
    return ::numberText(n);
}

std::string Machine::displayText(Number n)
{
    return numberText(n) + " ";
}

CalendarTime Machine::clockTime()
{
    ++effects_;
    return host_.clock.now(nowUs_);
}

std::string Machine::dateText()
{
    return ::dateText(clockTime());
}

std::string Machine::timeText()
{
    return ::timeText(clockTime());
}

// Output files.

std::optional<std::string> Machine::fileContents(const std::string& diskName)
{
    ++effects_;
    return host_.files.fileContents(diskName);
}

void Machine::openOutput(std::string_view name, int fileNumber, int, Existing existing, NameTaken nameTaken)
{
    ++effects_;
    fileFailed(fileNumber, files_.openOutput(name, fileNumber, existing, std::move(nameTaken)));
}

void Machine::writeItem(int fileNumber, std::string_view text)
{
    ++effects_;
    fileFailed(fileNumber, files_.writeText(fileNumber, text));
}

void Machine::writeItem(int fileNumber, Number n)
{
    writeItem(fileNumber, displayText(n));
}

void Machine::nextZone(int fileNumber)
{
    ++effects_;
    fileFailed(fileNumber, files_.nextZone(fileNumber));
}

void Machine::endRecord(int fileNumber)
{
    ++effects_;
    fileFailed(fileNumber, files_.endRecord(fileNumber));
}

void Machine::closeFile(int fileNumber)
{
    ++effects_;
    const int code = files_.closeFile(fileNumber);
    keepLostFiles();
    const auto failed = failedAt_.find(fileNumber);
    if (failed != failedAt_.end()) {
        programCounter_ = failed->second;
        failedAt_.erase(failed);
    }
    fail(code);
}

// A failure of the disk is reported when its file is closed, at the step that
// met it: until then the file takes its bytes in memory, so that the whole
// file can be kept elsewhere. A file number or name the program got wrong
// opens no file and is reported at once.
void Machine::fileFailed(int fileNumber, int code)
{
    if (code == 0) {
        return;
    }
    if (files_.find(fileNumber) == nullptr) {
        runtimeError(code);
    }
    failedAt_.emplace(fileNumber, programCounter_);
}

void Machine::keepLostFiles()
{
    for (LostFile& file : files_.takeLostFiles()) {
        file.time = clockTime();
        host_.files.keepLostFile(file);
    }
}

int Machine::closeAllFiles()
{
    const int code = files_.closeAll();
    keepLostFiles();
    if (!failedAt_.empty()) {
        programCounter_ = failedAt_.begin()->second;
        failedAt_.clear();
    }
    return code;
}

// The end of the program.

void Machine::endProgram()
{
    waitForTones();
    host_.tones.silence();
    fail(closeAllFiles());
    screen_.leaveGraphicsMode();
    throw ProgramExit{0};
}

void Machine::restartProgram()
{
    fail(closeAllFiles());
    keyboard_.resetTrap();
    screen_.resetPenColour();
    toneQueue_.clear();
    host_.tones.silence();
    throw ProgramRestart{};
}

void Machine::runtimeError(int code)
{
    waitForTones();
    std::string report = "Error" + ::displayText(static_cast<Number>(code));
    if (code < 256) {
        report += " at pgm-ctr:" + ::displayText(static_cast<Number>(programCounter_));
    }
    screen_.newLine();
    screen_.printText(report);
    std::fprintf(stderr, "%s\n", report.c_str());
    host_.tones.silence();
    // The error being reported is the one that counts.
    static_cast<void>(closeAllFiles());
    screen_.leaveGraphicsMode();
    throw ProgramExit{code};
}
