#pragma once
// A simulated amplifier flash loader on a pseudo-terminal. A thread serves
// the master side; the program under test opens the slave path as its port.
// It speaks boot mode (bit-rate match, write-control program, erase result)
// and program mode (erase command), takes blocks in chunks with their sums,
// keeps the flash contents per block, and can inject faults at a chosen
// exchange. It reads its flash layout from the same information file as the
// program, with its own small reader.
#include "sim/stallmeter.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace flashsim {

struct Layout {
    int chunk = 0;    // data bytes per chunk
    int baud = 0;     // boot-mode bit rate
    std::vector<uint32_t> start, end;
    uint32_t userStart = 0, userEnd = 0;
};
// Reads an information file; false when it lacks a part.
bool ReadLayout(const std::string& path, Layout& out);

enum class Mode { Boot, Program };

// The amplifier's answers, counted from 1 per kind.
enum class Xchg { BaudMatch, BootStart, SizeHi, SizeLo, ProgByte, EraseResult, EraseCmd, BlockStart,
                  Header, Chunk, Checksum };

enum class FaultKind {
    WrongEcho, // answer `byte` instead of the right one
    Silence,   // no answer
    Nak,       // answer 0x15
    Stray,     // the right answer followed by a stray byte
    EraseFail, // boot mode: erase result 0xFF; program mode: erase command NAK
    Junk,      // erase result: `count` bytes of `byte` before 0xAA
};

struct Fault {
    FaultKind kind;
    Xchg at;
    int nth = 1;
    uint8_t byte = 0x5A;
    int count = 1;
};

class FlashTarget {
public:
    FlashTarget(const Layout& layout, Mode mode);
    ~FlashTarget();
    FlashTarget(const FlashTarget&) = delete;
    FlashTarget& operator=(const FlashTarget&) = delete;

    // Opens the pty and starts serving; false when no pty can be had.
    bool Start();
    void Stop();
    const std::string& SlavePath() const { return slave_; }

    // Set before the download.
    void AddFault(const Fault& f);
    void SetBaudMatchFrom(int tryNo);   // first bit-rate try answered; 0: never
    void SetEraseDelayMs(int ms);
    void SetCheckRate(bool on);          // answer only at the right bit rate

    // Results.
    std::vector<uint8_t> Flash() const;  // every block, in address order
    std::vector<int> ErasedBlocks() const;
    size_t BytesWritten() const;
    std::vector<uint8_t> WriteControlProgram() const;
    std::vector<std::string> Violations() const;
    int Count(Xchg x) const;
    size_t BytesReceived() const;
    // Real seconds so far that bytes waited unread on the line or were being
    // answered, the erase time left out (see StallMeter, which `program`
    // tells what the program's side of the line shows). A test clock does
    // not count them. `at` gets the real time the total counts up to.
    double Stalled(const sim::StallMeter::ProgramSide& program = {}, double* at = nullptr);

    // Contents of never-erased flash: old firmware, not 0xFF.
    static constexpr uint8_t OldByte = 0x5A;

private:
    enum class St { BaudWait, BootStart, SizeHi, SizeLo, ProgByte, Erasing, EraseCmd, EraseCount,
                    EraseAddr, BlockStart0, BlockStart1, Header, ChunkLead, ChunkData, SumLead, SumByte,
                    Dead };
    void Serve();
    void Feed(uint8_t b);
    void Answer(Xchg x, uint8_t right);
    // Ends an erase whose time has come: the blocks blank, the answer sent.
    void EraseIfDue();
    void Send(const std::vector<uint8_t>& bytes);
    void Violation(const std::string& what);
    int BlockOf(uint32_t addr) const;
    int SlaveRate() const;
    void EraseBlock(int i);

    Layout layout_;
    Mode mode_;
    int master_ = -1;
    int keep_ = -1; // the slave, held open while the target runs
    std::string slave_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    sim::StallMeter stall_;
    mutable std::mutex mu_;

    std::vector<Fault> faults_;
    int matchFrom_ = 1;
    int eraseDelayMs_ = 0;
    bool checkRate_ = true;

    St st_ = St::BaudWait;
    int zeros_ = 0;
    int progSize_ = 0;
    std::vector<uint8_t> prog_;
    int eraseLeft_ = 0;
    std::vector<uint32_t> eraseAddr_;
    std::vector<uint8_t> collect_;
    uint32_t addr_ = 0;
    uint32_t left_ = 0;
    int chunkLen_ = 0;
    uint32_t sum_ = 0;
    int counts_[11] = {};
    long long eraseDueMs_ = -1;  // pending erase result (boot) or acknowledgement (program)
    std::vector<uint8_t> flash_;
    std::vector<bool> erased_;
    std::vector<int> eraseLog_;
    size_t written_ = 0;
    size_t received_ = 0;
    std::vector<std::string> violations_;
};

} // namespace flashsim
