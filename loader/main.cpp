/*
 * The process entry point hands argc and argv straight to TorvikMain.
 */
#include "loader/entry_point.h"

int main(int argc, char** argv) {
    return TorvikMain(argc, argv);
}
