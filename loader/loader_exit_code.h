// TORVIK's exit codes, and the process-wide one that a batch mode or the
// wizard sets.
#pragma once

enum TLoaderExitCode : int {
    // batch mode: the output file was written
    kExitWritten = 0,
    // wizard: the last programming run succeeded
    kExitProgrammed = 0,
    // no batch mode ran, and the wizard ended without a programming run
    kExitNothingRan = 1,
    // batch mode: fewer than three file arguments
    kExitTooFewFiles = 2,
    // batch mode: an input file does not load
    kExitInputDoesNotLoad = 3,
    // merge mode: the merge refused an input file
    kExitMergeRefused = 4,
    // batch mode: writing the output file failed
    kExitWriteFailed = 5,
    // wizard: the last programming run failed
    kExitProgrammingFailed = 13,
};

extern int LoaderExitCode; // starts at kExitNothingRan
