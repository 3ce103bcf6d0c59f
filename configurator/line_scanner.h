// Cutting the byte stream of a box's serial line into report lines and
// checking them. A line is ended by carriage returns and line feeds in any
// mix and number; it holds at most kMaxLine (254) characters before its end,
// and a longer one is dropped whole. The scanner's state lives across the
// chunks it is given, so a line may arrive in pieces; it starts by skipping
// up to the first line end, because a line that began before the listening
// did is no whole line.
//
// A line of L characters is accepted when L >= 3, character L-3 is '*' and
// the two after it are hexadecimal digits (either case) whose value is the
// checksum of the L-3 characters before the '*' (LineChecksum). The scanner
// hands on the part before the '*'; what that part means is its caller's.
#pragma once

#include <cstddef>
#include <cstdint>

// The checksum of a report line: the byte sum of its text before the '*'
// plus the number of those bytes, modulo 256.
std::uint8_t LineChecksum(const char* text, std::size_t length);

class TLineScanner {
public:
    static constexpr std::size_t kMaxLine = 254;

    // Back to skipping up to the next line end.
    void Reset() {
        FState = TState::Skipping;
        FLength = 0;
    }

    // Scans size bytes in order; for every accepted line calls
    // onLine(const char* text, std::size_t length) with the text before its
    // '*' (not NUL-terminated; valid during the call).
    template <typename F>
    void Scan(const std::uint8_t* data, std::size_t size, F&& onLine) {
        for (std::size_t i = 0; i < size; ++i) {
            const char c = static_cast<char>(data[i]);
            const bool lineEnd = c == '\r' || c == '\n';
            switch (FState) {
            case TState::Skipping:
                if (lineEnd) {
                    FState = TState::LineStart;
                }
                break;
            case TState::LineStart:
                if (!lineEnd) {
                    FLine[0] = c;
                    FLength = 1;
                    FState = TState::InLine;
                }
                break;
            case TState::InLine:
                if (lineEnd) {
                    FState = TState::LineStart;
                    std::size_t textLength = 0;
                    if (Accepted(textLength)) {
                        onLine(static_cast<const char*>(FLine), textLength);
                    }
                } else if (FLength == kMaxLine) {
                    FState = TState::Skipping;
                } else {
                    FLine[FLength++] = c;
                }
                break;
            }
        }
    }

private:
    enum class TState { Skipping, LineStart, InLine };

    // The held line passes the '*' and checksum test; textLength is the
    // length before the '*'.
    bool Accepted(std::size_t& textLength) const;

    TState FState = TState::Skipping;
    std::size_t FLength = 0;
    char FLine[kMaxLine];
};
