// Uses the header of its folder's other library without linking it.
#include "engine/low/Other.h"

int Shared() {
    return Other();
}
