// TORVIK's process-wide exit code.
//   0  batch mode: the output file was written; wizard: the last programming run succeeded
//   1  no batch mode ran, and the wizard ended without a programming run
//   2  batch mode: fewer than three file arguments
//   3  batch mode: an input file does not load
//   4  merge mode: the merge refused an input file
//   5  batch mode: writing the output file failed
//   13 wizard: the last programming run failed
#pragma once

extern int LoaderExitCode; // starts at 1
