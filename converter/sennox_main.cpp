/*
 * Entry point: passes the arguments to RunConverter, returns its exit code.
 */
#include "converter/converter_program.h"

int main(int argc, char* argv[]) {
    return converter::RunConverter(argc, argv);
}
