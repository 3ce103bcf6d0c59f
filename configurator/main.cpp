// ZOR: the parameter-set editor's window until it is closed.
#include "configurator/main_form.h"
#include "configurator/zor_program.h"

int main(int argc, char** argv) {
    return RunWindowProgram<zor::TMainForm>(argc, argv, zor::ZorWindowProgram());
}
