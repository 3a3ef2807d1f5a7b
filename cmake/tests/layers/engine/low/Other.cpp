/*
 * Gives Other its body, a constant 2 with no state.
 */
#include "engine/low/Other.h"

int Other() {
    return 2;
}
