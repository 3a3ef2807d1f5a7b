// Uses the higher module's header without linking it.
#include "app/high/High.h"

int Low() {
    return High();
}
