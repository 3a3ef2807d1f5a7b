// Any input either reads as a tree or raises FormatError; a tree read back is written and read
// again to the same tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "platform/nrbf/Collections.h"
#include "platform/nrbf/Nrbf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace platform::nrbf;
    ReadOptions options;
    options.maxValues = 1u << 16;
    Value tree;
    try {
        tree = Read({data, size}, options);
    } catch (const FormatError&) {
        return 0;
    }
    try {
        (void)ReadStringDictionary(tree);
    } catch (const FormatError&) {
    }
    try {
        (void)ReadStringList(tree);
    } catch (const FormatError&) {
    }
    Bytes again;
    try {
        again = Write(tree);
    } catch (const std::invalid_argument&) {
        // A tree the writer refuses (e.g. a member typed as a class holding an array of another
        // shape) is fine; the reader only has to be safe.
        return 0;
    }
    ReadOptions loose;
    loose.maxValues = 1u << 22;
    loose.maxDepth = 4096;
    if (!(Read(again, loose) == tree)) std::abort();
    return 0;
}
