/* Declares High alone, and C++ allows such a declaration to be repeated. */
int High();
