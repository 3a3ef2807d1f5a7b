// Uses the header of a library of its own layer without linking it.
#include "engine/other/Other.h"

int Beside() {
    return Other();
}
