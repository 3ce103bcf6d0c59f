// The random stream that gives section headers a fresh scrambling seed. One
// process-wide state, seeded on first use from the tick count and the wall
// clock of platform/clock.h (tests inject both).
#pragma once

#include <cstddef>

// XORs length bytes of buffer in place with the next bytes of the stream.
void XorRandomBytes(void* buffer, std::size_t length);

// XORs random bytes into buffer (length >= 1) until it is neither all 0x00
// nor all 0xFF.
void MakeRandomSeed(void* buffer, std::size_t length);

// Makes the next draw seed the stream again from the clocks (for tests).
void ResetRandomState();
