#include "tests/library/link_fixture.h"
namespace {
}
