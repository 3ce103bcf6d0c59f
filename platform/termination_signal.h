// SIGTERM, SIGINT and SIGHUP caught instead of ending the process at once, so
// that a window program can end as a close would (its link finished, its
// temporary files removed, the programs it started ended) and then end the
// way the signal would have ended it.
//
// The handler only notes the signal and writes a byte into a pipe (the
// self-pipe), whose read end a main loop watches; code that blocks the main
// loop for long (waiting for a program) asks CaughtTerminationSignal now and
// then.
#pragma once

namespace platform {

// Catches the three signals from now on, but for those the program was
// started with ignored (nohup ignores SIGHUP), which stay ignored. Returns the read end of the pipe
// that becomes readable when one comes (non-blocking, closed on exec), or
// -1 when the pipe or a handler could not be set up; later calls return
// the same descriptor. Programs started after it get the default
// disposition back when they exec.
int CatchTerminationSignals();

// The first termination signal caught, 0 while none came. Safe from any
// thread.
int CaughtTerminationSignal();

// Takes the bytes waiting in the pipe, so that it is no longer readable.
void DrainTerminationPipe();

// Ends the process as the signal's default action does: the default
// disposition restored, the signal unblocked and raised. Should the
// process outlive it, it exits with 128 plus the signal's number.
[[noreturn]] void EndBySignal(int signal);

} // namespace platform
