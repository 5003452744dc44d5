// The suite's two-module host: the program's runtime with an entry of its
// own, and the suite's module linked beside it.
//   host program-first   the program allocates first, then the module
//   host module-first    the module allocates first, then the program
// Either way both must end up on the heap of the first to bind, and every
// block must be releasable and resizable from the other module; a block the
// heap does not know ends the run with run-time error 204.
#include "heap/heap.h"
#include "platform/win32.h"
#include "tests/helpers/program_entry.h"
#include "tests/helpers/second_module.h"

namespace {

constexpr Int32 StatusProgramTableWrong = 5;
constexpr Int32 StatusModuleTableWrong = 6;
constexpr Int32 StatusNoBlock = 7;

bool SameTable(const HeapEntryTable* a, const HeapEntryTable* b) {
    return a->allocate == b->allocate && a->release == b->release && a->resize == b->resize;
}

// Read without allocating: tokenizing would bind the program's table first.
bool ModuleFirstRequested() {
    static const char wanted[] = "module-first";
    for (const char* at = GetCommandLineA(); *at != 0; ++at) {
        Int32 i = 0;
        while (wanted[i] != 0 && at[i] == wanted[i]) {
            ++i;
        }
        if (wanted[i] == 0) {
            return true;
        }
    }
    return false;
}

Int32 HostBody() {
    ModuleStartup();
    void* programBlock;
    void* moduleBlock;
    const HeapEntryTable* expected;
    if (ModuleFirstRequested()) {
        moduleBlock = ModuleAllocate(60);
        programBlock = ActiveHeapTable.allocate(40);
        expected = ModuleOwnTable();
    } else {
        programBlock = ActiveHeapTable.allocate(40);
        moduleBlock = ModuleAllocate(60);
        expected = &OwnHeapTable;
    }
    if (programBlock == nullptr || moduleBlock == nullptr) {
        return StatusNoBlock;
    }
    if (!SameTable(&ActiveHeapTable, expected)) {
        return StatusProgramTableWrong;
    }
    if (!SameTable(ModuleActiveTable(), expected)) {
        return StatusModuleTableWrong;
    }
    // Each module resizes and releases a block of the other's.
    moduleBlock = ActiveHeapTable.resize(moduleBlock, 5000);
    programBlock = ModuleResize(programBlock, 3000);
    if (programBlock == nullptr || moduleBlock == nullptr) {
        return StatusNoBlock;
    }
    ModuleRelease(moduleBlock);
    ActiveHeapTable.release(programBlock);
    return 0;
}

} // namespace

void EncoderMain() {
    RunTestProgram(HostBody);
}
