/*
 * Defines this folder's Other, returning 2 whatever the program state.
 */
#include "engine/other/Other.h"

int Other() {
    return 2;
}
