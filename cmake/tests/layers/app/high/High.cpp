/*
 * Defines High, which gives 1 on every call and keeps no state.
 */
#include "app/high/High.h"

int High() {
    return 1;
}
